// Bibliographic punctuation (built-in test 50): ISBD and terminal
// punctuation of descriptive and access fields, the form of ISSNs in
// series added entries (800, 810, 811, 830), and the RDA full stops of 264 and 300. Doubtful
// fields are collected by kind and each kind is reported once; when
// adjusting is allowed, what can be corrected is corrected instead. The
// heading-punctuation rules run first.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool IsControlCode(char c) { return c == 'w' || common::IsAsciiDigit(static_cast<unsigned char>(c)); }

// The series added entries, whose $x is an ISSN; the other 8XX fields
// (holdings, locations, links) use $x for notes of their own.
bool IsSeriesAddedEntry(std::string_view tag) { return tag == "800" || tag == "810" || tag == "811" || tag == "830"; }

// A list of tags separated by single blanks, each tag once.
void Note(std::string& list, std::string_view tag) {
  if (Holds(list, tag)) return;
  if (!list.empty()) list += ' ';
  list += tag;
}

struct Subfield {
  int pointer;
  char code;
  std::string text;
};

// The tags found doubtful, by kind; each kind is reported once.
struct DoubtfulTags {
  std::string unrecognized;
  std::string check;
  std::string remove;
  std::string parens;
  std::string after_closing;
};

// One field under the test: its tag, the tag it is judged as (an 880's
// linked tag) and its undeleted subfields, read once.
struct PunctuatedField {
  marc::Utf8MarcRecordClass& record;
  int index;
  std::string tag;
  std::string effective;
  std::vector<Subfield> subfields;
  // Set when a subfield was changed.
  bool& modified;

  const Subfield* First(char code) const {
    for (const Subfield& s : subfields) {
      if (s.code == code) return &s;
    }
    return nullptr;
  }
  void Set(const Subfield& s, std::string_view text) {
    record.FldPointer(index);
    record.SfdPointer(s.pointer);
    record.SfdText(text);
    modified = true;
  }
};

// The field's subfields in order.
std::vector<Subfield> ReadSubfields(marc::Utf8MarcRecordClass& record) {
  std::vector<Subfield> subfields;
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) {
    const std::string code = record.SfdCode();
    subfields.push_back({record.SfdPointer(), code.empty() ? ' ' : code[0], record.SfdText()});
  }
  return subfields;
}

// The punctuation at the end of the last subfield before the control
// subfields (and a series entry's $x): added, moved or taken off when
// adjusting, else noted.
void TerminalCheck(PunctuatedField& f, bool adjust, bool utf8, DoubtfulTags& doubts) {
  const std::vector<Subfield>& subfields = f.subfields;
  const std::string& effective = f.effective;
  std::size_t end = subfields.size();
  if (effective[0] == '8' && end > 0 && subfields[end - 1].code == 'x') --end;
  while (end > 0 && IsControlCode(subfields[end - 1].code)) --end;
  if (end == 0) return;
  const Subfield& s = subfields[end - 1];
  const std::string& text = s.text;
  const std::string last = f.record.SafeRight(text, 1);
  const auto as_letter = [&] {
    if (adjust) {
      f.Set(s, text + ".");
    } else {
      Note(doubts.check, effective);
    }
  };
  if (last == ")" || last == "-" || last == "]" || last == "}" || last == "?" || last == "!") return;
  if (last == ".") {
    if (text == ".") return;
    const std::string before = f.record.SafeRight(text.substr(0, text.size() - 1), 1);
    if (before == "\"" || before == "'") {
      if (adjust) {
        f.Set(s, text.substr(0, text.size() - 2) + "." + before);
      } else {
        Note(doubts.check, effective);
      }
    } else if (before == ")" || before == "]") {
      if (effective == "245") return;
      if (adjust) {
        f.Set(s, text.substr(0, text.size() - 1));
      } else {
        Note(doubts.after_closing, effective);
      }
    } else if (before == "?" || before == "!" || before == "-") {
      if (adjust) {
        f.Set(s, text.substr(0, text.size() - 1));
      } else {
        Note(doubts.after_closing, effective);
      }
    }
    return;
  }
  if (last.size() == 1 && (common::IsAsciiDigit(static_cast<unsigned char>(last[0])) ||
                           (last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z'))) {
    return as_letter();
  }
  if (last == "\"" || last == "'") {
    const std::string before = f.record.SafeRight(text.substr(0, text.size() - 1), 1);
    if (before.size() == 1 && Holds("-.])?!", before)) return;
    if (adjust) {
      f.Set(s, f.record.SafeStuff(text, static_cast<std::int32_t>(text.size()), 0, "."));
    } else {
      Note(doubts.check, effective);
    }
    return;
  }
  if (utf8 && !last.empty()) {
    charset::Utf8CharClass ch;
    ch.Utf8Char(last);
    const std::string category = ch.Utf8CharCategory();
    if (!category.empty() && (category[0] == 'L' || category[0] == 'N')) return as_letter();
  }
  Note(doubts.unrecognized, effective);
}

// A series statement: parentheses are doubted, and a full stop at its end
// taken off (after a closing mark or a digit) or doubted.
void SeriesStatementCheck(PunctuatedField& f, std::string_view field_text, bool adjust, DoubtfulTags& doubts) {
  if (Holds(field_text, "(") || Holds(field_text, ")")) Note(doubts.parens, f.effective);
  const Subfield* s = nullptr;
  for (std::size_t i = f.subfields.size(); i > 0 && s == nullptr; --i) {
    if (!IsControlCode(f.subfields[i - 1].code)) s = &f.subfields[i - 1];
  }
  if (s == nullptr || !s->text.ends_with(".")) return;
  const std::string before = f.record.SafeRight(s->text.substr(0, s->text.size() - 1), 1);
  if (before.size() == 1 && Holds(")-]}0123456789", before)) {
    if (adjust) {
      f.Set(*s, s->text.substr(0, s->text.size() - 1));
    } else {
      Note(doubts.check, f.effective);
    }
  } else if (f.record.IsTheFullStopAtTheEndProbablyIntegral(s->text) != 1) {
    Note(doubts.remove, f.effective);
  }
}

// The first $x (an ISSN) of a series added entry, tidied when adjusting;
// the faults of its form, in the order they are reported.
std::vector<std::string> SeriesIssnFaults(PunctuatedField& f, bool adjust) {
  std::vector<std::string> faults;
  const std::string& tag = f.tag;
  for (Subfield& x : f.subfields) {
    if (x.code != 'x') continue;
    std::string issn = x.text;
    if (adjust) {
      // A lower-case check character is the same "X".
      if (issn.size() > 8 && issn[8] == 'x') issn[8] = 'X';
      while (!issn.empty() && !Holds("0123456789X", issn.substr(issn.size() - 1))) issn.pop_back();
      if (issn != x.text) {
        f.Set(x, issn);
        x.text = issn;
      }
    }
    if (issn.size() != 9) {
      faults.push_back(tag + " subfield $x has wrong length");
    } else if (issn[4] != '-') {
      faults.push_back(tag + " subfield $x does not have correct hyphen");
    } else {
      for (std::size_t i = 0; i < 9; ++i) {
        const bool fine = i == 4 || (i == 8 ? Holds("0123456789X", issn.substr(8, 1))
                                            : common::IsAsciiDigit(static_cast<unsigned char>(issn[i])));
        if (!fine) faults.push_back(tag + " subfield $x has incorrect character");
      }
    }
    break;
  }
  return faults;
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordBibliographicPunctuation(bool adjust) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string& format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format) == std::string_view::npos) return;
  MyValidateMarcRecordBibHeadingPunctuation();

  const std::string l18 = record.GetLeaderValue(18, 1);
  const bool isbd = l18.empty() || l18 == "a" || l18 == "i";
  const bool utf8 = record.CharacterSetOut() == "U";
  DoubtfulTags doubts;
  bool has_4xx_known = false;
  bool has_4xx = false;

  const std::vector<int> fields = FieldsInOrderNow();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const int index = fields[n];
    record.FldPointer(index);
    PunctuatedField f{record, index, record.FldTag(), {}, ReadSubfields(record), marc_record_modified_};
    const std::string& tag = f.tag;
    f.effective = tag;
    const Subfield* six = tag == "880" ? f.First('6') : nullptr;
    if (six != nullptr) {
      f.effective = six->text.substr(0, 3);
    } else if (Holds(adjust_bibliographic_punctuation_exclusions_, tag)) {
      continue;
    }
    const std::string& effective = f.effective;
    if (effective.size() != 3) continue;

    const std::string field_text = record.FldText();
    switch (effective[0]) {
      case '1':
        if (isbd) TerminalCheck(f, adjust, utf8, doubts);
        break;
      case '2':
        if (!isbd) break;
        if (effective == "245" || effective == "250") {
          if (const Subfield* a = f.First('a')) {
            const std::string t = internal::Trimmed(a->text);
            if (Holds(t, " : ") || Holds(t, " / ") || Holds(t, " -- ") || Holds(t, " ; ")) {
              ReportBuiltInError(50, "", 0, 0, "245 $a contains internal ISBD punctuation", false);
            }
          }
          TerminalCheck(f, adjust, utf8, doubts);
        } else if (effective == "246" || effective == "247") {
          const Subfield* s = f.First('b') != nullptr ? f.First('b') : f.First('a');
          if (s != nullptr && s->text.ends_with(".")) Note(doubts.remove, effective);
        } else if (effective == "264" && adjust && record.RdaRecord() && field_text.ends_with("].")) {
          bool last_of_264s = n + 1 >= fields.size();
          if (!last_of_264s) {
            record.FldPointer(fields[n + 1]);
            last_of_264s = record.FldTag() == "264";
          }
          if (last_of_264s && !f.subfields.empty()) {
            const Subfield& last = f.subfields.back();
            f.Set(last, last.text.substr(0, last.text.size() - 1));
          }
        }
        break;
      case '3':
        // Changes of a report-only run, and of one that may not adjust, are
        // left out.
        if (tag == "300" && record_is_rda_ && adjust && !f.subfields.empty()) {
          if (!has_4xx_known) {
            has_4xx_known = true;
            has_4xx = record.FldFindFirst("4");
          }
          const Subfield& last = f.subfields.back();
          if (has_4xx) {
            if (!field_text.ends_with(".")) f.Set(last, last.text + ".");
          } else if (field_text.ends_with("mm.") || field_text.ends_with("cm.")) {
            f.Set(last, last.text.substr(0, last.text.size() - 1));
          }
        }
        break;
      case '4':
        SeriesStatementCheck(f, field_text, adjust, doubts);
        break;
      case '6':
        if (effective < "656" && effective != "653") TerminalCheck(f, adjust, utf8, doubts);
        break;
      case '7':
        if (effective < "741" && isbd) TerminalCheck(f, adjust, utf8, doubts);
        break;
      case '8':
        if (!IsSeriesAddedEntry(effective)) break;
        for (const std::string& fault : SeriesIssnFaults(f, adjust)) ReportBuiltInError(50, tag, 0, 0, fault, false);
        if (isbd) TerminalCheck(f, adjust, utf8, doubts);
        break;
      default:
        break;
    }
    record.FldPointer(index);
  }

  const auto report = [&](const std::string& list, std::string_view before, std::string_view one,
                          std::string_view several) {
    if (list.empty()) return;
    ReportBuiltInError(50, "", 0, 0, std::string(before) + list + std::string(Holds(list, " ") ? several : one), false);
  };
  report(doubts.unrecognized, "Unrecognized terminal punctuation in ", " field", " fields");
  report(doubts.check, "Check for full stop in ", " field", " fields");
  report(doubts.remove, "Remove full stop from ", " field?", " fields?");
  report(doubts.parens, "Are parentheses in ", " field proper?", " fields proper?");
  report(doubts.after_closing, "Remove full stop after closing punctuation in ", " field?", " fields?");
}

}  // namespace quillmend::validation
