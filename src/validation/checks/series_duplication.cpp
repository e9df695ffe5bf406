// Series duplication: a 490 that an 830 repeats in its controlled form.
// The pair is reported, or, when removal is asked for and changes are
// allowed, the 830 goes and the 490 becomes a 440 whose second indicator
// counts the leading article's characters. 440 has been obsolete in MARC 21
// since 2008; the retagging is kept because the catalogues this serves
// still file series statements that way.
#include "validation/orvik_class_utf8.h"

#include <string>

#include "charset/utf8_char_class.h"
#include "marc/utf8_marc_record.h"
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

// The MARC subfield delimiter, byte 0x1F. A subfield starts with this byte and its one-character
// code, which is why text offsets below move by two.
constexpr char kDelimiter = '\x1f';

// Takes off one full stop at most, so "Art.." keeps one; empty text is left alone.
void DropFinalFullStop(std::string& text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// The $6 link of the current field as an 880's first $6 reads it back:
// `tag` and the $6 text from its "-" on; "" without a $6.
std::string LinkOf(marc::Utf8MarcRecordClass& record, std::string_view tag) {
  // For an 830 whose $6 is "880-03" the result is "830-03". The subfield cursor moves, and a $6
  // without a hyphen is appended whole to the tag.
  if (!record.SfdFindFirst("6")) return {};
  const std::string six = record.SfdText();
  const std::size_t dash = six.find('-');
  return std::string(tag) + (dash == std::string::npos ? six : six.substr(dash));
}

// Deletes the first 880 whose first $6 is `link`; the cursor moves.
void DeleteLinked880(marc::Utf8MarcRecordClass& record, const std::string& link) {
  // An empty link says the field had no $6; going on would match an 880 whose first $6 is empty.
  if (link.empty()) return;
  for (bool found = record.FldFindFirst("880"); found; found = record.FldFindNext("880")) {
    if (record.SfdFindFirst("6") && record.SfdText() == link) {
      record.FldDelete();
      return;
    }
  }
}

}  // namespace

// Builds the text by which a 490 and an 830 are compared: $a, " ;", then $v. $a "Studies in art,"
// with $v "12" gives "Studies in art ; 12"; without $v it stays "Studies in art ;". It reads the
// current field and moves its subfield cursor. An empty result means the field can't be compared,
// and the caller passes over it.
void OrvikClassUtf8::SeriesComparisonForm(std::string& form) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string tag = record.FldTag();
  form.clear();
  record.SfdMoveTop();
  while (record.SfdMoveNext(true)) {
    const std::string code = record.SfdCode();
    if (code == "a") {
      // Even an empty $a leaves " ;" in the form, so text found here means a second $a.
      if (!form.empty()) {
        form.clear();
        return;
      }
      form = internal::Trimmed(record.SfdText());
      if (tag == "830") {
        std::string indicators = record.FldInd();
        form = record.RemoveNonfilingCharacters("B", tag, indicators, form, true);
      }
      if (!form.empty() && form.back() == ',') {
        form.pop_back();
        form = internal::Trimmed(form) + " ;";
      }
      if (form.empty() || form.back() != ';') form += " ;";
    } else if (code == "v") {
      // A $v ahead of the $a gives up with the form still empty.
      if (form.empty()) return;
      form += " " + record.SfdText();
    } else if (code != "x") {
      form.clear();
      return;
    }
  }
}

// Moves everything before the first letter or digit from `text` to `prefix`: "[Art]" becomes "["
// and "Art]". The caller joins the two again when it builds the new field text.
void OrvikClassUtf8::SplitLeadingNonalphanumerics(std::string& prefix, std::string& text) {
  prefix.clear();
  if (text.empty()) return;
  bool stopped = false;
  if (character_set_in_ == "U") {
    charset::Utf8CharClass ch;
    while (!text.empty()) {
      ch.Utf8Char(text);
      const std::string category = ch.Utf8CharCategory();
      if (!category.empty() && (category[0] == 'L' || category[0] == 'N')) {
        stopped = true;
        break;
      }
      // At least one octet is taken so that the loop advances, and no more than the text still
      // holds.
      const std::size_t octets =
          std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(ch.Utf8CharOctets(text), 1)),
                                text.size());
      prefix += text.substr(0, octets);
      text.erase(0, octets);
    }
  } else {
    const bool variant = character_set_in_ == "V";
    while (!text.empty()) {
      const unsigned char c = static_cast<unsigned char>(text[0]);
      const bool letter = (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) ||
                          (c >= 160 && c <= 166) || (c >= 172 && c <= 173) || (c >= 177 && c <= 191) ||
                          (variant && c >= 192 && c <= 224 && (c < 202 || (c >= 208 && c <= 217)));
      if (letter) {
        stopped = true;
        break;
      }
      prefix += text[0];
      text.erase(0, 1);
    }
  }
  // Text without a letter or digit goes back whole, with an empty prefix, so "..." remains "...".
  if (!stopped) {
    text = prefix;
    prefix.clear();
  }
}

// Compares each live 490 with each live 830 by cursor position, so every helper call works on the
// field last pointed at. The normalized texts serve as a first filter; the comparison forms and
// the raw text after the first letter then decide.
void OrvikClassUtf8::MyValidateMarcRecordSeriesDuplication() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string& format = record.MarcRecordFormat();
  if (format.size() != 1 || std::string_view("BDFMPSU").find(format) == std::string_view::npos) return;
  const bool utf8 = character_set_in_ == "U";
  // Braces make a two-character string; parentheses would take the first value as a repeat count.
  const std::string v_code{kDelimiter, 'v'};

  for (const int index_490 : FieldsInOrderNow()) {
    record.FldPointer(index_490);
    if (record.FldTag() != "490" || record.FldDeleted()) continue;

    std::string tag;
    std::string indicators;
    std::string text_490;
    record.FldLoadInfo(tag, indicators, text_490);
    const std::size_t a = text_490.find(std::string{kDelimiter, 'a'});
    std::string t490 = internal::Trimmed(a == std::string::npos ? std::string_view(text_490)
                                                                : std::string_view(text_490).substr(a + 2));
    std::string p490;
    SplitLeadingNonalphanumerics(p490, t490);
    const std::string n490 = record.FldNorm();
    std::string k490;
    SeriesComparisonForm(k490);
    if (k490.empty()) continue;
    DropFinalFullStop(k490);
    // Cuts as many bytes from the form as the prefix took from t490, so that an offset found in
    // one can be used in the other.
    if (!p490.empty()) k490.erase(0, std::min(p490.size(), k490.size()));
    const std::string u490 = record.SafeUCase(k490);

    for (const int index_830 : FieldsInOrderNow()) {
      record.FldPointer(index_830);
      if (record.FldTag() != "830" || record.FldDeleted()) continue;
      const std::string n830 = record.FldNorm();
      if (n490.find(n830) == std::string::npos) continue;

      int nonfiling = 0;
      std::string new_text;
      if (record.SfdFindFirst("v")) {
        const std::string v830 = record.SfdText();
        std::string k830;
        SeriesComparisonForm(k830);
        if (k830.empty()) continue;
        DropFinalFullStop(k830);
        const std::string text_830 = record.FldText();
        std::string t830 = internal::Trimmed(std::string_view(text_830).substr(std::min<std::size_t>(2, text_830.size())));
        DropFinalFullStop(t830);
        std::string p830;
        SplitLeadingNonalphanumerics(p830, t830);
        if (!p830.empty()) k830.erase(0, std::min(p830.size(), k830.size()));
        const std::string u830 = record.SafeUCase(k830);

        const std::size_t found = u490.find(u830);
        // The match may start at offset 0 to 8. With "The art series" and "Art series" it starts
        // at 4, after the article and its blank.
        if (found == std::string::npos || found + 1 > 9) continue;
        const std::size_t lead = found;  // characters of the 490 before the match
        if (lead > 0) {
          // The byte before the match must end a word or an elision such as "L'"; this keeps a
          // match inside a longer word from passing. An offset past the end gives 0, which fails.
          const unsigned char before = lead <= t490.size() ? static_cast<unsigned char>(t490[lead - 1]) : 0;
          if (!(before == ' ' || before == '\'' || (!utf8 && before >= 223))) continue;
        }
        // The first letter is left out of the exact comparison because its case may differ: "art"
        // after an article, "Art" at the start of the 830.
        const std::string_view tail_830 = std::string_view(t830).substr(std::min<std::size_t>(1, t830.size()));
        const std::string_view tail_490 = std::string_view(t490).substr(std::min(lead + 1, t490.size()));
        if (tail_830 != tail_490) continue;
        if (lead > 0) {
          std::string leading = p490 + t490.substr(0, lead);
          nonfiling = record.SafeLen(leading);
          // Outside UTF-8, bytes from 223 up that end the lead are not counted as characters of
          // it.
          while (!utf8 && nonfiling > 0 && static_cast<unsigned char>(leading.back()) >= 223) {
            leading.pop_back();
            --nonfiling;
          }
        }
        new_text = p490 + t490;
        if (new_text.find(v_code) == std::string::npos) {
          const int at = record.Rat(new_text, v830);
          if (at == 0) continue;
          new_text.insert(static_cast<std::size_t>(at - 1), v_code);
        }
        new_text = std::string{kDelimiter, 'a'} + new_text;
        DropFinalFullStop(new_text);
      } else {
        // Without a $v in the 830, only equal normalized texts count as a duplicate, and the
        // nonfiling count stays 0.
        if (n830 != n490) continue;
        new_text = p490 + t490;
      }

      // Any one of these three settings is enough to leave the record as it is and only report the
      // pair.
      if (MakeNoChange() || !TestVariableFields() || !RemoveDuplicateSeries()) {
        ReportBuiltInError(49, "490", 0, 0, "830 field duplicates 490 field", false);
        continue;
      }
      // The link must be read while the 830 is still there and current.
      const std::string link_830 = LinkOf(record, "830");
      record.FldDelete();
      DeleteLinked880(record, link_830);
      // Deleting an 880 moves the cursor, so the 490 is made current again before its link is
      // read, and once more before it is changed. The link is taken under tag 490, hence before
      // the retagging.
      record.FldPointer(index_490);
      DeleteLinked880(record, LinkOf(record, "490"));
      record.FldPointer(index_490);
      record.FldTag("440");
      record.FldInd(" " + std::to_string(nonfiling));
      record.FldText(new_text);
      ReportBuiltInChange(8, "   ", 0, 0, "830 deleted; 490 retagged 440");
      marc_record_modified_ = true;
    }
  }
}

}  // namespace quillmend::validation
