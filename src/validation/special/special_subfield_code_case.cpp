// Special numbers 48 and 51: the first N subfields of one code in a field
// involved recoded to another code, and the first word of chosen subfields
// lower-cased or capitalised in every field of a tag (in an authority 372
// $a also the first word after each "--").
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <string>

#include "marc/utf8_marc_record.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuvwxyz";
// Stands in for no limit when the argument's count is 9.
constexpr std::int64_t kAllOccurrences = 32000;

bool IsCode(char c) { return kCodes.find(c) != std::string_view::npos; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The argument reads TTT,c,N,d: "650,x,2,v" turns the first two $x of a 650 into $v. The test
// fails when there is something to recode; the force stores the new text.
void OrvikClassUtf8::SpecialTest_00048_SubfieldCodeChange(bool correct) {
  if (match_spec_digestion_ < 0) return;
  const std::string& arg = match_spec_code_;
  if (match_spec_digestion_ == 0) {
    const std::size_t last_comma = arg.rfind(',');
    // In "650,x,2,v" the last comma is at 7, so the count is 7 - 6 = 1 character long. That length
    // is kept as the digestion and spares later calls this parsing.
    const bool usable = arg.size() >= 9 && arg[3] == ',' && arg[5] == ',' && last_comma != std::string::npos &&
                        last_comma >= 7 && IsDigit(arg[0]) && IsDigit(arg[1]) && IsDigit(arg[2]) && IsCode(arg[4]) &&
                        last_comma + 1 < arg.size() && IsCode(arg[last_comma + 1]) &&
                        internal::ArgumentNumber(arg.substr(6, last_comma - 6)) >= 1;
    match_spec_digestion_ = usable ? static_cast<std::int16_t>(last_comma - 6) : -1;
    if (!usable) return;
  }
  const std::size_t n_length = static_cast<std::size_t>(match_spec_digestion_);
  if (6 + n_length + 1 >= arg.size()) return;
  const std::int64_t n = internal::ArgumentNumber(arg.substr(6, n_length));
  const std::int64_t limit = n == 9 ? kAllOccurrences : n;
  const char new_code = arg[6 + n_length + 1];

  FieldInvolved* entry = internal::FirstInvolved(fields_involved_, arg.substr(0, 3));
  if (entry == nullptr) {
    if (!correct) test_result_ = kMatchHolds;
    return;
  }
  // Works on a copy, so a test leaves the entry as it was.
  std::string text = entry->Text;
  const std::string key = internal::SubfieldKey(arg[4]);
  std::int64_t recoded = 0;
  // Resuming at at + 2 steps past the code just written, so the loop advances even if old and new
  // codes are equal.
  for (std::size_t at = text.find(key); at != std::string::npos && recoded < limit; at = text.find(key, at + 2)) {
    text[at + 1] = new_code;
    ++recoded;
  }
  if (!correct) {
    test_result_ = recoded > 0 ? kMatchFails : kMatchHolds;
    return;
  }
  if (recoded > 0) {
    entry->Text = std::move(text);
    entry->State = 1;
    special_record_modified_ = true;
  }
}

// The argument is a tag followed by subfield codes, and a '+' anywhere in it asks for capitals
// instead of lower case: "372a+" capitalises $a of each 372. The test sets only a failure; when
// nothing would change, test_result_ keeps its earlier value.
void OrvikClassUtf8::SpecialTest_00051_FirstWordCase(bool correct) {
  if (match_spec_digestion_ < 0) return;
  if (match_spec_digestion_ == 0) match_spec_digestion_ = match_spec_code_.size() < 5 ? -1 : 1;
  if (match_spec_digestion_ != 1) return;
  const std::string tag = match_spec_code_.substr(0, 3);
  const std::string codes = match_spec_code_.substr(3);
  const bool capitalise = match_spec_code_.find('+') != std::string::npos;

  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto first_word = [&](std::string_view text) {
    return capitalise ? record.UCaseFirstWord(text, false) : record.LCaseFirstWord(text);
  };
  const bool authority_372 = record.MarcRecordFormat() == "A" && tag == "372";
  for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
    if (record.FldTag() != tag) continue;
    for (bool sfd = record.SfdMoveFirst(true); sfd; sfd = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      if (code.empty() || codes.find(code) == std::string::npos) continue;
      const std::string text = record.SfdText();
      std::string changed = first_word(text);
      if (authority_372 && code == "a") {
        // Each part after a "--", from the last back to the second
        // character, starts with a word of its own.
        for (std::size_t at = changed.rfind("--"); at != std::string::npos && at >= 1;
             at = changed.rfind("--", at - 1)) {
          // For "Art--  Music" in lower case, the part before becomes "art--  " and the part after
          // "Music", which turns into "music". Going backwards keeps earlier "--" offsets valid.
          std::string before = changed.substr(0, at + 2);
          std::string after = changed.substr(at + 2);
          // Blanks are moved to the front part so that the word itself comes first. If only blanks
          // follow, the min turns npos into the full length and nothing is left to change.
          const std::size_t blanks = std::min(after.find_first_not_of(' '), after.size());
          before.append(after, 0, blanks);
          after.erase(0, blanks);
          if (!after.empty()) after = first_word(after);
          changed = before + after;
        }
      }
      // Text already in the right case is not written back, so the record is not marked as
      // modified for nothing.
      if (changed == text) continue;
      if (correct) {
        record.SfdText(changed);
        special_record_modified_ = true;
        marc_record_modified_ = true;
      } else {
        test_result_ = kMatchFails;
      }
    }
  }
}

}  // namespace quillmend::validation
