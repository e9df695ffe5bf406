// The RDA content, media and carrier fields 336, 337 and 338: one field
// per term, term and code both given, both in the forms of RdaCodes.cfg, a
// missing source supplied, and terms and codes the file does not define
// reported. A report-only run reports and changes nothing.
#include <string>
#include <vector>

#include "marc/utf8_marc_record.h"
#include "validation/orvik_class_utf8.h"

namespace quillmend::validation {
namespace {

constexpr char kDelimiter = '\x1f';

bool Is33x(std::string_view tag) { return tag == "336" || tag == "337" || tag == "338"; }

// A tag other than 336 and 337 gives the carrier word, so callers test Is33x first.
std::string SourceWord(std::string_view tag) {
  return tag == "336" ? "rdacontent" : tag == "337" ? "rdamedia" : "rdacarrier";
}

// Takes a code's plain form. In 338 several codes can lead to the single OTHER entry, whose code
// member holds just the first of them, so writing entry->code back could turn one medium's code
// into another's. Callers therefore leave a code ending in Z as the record has it.
bool EndsInZ(std::string_view plain) { return !plain.empty() && plain.back() == 'Z'; }

}  // namespace

// Works on the current subfield of the current field, so the caller must have moved there first.
// The subfield is passed on when the record kind, tag and code together, such as the kind followed
// by "336/b", name a coded place.
void OrvikClassUtf8::RdaSendToCodedSubfieldTest(std::string_view tag) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const std::string code = record.SfdCode();
  if (!IsCodedSubfieldPlace(record_kind_ + std::string(tag) + "/" + code)) return;
  ValidateMarcVariableFieldCodedSubfield(tag, code, record.SfdText(), record.FldText());
}

// Picks the 338 code for OTHER by the medium in the first $a of the first 337. With other_codes
// "\tAUDIO:x1\tVIDEO:x2" and a 337 $a "video", the key "\tVIDEO:" is found and "x2" returned.
// Without a 337, a $a or a matching medium, the entry's own code is the answer.
std::string OrvikClassUtf8::RdaOtherCarrierCode(const RdaCodeEntry& other) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const int field = record.FldPointer();
  std::string code = other.code;
  if (record.FldFindFirst("337") && record.SfdFindFirst("a")) {
    const std::string key = "\t" + record.SfdNorm() + ":";
    const std::size_t at = other.other_codes.find(key);
    if (at != std::string::npos) {
      const std::size_t from = at + key.size();
      const std::size_t tab = other.other_codes.find('\t', from);
      code = other.other_codes.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
    }
  }
  // The search moved the record to the 337; the caller goes on to add its $b to the 338.
  record.FldPointer(field);
  return code;
}

// Cuts each field into pieces of one $a, one $b or a $a with the $b after it, each with the
// field's indicators, first $3 and first $2. "$a text $b txt $a still image $b sti $2 rdacontent"
// gives "$a text $b txt $2 rdacontent" and "$a still image $b sti $2 rdacontent". The record
// changes after all fields are read.
void OrvikClassUtf8::MVMRRda_Split33xFields() {
  if (!Rda33xUseSeparateFields() && !Rda33xUseBothAandB()) return;
  if (MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  struct Piece {
    std::string tag;
    std::string indicators;
    std::string text;
  };
  std::vector<int> examined;
  std::vector<Piece> pieces;
  const std::string delimiter(1, kDelimiter);
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    // Pieces are built from $3, $a, $b and $2 alone, so splitting a field with $6 or $8 would lose
    // its link to other fields.
    if (!Is33x(tag) || record.SfdFindFirst("6") || record.SfdFindFirst("8")) continue;
    examined.push_back(index);
    const std::string indicators = record.FldInd();
    const std::string prefix = record.SfdFindFirst("3") ? delimiter + "3" + record.SfdText() : std::string();
    const std::string suffix = record.SfdFindFirst("2") ? delimiter + "2" + record.SfdText() : std::string();
    std::string piece;
    const auto emit = [&](const std::string& p) { pieces.push_back({tag, indicators, prefix + p + suffix}); };
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      const std::string subfield = delimiter + code + record.SfdText();
      if (code == "a") {
        if (!piece.empty()) emit(piece);
        piece = subfield;
      } else if (code == "b") {
        if (piece.empty()) {
          piece = subfield;
        } else if (piece.find(delimiter + "b") == std::string::npos) {
          emit(piece + subfield);
          piece.clear();
        } else {
          // A piece that already has a $b here is a $b without a term, since a completed pair is
          // emitted at once. Two codes in a row thus become two pieces.
          emit(piece);
          piece = subfield;
        }
      }
    }
    // A last $a without a code, or a lone $b, is still waiting here.
    if (!piece.empty()) emit(piece);
  }
  // Where each field gave one piece the counts agree, and the fields stay exactly as they were.
  if (pieces.size() == examined.size()) return;
  for (const int index : examined) {
    record.FldPointer(index);
    record.FldDelete();
  }
  for (const Piece& p : pieces) record.FldAdd(p.tag, p.indicators, p.text, false);
  marc_record_modified_ = true;
}

// Completes a field from the code table: a $a alone gets its $b, a $b alone gets its $a, and a
// field with both can get a missing $2. A term or code the table lacks leaves the field as it is.
// It runs after the split, so that the first $a and $b belong together.
void OrvikClassUtf8::MVMRRda_Supply33xSubfields() {
  if (!Rda33xUseBothAandB() || rda_codes_.empty() || MakeNoChange()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    if (!Is33x(tag)) continue;
    // A find makes the subfield it hits the current one, so $a is looked for last: SfdNorm and
    // SfdText below read it.
    const bool has_b = record.SfdFindFirst("b");
    const bool has_2 = record.SfdFindFirst("2");
    if (record.SfdFindFirst("a")) {
      const RdaCodeEntry* entry = RdaTerm(tag, record.SfdNorm());
      if (has_b) {
        if (!has_2 && entry != nullptr) {
          record.SfdAdd("2", SourceWord(tag));
          marc_record_modified_ = true;
        }
        continue;
      }
      if (entry == nullptr) continue;
      if (record.SfdText() != entry->term) record.SfdText(entry->term);
      // OTHER is one term with a code for each medium, so the 337 has to decide.
      const bool other = tag == "338" && record.NormString(entry->term) == "OTHER";
      record.SfdAdd("b", other ? RdaOtherCarrierCode(*entry) : entry->code);
      marc_record_modified_ = true;
      if (Rda33xSupplySubfield2()) {
        if (record.SfdFindFirst("2")) {
          if (record.SfdText() != SourceWord(tag)) record.SfdText(SourceWord(tag));
        } else {
          record.SfdAdd("2", SourceWord(tag));
        }
      }
    } else if (has_b) {
      // The search for $2 may have moved away from the $b, which has to be current for the lines
      // below.
      record.SfdFindFirst("b");
      const std::string plain = record.SfdNorm();
      const RdaCodeEntry* entry = RdaCode(tag, plain);
      if (entry == nullptr) continue;
      if (!EndsInZ(plain) && record.SfdText() != entry->code) record.SfdText(entry->code);
      // Inserted relative to the current $b, so that the term stands before its code.
      record.SfdInsertBefore("a", entry->term);
      marc_record_modified_ = true;
    }
  }
}

// Expects the $a that matched the entry to be current. The term decides over the code: with an
// entry text/txt, "$a Text $b sti" becomes "$a text $b txt". On return the $b directly after the
// $a is current, if there is one, so the caller's walk passes over it; otherwise the $a is current
// again.
void OrvikClassUtf8::RdaReformTermAndCode(const RdaCodeEntry& entry, std::string_view tag) {
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  const bool edit = !MakeNoChange();
  if (edit && record.SfdText() != entry.term) {
    record.SfdText(entry.term);
    marc_record_modified_ = true;
  }
  const int a_at = record.SfdPointer();
  if (!record.SfdMoveNext(true)) {
    record.SfdPointer(a_at);
    return;
  }
  if (record.SfdCode() != "b") {
    record.SfdPointer(a_at);
    return;
  }
  // Several codes are valid beside OTHER, so the $b found there is kept.
  const bool other = tag == "338" && record.NormString(entry.term) == "OTHER";
  if (!other && edit && record.SfdText() != entry.code) {
    record.SfdText(entry.code);
    marc_record_modified_ = true;
  }
}

// The first $2 decides who judges $a and $b. If it begins with "rda", the table does, and what it
// lacks is reported. Any other source goes to the general coded subfield test. Without a $2 the
// table serves for entries it knows, provided Rda33xSupplySubfield2 is on, and the general test
// takes the rest. Reports are made in a report-only run too; the edits are guarded one by one.
void OrvikClassUtf8::MVMRRda_Check33xTermsAndCodes() {
  if (rda_codes_.empty()) return;
  marc::Utf8MarcRecordClass& record = RecordUnderValidation();
  for (const int index : FieldsInOrderNow()) {
    record.FldPointer(index);
    const std::string tag = record.FldTag();
    if (!Is33x(tag)) continue;
    const bool has_2 = record.SfdFindFirst("2");
    bool rda_source = false;
    if (has_2) {
      RdaSendToCodedSubfieldTest(tag);
      rda_source = record.SfdText().substr(0, 3) == "rda";
    }
    bool recognised = false;
    bool unrecognised = false;
    // Reads the current subfield for its message, so it has to be called before the walk moves on.
    const auto report = [&] {
      ReportBuiltInError(17, tag, 0, 0,
                         "Code (" + record.SfdText() + ") in subfield $" + record.SfdCode() + " of " + tag +
                             " field not defined");
    };
    for (bool more = record.SfdMoveFirst(true); more; more = record.SfdMoveNext(true)) {
      const std::string code = record.SfdCode();
      if (code != "a" && code != "b") continue;
      const std::string plain = record.SfdNorm();
      if (code == "a") {
        const RdaCodeEntry* entry = RdaTerm(tag, plain);
        if (rda_source) {
          if (entry != nullptr) {
            RdaReformTermAndCode(*entry, tag);
          } else {
            report();
          }
        } else if (has_2) {
          RdaSendToCodedSubfieldTest(tag);
        } else if (entry != nullptr && Rda33xSupplySubfield2()) {
          recognised = true;
          RdaReformTermAndCode(*entry, tag);
        } else {
          // One unknown term or code is enough to keep a $2 from being added below, as the source
          // would then be claimed for it too.
          unrecognised = true;
          RdaSendToCodedSubfieldTest(tag);
        }
        // The walk continues from where RdaReformTermAndCode stopped, which may be the $b after
        // this $a.
        continue;
      }
      // Reached by a $b that does not directly follow a $a matched against the table.
      const RdaCodeEntry* entry = RdaCode(tag, plain);
      if (rda_source || (!has_2 && entry != nullptr && Rda33xSupplySubfield2())) {
        if (entry == nullptr) {
          report();
          continue;
        }
        if (!has_2) recognised = true;
        if (!EndsInZ(plain) && record.SfdText() != entry->code && !MakeNoChange()) {
          record.SfdText(entry->code);
          marc_record_modified_ = true;
        }
      } else if (has_2) {
        RdaSendToCodedSubfieldTest(tag);
      } else {
        unrecognised = true;
        RdaSendToCodedSubfieldTest(tag);
      }
    }
    if (!has_2 && recognised && !unrecognised && !MakeNoChange()) {
      record.FldPointer(index);
      record.SfdAdd("2", SourceWord(tag));
      marc_record_modified_ = true;
    }
  }
}

}  // namespace quillmend::validation
