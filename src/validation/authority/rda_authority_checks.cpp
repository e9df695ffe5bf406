// The RDA elements of authority records, reported only: dates and stray
// texts in 368 and 370 to 376, language codes of 377 against the 008
// language list, and 046 dates that an earlier or later one already
// holds.
#include "validation/orvik_class_utf8.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/misc_non_utf8.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::validation {

// Three separate passes over the record under validation, each leaving at once unless the format
// is "A" and each handing its findings to ReportBuiltInError without changing the record. They
// move the record's field and subfield pointers and do not put them back, so a caller must set its
// own position afterwards. The 377 pass keeps the place of its code list in two members, where 0
// means not found, so that later records skip the search. The 046 pass compares dates across all
// 046 fields of one record and forgets them when it returns.
void OrvikClassUtf8::RdaValidation_08_3XX_Subfields() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  constexpr std::string_view kTags = "368 370 371 372 373 374 375 376";
  record.FldMoveTop();
  while (record.FldMoveNext(true)) {
    const std::string tag = record.FldTag();
    // The length test is needed because find() would accept an empty tag or a part such as "37" as
    // present in the list.
    if (tag.size() != 3 || kTags.find(tag) == std::string_view::npos) continue;
    record.SfdMoveTop();
    while (record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      const std::string text = record.SfdText();
      const std::string where = tag + " $" + code;
      if ((code == "s" || code == "t") && !common::IsThisADate(text)) {
        ReportBuiltInError(63, tag, 0, 0, "Bad date in " + where + " (" + text + ")?", false);
      } else if (code == "v" && text.find("source of info") != std::string::npos) {
        ReportBuiltInError(63, tag, 0, 0, "Unexpected text 'source of info' in " + where, false);
      } else if (code == "u" && record.SfdNorm() == "URL") {
        ReportBuiltInError(63, tag, 0, 0, "Unexpected text 'URL' in " + where, false);
      }
    }
  }
}

void OrvikClassUtf8::RdaValidation_09_Authority377() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A" || !record.FldTestFirst("377")) return;
  const TagTable& table = gblsConfigBTags;
  if (rda_377_definition_ == 0 || rda_377_element_ == 0) {
    rda_377_definition_ = 0;
    rda_377_element_ = 0;
    // Index 0 stands for "not found", so both searches start at 1. The outer loop stops at the
    // first fitting definition; if that one has no matching element, the pass ends quietly and the
    // next call searches again.
    for (std::size_t d = 1; d < table.Ffd.size() && rda_377_definition_ == 0; ++d) {
      const FfdEntry& def = table.Ffd[d];
      if (def.Tag != "008" || def.Format.find('B') == std::string::npos) continue;
      rda_377_definition_ = static_cast<std::int16_t>(d);
      for (std::size_t e = 1; e < def.Data.size(); ++e) {
        if (def.Data[e].Start == 36) {
          rda_377_element_ = static_cast<std::int16_t>(e);
          break;
        }
      }
    }
    if (rda_377_definition_ == 0 || rda_377_element_ == 0) return;
  }
  const std::size_t d = static_cast<std::size_t>(rda_377_definition_);
  const std::size_t e = static_cast<std::size_t>(rda_377_element_);
  // Indexes kept from an earlier call are checked against the table's present sizes before they
  // are used.
  if (d >= table.Ffd.size() || e >= table.Ffd[d].Data.size()) return;
  const std::string& codes = table.Ffd[d].Data[e].Codes;

  record.FldMoveTop();
  while (record.FldFindNext("377")) {
    // A $2 names another source for the codes, so the 008 list does not apply to that field.
    if (record.SfdFindFirst("2")) continue;
    record.SfdMoveTop();
    while (record.SfdMoveNext(true)) {
      if (record.SfdCode() != "a") continue;
      const std::string text = record.SfdText();
      if (codes.find(text) == std::string::npos) {
        ReportBuiltInError(2, "377", 0, 0, "Undefined language code '" + text + "' in 377 $a", false);
      }
    }
  }
}

void OrvikClassUtf8::RdaValidation_10_Authority046() {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  if (record.MarcRecordFormat() != "A") return;
  std::vector<std::string> kept_f;
  std::vector<std::string> kept_g;
  record.FldMoveTop();
  while (record.FldFindNext("046")) {
    context_.Yield();
    record.SfdMoveTop();
    while (record.SfdMoveNext(true)) {
      context_.Yield();
      const std::string code = record.SfdCode();
      if (code != "f" && code != "g") continue;
      std::vector<std::string>& kept = code == "f" ? kept_f : kept_g;
      // Without hyphens "1950-03" and "195003" compare as equal; messages show the stripped form.
      const std::string date = record.ReplaceCharacters(record.SfdText(), "-", "");
      const auto redundant = [&](const std::string& which) {
        ReportBuiltInError(2, "046", 0, 0, "046 subfield $" + code + " " + which + " is redundant", false);
      };
      bool related = false;
      // With "1950" kept, "195003" reports "1950" and takes its place; a later "1950" is then
      // reported itself. The report must come before the overwrite, which would lose the shorter
      // date. The first related entry ends the loop, so a date is reported at most once.
      for (std::string& k : kept) {
        if (k.size() < date.size() && date.starts_with(k)) {
          redundant(k);
          k = date;
        } else if (k.size() > date.size() && k.starts_with(date)) {
          redundant(date);
        } else if (k == date) {
          redundant(date);
        } else {
          continue;
        }
        related = true;
        break;
      }
      if (!related) kept.push_back(date);
    }
  }
}

}  // namespace quillmend::validation
