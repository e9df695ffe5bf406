// The ISBN clean-ups of 020, each under its option: ISBNs recorded as EANs
// in 024 move to 020, each ISBN gets its missing ISBN-10 or ISBN-13 form,
// or an ISBN-10 whose ISBN-13 form is present goes. They change the record
// and write no message; a report-only run leaves the record alone.
#include "validation/orvik_class_utf8.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"
#include "validation/special/special_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool IsDigit(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); }

int Value(char c) { return IsDigit(c) ? c - '0' : 0; }

bool HasEanPrefix(std::string_view text) { return text.starts_with("978") || text.starts_with("979"); }

// An ISBN-13 text: a 978 or 979 prefix, a digit as the eleventh
// character, and not ten characters long (an ISBN-10 may begin 978).
bool IsIsbn13Text(std::string_view text) {
  return HasEanPrefix(text) && text.size() >= 11 && IsDigit(text[10]) && text.size() != 10;
}

// The nine characters that both forms of the number share.
std::string Core(std::string_view text) {
  return std::string(IsIsbn13Text(text) ? text.substr(3, 9) : text.substr(0, 9));
}

// True when the number that opens the $a (up to a blank) is a whole ISBN
// of its form: thirteen digits, or nine digits and a digit or X. Only such
// numbers have another form worth adding.
bool IsWholeIsbn(std::string_view text) {
  const std::string_view number = text.substr(0, text.find(' '));
  const bool thirteen = IsIsbn13Text(text);
  if (number.size() != (thirteen ? 13u : 10u)) return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    const bool last_x = !thirteen && i == 9 && (number[i] == 'X' || number[i] == 'x');
    if (!IsDigit(number[i]) && !last_x) return false;
  }
  return true;
}

std::string Isbn10Check(std::string_view core) {
  int sum = 0;
  for (std::size_t i = 0; i < 9 && i < core.size(); ++i) sum += Value(core[i]) * static_cast<int>(10 - i);
  const int r = sum % 11;
  const int check = r == 0 ? 0 : 11 - r;
  return check == 10 ? "X" : std::to_string(check);
}

std::string Isbn13Check(std::string_view twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < 12 && i < twelve.size(); ++i) sum += Value(twelve[i]) * (i % 2 == 0 ? 1 : 3);
  return std::to_string((10 - sum % 10) % 10);
}

// One 020 filed for the creation: its core and what follows its number.
struct FiledIsbn {
  std::string core;
  std::string rest;
};

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordIsbns() {
  if (MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();

  if (MoveIsbnsFrom024To020()) {
    std::vector<std::string> moved;
    record.FldMoveTop();
    while (record.FldFindNext("024")) {
      if (record.FldDeleted() || record.FldInd().substr(0, 1) != "3" || !record.SfdFindFirst("a") ||
          !HasEanPrefix(record.SfdText())) {
        continue;
      }
      std::string text;
      record.SfdMoveTop();
      while (record.SfdMoveNext(true)) {
        const std::string code = record.SfdCode();
        if (code == "a" || code == "c" || code == "z" || code == "6" || code == "8") {
          text += kDelimiter + code + record.SfdText();
        }
      }
      record.FldDelete();
      marc_record_modified_ = true;
      moved.push_back(text);
    }
    for (const std::string& text : moved) {
      record.FldAdd("020", "  ", text, false);
      marc_record_modified_ = true;
      MVMRI_Retag880Partner("024");
    }
  }

  if (CreateDuplicateISBNs()) {
    std::vector<FiledIsbn> list13;
    std::vector<FiledIsbn> list10;
    record.FldMoveTop();
    while (record.FldFindNext("020")) {
      if (!record.SfdFindFirst("a")) continue;
      const std::string a = record.SfdText();
      if (!IsWholeIsbn(a)) continue;
      const std::string core = Core(a);
      const std::string field = record.FldText();
      const std::size_t at = field.find(core);
      FiledIsbn filed{core, at == std::string::npos ? std::string() : field.substr(std::min(at + core.size() + 1, field.size()))};
      if (!IsIsbn13Text(a)) {
        list10.push_back(std::move(filed));
      } else if (a.starts_with("978")) {
        list13.push_back(std::move(filed));
      }
    }
    const auto has = [](const std::vector<FiledIsbn>& list, const std::string& core) {
      for (const FiledIsbn& f : list) {
        if (f.core == core) return true;
      }
      return false;
    };
    std::vector<std::string> added;
    for (const FiledIsbn& f : list13) {
      if (!has(list10, f.core)) added.push_back(std::string(1, kDelimiter) + "a" + f.core + Isbn10Check(f.core) + f.rest);
    }
    for (const FiledIsbn& f : list10) {
      if (!has(list13, f.core)) {
        added.push_back(std::string(1, kDelimiter) + "a978" + f.core + Isbn13Check("978" + f.core) + f.rest);
      }
    }
    for (const std::string& text : added) {
      record.FldAdd("020", "  ", text, false);
      marc_record_modified_ = true;
    }
  } else if (RemoveDuplicateISBNs()) {
    std::vector<std::string> cores;
    record.FldMoveTop();
    while (record.FldFindNext("020")) {
      if (!record.SfdFindFirst("a")) continue;
      const std::string a = record.SfdText();
      if (IsIsbn13Text(a) && a.starts_with("978")) cores.push_back(Core(a));
    }
    record.FldMoveTop();
    while (record.FldFindNext("020")) {
      if (!record.SfdFindFirst("a")) continue;
      const std::string a = record.SfdText();
      if (IsIsbn13Text(a)) continue;
      for (const std::string& core : cores) {
        if (a.substr(0, 9) == core) {
          record.FldDelete();
          marc_record_modified_ = true;
          break;
        }
      }
    }
  }
}

void OrvikClassUtf8::MVMRI_Retag880Partner(std::string_view old_tag) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (!record.SfdFindFirst("6")) return;
  const std::string link = record.SfdText();
  const std::size_t hyphen = link.find('-');
  if (hyphen == std::string::npos) return;
  const std::int64_t value = internal::ArgumentNumber(std::string_view(link).substr(hyphen + 1));
  const int n = static_cast<int>(value < 0 ? -value : value);
  const std::string form_a = std::string(old_tag) + "-" + internal::TwoDigits(n);
  const std::string form_b = std::string(old_tag) + "-" + std::to_string(n);
  const std::string new_tag = record.FldTag();
  const int remembered = record.FldPointer();
  record.FldMoveTop();
  while (record.FldFindNext("880")) {
    if (!record.SfdFindFirst("6")) continue;
    const std::string text = record.SfdText();
    if (text != form_a && text != form_b) continue;
    record.SfdText(new_tag + text.substr(3));
    break;
  }
  record.FldPointer(remembered);
}

}  // namespace quillmend::validation
