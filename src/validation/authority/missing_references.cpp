// Expected see-from references of a personal name: the fuller form of a
// name entered with initials, and the forms under the later words of a
// compound or prefixed surname. Each form that no 400 or 500 begins with
// is reported; the record is not changed.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <string>
#include <string_view>

#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// Surname words after which no reference is expected for the rest.
constexpr std::array<std::string_view, 15> kPrefixWords = {"ABU", "BEN",   "IBN", "MC",     "MAC", "OF",    "O",    "NI",
                                                           "SAINT", "ST", "STE", "SAINTE", "SAN", "SANTA", "SANTO"};
// Surname words before which the walk ends: what follows belongs together.
constexpr std::array<std::string_view, 7> kJoiningWords = {"IBN", "ST", "O", "BEN", "ABU", "Y", "OF"};

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view word) {
  for (const std::string_view w : words) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordCheckForMissingReferences() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  if (!record.FldFindFirst("1")) return;
  const std::string tag = record.FldTag();
  if (tag == "100") {
    MVMRCFMR_Personal();
  } else if (tag == "110") {
    MVMRCFMR_Corporate();
  }
}

void OrvikClassUtf8::MVMRCFMR_Personal() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.FldInd1() == "3") return;
  const bool has_c = record.SfdFindFirst("c");
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) {
    const std::string code = record.SfdCode();
    if (code.size() != 1 || std::string_view("0123456789abcdefq").find(code[0]) == std::string_view::npos) return;
  }
  if (!record.SfdFindFirst("a")) return;
  const std::string a = record.SfdText();
  const std::size_t comma = a.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 >= a.size()) return;
  std::string surname = a.substr(0, comma);
  const std::string forenames = internal::Trimmed(std::string_view(a).substr(comma + 1));
  const auto norm = [&](std::string_view text) { return record.NormString(text, true, "V"); };
  std::string forename_form = norm(forenames);

  const int heading = record.FldPointer();
  // Reports `expected` unless a 400 or 500 begins with it.
  const auto search = [&](const std::string& expected) {
    record.FldMoveTop();
    while (record.FldMoveNext(true)) {
      const std::string t = record.FldTag();
      if (t != "400" && t != "500") continue;
      std::string form;
      record.SfdMoveTop();
      while (record.SfdMoveNext(true)) {
        const std::string code = record.SfdCode();
        if (code.size() == 1 && std::string_view("0123456789w").find(code[0]) != std::string_view::npos) continue;
        form += " " + record.SfdNorm();
      }
      if (internal::Trimmed(form).starts_with(expected)) return;
    }
    ReportBuiltInError(61, "100", 0, 0, "Expected 400 for " + expected + "... not found", false);
  };

  if (forenames.size() > 1 && forenames[1] == '.' && record.SfdFindFirst("q")) {
    const std::string q_text = record.SfdText();
    if (q_text.starts_with('(') && !(q_text.size() > 2 && q_text[2] == '.')) {
      const std::string q = record.SfdNorm();
      const std::size_t blank = q.find(' ');
      search(norm(surname) + " " + (blank == std::string::npos ? q : q.substr(0, blank)));
    }
  }
  record.FldPointer(heading);

  if (surname.starts_with("L'")) surname[1] = ' ';
  std::string surname_form = norm(surname);
  for (std::size_t blank = surname_form.find(' '); blank != std::string::npos; blank = surname_form.find(' ')) {
    const std::string word = surname_form.substr(0, blank);
    if (!has_c) forename_form = internal::Trimmed(forename_form + " " + word);
    surname_form.erase(0, blank + 1);
    if (OneOf(kPrefixWords, word)) continue;
    const std::size_t next_blank = surname_form.find(' ');
    if (next_blank != std::string::npos) {
      const std::string next = surname_form.substr(0, next_blank);
      if (OneOf(kJoiningWords, next)) return;
      if ((next == "DER" || next == "DEN") && forename_form.ends_with(" VAN")) continue;
    }
    if (surname_form.size() == 1 || (surname_form.size() > 1 && surname_form[1] == ' ')) continue;
    std::string expected = surname_form + " " + forename_form;
    if (expected.ends_with(" I")) expected = internal::Trimmed(std::string_view(expected).substr(0, expected.size() - 2));
    search(expected);
  }
}

}  // namespace quillmend::validation
