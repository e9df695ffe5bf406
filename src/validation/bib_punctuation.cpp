// Bibliographic punctuation (built-in test 50): ISBD and terminal
// punctuation of descriptive and access fields, the form of ISSNs in
// series added entries, and the RDA full stops of 264 and 300. Doubtful
// fields are collected by kind and each kind is reported once; when
// adjusting is allowed, what can be corrected is corrected instead. The
// heading-punctuation rules run first.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <vector>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record.h"
#include "validation/validator_internal.h"

namespace quillmend::validation {
namespace {

// Walks the fields in an order fixed at the start and lets the first digit of each field's
// effective tag choose the rules for it. The subfields are copied together with their pointers;
// the rules read the copies and write through set_subfield, which also marks the record as
// modified. Doubts go by way of Note into five tag lists that become messages only after the walk,
// while faults in an ISSN or in a title's inner punctuation are reported on the spot. Some doubts
// are only noted, even when adjusting.
bool Holds(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Subfields $w and $0 to $9 hold control numbers, links and the like, so the search for the end of
// a field's text passes over them.
bool IsControlCode(char c) { return c == 'w' || common::IsAsciiDigit(static_cast<unsigned char>(c)); }

// A list of tags separated by single blanks, each tag once.
void Note(std::string& list, std::string_view tag) {
  // A plain substring search is enough because callers pass tags of exactly three characters.
  if (Holds(list, tag)) return;
  if (!list.empty()) list += ' ';
  list += tag;
}

// The pointer leads back to the same subfield in the record when a change is written; a missing
// code is stored as a blank.
struct Subfield {
  int pointer;
  char code;
  std::string text;
};

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordBibliographicPunctuation(bool adjust) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string& format = record.MarcRecordFormat();
  // The size test comes first because find() would accept an empty format.
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format) == std::string_view::npos) return;
  // Runs before the fields and their texts are read below, so the rest of the method sees whatever
  // it leaves in the record.
  MyValidateMarcRecordBibHeadingPunctuation();

  const std::string l18 = record.GetLeaderValue(18, 1);
  // Any other value switches off the 1XX, 2XX and 7XX rules and the terminal check of 8XX; the
  // 3XX, 4XX, 6XX and ISSN rules run regardless.
  const bool isbd = l18.empty() || l18 == "a" || l18 == "i";
  const bool utf8 = record.CharacterSetOut() == "U";
  std::string unrecognized;
  std::string check;
  std::string remove;
  std::string parens;
  std::string after_closing;
  bool has_4xx_known = false;
  bool has_4xx = false;

  // These indexes are used until the loop ends, so nothing inside it may add, delete or reorder
  // fields.
  const std::vector<int> fields = FieldsInOrderNow();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const int index = fields[n];
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    std::vector<Subfield> subfields;
    record.SfdMoveTop();
    while (record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      subfields.push_back({record.SfdPointer(), code.empty() ? ' ' : code[0], record.SfdText()});
    }
    const auto first = [&](char code) -> const Subfield* {
      for (const Subfield& s : subfields) {
        if (s.code == code) return &s;
      }
      return nullptr;
    };
    std::string effective = tag;
    const Subfield* six = tag == "880" ? first('6') : nullptr;
    if (six != nullptr) {
      // An 880 whose $6 starts "245-01" is judged as 245, and the exclusion list is not consulted
      // for it. An 880 without $6 keeps its own tag.
      effective = six->text.substr(0, 3);
    } else if (Holds(adjust_bibliographic_punctuation_exclusions_, tag)) {
      continue;
    }
    // A $6 too short to hold a tag drops the field here; the rules below rely on effective[0]
    // being present.
    if (effective.size() != 3) continue;

    const auto set_subfield = [&](const Subfield& s, std::string_view text) {
      // Both pointers are set again because a rule may have looked at another field in the
      // meantime.
      record.FldPointer(index);
      record.SfdPointer(s.pointer);
      record.SfdText(text);
      marc_record_modified_ = true;
    };

    const auto terminal_check = [&] {
      std::size_t end = subfields.size();
      // Finds the subfield that ends the text: in a 700 with $a, $t and $0 it is $t. In an 8XX a
      // closing $x is stepped over first, so the text before the ISSN is judged.
      if (effective[0] == '8' && end > 0 && subfields[end - 1].code == 'x') --end;
      while (end > 0 && IsControlCode(subfields[end - 1].code)) --end;
      if (end == 0) return;
      const Subfield& s = subfields[end - 1];
      const std::string& text = s.text;
      const std::string last = record.SafeRight(text, 1);
      const auto as_letter = [&] {
        if (adjust) {
          set_subfield(s, text + ".");
        } else {
          Note(check, effective);
        }
      };
      if (last == ")" || last == "-" || last == "]" || last == "}" || last == "?" || last == "!") return;
      if (last == ".") {
        if (text == ".") return;
        const std::string before = record.SafeRight(text.substr(0, text.size() - 1), 1);
        if (before == "\"" || before == "'") {
          if (adjust) {
            // Moves the full stop inside the quotation mark: the last two characters are dropped
            // and put back in reverse order, so "Title". becomes "Title."
            set_subfield(s, text.substr(0, text.size() - 2) + "." + before);
          } else {
            Note(check, effective);
          }
        } else if (before == ")" || before == "]") {
          // A 245 keeps its full stop after a closing bracket; elsewhere "Paris (France)." loses
          // it.
          if (effective == "245") return;
          if (adjust) {
            set_subfield(s, text.substr(0, text.size() - 1));
          } else {
            Note(after_closing, effective);
          }
        } else if (before == "?" || before == "!" || before == "-") {
          // Here 245 has no exception: "Why?." becomes "Why?" in every field checked.
          if (adjust) {
            set_subfield(s, text.substr(0, text.size() - 1));
          } else {
            Note(after_closing, effective);
          }
        }
        return;
      }
      if (last.size() == 1 && (common::IsAsciiDigit(static_cast<unsigned char>(last[0])) ||
                               (last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z'))) {
        return as_letter();
      }
      if (last == "\"" || last == "'") {
        const std::string before = record.SafeRight(text.substr(0, text.size() - 1), 1);
        // The quoted text already ends in a mark of its own, as in "Why?", and needs no full stop.
        if (before.size() == 1 && Holds("-.])?!", before)) return;
        if (adjust) {
          set_subfield(s, record.SafeStuff(text, static_cast<std::int32_t>(text.size()), 0, "."));
        } else {
          Note(check, effective);
        }
        return;
      }
      if (utf8 && !last.empty()) {
        charset::Utf8CharClass ch;
        ch.Utf8Char(last);
        const std::string category = ch.Utf8CharCategory();
        // Letters and numbers beyond ASCII, such as "é", are treated like the ASCII ones above.
        if (!category.empty() && (category[0] == 'L' || category[0] == 'N')) return as_letter();
      }
      // Reached by other endings such as a comma or colon, and by an empty text; these are noted
      // and not changed, even when adjusting.
      Note(unrecognized, effective);
    };

    const std::string field_text = record.FldText();
    switch (effective[0]) {
      case '1':
        if (isbd) terminal_check();
        break;
      case '2':
        if (!isbd) break;
        if (effective == "245" || effective == "250") {
          if (const Subfield* a = first('a')) {
            // Trimming keeps a closing " /" from counting, as the marks need a blank on both
            // sides: "Title /" passes, "Title / Author" is reported.
            const std::string t = internal::Trimmed(a->text);
            if (Holds(t, " : ") || Holds(t, " / ") || Holds(t, " -- ") || Holds(t, " ; ")) {
              ReportBuiltInError(50, "", 0, 0, "245 $a contains internal ISBD punctuation", false);
            }
          }
          terminal_check();
        } else if (effective == "246" || effective == "247") {
          const Subfield* s = first('b') != nullptr ? first('b') : first('a');
          if (s != nullptr && s->text.ends_with(".")) Note(remove, effective);
        } else if (effective == "264" && adjust && record.RdaRecord() && field_text.ends_with("].")) {
          bool last_of_264s = n + 1 >= fields.size();
          if (!last_of_264s) {
            record.FldPointer(fields[n + 1]);
            last_of_264s = record.FldTag() == "264";
          }
          if (last_of_264s && !subfields.empty()) {
            const Subfield& last = subfields.back();
            set_subfield(last, last.text.substr(0, last.text.size() - 1));
          }
        }
        break;
      case '3':
        // Changes of a report-only run, and of one that may not adjust, are
        // left out.
        if (tag == "300" && record_is_rda_ && adjust && !subfields.empty()) {
          // The answer holds for the whole record, so it is looked up once, at the first 300 that
          // needs it.
          if (!has_4xx_known) {
            has_4xx_known = true;
            has_4xx = record.FldFindFirst("4");
          }
          const Subfield& last = subfields.back();
          // With a 4XX present "23 cm" becomes "23 cm."; without one "23 cm." becomes "23 cm", and
          // a stop after other words stays.
          if (has_4xx) {
            if (!field_text.ends_with(".")) set_subfield(last, last.text + ".");
          } else if (field_text.ends_with("mm.") || field_text.ends_with("cm.")) {
            set_subfield(last, last.text.substr(0, last.text.size() - 1));
          }
        }
        break;
      case '4': {
        if (Holds(field_text, "(") || Holds(field_text, ")")) Note(parens, effective);
        const Subfield* s = nullptr;
        // Unlike terminal_check, this does not step over a closing $x.
        for (std::size_t i = subfields.size(); i > 0 && s == nullptr; --i) {
          if (!IsControlCode(subfields[i - 1].code)) s = &subfields[i - 1];
        }
        if (s == nullptr || !s->text.ends_with(".")) break;
        const std::string before = record.SafeRight(s->text.substr(0, s->text.size() - 1), 1);
        // After a closing mark or a digit the stop cannot belong to an abbreviation: "Series ;
        // 12." becomes "Series ; 12".
        if (before.size() == 1 && Holds(")-]}0123456789", before)) {
          if (adjust) {
            set_subfield(*s, s->text.substr(0, s->text.size() - 1));
          } else {
            Note(check, effective);
          }
        } else if (record.IsTheFullStopAtTheEndProbablyIntegral(s->text) != 1) {
          Note(remove, effective);
        }
        break;
      }
      case '6':
        // Tags of three digits sort as text just as they do as numbers, so this covers 600 to 655
        // without 653.
        if (effective < "656" && effective != "653") terminal_check();
        break;
      case '7':
        if (effective < "741" && isbd) terminal_check();
        break;
      case '8': {
        for (Subfield& x : subfields) {
          if (x.code != 'x') continue;
          std::string issn = x.text;
          // The check character is raised before the end is trimmed, since the trimming would drop
          // a lower-case "x": "1234-567x ;" becomes "1234-567X".
          if (adjust) {
            // A lower-case check character is the same "X".
            if (issn.size() > 8 && issn[8] == 'x') issn[8] = 'X';
            while (!issn.empty() && !Holds("0123456789X", issn.substr(issn.size() - 1))) issn.pop_back();
            if (issn != x.text) {
              set_subfield(x, issn);
              // Keeps the copy in step with the record, because terminal_check may read it
              // afterwards.
              x.text = issn;
            }
          }
          // The length is settled first so that positions 4 and 8 exist. Only the form is tested;
          // the check digit is not calculated.
          if (issn.size() != 9) {
            ReportBuiltInError(50, tag, 0, 0, tag + " subfield $x has wrong length", false);
          } else if (issn[4] != '-') {
            ReportBuiltInError(50, tag, 0, 0, tag + " subfield $x does not have correct hyphen", false);
          } else {
            for (std::size_t i = 0; i < 9; ++i) {
              const bool fine = i == 4 || (i == 8 ? Holds("0123456789X", issn.substr(8, 1))
                                                  : common::IsAsciiDigit(static_cast<unsigned char>(issn[i])));
              // Reports once per bad character, so "12a4-56b8" gives two.
              if (!fine) ReportBuiltInError(50, tag, 0, 0, tag + " subfield $x has incorrect character", false);
            }
          }
          break;
        }
        if (effective < "841" && isbd) terminal_check();
        break;
      }
      default:
        break;
    }
    record.FldPointer(index);
  }

  const auto report = [&](const std::string& list, std::string_view before, std::string_view one,
                          std::string_view several) {
    if (list.empty()) return;
    // A blank in the list means at least two tags, which selects the plural wording.
    ReportBuiltInError(50, "", 0, 0, std::string(before) + list + std::string(Holds(list, " ") ? several : one), false);
  };
  report(unrecognized, "Unrecognized terminal punctuation in ", " field", " fields");
  report(check, "Check for full stop in ", " field", " fields");
  report(remove, "Remove full stop from ", " field?", " fields?");
  report(parens, "Are parentheses in ", " field proper?", " fields proper?");
  report(after_closing, "Remove full stop after closing punctuation in ", " field?", " fields?");
}

}  // namespace quillmend::validation
