// Dual-language uniform titles: a 130, 240 or name/title 7XX whose $l names
// two languages ("English & French") becomes one access point per
// language, after the operator has said whether the second language is
// the original. The validation pass leaves this to hosts with an operator:
// its own step does nothing.
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/ini.h"
#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"
#include "validation/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

// False for empty text, so PeriodUnless turns an empty text into ".".
bool EndsWithOneOf(std::string_view text, std::string_view set) {
  return !text.empty() && set.find(text.back()) != std::string_view::npos;
}

std::string PeriodUnless(std::string text, std::string_view set) {
  if (!EndsWithOneOf(text, set)) text += '.';
  return text;
}

std::string SubfieldL(std::string_view text) { return std::string(1, kDelimiter) + "l" + std::string(text); }

// Pieces of three characters, each followed by a blank.
void AddCodes(std::string& list, std::string_view text) {
  // A list of " " plus "engfre" becomes " eng fre ". The blank on both sides lets a search for "
  // fre " match whole codes only; a last piece shorter than three characters is kept as it is.
  for (std::size_t at = 0; at < text.size(); at += 3) list += std::string(text.substr(at, 3)) + " ";
}

enum class Kind { kUniform130, kNameTitle7xx, kUniform240 };

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordDualLanguage(bool, bool, bool, bool, bool, bool) {}

// Takes one closing "." or "," off each text. The two languages are changed in place, so the
// caller fills them first; the other three outputs are overwritten from the arguments. Only one
// mark goes: "Faust.," becomes "Faust.".
void OrvikClassUtf8::DualLanguageStripEndPunctuation(std::string_view author, std::string_view title,
                                                     std::string_view designation, std::string& author_out,
                                                     std::string& title_out, std::string& first_language,
                                                     std::string& second_language, std::string& designation_out) {
  author_out = std::string(author);
  title_out = std::string(title);
  designation_out = std::string(designation);
  for (std::string* text : {&author_out, &title_out, &first_language, &second_language, &designation_out}) {
    if (EndsWithOneOf(*text, ".,")) *text = internal::Trimmed(std::string_view(*text).substr(0, text->size() - 1));
  }
}

// Works on the current field and leaves one without $t alone. The first $e and the first $f are
// removed unless their flag retains them, and the punctuation left behind is then mended.
void OrvikClassUtf8::DualLanguageDropSubfieldsEAndF(bool retain_e, bool retain_f) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int field = record.FldPointer();
  if (!record.SfdFindFirst("t")) return;
  for (const char code : {'e', 'f'}) {
    if ((code == 'e' ? retain_e : retain_f) || !record.SfdFindFirst(std::string(1, code))) continue;
    const int at = record.SfdPointer();
    record.SfdDelete(true);
    record.SfdPointer(at);
    const bool followed = record.SfdMoveNext(true);
    if (followed) {
      record.SfdPointer(at);
      if (record.SfdMovePrev(true)) {
        std::string text = record.SfdText();
        // The comma that led into $e goes with it: "Goethe," before a deleted $e becomes
        // "Goethe.".
        if (code == 'e' && !text.empty() && text.back() == ',') text.pop_back();
        text = internal::Trimmed(text);
        record.SfdText(PeriodUnless(text, "-."));
      }
    } else {
      const std::string text = record.FldText();
      if (!EndsWithOneOf(text, "-.)")) record.FldText(text + ".");
    }
    record.FldPointer(record.FldPointer() >= 0 ? record.FldPointer() : field);
  }
}

// Gives the lower-case code for a language name, or "" for none. Results are cached under the
// normalized name, misses as "", so a name already in the cache needs no look-up in codes.cfg.
// `missing` is only ever set, never cleared, so the caller starts it at false.
std::string OrvikClassUtf8::DualLanguageCode(std::string_view name, bool& missing) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string key = record.NormString(name, true, "V");
  auto cached = language_name_cache_.find(key);
  if (cached == language_name_cache_.end()) {
    const std::string value = record.NormString(
        common::ReadIniValueForDataKey(context_, ConfigurationFilePath() + "codes.cfg", "LanguagesByName", key,
                                       "NONE", 15),
        true, "V");
    if (value == "NONE") missing = true;
    cached = language_name_cache_.emplace(key, value == "NONE" ? std::string() : value).first;
  }
  // The initial-article checks cache "NONE" for a name without a code.
  if (cached->second.empty() || cached->second == "NONE") return {};
  return common::AsciiLower(cached->second);
}

// The record's single 041 supplies the languages of the text ($a) and of the original ($h), the
// fields are then offered one by one to DualLanguageSplitField, and originals the operator
// confirmed go back into the 041. `confirmed` and `missing` are shared by all these calls.
void OrvikClassUtf8::SplitDualLanguageSubfieldL(bool retain_240, bool retain_l, bool retain_e, bool retain_f) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::vector<int> fields_041;
  for (bool more = record.FldMoveTop(); more; more = record.FldMoveNext(true)) {
    if (record.FldTag() == "041") fields_041.push_back(record.FldPointer());
  }
  if (fields_041.size() != 1) return;
  std::string text_languages = " ";
  std::string original_languages = " ";
  record.FldPointer(fields_041.front());
  for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
    if (record.SfdCode() == "a") AddCodes(text_languages, record.SfdText());
    if (record.SfdCode() == "h") AddCodes(original_languages, record.SfdText());
  }
  // A list without codes is the single blank, size 1; one code makes " eng ", size 5.
  if (text_languages.size() <= 2 || original_languages.size() <= 2) return;

  std::string confirmed = " ";
  bool missing = false;
  bool changed = false;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const int index = record.FldPointer();
    // The call stands before `|| changed`, since the other order would skip the remaining fields
    // after the first change.
    changed = DualLanguageSplitField(index, retain_240, retain_l, retain_e, retain_f, text_languages,
                                     original_languages, confirmed, missing) ||
              changed;
    record.FldPointer(index);
  }
  // DualLanguageSplitField adds a code to `confirmed` only when it is neither there nor in the $h
  // list, so this loop writes no code twice.
  if (changed && !missing) {
    std::string codes = internal::Trimmed(common::AsciiLower(confirmed));
    std::string code;
    while (!codes.empty()) {
      common::SplitAtSeparator(codes, code, " ");
      if (code.empty()) continue;
      record.FldPointer(fields_041.front());
      record.SfdAdd("h", code);
    }
  }
  if (changed) marc_record_modified_ = true;
}

// Returns true once the field is split, or false with the record's content untouched: up to the
// switch at the end it only reads, asks and moves pointers.
bool OrvikClassUtf8::DualLanguageSplitField(int index, bool retain_240, bool retain_l, bool retain_e, bool retain_f,
                                            const std::string& text_languages,
                                            const std::string& original_languages, std::string& confirmed,
                                            bool& missing) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  record.FldPointer(index);
  if (record.FldDeleted() || record.SfdFindFirst("6") || !record.SfdFindFirst("l") || record.SfdFindNext("l") ||
      !record.SfdFindFirst("a"))
    return false;
  const std::string tag = record.FldTag();
  const std::string designation = record.SfdFindFirst("s") ? record.SfdText() : std::string();
  record.SfdFindFirst("a");
  std::string author = record.SfdTextFormatted(1);
  record.SfdFindFirst("l");
  const std::string l_text = record.SfdText();
  // "English & French" has " &" at 7, and the text from 9 on is trimmed, giving "English" and
  // "French". Without a blank before "&" nothing is split.
  const std::size_t amp = l_text.find(" &");
  if (amp == std::string::npos) return false;
  std::string first = internal::Trimmed(std::string_view(l_text).substr(0, amp));
  std::string second = internal::Trimmed(std::string_view(l_text).substr(amp + 2));
  if (first.empty() || second.empty()) return false;
  (void)DualLanguageCode(first, missing);
  // The first language is looked up only for its effect on `missing`; the second's code decides
  // whether a question is needed. A value with a blank or "*" counts as no code.
  std::string code = DualLanguageCode(second, missing);
  if (code.find_first_of(" *") != std::string::npos) code.clear();

  Kind kind;
  std::string title;
  int name_field = -1;
  const auto display = [&record](const char* c) {
    record.SfdFindFirst(c);
    return record.SfdTextFormatted(1);
  };
  // A 130 with $t, a 240 with $s or $t and tags outside these three kinds end in the false below.
  // In a 7XX without $t the title is in $a, so the author is cleared.
  if (tag == "130" && !record.SfdFindFirst("t")) {
    kind = Kind::kUniform130;
    author.clear();
    title = display("a");
  } else if (tag.starts_with("7")) {
    kind = Kind::kNameTitle7xx;
    if (record.SfdFindFirst("t")) {
      title = display("t");
    } else {
      author.clear();
      title = display("a");
    }
  } else if (tag == "240" && !record.SfdFindFirst("s") && !record.SfdFindFirst("t")) {
    kind = Kind::kUniform240;
    title = display("a");
    // A 240 holds no name, so the author comes from the 1XX. The first one decides: a 130, or a
    // name with $l or $t of its own, leaves name_field at -1 and nothing is split.
    for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
      if (!record.FldTag().starts_with("1")) continue;
      if (record.FldTag() != "130" && record.SfdFindFirst("a") && !record.SfdFindFirst("l") &&
          !record.SfdFindFirst("t"))
        name_field = record.FldPointer();
      break;
    }
    if (name_field < 0) return false;
    record.FldPointer(name_field);
    record.SfdFindFirst("a");
    author = record.SfdText();
  } else {
    return false;
  }

  std::string author_s, title_s, first_s = first, second_s = second, designation_s;
  DualLanguageStripEndPunctuation(author, title, designation, author_s, title_s, first_s, second_s, designation_s);
  const auto norm = [&record](std::string_view t) { return record.NormString(t, true, "V"); };
  // Author, title and second language make the key, so another field for the same work and second
  // language reuses the answer without a question.
  const std::string key = (author.empty() ? std::string() : norm(author) + " ") + norm(title) + " " + norm(second_s);
  DualLanguageAnswer answer;
  if (const auto it = dual_language_answers_.find(key); it != dual_language_answers_.end()) {
    answer = it->second;
  } else if (!code.empty() && (original_languages.find(" " + code + " ") != std::string::npos ||
                               confirmed.find(" " + code + " ") != std::string::npos)) {
    answer = dual_language_answers_[key] = DualLanguageAnswer::kYes;
  } else if (kind == Kind::kUniform240 && !code.empty() && text_languages.find(" " + code + " ") != std::string::npos) {
    // For a 240, a second language listed in 041 $a but not in $h is taken as not the original.
    answer = dual_language_answers_[key] = DualLanguageAnswer::kNo;
  } else {
    const std::string question =
        "The Verrimot is interested in the original language of the work " + title_s +
        (author_s.empty() ? std::string(".") : " by " + author_s + ".") + "\n\n* If " + second_s +
        " is the original language, click YES\n* If " + second_s + " is not the original language, click NO\n" +
        "* To skip this field for now, click CANCEL";
    answer = dual_language_answers_[key] = Ask("Split double-language subfield $l", question, true);
    if (kind != Kind::kUniform240 && answer == DualLanguageAnswer::kYes && !code.empty()) confirmed += code + " ";
  }
  if (answer == DualLanguageAnswer::kCancel) return false;
  // From here on an empty `second` means that the original language gets an access point without
  // $l.
  if (answer == DualLanguageAnswer::kYes && !retain_l) second.clear();

  std::string for_first, for_second;
  // A no to the first question gives the designation to the second language without asking again;
  // a yes asks whether it covers both. Where for_first or for_second stays empty, drop_s later
  // removes $s from that language's field.
  if (!designation_s.empty()) {
    if (Ask("", "Does the designation '" + designation_s + "' apply to versions of " + title_s + " written in " +
                    first_s + "?",
            false) == DualLanguageAnswer::kYes) {
      for_first = designation;
      if (Ask("", "Does the designation '" + designation_s + "' ALSO apply to versions of " + title_s +
                      " written in " + second_s + "?",
              false) == DualLanguageAnswer::kYes)
        for_second = designation;
    } else {
      for_second = designation;
    }
  }

  // The parts before and after $l of the new fields.
  std::string before, after, new_tag, new_indicators;
  bool passed_l = false;
  // Copies the subfields into `before` and `after`, parted where $l stood, without $l and codes
  // that are digits. From a 240, $a turns into $t because it will follow a name: $a "Faust", $l
  // "English & German", $k "Selections" gives $t "Faust" before and $k "Selections" after.
  const auto collect = [&](bool from_240) {
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string c = record.SfdCode();
      if (c.empty() || common::IsAsciiDigit(static_cast<unsigned char>(c[0]))) continue;
      if (c == "l") {
        passed_l = true;
      } else if (from_240 && c == "a") {
        before += std::string(1, kDelimiter) + "t" + record.SfdText();
      } else {
        (passed_l ? after : before) += std::string(1, kDelimiter) + c + record.SfdText();
      }
    }
  };
  if (kind == Kind::kUniform240) {
    record.FldPointer(name_field);
    // A 100 becomes "700", with the name's subfields first in `before` and the title's behind
    // them. Second indicator 2 marks an analytical entry in MARC 21.
    new_tag = "7" + record.FldTag().substr(1);
    new_indicators = record.FldInd1() + "2";
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string c = record.SfdCode();
      if (!c.empty() && !common::IsAsciiDigit(static_cast<unsigned char>(c[0])))
        before += std::string(1, kDelimiter) + c + record.SfdText();
    }
    record.FldPointer(index);
    collect(true);
  } else {
    record.FldPointer(index);
    new_tag = "7" + tag.substr(1);
    new_indicators = record.FldInd1() + "2";
    collect(false);
  }
  // `before` and `after` must be complete by now, as the edits below change or delete the field
  // they came from.
  record.FldPointer(index);

  const auto set_l = [&record](const std::string& text) {
    if (record.SfdFindFirst("l")) record.SfdText(text);
  };
  const auto drop_s = [&record](bool end_repair) {
    if (!record.SfdFindFirst("s")) return;
    const int at = record.SfdPointer();
    record.SfdDelete(true);
    record.SfdPointer(at);
    if (!end_repair || record.SfdMoveNext(true)) return;
    const std::string text = record.FldText();
    if (!EndsWithOneOf(text, "-).")) record.FldText(text + ".");
  };
  const auto add = [&](const std::string& text) { record.FldAdd(new_tag, new_indicators, text, false); };
  const auto with_l = [&](const std::string& language) {
    return language.empty() ? before + after : before + SubfieldL(language) + after;
  };

  switch (kind) {
    case Kind::kUniform130:
      // The 130 stays for the first language and the second gets a 7XX. The order matters: drop_s
      // before `add` works on the 130, and after it counts on the new field being the current one.
      if (retain_240) {
        set_l(PeriodUnless(first, "-."));
        if (for_first.empty()) drop_s(false);
        add(with_l(second));
        if (for_second.empty()) drop_s(true);
      } else {
        record.FldDelete();
        // Without the 130 the title is the main entry, for which the first indicator of 245 is 0.
        if (record.FldFindFirst("245") && record.FldInd1() == "1") record.FldInd("0" + record.FldInd2());
        add(with_l(PeriodUnless(first, ".-")));
        if (for_first.empty()) drop_s(true);
        if (!second.empty()) {
          add(with_l(second));
        } else {
          record.FldInsertBefore(new_tag, new_indicators, before + after);
        }
        if (for_second.empty()) drop_s(true);
        DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
      }
      break;
    case Kind::kNameTitle7xx:
      // The field itself becomes the first language's entry. The second is built from the texts
      // collected before these edits, so it needs its own removal of $e, $f and $s.
      set_l(PeriodUnless(first, "-."));
      if (for_first.empty()) drop_s(true);
      DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
      if (!second.empty()) {
        record.FldInsertAfter(new_tag, new_indicators, with_l(second));
      } else {
        record.FldInsertBefore(new_tag, new_indicators, before + after);
      }
      DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
      if (for_second.empty()) drop_s(true);
      break;
    case Kind::kUniform240:
      if (retain_240) {
        set_l(!after.empty() && !EndsWithOneOf(first, "-.") ? first + "." : first);
        if (for_first.empty()) drop_s(false);
        // The period goes to whichever part ends the new 7XX: `after`, else the second language,
        // else `before`.
        if (!after.empty()) {
          after = PeriodUnless(after, "-.)");
        } else if (!second.empty()) {
          second = PeriodUnless(second, "-).");
        } else {
          before = PeriodUnless(before, "-).");
        }
        add(with_l(second));
        if (for_second.empty()) drop_s(false);
      } else {
        record.FldDelete();
        first = PeriodUnless(first, ".-");
        if (!after.empty()) after = PeriodUnless(after, "-.)");
        add(with_l(first));
        if (for_first.empty()) drop_s(true);
        DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
        // The second language follows the first; an original without $l goes in front of it
        // instead.
        if (!second.empty()) {
          record.FldInsertAfter(new_tag, new_indicators, with_l(second));
        } else {
          record.FldInsertBefore(new_tag, new_indicators, before + after);
        }
        DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
        if (for_second.empty()) drop_s(true);
      }
      break;
  }
  return true;
}

OrvikClassUtf8::DualLanguageAnswer OrvikClassUtf8::Ask(std::string_view caption, std::string_view text,
                                                       bool with_cancel) {
  // Without an operator's hook no question is answered: the field is
  // skipped as if the operator had cancelled, or the designation kept.
  if (!question_hook_) return with_cancel ? DualLanguageAnswer::kCancel : DualLanguageAnswer::kYes;
  // A kCancel given to a designation question counts as no, since those callers test for kYes
  // only.
  return question_hook_(caption, text, with_cancel);
}

}  // namespace quillmend::validation
