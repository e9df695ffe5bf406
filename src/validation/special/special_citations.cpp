// Special tests 52 and 53: a pair of subfields of which one repeats enough
// significant words of the other, and an authority record's 675 $a that
// holds a parenthesis (such citations may become 670 fields).
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

// The normalised texts of the subfields of `code` in the fields of `tag`,
// in record order, deleted ones left out.
std::vector<std::string> SubfieldForms(marc::Utf8MarcRecordClass& record, std::string_view tag, char code) {
  std::vector<std::string> forms;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    if (!record.TagCompare(tag, record.FldTag())) continue;
    for (bool sfd = record.SfdMoveFirst(true); sfd; sfd = record.SfdMoveNext(true)) {
      if (record.SfdCode() == std::string_view(&code, 1)) forms.push_back(record.SfdNorm());
    }
  }
  return forms;
}

// The first ten characters of a text, UTF-8 characters whole.
std::string FirstTen(std::string_view text) {
  std::size_t at = 0;
  for (int n = 0; n < 10 && at < text.size(); ++n) at += internal::Utf8OctetsAt(text, at);
  return std::string(text.substr(0, at));
}

}  // namespace

std::int32_t OrvikClassUtf8::SpecialTest_00052_CitationRedundancy_Test(std::string_view first,
                                                                      std::string_view second,
                                                                      std::string& words) {
  words = " ";
  std::int32_t count = 0;
  int significant = 0;
  std::string rest(first);
  while (!rest.empty()) {
    std::string word;
    common::SplitAtSeparator(rest, word, " ");
    if (word.size() < 3) continue;
    ++significant;
    // Past the third significant word only a count that is still going
    // somewhere goes on.
    if (significant > 3 && (count == 0 || count > 3)) break;
    const bool whole = second.find(" " + word + " ") != std::string_view::npos;
    const bool beginning = word.size() > 3 && second.find(" " + word) != std::string_view::npos;
    if (whole || beginning) {
      ++count;
      words += word + " ";
    }
  }
  return count;
}

void OrvikClassUtf8::SpecialTest_00052_CitationRedundancy() {
  const std::string& arg = match_spec_code_;
  if (match_spec_digestion_ < 0) return;
  const bool usable = arg.size() == 13 && arg[3] == '/' && arg[5] == ',' && arg[9] == '/' && arg[11] == ',' &&
                      arg[12] >= '1' && arg[12] <= '9';
  if (!usable) {
    match_spec_digestion_ = -1;
    return;
  }
  const std::string tag1 = arg.substr(0, 3);
  const std::string tag2 = arg.substr(6, 3);
  const char code1 = arg[4];
  const char code2 = arg[10];
  const int n = arg[12] - '0';

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::vector<std::string> firsts = SubfieldForms(record, tag1, code1);
  const std::vector<std::string> seconds = firsts.empty() ? firsts : SubfieldForms(record, tag2, code2);
  for (const std::string& norm1 : firsts) {
    for (const std::string& norm2 : seconds) {
      std::string words;
      if (SpecialTest_00052_CitationRedundancy_Test(norm1, " " + norm2 + " ", words) < n) continue;
      dll_error_.Text = tag1 + " $" + code1 + " (" + FirstTen(norm1) + "...) redundant with " + tag2 + " $" + code2 +
                        " (" + FirstTen(common::Trim(norm2)) + "...): " + std::string(common::Trim(words));
      dll_error_.SeverityCode1 = 5;
      dll_error_.SeverityCode2 = 5;
      dll_error_.Tag = tag1;
      return;
    }
  }
  test_result_ = kMatchHolds;
}

void OrvikClassUtf8::SpecialTest_00053_675Field() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  test_result_ = kMatchHolds;
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    if (record.FldTag() != "675") continue;
    for (bool sfd = record.SfdMoveFirst(true); sfd; sfd = record.SfdMoveNext(true)) {
      if (record.SfdCode() == "a" && record.SfdText().find('(') != std::string::npos) {
        test_result_ = kMatchFails;
        dll_error_.Text = "675 subfield(s) may become 670(s)\tFIX675";
        return;
      }
    }
  }
}

}  // namespace quillmend::validation
