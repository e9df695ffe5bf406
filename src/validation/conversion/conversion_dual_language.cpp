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
#include "validation/setup/validator_internal.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

// Empty text ends with nothing, so the answer is false and callers that add a period do so.
bool EndsWithOneOf(std::string_view text, std::string_view set) {
  return !text.empty() && set.find(text.back()) != std::string_view::npos;
}

// The set names the endings that already close the text. With "-." the text "English" becomes
// "English.", while "English-" stays as it is; empty text becomes a lone period.
std::string PeriodUnless(std::string text, std::string_view set) {
  if (!EndsWithOneOf(text, set)) text += '.';
  return text;
}

std::string SubfieldL(std::string_view text) { return std::string(1, kDelimiter) + "l" + std::string(text); }

// Pieces of three characters, each followed by a blank.
void AddCodes(std::string& list, std::string_view text) {
  // "engfre" becomes "eng fre ". The lists start with a blank, so every code has a blank on both
  // sides and a search for " fre " can match whole codes only. A short last piece is kept as it
  // stands.
  for (std::size_t at = 0; at < text.size(); at += 3) list += std::string(text.substr(at, 3)) + " ";
}

}  // namespace

void OrvikClassUtf8::MyValidateMarcRecordDualLanguage(bool, bool, bool, bool, bool, bool) {}

// Author, title and designation are copied from the inputs, but the two languages are changed in
// place, so the caller has to fill them first. The results serve the questions and the answer key;
// the fields are built from the unstripped texts.
void OrvikClassUtf8::DualLanguageStripEndPunctuation(std::string_view author, std::string_view title,
                                                     std::string_view designation, std::string& author_out,
                                                     std::string& title_out, std::string& first_language,
                                                     std::string& second_language, std::string& designation_out) {
  author_out = std::string(author);
  title_out = std::string(title);
  designation_out = std::string(designation);
  for (std::string* text : {&author_out, &title_out, &first_language, &second_language, &designation_out}) {
    // One mark at most is taken off, and blanks are trimmed only after a mark was found: "French
    // ." becomes "French", while "Works.," keeps its period.
    if (EndsWithOneOf(*text, ".,")) *text = internal::Trimmed(std::string_view(*text).substr(0, text->size() - 1));
  }
}

// Works on the current field, so it has to follow directly on the step that wrote or selected that
// field. A field without $t is left alone. For each code not retained, the first occurrence is
// deleted and the punctuation at the gap is mended.
void OrvikClassUtf8::DualLanguageDropSubfieldsEAndF(bool retain_e, bool retain_f) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int field = record.FldPointer();
  if (!record.SfdFindFirst("t")) return;
  for (const char code : {'e', 'f'}) {
    if ((code == 'e' ? retain_e : retain_f) || !record.SfdFindFirst(std::string(1, code))) continue;
    const int at = record.SfdPointer();
    record.SfdDelete(true);
    record.SfdPointer(at);
    // The pointer goes back to the place of the deleted subfield, so a successful move forward
    // means that another subfield followed it. That decides whether the text before the gap or the
    // end of the field needs its period.
    const bool followed = record.SfdMoveNext(true);
    if (followed) {
      record.SfdPointer(at);
      if (record.SfdMovePrev(true)) {
        std::string text = record.SfdText();
        // The comma that led into $e goes with it: "Smith, John," before a deleted $e becomes
        // "Smith, John.".
        if (code == 'e' && !text.empty() && text.back() == ',') text.pop_back();
        text = internal::Trimmed(text);
        record.SfdText(PeriodUnless(text, "-."));
      }
    } else {
      // The deleted subfield was the last one, so the field's own end is checked. A closing
      // parenthesis is accepted here, which the branch above does not do.
      const std::string text = record.FldText();
      if (!EndsWithOneOf(text, "-.)")) record.FldText(text + ".");
    }
    record.FldPointer(record.FldPointer() >= 0 ? record.FldPointer() : field);
  }
}

// Gives the lower-case code for a language name, or an empty string when there is none. Names are
// normalised before the lookup, so spellings that normalise alike share one cache entry. The flag
// is only ever set here, so one variable can gather the result over several calls.
std::string OrvikClassUtf8::DualLanguageCode(std::string_view name, bool& missing) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string key = record.NormString(name, true, "V");
  auto cached = language_name_cache_.find(key);
  if (cached == language_name_cache_.end()) {
    const std::string value = record.NormString(
        kept_files_.ReadIniValueForDataKey(ConfigurationFilePath() + "codes.cfg", "LanguagesByName", key,
                                           "NONE", 15),
        true, "V");
    if (value == "NONE") missing = true;
    // An unknown name is cached as an empty string, so that codes.cfg is not read for it again.
    cached = language_name_cache_.emplace(key, value == "NONE" ? std::string() : value).first;
  }
  // The initial-article checks cache "NONE" for a name without a code.
  if (cached->second.empty() || cached->second == "NONE") return {};
  // The codes from the 041 are compared as they stand, so the case has to be the one used there.
  return common::AsciiLower(cached->second);
}

// Reads the languages of the 041, lets DualLanguageSplitField treat one field after another, and
// at the end adds the newly confirmed original languages to the 041. Nothing happens unless the
// record has exactly one 041 with codes in both $a and $h.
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
  // A list without codes is just its opening blank, of length 1; one three-letter code makes it 5
  // long.
  if (text_languages.size() <= 2 || original_languages.size() <= 2) return;

  // Codes the operator confirms as original languages, in the same blank-enclosed form. It lives
  // for the whole record, so a language confirmed in one field answers the question for later
  // ones.
  std::string confirmed = " ";
  bool missing = false;
  bool changed = false;
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const int index = record.FldPointer();
    // The call stands before the "||" on purpose: with "changed" first, the remaining fields would
    // be skipped after the first one that was split.
    changed = DualLanguageSplitField(index, retain_240, retain_l, retain_e, retain_f, text_languages,
                                     original_languages, confirmed, missing) ||
              changed;
    // Splitting moves the pointer and may add fields, so the walk resumes from the field it was
    // at. A new field that it reaches later has no " &" left in $l and is passed over, unless a
    // third language was named.
    record.FldPointer(index);
  }
  // One language name without a code, in any field looked at, holds back all the new $h; the split
  // fields stay split.
  if (changed && !missing) {
    std::string codes = internal::Trimmed(common::AsciiLower(confirmed));
    std::string code;
    // Each round cuts the first code off the list until it is empty, so " fre ger " adds $h fre
    // and then $h ger.
    while (!codes.empty()) {
      common::SplitAtSeparator(codes, code, " ");
      if (code.empty()) continue;
      record.FldPointer(fields_041.front());
      record.SfdAdd("h", code);
    }
  }
  if (changed) marc_record_modified_ = true;
}

// Working state for one field, handed from step to step. DualLanguageReadField fills the texts and
// the kind, DualLanguageOriginalAnswer the stripped copies, DualLanguageDesignations the $s
// choices and DualLanguageCollectParts the pieces of the new fields; DualLanguageWriteFields uses
// them and may still add punctuation.
struct OrvikClassUtf8::DualLanguageField {
  enum class Kind { kUniform130, kNameTitle7xx, kUniform240 };

  int index = -1;
  std::string tag;
  Kind kind = Kind::kUniform130;
  // A 240's name field (the 1XX), else -1.
  int name_field = -1;
  // The author stays empty when $a holds the title, as in a 130 or in a 7XX without $t.
  std::string author, title, designation;
  // The two languages of $l, and the second's code ("" when unknown).
  std::string first, second, code;
  // The texts without their end punctuation, for the questions.
  std::string author_s, title_s, first_s, second_s, designation_s;
  // The $s each new field keeps ("" drops it).
  std::string for_first, for_second;
  // The new fields' subfields before and after $l.
  std::string before, after, new_tag, new_indicators;
};

// Returns true only when fields were written. The checks and the question about the original come
// before any change, so a field that does not qualify or that the operator cancels stays as it
// was.
bool OrvikClassUtf8::DualLanguageSplitField(int index, bool retain_240, bool retain_l, bool retain_e, bool retain_f,
                                            const std::string& text_languages,
                                            const std::string& original_languages, std::string& confirmed,
                                            bool& missing) {
  DualLanguageField f;
  f.index = index;
  if (!DualLanguageReadField(f, missing)) return false;
  const DualLanguageAnswer answer = DualLanguageOriginalAnswer(f, text_languages, original_languages, confirmed);
  if (answer == DualLanguageAnswer::kCancel) return false;
  // An empty second language means that its field gets no $l, as the work in its original language
  // needs none. The later questions can still name the language, because they use second_s.
  if (answer == DualLanguageAnswer::kYes && !retain_l) f.second.clear();
  DualLanguageDesignations(f);
  DualLanguageCollectParts(f);
  DualLanguageWriteFields(f, retain_240, retain_e, retain_f);
  return true;
}

bool OrvikClassUtf8::DualLanguageReadField(DualLanguageField& f, bool& missing) {
  using Kind = DualLanguageField::Kind;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  record.FldPointer(f.index);
  // Only a field with exactly one $l and an $a qualifies. One with $6 is linked to an 880, which
  // this code would not split along with it, so it is left out.
  if (record.FldDeleted() || record.SfdFindFirst("6") || !record.SfdFindFirst("l") || record.SfdFindNext("l") ||
      !record.SfdFindFirst("a"))
    return false;
  f.tag = record.FldTag();
  const std::string& tag = f.tag;
  f.designation = record.SfdFindFirst("s") ? record.SfdText() : std::string();
  record.SfdFindFirst("a");
  f.author = record.SfdTextFormatted(1);
  record.SfdFindFirst("l");
  const std::string l_text = record.SfdText();
  // The blank before the ampersand is required, the one after it is not. "English & French." gives
  // "English" and "French."; with "English & French & German" the second part is "French &
  // German".
  const std::size_t amp = l_text.find(" &");
  if (amp == std::string::npos) return false;
  f.first = internal::Trimmed(std::string_view(l_text).substr(0, amp));
  f.second = internal::Trimmed(std::string_view(l_text).substr(amp + 2));
  if (f.first.empty() || f.second.empty()) return false;
  (void)DualLanguageCode(f.first, missing);
  f.code = DualLanguageCode(f.second, missing);
  // A value with a blank or an asterisk is not one plain code. It counts as unknown, so it is
  // neither compared with the 041 nor added to it.
  if (f.code.find_first_of(" *") != std::string::npos) f.code.clear();

  const auto display = [&record](const char* c) {
    record.SfdFindFirst(c);
    return record.SfdTextFormatted(1);
  };
  if (tag == "130" && !record.SfdFindFirst("t")) {
    f.kind = Kind::kUniform130;
    f.author.clear();
    f.title = display("a");
  } else if (tag.starts_with("7")) {
    f.kind = Kind::kNameTitle7xx;
    if (record.SfdFindFirst("t")) {
      f.title = display("t");
    } else {
      f.author.clear();
      f.title = display("a");
    }
  } else if (tag == "240" && !record.SfdFindFirst("s") && !record.SfdFindFirst("t")) {
    f.kind = Kind::kUniform240;
    f.title = display("a");
    // Only the first 1XX is looked at. If it is a 130, or has $l or $t, or lacks $a, name_field
    // stays -1 and the 240 is not split, since there is no plain name to put before the title.
    for (bool more = record.FldMoveFirst(true); more; more = record.FldMoveNext(true)) {
      if (!record.FldTag().starts_with("1")) continue;
      if (record.FldTag() != "130" && record.SfdFindFirst("a") && !record.SfdFindFirst("l") &&
          !record.SfdFindFirst("t"))
        f.name_field = record.FldPointer();
      break;
    }
    if (f.name_field < 0) return false;
    record.FldPointer(f.name_field);
    record.SfdFindFirst("a");
    f.author = record.SfdText();
  } else {
    return false;
  }
  return true;
}

// Tries the cheap sources before asking: an earlier answer, then the codes of the 041 and those
// already confirmed. Whatever the source, the result is stored, so the same work and language get
// the same answer later.
OrvikClassUtf8::DualLanguageAnswer OrvikClassUtf8::DualLanguageOriginalAnswer(DualLanguageField& f,
                                                                              const std::string& text_languages,
                                                                              const std::string& original_languages,
                                                                              std::string& confirmed) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool uniform_240 = f.kind == DualLanguageField::Kind::kUniform240;
  const std::string& code = f.code;
  f.first_s = f.first;
  f.second_s = f.second;
  DualLanguageStripEndPunctuation(f.author, f.title, f.designation, f.author_s, f.title_s, f.first_s, f.second_s,
                                  f.designation_s);
  const auto norm = [&record](std::string_view t) { return record.NormString(t, true, "V"); };
  // Built from the normalised author, title and second language. The language is used without its
  // end mark, so "French." and "French" lead to the same key.
  const std::string key =
      (f.author.empty() ? std::string() : norm(f.author) + " ") + norm(f.title) + " " + norm(f.second_s);
  if (const auto it = dual_language_answers_.find(key); it != dual_language_answers_.end()) return it->second;
  if (!code.empty() && (original_languages.find(" " + code + " ") != std::string::npos ||
                        confirmed.find(" " + code + " ") != std::string::npos))
    return dual_language_answers_[key] = DualLanguageAnswer::kYes;
  // A 240 describes the record's own text. With $a "engfre" and $h "ger" in the 041, the second
  // language of "English & French" is found in $a but not in $h, so it is a translation and the
  // answer is no.
  if (uniform_240 && !code.empty() && text_languages.find(" " + code + " ") != std::string::npos)
    return dual_language_answers_[key] = DualLanguageAnswer::kNo;
  const std::string question =
      "The Verrimot is interested in the original language of the work " + f.title_s +
      (f.author_s.empty() ? std::string(".") : " by " + f.author_s + ".") + "\n\n* If " + f.second_s +
      " is the original language, click YES\n* If " + f.second_s + " is not the original language, click NO\n" +
      "* To skip this field for now, click CANCEL";
  const DualLanguageAnswer answer = dual_language_answers_[key] =
      Ask("Split double-language subfield $l", question, true);
  // Reached only when the code was not yet in $h or confirmed, so no code is collected twice. An
  // answer given for a 240 is not carried to the 041.
  if (!uniform_240 && answer == DualLanguageAnswer::kYes && !code.empty()) confirmed += code + " ";
  return answer;
}

// Decides which of the new fields keep $s. If the first language is refused, the second gets the
// designation without a further question, so it cannot vanish from both.
void OrvikClassUtf8::DualLanguageDesignations(DualLanguageField& f) {
  if (f.designation_s.empty()) return;
  if (Ask("", "Does the designation '" + f.designation_s + "' apply to versions of " + f.title_s + " written in " +
                  f.first_s + "?",
          false) == DualLanguageAnswer::kYes) {
    f.for_first = f.designation;
    if (Ask("", "Does the designation '" + f.designation_s + "' ALSO apply to versions of " + f.title_s +
                    " written in " + f.second_s + "?",
            false) == DualLanguageAnswer::kYes)
      f.for_second = f.designation;
  } else {
    f.for_second = f.designation;
  }
}

// Cuts the field around $l into the text before and after it, from which every new field is put
// together. Subfields with a digit as code are left out. "$aSmith, John.$tNovel.$lEnglish &
// French.$f1990" gives "$aSmith, John.$tNovel." and "$f1990".
void OrvikClassUtf8::DualLanguageCollectParts(DualLanguageField& f) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  bool passed_l = false;
  const auto collect = [&](bool from_240) {
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string c = record.SfdCode();
      if (c.empty() || common::IsAsciiDigit(static_cast<unsigned char>(c[0]))) continue;
      if (c == "l") {
        passed_l = true;
      } else if (from_240 && c == "a") {
        // The name from the 1XX already stands in front as $a, so the title of the 240 has to
        // become $t.
        f.before += std::string(1, kDelimiter) + "t" + record.SfdText();
      } else {
        (passed_l ? f.after : f.before) += std::string(1, kDelimiter) + c + record.SfdText();
      }
    }
  };
  if (f.kind == DualLanguageField::Kind::kUniform240) {
    record.FldPointer(f.name_field);
    // The new tag follows the name field: a 100 gives a 700, a 110 gives a 710.
    f.new_tag = "7" + record.FldTag().substr(1);
    f.new_indicators = record.FldInd1() + "2";
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string c = record.SfdCode();
      if (!c.empty() && !common::IsAsciiDigit(static_cast<unsigned char>(c[0])))
        f.before += std::string(1, kDelimiter) + c + record.SfdText();
    }
    record.FldPointer(f.index);
    collect(true);
  } else {
    record.FldPointer(f.index);
    f.new_tag = "7" + f.tag.substr(1);
    f.new_indicators = record.FldInd1() + "2";
    collect(false);
  }
  // DualLanguageWriteFields edits or deletes the current field, so the pointer must be back on the
  // one being split.
  record.FldPointer(f.index);
}

// Expects the pointer on the field being split. The trimming helpers work on the current field, so
// each has to run right after the field it is meant for is written, before the next one is added.
void OrvikClassUtf8::DualLanguageWriteFields(DualLanguageField& f, bool retain_240, bool retain_e, bool retain_f) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  std::string& first = f.first;
  std::string& second = f.second;
  std::string& before = f.before;
  std::string& after = f.after;
  const std::string& new_tag = f.new_tag;
  const std::string& new_indicators = f.new_indicators;
  const auto set_l = [&record](const std::string& text) {
    if (record.SfdFindFirst("l")) record.SfdText(text);
  };
  // With end_repair, a field that ended in $s gets a closing period if it needs one. If another
  // subfield follows the gap, the end of the field is untouched and so needs no repair.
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
  // The second language's field beside the first (before it when the
  // second language was the original and is not kept in $l).
  const auto insert_second = [&] {
    // Needs the first language's field to be current, because the new one is placed relative to
    // it.
    if (!second.empty()) {
      record.FldInsertAfter(new_tag, new_indicators, with_l(second));
    } else {
      record.FldInsertBefore(new_tag, new_indicators, before + after);
    }
    DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
    if (f.for_second.empty()) drop_s(true);
  };

  switch (f.kind) {
    case DualLanguageField::Kind::kUniform130:
      if (retain_240) {
        set_l(PeriodUnless(first, "-."));
        if (f.for_first.empty()) drop_s(false);
        add(with_l(second));
        if (f.for_second.empty()) drop_s(true);
      } else {
        record.FldDelete();
        // Without the 130 the title itself becomes the main entry, so a first indicator of 1 in
        // the 245 turns to 0: "14" becomes "04".
        if (record.FldFindFirst("245") && record.FldInd1() == "1") record.FldInd("0" + record.FldInd2());
        add(with_l(PeriodUnless(first, ".-")));
        if (f.for_first.empty()) drop_s(true);
        if (!second.empty()) {
          add(with_l(second));
        } else {
          record.FldInsertBefore(new_tag, new_indicators, before + after);
        }
        if (f.for_second.empty()) drop_s(true);
        DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
      }
      break;
    case DualLanguageField::Kind::kNameTitle7xx:
      set_l(PeriodUnless(first, "-."));
      if (f.for_first.empty()) drop_s(true);
      DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
      insert_second();
      break;
    case DualLanguageField::Kind::kUniform240:
      if (retain_240) {
        // In the kept 240 the language gets a period only when more subfields follow it; at the
        // end of the field it stays as it was.
        set_l(!after.empty() && !EndsWithOneOf(first, "-.") ? first + "." : first);
        if (f.for_first.empty()) drop_s(false);
        // The period belongs at the end of the whole new field, so it goes to the last part that
        // is not empty: the text after $l, else the language, else the text before it.
        if (!after.empty()) {
          after = PeriodUnless(after, "-.)");
        } else if (!second.empty()) {
          second = PeriodUnless(second, "-).");
        } else {
          before = PeriodUnless(before, "-).");
        }
        add(with_l(second));
        if (f.for_second.empty()) drop_s(false);
      } else {
        record.FldDelete();
        first = PeriodUnless(first, ".-");
        if (!after.empty()) after = PeriodUnless(after, "-.)");
        // The first language's field is added before insert_second runs, which takes its place
        // from it.
        add(with_l(first));
        if (f.for_first.empty()) drop_s(true);
        DualLanguageDropSubfieldsEAndF(retain_e, retain_f);
        insert_second();
      }
      break;
  }
}

OrvikClassUtf8::DualLanguageAnswer OrvikClassUtf8::Ask(std::string_view caption, std::string_view text,
                                                       bool with_cancel) {
  // Without an operator's hook no question is answered: the field is
  // skipped as if the operator had cancelled, or the designation kept.
  if (!question_hook_) return with_cancel ? DualLanguageAnswer::kCancel : DualLanguageAnswer::kYes;
  // Callers that offer no cancel button test for kYes alone, so any other answer counts as no.
  return question_hook_(caption, text, with_cancel);
}

}  // namespace quillmend::validation
