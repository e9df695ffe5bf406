// Report-only checks of authority records: name/title references against
// the heading, parentheses in personal names, redundant fields, and the
// 670 citations.
#include "validation/orvik_class_utf8.h"

#include <array>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool IsDigitCode(std::string_view code) {
  return code.size() == 1 && common::IsAsciiDigit(static_cast<unsigned char>(code[0]));
}

// The name portion of the current field, from its first $a up to its first
// $t or $k, subfields of digit codes left out: `key` in normalised form, one
// blank before each subfield, `written` as stored with the final
// punctuation taken off.
void NamePortion(marc::Utf8MarcRecordClass& record, std::string& key, std::string& written) {
  key.clear();
  written.clear();
  if (!record.SfdFindFirst("a")) return;
  const int first_a = record.SfdPointer();
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) {
    if (record.SfdPointer() < first_a) continue;
    const std::string code = record.SfdCode();
    if (code == "t" || code == "k") break;
    if (IsDigitCode(code)) continue;
    key += " " + record.SfdNorm();
    written += kDelimiter + code + record.SfdText();
  }
  constexpr std::string_view kFinal = " -;.)]},\"";
  while (!written.empty() && kFinal.find(written.back()) != std::string_view::npos) {
    written.pop_back();
    written = internal::Trimmed(written);
  }
}

// Whether `form` stands in `list` as a whole entry; entries are enclosed in
// line feeds.
bool Listed(const std::string& list, const std::string& form) {
  return list.find("\n" + form + "\n") != std::string::npos;
}

void Enlist(std::string& list, const std::string& form) { list += "\n" + form + "\n"; }

// Place-in-source citations that need no parentheses, in normalised form.
constexpr std::array<std::string_view, 15> kSourceWords = {
    "CIP",   "CIP SER T P",    "CIP T P", "CONTAINER", "COVER",  "MAP RECTO", "MAP VERSO",  "NAME NOT GIVEN",
    "SER T P", "SERIES T P", "SPINE",   "T P",       "TP",     "V 1 T P",   "V 1 SER T P"};

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordAuthorityPunctuation() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  MyValidateMarcRecordHeadingPunctuationRules(57, "145", "100 400 500", "110 410 510", "111 411 511",
                                              "130 430 530");

  if (!record.FldTestFirst("4") && !record.FldTestFirst("5")) return;
  if (!record.FldFindFirst("1")) return;
  if (!record.SfdFindFirst("t")) return;
  const int heading = record.FldPointer();
  const std::string heading_tag = record.FldTag();
  std::string heading_key;
  std::string heading_written;
  NamePortion(record, heading_key, heading_written);
  const std::string expected = "4" + heading_tag.substr(1, 2) + " 5" + heading_tag.substr(1, 2);

  record.FldPointer(heading);
  std::string key;
  std::string written;
  while (record.FldMoveNext(true)) {
    const int at = record.FldPointer();
    const std::string tag = record.FldTag();
    if (!tag.starts_with('4') && !tag.starts_with('5')) continue;
    if (IgnoreNonRoman4xxFields() && tag.starts_with('4') && record.SfdFindFirst("a")) {
      const std::string norm = record.SfdNorm();
      if (norm.empty() || static_cast<unsigned char>(norm[0]) > 127) continue;
    }
    if (!record.SfdFindFirst("t")) continue;
    if (record.SfdFindFirst("w")) {
      const std::string w = record.SfdText();
      if (w.size() >= 3 && w[2] != 'n') continue;
    }
    NamePortion(record, key, written);
    record.FldPointer(at);
    if (key != heading_key) continue;
    if (expected.find(tag) == std::string::npos) {
      ReportBuiltInError(57, tag, 0, 0, tag + " Name matches 1XX but not tag", false);
    }
    if (written != heading_written) {
      ReportBuiltInError(57, tag, 0, 0, tag + " Name differs from 1XX (punctuation, subfield code, etc.)", false);
    }
  }
}

void OrvikClassUtf8::MyValidateMarcRecordParenthesesInSubfieldA() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    if (tag.size() != 3 || tag.substr(1) != "00" || record.FldInd1() == "3") continue;
    if (record.SfdFindFirst("a") && record.SfdText().find('(') != std::string::npos) {
      ReportBuiltInError(64, "100", 0, 0, tag + " subfield $a contains opening parenthesis", false);
    }
  }
}

void OrvikClassUtf8::MyValidateMarcRecordCheckAuthorityForDuplication() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  const bool undifferentiated = record.Get008Value(32, 1) == "b";
  if (!record.FldFindFirst("1")) return;
  const std::string heading = record.FldNormNaco();

  std::string seen_373;
  std::string seen_375;
  std::string seen_4xx;
  std::string seen_5xx;
  std::string seen_667;
  std::string seen_670;
  std::string seen_markers;
  const auto report = [&](const std::string& tag, const std::string& text) {
    ReportBuiltInError(60, tag, 0, 0, text, false);
  };
  // Tests `form` against `list`, reporting `text` with the field's plain
  // form when it is there, and enlists it.
  const auto repeated = [&](std::string& list, const std::string& form, const std::string& tag,
                            const std::string& text) {
    if (Listed(list, form)) report(tag, text + " (" + record.FldNorm() + ")");
    Enlist(list, form);
  };

  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    const std::string form = record.FldNormNaco();
    if (tag == "373") {
      repeated(seen_373, form, tag, "373 field duplicates 373");
    } else if (tag == "375") {
      repeated(seen_375, form, tag, "375 field duplicates 375");
    } else if (tag.starts_with('4')) {
      if (form == heading) report(tag, "4XX field matches 1XX ");
      repeated(seen_4xx, form, tag, "4XX field duplicates 4XX");
    } else if (tag.starts_with('5')) {
      if (form == heading) report(tag, "5XX field matches 1XX ");
      if (Listed(seen_4xx, form)) report(tag, "5XX field matches 4XX (" + record.FldNorm() + ")");
      repeated(seen_5xx, form, tag, "5XX field matches 5XX");
    } else if (tag == "667") {
      repeated(seen_667, form, tag, "667 field duplicates 667");
    } else if (tag == "670") {
      // In an undifferentiated name, a bracketed $a opens the citations of
      // one identity: citations are compared within their group, and the
      // markers with each other.
      bool marker = false;
      if (undifferentiated && !record.SfdFindFirst("b") && record.SfdFindFirst("a")) {
        const std::string a = record.SfdText();
        marker = a.starts_with('[') && a.ends_with(']');
      }
      if (!marker) {
        repeated(seen_670, form, tag, "670 field duplicates 670");
      } else {
        seen_670.clear();
        if (Listed(seen_markers, form)) {
          report(tag, "670 field duplicates 670 (" + record.FldNorm() + ")");
        } else {
          Enlist(seen_markers, form);
        }
      }
    }
  }
}

void OrvikClassUtf8::MyValidateMarcRecordAuthority670() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const auto first20 = [&](const std::string& text) { return record.SafeMid(text, 1, 20, true); };
  const auto report = [&](const std::string& text) { ReportBuiltInError(58, "670", 0, 0, text, false); };
  record.FldMoveTop();
  while (record.FldFindNext("670")) {
    const int at = record.FldPointer();
    if (record.SfdFindFirst("b")) {
      const std::string b = record.SfdText();
      const std::string b_norm = record.SfdNorm();
      bool fine = b.find(" (") != std::string::npos || b.find("t.p.(") != std::string::npos || b.starts_with('(');
      for (const std::string_view word : kSourceWords) fine = fine || b_norm == word;
      if (fine) continue;
      if (record.SfdFindFirst("a")) {
        report("670 $b (after $a: " + first20(record.SfdNorm()) + ") may need parens; or may need to be in $a instead");
      } else {
        report("670 $b (" + first20(b_norm) + ") may need parens; or may need to be in $a instead");
      }
      continue;
    }
    if (!record.SfdFindFirst("a") || record.SfdText().starts_with('[')) continue;
    const bool corporate = record.FldTestFirst("11");
    record.FldPointer(at);
    record.SfdFindFirst("a");
    const std::string a = record.SfdText();
    bool qualified = false;
    if (corporate) {
      const std::size_t close = a.find(')');
      qualified = common::AsciiUpper(a).find("ITS (") != std::string::npos && close != std::string::npos &&
                  a.find(" (", close) != std::string::npos;
    } else {
      qualified = a.find(" (") != std::string::npos;
    }
    if (qualified) report("670 $a (" + first20(record.SfdNorm()) + ") may need $b code added");
  }
}

}  // namespace quillmend::validation
