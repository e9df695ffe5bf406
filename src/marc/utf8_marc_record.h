// Utf8MarcRecordClass: one MARC record held in memory, the hub every other
// component works through (correction engine, ILS reader, validator,
// application). A record is a leader plus an array of field entries linked
// in field order, each holding an array of subfield entries linked in
// subfield order; callers walk and edit it through one current field and
// one current subfield.
//
// This header is the class's table of contents. Members are grouped by
// concern under a banner naming the one .cpp that defines them; a concern
// that outgrows its file splits by sub-concern (record/record_cursor_subfield.cpp).
// The data members and the entry structs they are made of live in
// record/record_storage.h, the private base; the private member functions
// are declared at the end, the load's steps in a section of their own.
// Helpers shared by two concerns are free functions in record/record_internal.h.
//
// Conventions of every member:
// - Text is bytes: UTF-8, MARC-8 or a single-byte set, one octet per char.
// - Field and subfield indexes are array positions, -1 meaning none. Entries
//   are never removed or moved while a record is held (deleting sets a flag,
//   reordering relinks), so a saved index stays valid until the next load or
//   NewRecord. A record holds at most kMaxEntries fields, a field at most
//   kMaxEntries subfields.
// - Leader and fixed-field positions count from 0; positions in texts from 1.
// - A member that does not apply (no current field, position out of range)
//   returns "", false or -1 and changes nothing. Only property setters that
//   refuse a value throw ComponentError 380, source "MarcClass".
// - A record object is not shared between threads without a lock: even its
//   const getters may fill its caches (the comparison forms a load leaves
//   to be made when first read).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.h"
#include "marc/record/record_storage.h"

namespace quillmend::marc {

namespace text_rules {
struct TextMode;
}  // namespace text_rules

// The set a record is in by its census (CharacterizeCharacterSet), as
// CharacterSetIn takes it: the census's first letter, where "X" is read as
// "V" and "Y" as "M".
inline std::string_view CharacterSetOfCensus(std::string_view census) {
  const std::string_view letter = census.substr(0, 1);
  return letter == "X" ? "V" : letter == "Y" ? "M" : letter;
}

// Why a catalogue takes no record with `leader`: it holds an octet that is
// no printable ASCII character (0x20 to 0x7E) outside leader/20-23, though
// the record object writes such a leader as it holds it. Empty when every
// such octet is one: leader/20-23 are written "4500", whatever they hold.
std::string UnprintableLeaderReason(std::string_view leader);
// Why a catalogue takes no exchange-format `record` whose leader/09 says
// UTF-8: the first octet after its leader that begins no well-formed UTF-8
// character (the leader's own octets are UnprintableLeaderReason's). Empty
// when there is none, or the leader says otherwise.
std::string NotUtf8Reason(std::string_view record);

// `text` with each control character but the tab (C0, DEL, and C1 as UTF-8
// writes it, 0xC2 and 0x80 to 0x9F) in the hex form: "\&H" and two
// upper-case hex digits for each of its octets. The form in which reports
// show what a record's text holds, so that none of it breaks a line or
// reaches a terminal raw. Other octets stay.
std::string ControlsInHexForm(std::string_view text);

// A field of an exchange-format record as its directory gives it: the tag,
// and the data without its field terminator (a data field's indicators
// first).
struct ExchangeField {
  std::string_view tag;
  std::string_view data;
};
// Every field of `record` in directory order, read by its directory alone:
// none of the record object's rules applies. Empty when the base address
// or an entry is not all digits, or an entry runs past the data.
std::vector<ExchangeField> ExchangeFields(std::string_view record);
// A record in the exchange format of `fields` in their order (tag, and data
// without a terminator) under `leader`, whose lengths, base address,
// leader/10-11 and entry map it sets as the record object's write does;
// a field that has no text, or a tag not of three octets, is left out, as
// there. "" with the reason in `error`, in MarcRecordOutErrorText's words,
// when the write would refuse such a record: a terminator inside a field, a
// field over 9,999 octets or starting beyond octet 99,999 of the data, a
// record over 99,999 octets, a leader not of 24 octets (the first such
// fault in field order).
std::string ExchangeRecord(std::string_view leader, const std::vector<ExchangeField>& fields, std::string& error);

// The storage is a private base: the class's members name its entries and
// data as their own, and no caller can reach either.
class Utf8MarcRecordClass : private internal::RecordStorage {
 public:
  // Highest number of field entries of a record and subfield entries of a
  // field (indexes are 16-bit in every interface that exchanges them).
  static constexpr int kMaxEntries = 32767;

  // ======================================================================
  // --- Model and construction: record/record_model.cpp ---
  // ======================================================================

  // A record object for tests and tools: owns a Context whose yield hook
  // does nothing and whose settings folder is the default one.
  Utf8MarcRecordClass();
  // The application's record object: yields and reads settings through
  // `context`. Requires: `context` outlives the object.
  explicit Utf8MarcRecordClass(Context& context);
  ~Utf8MarcRecordClass();
  Utf8MarcRecordClass(const Utf8MarcRecordClass&) = delete;
  Utf8MarcRecordClass& operator=(const Utf8MarcRecordClass&) = delete;

  // Number of field entries of the held record, deleted ones included.
  int FldCount() const { return static_cast<int>(fields_.size()); }

  // ======================================================================
  // --- Exchange format: exchange/exchange_load.cpp ---
  // ======================================================================

  // The last input that passed IsMarc, after its leader repair; "" before a
  // load, after NewRecord and after an empty or rejected input.
  const std::string& MarcRecordIn() const { return input_text_; }
  // Loads an exchange-format record, replacing the held one. A rejected
  // input leaves an empty record and its reason in IsMarcErrorText.
  void MarcRecordIn(std::string_view record);
  // True when `record` has the exchange-format structure; otherwise false
  // with the reason in IsMarcErrorText.
  bool IsMarc(std::string_view record);
  const std::string& IsMarcErrorText() const { return is_marc_error_text_; }
  // What the last load repaired, shortened or dropped, one line per field
  // ("Field 245 (directory entry 3): ...") and one each for the leader and
  // the directory; "" when the record needed none of that, and after an
  // empty or rejected input (IsMarcErrorText says why it was rejected).
  const std::string& MarcRecordInRepairText() const { return repair_text_; }
  // True when a note of MarcRecordInRepairText loses something of the
  // record as its text held it: a field dropped for its tag, its entry or
  // lack of room, a second 008 over the first, an 008 cut over octets other
  // than blanks and fill characters, an indicator that is neither a blank
  // nor a form exports write for one ("#", "_", "-") stored as a blank,
  // blanks put in before a "45" of the leader, text that is not UTF-8, and
  // every note not known to lose nothing. False when there is no note, or
  // every note only completes or tidies what the text says: the leader's
  // lengths, an 008 padded with blanks or cut over blanks and fill
  // characters, "#", "_" or "-" stored as a blank indicator, text before a
  // field's first delimiter stored as $a, a data field holding nothing
  // after its indicators dropped, an 035 dropped by
  // RemoveDuplicative035Fields or RemoveDuplicateOclcNumbers. Each note is
  // classed where the load makes it.
  bool MarcRecordInLosesData() const { return loses_data_; }
  // The notes of MarcRecordInRepairText one by one, in the order made,
  // each with the field it is about: for a writer that hands on the
  // record's own octets and says which of the load's repairs it writes.
  const std::vector<LoadNote>& MarcRecordInRepairNotes() const { return repair_notes_; }
  // The note of MarcRecordInRepairText that says a directory entry starts
  // inside another field, whose pieces the load will not make a field of;
  // a writer of such a record would write its directory's guess.
  static constexpr std::string_view kDirectoryOutOfLine = "directory does not line up with the field terminators";
  // The held record in exchange format; "" when it has no field, and "" with
  // the reason in MarcRecordOutErrorText when a length does not fit the
  // format's widths or a field text would break the structure. Not const:
  // it re-casts 502 notes and sets leader/22-23 to "00" in the held record.
  std::string MarcRecordOut();
  // What MarcRecordOut gives, without a string of its own: a view of the
  // object's buffer, good until the object is next used. For writers that
  // pass the record straight on.
  std::string_view MarcRecordOutView();
  // What MarcRecordOutView gives, written into `buffer` from offset `at` on,
  // for writers that gather records in a buffer of their own and would
  // otherwise copy each one there. The buffer's size is its room: it is
  // grown when a record needs more, never made smaller, and its octets from
  // `at` on may change whether or not a record is written. The view of the
  // record in `buffer`, starting at `at`; empty when MarcRecordOutView's
  // would be.
  std::string_view MarcRecordOutInto(std::string& buffer, size_t at);
  // Why the last MarcRecordOut gave "" for a record with fields; "" after a
  // successful write.
  const std::string& MarcRecordOutErrorText() const { return out_error_text_; }
  // Directory of the last loaded record, entries only.
  const std::string& Directory() const { return directory_text_; }
  // The 12-byte directory entry the current field was read from; "" when no
  // field is current or it did not come from a load.
  std::string FldDirectory() const;

  // ======================================================================
  // --- Adding fields and subfields: record/record_add.cpp ---
  // ======================================================================

  // Adds a field (tag checked, indicators and text completed, placed by its
  // order key); the new field becomes current. A tag that is not three
  // digits changes nothing; a second 008 overwrites the first.
  void FldAdd(std::string_view sNewTag, std::string_view sNewIndicators,
              std::string_view sNewFieldText, bool bForceToFirstPosition = false);
  // FldAdd without force; `iForceTagLength` is accepted and not read.
  void FldAddGeneric(std::string_view sNewTag, std::string_view sNewIndicators,
                     std::string_view sNewFieldText, int iForceTagLength = 0);
  // Adds a subfield to the current field ($6 first, OCLC duplicates, missing
  // code → "9", control field keeps one entry). No current field: nothing.
  void SfdAdd(std::string_view sSubfieldCode, std::string_view sSubfieldText);

  // ======================================================================
  // --- Inserting at a position: record/record_insert.cpp ---
  // ======================================================================

  // Adds a field right after / before the current field (the last undeleted
  // one when none is current) when its order key allows that place, else by
  // key through FldAdd; the new field becomes current. A second 008 rewrites
  // the first. A tag that is not three digits, or indicators that are not
  // two digits or blanks, add nothing; "" indicators are two blanks.
  void FldInsertAfter(std::string_view sNewTag, std::string_view sNewInd, std::string_view sNewFieldText);
  void FldInsertBefore(std::string_view sNewTag, std::string_view sNewInd, std::string_view sNewFieldText);

 private:
  void FldInsertNextToCurrent(std::string_view tag, std::string_view ind, std::string_view text,
                              bool after);

 public:
  // ======================================================================
  // --- Field cursor and finds: record/record_cursor.cpp ---
  // ======================================================================

  int FldPointer() const { return fld_pointer_; }
  // Sets the current field; a valid index makes its first subfield current,
  // any other value leaves no field current.
  void FldPointer(int vNewValue);
  bool FldWasFound() const { return fld_was_found_; }
  bool FldMoveFirst(bool bSkipDeletedFields = true);
  bool FldMoveNext(bool bSkipDeletedFields = true);
  bool FldMovePrev(bool bSkipDeletedFields = true);
  bool FldMoveLast(bool bSkipDeletedFields = true);
  // First undeleted field; the next FldMoveNext gives that same field.
  bool FldMoveTop();
  // Last undeleted field; the next FldMovePrev gives that same field.
  bool FldMoveBottom();
  // Finds by blank-separated tag list ("245 6XX 7") and normalised text
  // prefix; an empty argument keeps what the previous find remembered, as
  // each find's own rule says.
  bool FldFindFirst(std::string_view sTagToFind, std::string_view sNormalizedFieldText = "");
  bool FldFindNext(std::string_view sTagToFind = "", std::string_view sNormalizedFieldText = "");
  bool FldFindPrev(std::string_view sTagToFind = "", std::string_view sNormalizedFieldText = "");
  bool FldFindLast(std::string_view sTagToFind, std::string_view sNormalizedFieldText = "");
  // Whether the matching find would succeed; the cursor is put back.
  bool FldTestFirst(std::string_view sTag);
  bool FldTestNext(std::string_view sTag);
  bool FldTestPrev(std::string_view sTag);
  bool FldTestLast(std::string_view sTag);
  // True when a word of the blank-separated list matches the tag position by
  // position over the word's length; "X" on either side matches anything.
  bool TagCompare(std::string_view sTagWantedOrListOfTags, std::string_view sComparisonTag,
                  int iTagWantedLength = 0) const;
  // Tag of the field after / before the current one in field order; "".
  std::string FldNextTag() const;
  std::string FldPrevTag() const;

  // ======================================================================
  // --- Subfield cursor and finds: record/record_cursor_subfield.cpp ---
  // ======================================================================

  int SfdPointer() const { return sfd_pointer_; }
  void SfdPointer(int vNewValue);
  bool SfdWasFound() const { return sfd_was_found_; }
  bool SfdMoveFirst(bool bIgnoreDeletedSubfields = true);
  bool SfdMoveNext(bool bSkipDeletedSubfields = true);
  bool SfdMovePrev(bool bSkipDeletedSubfields = true);
  bool SfdMoveLast(bool bSkipDeletedSubfields = true);
  bool SfdMoveTop();
  bool SfdMoveBottom();
  // Finds within the current field by a code list ("abc") and a normalised
  // text prefix.
  bool SfdFindFirst(std::string_view sSubfieldCode, std::string_view sNormalizedSubfieldText = "");
  bool SfdFindNext(std::string_view sSubfieldCode = "", std::string_view sNormalizedSubfieldText = "");
  bool Sfdfindprev(std::string_view sSubfieldCode = "", std::string_view sNormalizedSubfieldText = "");
  bool SfdFindLast(std::string_view sSubfieldCode, std::string_view sNormalizedSubfieldText = "");
  bool SfdTestFirst(std::string_view sSubfieldCode);
  bool SfdTestNext(std::string_view sSubfieldCode);
  bool SfdTestPrev(std::string_view sSubfieldCode);
  // Code / text of the current subfield; "" without one or while the
  // subfield Top flag is pending.
  std::string SfdCode() const;
  std::string SfdText() const;
  // Stored comparison forms of the current subfield; "" without one.
  std::string SfdNorm() const;
  std::string SfdNormNaco() const;
  // True when the current subfield is deleted, or none is current.
  bool SfdDeleted() const;

  // ======================================================================
  // --- Current field accessors and editing: record/record_edit.cpp ---
  // ======================================================================

  // Text of the current field: a control field's text, else each undeleted
  // subfield as delimiter, code and text. "" without a current field.
  std::string FldText() const;
  void FldText(std::string_view vNewValue);
  std::string FldTag() const;
  // A tag that is not three digits leaves the field as it was; "" keeps the
  // field's own tag.
  void FldTag(std::string_view vNewValue);
  std::string FldInd() const;
  void FldInd(std::string_view vNewValue);
  std::string FldInd1() const;
  void FldInd1(std::string_view vNewValue);
  std::string FldInd2() const;
  void FldInd2(std::string_view vNewValue);
  // Heading comparison form of the current field.
  std::string FldNorm();
  void FldChange(std::string_view sTag, std::string_view sIndicators, std::string_view sField);
  void FldReset(std::string_view sTag, std::string_view sIndicators, std::string_view sField);
  void FldDelete();
  // True when the current field is deleted, or none is current.
  bool FldDeleted() const;
  void FldUndelete();
  bool FldIsControl() const;
  void FldLoadInfo(std::string& sTag, std::string& sIndicators, std::string& sField) const;
  void FldGetInfo(std::string& sTag, std::string& sIndicators, std::string& sField) const;
  // Moves the current field one place up among fields of equal order key.
  void FldShiftUp();
  // Moves the next field one place up past the current one.
  void FldShiftDown();

  // ======================================================================
  // --- Placing and editing subfields: record/record_edit_subfield.cpp ---
  // ======================================================================

  void SfdCode(std::string_view vNewValue);
  void SfdText(std::string_view vNewValue);
  void SfdChange(std::string_view sSubfieldCode, std::string_view sSubfieldText);
  void SfdDelete(bool bConsider245HPunctuation = true);
  void SfdUndelete();
  void SfdShiftLeft();
  void SfdShiftRight();
  void SfdInsertBefore(std::string_view sSubfieldCode, std::string_view sSubfieldText);
  void SfdInsertAfter(std::string_view sSubfieldCode, std::string_view sSubfieldText);
  // Delimiter followed by the first character of the code.
  std::string SfdDelim(std::string_view sSubfieldCode) const;
  // Delimiter + code + text, or "" (the code argument may be completed).
  std::string SfdMake(std::string& sSubfieldCode, std::string_view sSubfieldText) const;

  // ======================================================================
  // --- Leader, format codes and record kinds: record/record_leader.cpp ---
  // ======================================================================

  // Empties the record and builds a new one: leader, 005 and 008.
  void NewRecord(std::string_view sRecordType, std::string_view sBibliographicLevel = "");
  const std::string& Leader() const { return leader_; }
  // Keeps at most 24 characters and recomputes the format code.
  void Leader(std::string_view vNewValue);
  // Leader characters from a 0-based position; "" out of range. A negative
  // argument throws ComponentError 5.
  std::string GetLeaderValue(int MarcLeaderPosition, int MarcLeaderLength) const;
  void ChangeLeaderValue(int iStartingPosition, std::string_view sNewLeaderValue);
  const std::string& MarcRecordFormat() const { return format_code_; }
  std::string SetFormatCode(std::string_view sMarcLeader) const;
  bool SerialBibliographicRecord(std::string_view sLeader = "") const;
  bool IsAuthority() const { return is_authority_; }
  bool NationalAuthorityRecord(std::string& sReturnedAuthorityStandardNumber);
  const std::string& NationalAuthorityInstitutions() const { return national_institutions_; }
  void NationalAuthorityInstitutions(std::string_view vNewValue);
  const std::string& Nuc() const { return nuc_; }
  void Nuc(std::string_view vNewValue);

  // ======================================================================
  // --- Fixed fields: record/record_fixed.cpp ---
  // ======================================================================

  std::string Get008Value(int Marc008Position, int Marc008Length) const;
  void Change008Value(int iStartingPosition, std::string_view sNew008Value);
  int Fld008Length() const { return fld008_length_; }
  std::string GetFixedField(int iMarcStartingPosition, int iLength) const;
  void ChangeFixedField(int iMarcStartingPosition, int iLength, std::string_view sNewValue);
  // The default 008 of a format code with the given creation date; "" for a
  // code without a template.
  std::string Default008(std::string_view sSingleCharacterMarcFormatCode,
                         std::string_view sSuppliedDateOfCreation) const;

  // ======================================================================
  // --- Field and subfield order: order/order_*.cpp ---
  // (field order keys, configuration files, subfield-order rules)
  // ======================================================================

  void ClearFldOrder(std::string_view sMarcFormat);
  void SetFldOrder(std::string_view sMarcFormat, std::string_view sBeginTag,
                   std::string_view sEndTag, int iSortMethod);
  void SetDefaultFldOrderAuth();
  void SetDefaultFldOrderBib();
  void SetDefaultFldOrderHold();
  // Configuration files: order/order_files.cpp
  // Folder of bibsup.cfg, holdsup.cfg and authsup.cfg last read, ending in
  // "\"; "" when never set.
  const std::string& FldOrderFolder() const { return fld_order_folder_; }
  // Reads the three files' field and subfield orders (names matched
  // ignoring case; "\" in the value separates folders). Ignored while the
  // record holds fields, for "" and for the folder already read.
  void FldOrderFolder(std::string_view vNewValue);
  // The "A", "B" or "H" field-order table, one CR LF line per range
  // ("600-655 by second indicator"); "" for any other type.
  std::string SummarizeFieldOrderInstructions(std::string_view sType);
  bool TestFieldOrder() const { return !no_test_field_order_; }
  void TestFieldOrder(bool vNewValue) { no_test_field_order_ = !vNewValue; }
  bool FldsOutOfOrder() const { return flds_out_of_order_; }
  // A field whose text, tag or indicators were set after the load was put
  // elsewhere among the others by the field-order rules (the load's own
  // moves are its note "Fields: put in the order ...").
  bool FldOrderChanged() const { return fld_order_changed_; }

  void ClearSfdOrder(std::string_view sMarcFormat);
  void SetSfdOrder(std::string_view sMarcFormat, std::string_view sTag,
                   std::string_view sInstruction);
  int SfdMax() const;
  bool TestSubfieldOrder() const { return !no_test_subfield_order_; }
  void TestSubfieldOrder(bool vNewValue) { no_test_subfield_order_ = !vNewValue; }
  bool IgnoreSfdOrder() const { return ignore_sfd_order_; }
  void IgnoreSfdOrder(bool vNewValue) { ignore_sfd_order_ = vNewValue; }
  bool SubfieldsOutOfOrder() const { return subfields_out_of_order_; }
  bool SfdOrderChanged() const { return sfd_order_changed_; }
  const std::string& FldsWithSfdsOutOfOrder() const { return flds_with_sfds_out_of_order_; }

  // ======================================================================
  // --- Special characters and character tests: record/record_special.cpp ---
  // ======================================================================

  // Letter and digit tests by the record's encoding: the character
  // object's categories in UTF-8 mode, the MARC-8 letter lists otherwise.
  // Only the first character of the argument counts.
  bool CharIsAlpha(std::string_view sInChar);
  bool CharIsUpper(std::string_view sInChar);
  bool CharIsLower(std::string_view sInChar);
  // True when every character is a decimal digit or occurs in the extra
  // characters; true for "".
  bool StringIsNumeric(std::string_view sInString, std::string_view sAdditionalAllowedCharacters = "");
  // Two-letter general category of the first character; "Cc" for "".
  std::string CharCategory(std::string_view sChar);
  // Characters of the text: UTF-8 characters in UTF-8 mode, else octets.
  int32_t SafeLen(std::string_view sString) const;
  bool AustralianSubdivisionPractice() const { return australian_subdivision_practice_; }
  void AustralianSubdivisionPractice(bool vNewValue) { australian_subdivision_practice_ = vNewValue; }
  // The structural characters, the same in every encoding.
  std::string MarcDelimiter() const { return "\x1f"; }
  std::string MarcEndOfField() const { return "\x1e"; }
  std::string MarcEndOfRecord() const { return "\x1d"; }
  std::string MarcFill() const { return "|"; }
  std::string MarcEscape() const { return "\x1b"; }
  // The non-filing marks in the output encoding.
  std::string MarcNonSortBegin() const;
  std::string MarcNonSortEnd() const;
  // The named special characters (MarcUmlaut ... MarcRightToLeftOverride) in
  // the output encoding; the directional marks are "" outside UTF-8.
#include "marc/generated/record_named_chars_decl.inc"

  // ======================================================================
  // --- Record options and settings file: record/record_options.cpp ---
  // ======================================================================

  const std::string& SortingIndicatorFor653Field() const { return sorting_indicator_653_; }
  void SortingIndicatorFor653Field(std::string_view vNewValue);
  bool PreserveLeadingNumericSubfields() const { return preserve_leading_numeric_; }
  void PreserveLeadingNumericSubfields(bool vNewValue) { preserve_leading_numeric_ = vNewValue; }
  bool RemoveDuplicateOclcNumbers() const { return remove_duplicate_oclc_; }
  void RemoveDuplicateOclcNumbers(bool vNewValue);
  bool RemoveOclcAlphabeticPrefix() const { return remove_oclc_prefix_; }
  void RemoveOclcAlphabeticPrefix(bool vNewValue);
  bool OclcNumbersHaveLeadingZeroes() const { return oclc_leading_zeroes_; }
  void OclcNumbersHaveLeadingZeroes(bool vNewValue);
  bool RdaReCast502Fields() const { return rda_recast_502_; }
  void RdaReCast502Fields(bool vNewValue);
  bool RemoveDuplicative035Fields() const { return remove_duplicative_035_; }
  void RemoveDuplicative035Fields(bool vNewValue) { remove_duplicative_035_ = vNewValue; }
  bool ForceInvalidIndicatorValues() const { return force_invalid_indicators_; }
  void ForceInvalidIndicatorValues(bool vNewValue) { force_invalid_indicators_ = vNewValue; }
  bool DisableUtf8Decomposition() const { return disable_utf8_decomposition_; }
  void DisableUtf8Decomposition(bool vNewValue) { disable_utf8_decomposition_ = vNewValue; }
  bool CharactersDecomposed() const { return characters_decomposed_; }
  // Whether the load of a UTF-8 record decomposes its fields' text:
  // decomposition is neither disabled nor bypassed by the user's preference
  // (read once).
  bool DecomposesUtf8Loads();
  bool ReferringToVuzoderIsOK() const { return referring_to_vuzoder_ok_; }
  void ReferringToVuzoderIsOK(bool vNewValue) { referring_to_vuzoder_ok_ = vNewValue; }
  bool FixedFieldsContainOnlyNacoValues() const { return fixed_fields_naco_only_; }
  void FixedFieldsContainOnlyNacoValues(bool vNewValue);
  bool DebugOn() const { return debug_on_; }
  void DebugOn(bool vNewValue) { debug_on_ = vNewValue; }
  const std::string& DebugFilePath() const { return debug_file_path_; }
  // Stores a folder ending in "/" and switches DebugOn on; "" only stores.
  void DebugFilePath(std::string_view vNewValue);
  const std::string& IniFilePath() const { return ini_file_path_; }
  // Folder (ending in "/") of MarcRecordClass.INI; setting it re-reads the
  // file's options. "" means the settings folder.
  void IniFilePath(std::string_view vNewValue);
  // Whether the text is an OCLC number; `normalized` receives its standard
  // form under the record's options.
  bool IdentifyOclcNumber(std::string_view text, std::string& normalized) const;
  // True when the record was catalogued under RDA (leader/18 "i", or 040 $e rda).
  bool RdaRecord();

  // ======================================================================
  // --- Field marks and change tracking: record/record_marks.cpp ---
  // ======================================================================

  bool MarcRecordModified() const { return marc_record_modified_; }
  bool MakeNoChange() const { return make_no_change_; }
  void MakeNoChange(bool vNewValue) { make_no_change_ = vNewValue; }
  bool FldChanged() const;
  void FldChanged(bool vNewValue);
  void FldChangedClearAll();
  bool FldBoolean1() const;
  void FldBoolean1(bool vNewValue);
  bool FldBoolean2() const;
  void FldBoolean2(bool vNewValue);
  bool SfdBoolean1() const;
  void SfdBoolean1(bool vNewValue);
  bool Sfdboolean2() const;
  void Sfdboolean2(bool vNewValue);
  // Diagnostic listing of the field array (tags in the list, or all).
  std::string DumpArray(std::string_view sTagList = "", bool bIncludeSubfieldDetails = false);
  void DisplayWithStack() {}
  int32_t CountWithStack() const { return 0; }

  // ======================================================================
  // --- Script, linkage and reference tests: record/record_script_tests.cpp ---
  // Script codes: G Greek, R Cyrillic, H Hebrew, A Arabic, K Korean,
  // J Japanese kana, C Chinese characters, Z any other non-Latin script.
  // ======================================================================

  // True when the UTF-8 text holds a non-Latin character; the codes of the
  // scripts met are appended to `sCharacterSetsPresent`, each once.
  bool VernacularDataCharacterize(std::string_view sIn, std::string& sCharacterSetsPresent) const;
  bool VernacularDataPresent(std::string_view sIn) const;
  // Over the current field's undeleted subfields; false without a field.
  bool FldContainsVernacularData() const;
  bool FldCharacterizeVernacularData(std::string& sCharacterSetsContained) const;
  bool SfdContainsVernacularData() const;
  // Hebrew or Arabic letters, or a direction mark, embedding or override.
  bool ContainsRightToLeftCharacters(std::string_view sIn) const;
  // The current field's tag; for an 880 the tag heading its $6 ("880"
  // without one); "" without a current field.
  std::string FldTagTrue() const;
  // Authority reference tracing control ($w) of the current field: an
  // earlier form of heading (position 3) or a reference not displayed
  // (position 4). Only 4XX/5XX of authority records; the cursor is kept.
  bool FldIsFormerHeading();
  bool FldIsSuppressedReference();
  // Former-heading test of any field of an authority record, read without
  // moving the cursor; the $w is trimmed first.
  bool FldFormerHeading() const;

 private:
  bool ReferenceControlSet(std::size_t position);

 public:

  // ======================================================================
  // --- Series-treatment policies: record/record_series_policy.cpp ---
  // How a series authority record says the series is analysed (644),
  // traced (645), classified (646) and numbered (642) by the Library of
  // Congress (Dlc), the PCC (Dpcc) and the local institution (Local, the
  // symbols of Nuc). Each gives the policy code (for 642 the numbering
  // example) and the index of its field in `lReturnFieldPointer`; when
  // nothing is found, "" and the index is left as passed, or 0 for the Dpcc
  // members that fall through. The current field and subfield are kept.
  // ======================================================================

  std::string SeriesAnalysisPolicyDlc(int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyDlc(int32_t& lReturnFieldPointer);
  std::string SeriesTracingPolicyDlc(int32_t& lReturnFieldPointer);
  std::string SeriesNumberingPatternDlc(int32_t& lReturnFieldPointer);
  std::string SeriesAnalysisPolicyLocal(int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyLocal(int32_t& lReturnFieldPointer);
  // A field naming the first symbol of Nuc wins over earlier ones naming
  // another local symbol.
  std::string SeriesTracingPolicyLocal(int32_t& lReturnFieldPointer);
  std::string SeriesNumberingPatternLocal(int32_t& lReturnFieldPointer);
  // DPCC's 645, else "n" for a series-like phrase (008/12 "c"), else the
  // first subfield of a traced ("t") 645 of a non-local institution.
  std::string SeriesTracingPolicyDpcc(int32_t& lReturnFieldPointer);
  // DPCC's 642 $a, else the first subfield of a 642 of a non-local
  // institution other than DLC.
  std::string SeriesNumberingPatternDpcc(int32_t& lReturnFieldPointer);
  // PCC states no analysis or classification practice: always "" and 0.
  std::string SeriesAnalysisPolicyDpcc(int32_t& lReturnFieldPointer);
  std::string SeriesClassificationPolicyDpcc(int32_t& lReturnFieldPointer);

 private:
  std::string SeriesPolicyDlc(std::string_view tag, bool numbering, int32_t& lReturnFieldPointer);
  std::string SeriesPolicyLocal(std::string_view tag, bool numbering, int32_t& lReturnFieldPointer);

 public:
  // ======================================================================
  // --- Field text operations: record/record_field_text.cpp ---
  // ======================================================================

  // The current field's subfields that count in its heading key (the
  // codes of ListSubfieldsForNormalization), as delimiter, code and text;
  // a control field's text; "" without a current field.
  std::string FldTextNormalizable() const;
  // FldTag, FldInd and FldTextNormalizable of the current field.
  void FldLoadInfoNormalizable(std::string& sTag, std::string& sIndicators, std::string& sField) const;
  // Filing form of the current field: each counted subfield as " $" code
  // and its SfdSortingForm, a personal name's $q and $c after its $d, a
  // title part behind two blanks. "" without a subfield; the current
  // subfield is put back.
  std::string FldSortingForm(bool bIncludeRedundantSubfieldC);
  // Adds a bracketed $h after the title part ($a of a 245 before its first
  // $b or $c, else the last subfield), moving that subfield's closing
  // punctuation behind the $h. Nothing when the field has a $h.
  void FldInsertSubfieldH(std::string_view sSubfieldHText);
  // 1-based position of the last occurrence; ComparisonType 1 ignores
  // (ASCII) case, any other value compares exactly. 0 when none.
  int32_t RatExtended(std::string_view sSourceString, std::string_view sStringToFind,
                      int ComparisonType = 0) const;

  // ======================================================================
  // --- Record structure tests: record/record_tests.cpp ---
  // Each test clears `sReturnMessages`, writes one line per finding (the
  // tag first), joins lines with CR LF, and returns true when it wrote one.
  // ======================================================================

  // Subfields of the record as held whose comparison form is empty (fields
  // chosen by the list of the record's kind); the cursor is put back.
  bool TestRecordForEmptySubfields(std::string& sReturnMessages);
  // Heading fields of the record as last loaded that do not begin with the
  // subfield their tag calls for; authority and bibliographic records only.
  bool TestRecordForLeadingSubfield(std::string& sReturnMessages);
  // Fields of the record as last loaded holding a subfield coded " ".
  bool TestRecordForBlankSubfieldCodes(std::string& sReturnMessages);
  // Tags to test for empty subfields, searched as text; "*" (stored as "")
  // or any list shorter than three characters means every variable field.
  std::string FieldsToTestForEmptySubfieldsAuth() const {
    return empty_subfield_tags_auth_.empty() ? "*" : empty_subfield_tags_auth_;
  }
  void FieldsToTestForEmptySubfieldsAuth(std::string_view vNewValue);
  std::string FieldsToTestForEmptySubfieldsBib() const {
    return empty_subfield_tags_bib_.empty() ? "*" : empty_subfield_tags_bib_;
  }
  void FieldsToTestForEmptySubfieldsBib(std::string_view vNewValue);
  std::string FieldsToTestForEmptySubfieldsHold() const {
    return empty_subfield_tags_hold_.empty() ? "*" : empty_subfield_tags_hold_;
  }
  void FieldsToTestForEmptySubfieldsHold(std::string_view vNewValue);

  // ======================================================================
  // --- Text rules: text/text_*.cpp ---
  // Texts are in the record's encoding: UTF-8 while CharacterSetOut is "U",
  // else MARC-8 or a single-byte variant; the mode is read at every call.
  // Positions count octets from 1 unless a member says characters. None of
  // these raises; an unsuitable input gives "", the input or false.
  // ======================================================================

  // Primitives: text/text_primitives.cpp
  // `sOriginalText` with `iLengthToRemoveInOctets` octets at 1-based
  // `lStartingPositionInOctets` replaced; a length of 0 or less inserts, a
  // start below 1 prepends, a start past the end appends.
  std::string SafeStuff(std::string_view sOriginalText, int32_t lStartingPositionInOctets,
                        int32_t iLengthToRemoveInOctets, std::string_view sReplacementText) const;
  // Substring that never cuts a UTF-8 character: `lLengthInCharacters`
  // characters (-1: the rest) from `lStart`, an octet position unless the
  // flag makes it count characters.
  std::string SafeMid(std::string_view sSourceString, int32_t lStart, int32_t lLengthInCharacters,
                      bool bStartIsGivenInUtf8CharactersNotOctets = false) const;
  // The last `lLengthInCharacters` characters (the whole text when shorter).
  std::string SafeRight(std::string_view sSourceString, int32_t lLengthInCharacters) const;
  int32_t LengthInCharacters(std::string_view sString) const;
  // 1-based position of the last occurrence; 0 when none or either is "".
  int32_t Rat(std::string_view sSourceString, std::string_view sStringToFind) const;
  // First position where the texts differ (by characters in UTF-8 mode); 0
  // when one is a prefix of the other, 1 for "x" against "".
  int32_t CLCL(std::string_view sString1, std::string_view sString2, int32_t lMaximumLength = 5000) const;
  // Every occurrence replaced, scanning backwards over the changing text.
  std::string ReplaceCharacters(std::string_view sIn, std::string_view sCharacterToRemove,
                                std::string_view sReplacementCharacter,
                                bool bReplaceMultipleSpacesWithSingle = false) const;
  // Every run of the unit made one copy; "" as unit gives the text back.
  std::string RemoveRepeatedCharacters(std::string_view sOriginalString,
                                       std::string_view sSingleCharToRemoveIfMultiple) const;
  std::string RemoveSpaces(std::string_view sText) const;
  std::string RemoveLeadingCharacter(std::string_view sOriginalString, std::string_view sCharacterToRemove) const;
  std::string RemoveTrailingCharacter(std::string_view sOriginalString, std::string_view sCharacterToRemove) const;
  // Filled on the left with the pad's first character, or cut to its last
  // `iFinishedLengthInOctets` octets.
  std::string LeftPad(std::string_view sIn, int iFinishedLengthInOctets, std::string_view sPaddingCharacter) const;
  // The decimal number (with "-" when negative), left-padded, cut to `length`.
  std::string LeftPadNumber(int64_t number, int length, std::string_view pad = "0") const;
  // Digit test of the first character (subscript digits count outside
  // UTF-8); `iReturnValue` receives the digit unless it holds -99.
  bool CharIsNumeric(std::string_view sInChar, int& iReturnValue) const;
  // The last character that is not a nonspacing mark; "" when none.
  std::string LastNondiacriticCharacter(std::string_view sMarcString) const;
  // The text read as UTF-8 without modifier letters and nonspacing marks.
  std::string RemoveDiacritics(std::string_view sIn) const;
  // Delimiters replaced: "" or " " turns delimiter and code into a blank;
  // any other replacement keeps the code (the delimiter itself gives "$").
  std::string RemoveDelimiters(std::string_view sMarcText, std::string_view sDelimiterReplacement = "",
                               std::string_view sAlternateDelimiter = "") const;

  // Delimiter-aware edits: text/text_delimiters.cpp
  // A blank after each delimiter and code, and before each delimiter but a
  // leading one; blanks already there stay. A final lone delimiter is kept.
  std::string AddSpacesAroundDelimiters(std::string_view sInputMarcString) const;
  // Blanks next to each delimiter and code removed (also those at the very
  // start and end of the text); a text without delimiters is unchanged.
  std::string RemoveSpacesAroundDelimiters(std::string_view sText) const;
  // Finds the subfield (a code, or delimiter and code) from 1-based
  // `lStartingPosition` on (below 1 counts as 1). Returns the 1-based
  // position where its data begins, even when the data is empty, and puts
  // the data, trimmed and cut at the next delimiter, in
  // `sReturnedSubfieldText`; 0 and "" when absent.
  int32_t ExtractSubfield(std::string_view sOriginalField, std::string_view sSubfieldCodeWithoutDelimiter,
                          std::string& sReturnedSubfieldText, int32_t lStartingPosition = 1) const;

  // Case rules: text/text_case.cpp (subfield codes never change case;
  // outside UTF-8 SafeUCase keeps the MARC-8 special small letters)
  std::string SafeUCase(std::string_view sSourceString) const;
  std::string SafeLCase(std::string_view sSourceString) const;
  // The first cased letter upper-cased, past a leading code and a $6; the
  // text unchanged when a capital, digit or sign comes first.
  std::string UCaseFirstWord(std::string_view sString, bool bUppercaseAtHyphens = false) const;
  std::string LCaseFirstWord(std::string_view sString) const;
  // Each word capitalised except those listed as "*WORD*" (normalised);
  // a list shorter than two octets gives the text back.
  std::string SafeTitleCase(std::string_view sSourceString, std::string_view sWordsNotToBeUppercased) const;
  std::string SafeSentenceCase(std::string_view sSourceString) const;

  // Comparison forms: text/text_norm.cpp
  // Plain comparison form (the form kept as SfdNorm); `scheme` is not read.
  std::string NormString(std::string_view text, bool trim = true, std::string_view scheme = "V") const;
  // NACO comparison form of one subfield's text; always trimmed.
  std::string NormStringNaco(std::string_view text, bool trim, std::string_view scheme,
                             std::string_view format_code, std::string_view tag,
                             std::string_view code) const;
  // NACO key of a field held outside a record ($a starts it afresh).
  std::string GenerateNacoFormFromRaw(std::string_view sTag, std::string_view sField) const;
  // True for a Boolean setting reading TRUE, YES, Y, T, 1 or -1.
  bool IsTrue(std::string_view text) const;
  std::string ListSubfieldsForNormalization(std::string_view sFormat, std::string_view sTag) const;
  // A title's $a without its nonfiling characters (marked zone, else the
  // indicator's count); the nonfiling indicator is set to "0".
  std::string RemoveNonfilingCharacters(std::string_view format_code, std::string_view tag,
                                        std::string& indicators, std::string_view text,
                                        bool upper_case_first_word) const;
  // Removes marked nonfiling zones from `sTextIn`; true when one went.
  bool RemoveNonfilingZone(std::string& sTextIn) const;
  // Heading key of a field in scheme "V" (plain), "P" (NACO) or "Q";
  // `contributing` receives the counted subfields as stored.
  std::string NormalizeWholeField(std::string_view scheme, std::string_view format_code,
                                  std::string_view tag, std::string_view indicators,
                                  std::string_view field_text, std::string& contributing) const;
  // Keys "P" and "Q" of the current field; "" when none is current.
  std::string FldNormNaco() const;
  std::string FldNormNacoAlmost() const;

  // Dissertation notes: text/text_thesis.cpp
  // Reads a 502 note into its parts; 1 when all were found, 99 when it is
  // already re-cast, a negative code when it cannot be read with confidence.
  int32_t ParseThesisNote(std::string_view sIncomingWhole502Field, std::string_view sDateFrom008_07,
                          std::string& sReturnedDegreeType, std::string& sReturnedInstitution,
                          std::string& sReturnedDate, std::string& sReturnedMiscellaneous,
                          bool bUppercaseDegreeType = false);
  // Re-casts every undeleted 502 the parser reads into $b $g $c $d; the
  // current field is current again afterwards.
  void ReCast502FieldsOnOutput();
  // The text ReCast502FieldsOnOutput gives a 502 of this record whose text
  // is `note`: its parts as $b, $g, $c and $d, each that was found, in that
  // order; "" when the parser does not read it whole (ParseThesisNote not 1).
  std::string ReCastThesisNote(std::string_view note);
  // The library's own institution, whose notes get extra rules
  // ("Pellmoor" unless set).
  const std::string& HomeInstitutionName() const { return home_institution_; }
  void HomeInstitutionName(std::string_view vNewValue) { home_institution_ = std::string(vNewValue); }

 private:
  // MarcRecordOutView's write, into `storage` from `at` on: the record lies
  // at or after `at`.
  std::string_view WriteRecord(std::string& storage, size_t at);
  // The texts' encoding for a text-rule call (marc/record/record_internal.h).
  inline text_rules::TextMode TextRulesMode() const;
  void ReCast502Field();

 public:
  // ======================================================================
  // --- Text rules: numbers, call numbers, series, dates, places:
  //     text/text_numbers.cpp, text/text_callno.cpp, text/text_pieces.cpp,
  //     text/text_series.cpp, text/text_dates.cpp, text/text_places.cpp ---
  // (the algorithms are free functions in text/text_forms_internal.h)
  // ======================================================================

  // Search form of a standard number by the tag of its field ("010",
  // "020", "022", "035"; any other tag only trims). The ILS stores its
  // standard-number index in this form.
  std::string NormalizeStandardNumber(std::string_view sStandardNumberTag,
                                      std::string_view sStandardNumberText) const;
  // True when the check character of an ISBN (10 or 13), ISSN or ISMN is
  // right; hyphens are ignored, any other stray character makes it false.
  bool CheckISXN(std::string_view sIsbnOrIssn) const;
  // The ISBN-10 of a 978 ISBN-13, qualifier kept; any other text unchanged.
  std::string ConvertISBN13To10(std::string_view s13CharacterISBN) const;
  // The ISBN-13 of a 9- or 10-character number, qualifier kept; any other
  // text without its hyphens.
  std::string ConvertISBN10To13(std::string_view s10CharacterISBN) const;
  // Search form of a call number under its scheme (852 first indicator or
  // a letter: "1"/"D" Dewey, "0"/"2"/"L"/"N" LC, "3"/"S" SuDoc, else plain);
  // "" when it cannot be made.
  std::string NormalizeCallNumber(std::string_view sCallNumber,
                                  std::string_view sCallNumbertype) const;

  // (text/text_pieces.cpp)
  // Tag, occurrence ("00" when none; at least two digits) and "/"-led
  // suffix of a $6 text.
  void IdentifySubfield6Pieces(std::string_view sIncomingSubfield6Text, std::string& sReturnTag,
                               std::string& sReturnSequence, std::string& sReturnSuffix) const;
  // 1: the final full stop belongs to the text (or there is none); 2: it is
  // punctuation; 3: undecided. Reads the record's other fields, never moving
  // the cursor.
  int IsTheFullStopAtTheEndProbablyIntegral(std::string_view sHeadingOrWordToTest);
  // 533 $7 coded data (bare or with delimiter and code) as 539 subfields;
  // an element with missing characters gives no subfield.
  std::string Convert533Sfd7To539(std::string_view s533Subfield7) const;
  // A 539 field's subfields as the 15 characters of 533 $7.
  std::string Convert539To533Sfd7(std::string_view sWhole539Field) const;
  // True when an 852 field holds a real call number rather than a
  // placeholder ("On order" and the like, recognised only in the site
  // database named by SiteDatabaseName).
  bool TestForCallNumber(std::string_view sIndicators, std::string_view sField,
                         std::string_view sTnp);
  // The ILS database whose 852 $h may hold placeholders instead of call
  // numbers, in comparison form: key "SiteDatabaseName" of section
  // "CallNumbers" in MarcRecordClass.INI, read at first use; "" for none.
  const std::string& SiteDatabaseName();
  void SiteDatabaseName(std::string_view vNewValue);

  // (text/text_series.cpp)
  // Sorting form of a series numbering ($v): mode 1 the comparison form,
  // 2 with numbers padded to eight digits, 3 that form from its first
  // number on, any other mode "". Mode 4 (the filing form) is not available
  // yet and throws ComponentError 380.
  std::string NormalizeSeriesNumberForSorting(long NormalizationMode,
                                              std::string_view sOriginalHeading,
                                              std::string_view sHeading,
                                              std::string_view sSeriesSubfieldV) const;
  // Shape of a series numbering: numbers "0", a Roman numeral "R"; the
  // first reduction works on the comparison form, the second on the text
  // as written and also makes lone capitals "A".
  std::string ReduceSeriesNumberingToPattern1(std::string_view sSeriesNumbering) const;
  std::string ReduceSeriesNumberingToPattern2(std::string_view sSeriesNumbering) const;
  // Value of Roman digits read right to left; 0 for any other character.
  std::int32_t RomanNumberValue(std::string_view sNormalizedPutativeRomanNumeral) const;
  // True when the text, exactly as given, is a well-formed Roman numeral.
  bool IsThisARomanNumeral(std::string_view sPotentialRomanNumeral);

  // (text/text_dates.cpp)
  // Sorting form of the current subfield: $a by its NACO form (a personal
  // name without blanks before its comma), $d and $y by their date keys,
  // others by their NACO form; "" without a current subfield.
  std::string SfdSortingForm(bool bSubfieldComesFromPersonalNameHeading) const;
  // Key of a name's dates: B.C. dates before A.D. ones, end dates as 9999
  // minus the year.
  std::string SfdSortingFormD(std::string_view sSfdText) const;
  // MMDD of a month-and-day text ("JAN 5" gives "0105"); "" for "".
  std::string SfdSortingFormDExtension(std::string_view sMonthAndDay) const;
  // Key of a chronological subdivision, or its comparison form when it
  // holds no period.
  std::string SfdSortingFormY(std::string_view sSfdText) const;
  // The text from its first year on.
  std::string FindDateInString(std::string_view sText) const;

  // (text/text_places.cpp)
  // A place heading with its qualifier as subdivisions: $a "Chicago (Ill.)"
  // gives $zIllinois $zChicago; without a qualifier $z and the place.
  std::string IndirectSubdivisionForm(std::string_view sHeading) const;
  // Spells out the qualifier `sZ2` in place; for the qualifiers that keep
  // the name whole ("D.C.", Australian ones without Australian practice)
  // `sField` becomes `sOldField`.
  void ExpandPlaceAbbreviation(std::string& sZ2, std::string_view sOldField,
                               std::string& sField) const;
  // True when a comparison form names a kind of jurisdiction ("TOWNSHIP").
  bool IndirectSubdivisionFormIsJurisdiction(std::string_view sIn) const;
  // Abbreviation of a state, province or country name; `sIn` unchanged when
  // not listed.
  std::string AbbreviatePlaceName(std::string_view sIn, bool bOnlyReturnAbbreviations = false) const;

 private:
  // Piecewise call-number readers; each consumes `text` from the front.
  void ExtractCallNumberLetters(std::string& text, std::string& letters, bool& slash_digit) const;
  void ExtractCallNumberNumbers(std::string& text, std::string& piece, bool wide_first,
                                bool closing, std::string& pending) const;

 public:

  // ======================================================================
  // --- Character sets: charset/charset_sets.cpp ---
  // (the rules themselves: charset/charset_rules.cpp, charset/charset_ansi.cpp)
  // Sets are one-letter codes: "M" MARC-8, "U" UTF-8, "L" Windows-1252,
  // "O" and "V" the ILS's single-byte variants of MARC-8.
  // ======================================================================

  // Set of the loaded record (decided by the load), or the setting while
  // none is decided ("U" on a new object).
  std::string CharacterSetIn() const;
  // Stores the first character of the value, unchanged, for the next load.
  // Throws ComponentError 380 unless it is V, O, M, U or L.
  void CharacterSetIn(std::string_view vNewValue);
  // The set the record's texts are held and written in; UTF-8 mode is on
  // exactly while it is "U".
  const std::string& CharacterSetOut() const { return charset_out_; }
  // First builds and discards MarcRecordOut (its effects on the held record
  // apply). Then the first letter of the trimmed value, upper-cased, picks
  // the set ("Y" is "M"; exactly "ULC" also switches on the right-to-left
  // pattern of Hebrew and Arabic 880s). A held record is translated from the
  // previous set. An unknown set throws ComponentError 380 and changes
  // nothing.
  void CharacterSetOut(std::string_view vNewValue);
  const std::string& NormalizationScheme() const { return normalization_scheme_; }
  // Stores the first letter of the trimmed value, upper-cased; throws
  // ComponentError 380 unless it is P or V (the letter stays stored).
  void NormalizationScheme(std::string_view vNewValue);
  // The set a raw exchange-format record (or, for "", the loaded one) is
  // in: "U" when leader/09 is "a", else the census letter of the bytes after
  // the leader ("M", "O", "V", "X", "Y"), then " Illegal character(s): " and
  // the illegal byte values when there are any.
  std::string CharacterizeCharacterSet(std::string_view record);
  // Leader/09 at the last load; " " after a rejected load, "" before any.
  const std::string& CharacterEncodingScheme() const { return encoding_scheme_; }
  // True when the last change of output set replaced a field.
  bool MarcRecordTranslated() const { return marc_record_translated_; }
  // The text with precomposed characters decomposed, U+0360 / U+0361 split
  // into halves around the next character and stray Windows-1252 bytes
  // replaced; `bChanged` tells whether anything was.
  std::string DecomposeUnicodeCharactersInString(std::string_view sField, bool& bChanged);
  // Windows-1252 text in the record's current form (see MsoftAscii2Marc in
  // charset/charset_internal.h).
  std::string MsoftAscii2Marc(std::string_view sIn) const;
  // The stand-in for the user registry: key `value_name` of section
  // "Registry" in MarcRecordClass.INI of the settings folder; "" when absent
  // or when `root_key` is not a predefined root ("HKEY_CURRENT_USER", ...).
  std::string ReadRegistryValue(std::string_view root_key, std::string_view subkey,
                                std::string_view value_name);
  // `text`, read as UTF-8, with the ligature and double-tilde marks in the
  // form UseDoubleWidthDiacritics asks for; under five octets unchanged.
  std::string AdjustDoubleHalfDiacritics(std::string_view text);
  // The same over every undeleted variable field, in UTF-8 mode only;
  // leaves no field current.
  void AdjustDoubleHalfDiacriticsAllFields();
  bool UseDoubleWidthDiacritics() const { return use_double_width_diacritics_; }
  // Stores the option and re-forms a loaded record held in UTF-8.
  void UseDoubleWidthDiacritics(bool vNewValue);
  bool Utf8Mode() const { return utf8_mode_; }
  // U+0361 / U+0360 in UTF-8 mode; "" otherwise (MARC-8 has no such mark).
  std::string MarcDoubleWidthLigature() const;
  std::string MarcDoubleWidthTilde() const;
  // "_" in every set.
  std::string MarcSpacingUnderscore() const;

  // ======================================================================
  // --- Variant tables and Windows text: charset/charset_variant.cpp,
  //     charset/charset_windows.cpp, charset/charset_pending_marks.cpp ---
  // A change of output set among "M", "O" and "V" runs a per-byte table
  // over every variable field; from "L" (Windows-1252) the Windows-text
  // rule of MsoftAscii2Marc. Nothing here raises.
  // ======================================================================

  // Makes the current table translation 0 "M2O", 1 "M2V", 2 "O2M",
  // 3 "O2V", 4 "V2M" or 5 "V2O"; nothing when it already is, or for any
  // other number.
  void SetUpTranslation(std::int32_t Translation);
  // One piece of an 880 field through the current table; `bChanged` is
  // only ever set.
  void Translate880FieldTranslateThePiece(std::string& sPiece, bool& bChanged) const;

 private:
  void TranslateStringByTable(std::string& text, bool& changed) const;
  void TranslateStringByTableAroundEscapes(std::string& text, bool& changed) const;
  // Every occurrence of `search` replaced; see internal::ReplaceEveryOccurrence.
  void ReplaceEveryOccurrence(std::string& text, std::string_view search,
                              std::string_view replacement, bool& changed) const;
  // The current table over every undeleted variable field present at the
  // start, in field order; sets MarcRecordTranslated when a field changed.
  void TranslateRecordByTable();
  // The same over the variable fields that hold an escape character.
  void TranslateEscapedFieldsByTable();
  // Both passes above: every field but the control fields, or only those
  // holding an escape sequence.
  void TranslateFieldsByTable(bool only_fields_with_escapes);
  // The same along the field links, deleted fields included; ends quietly
  // at its first error.
  void TranslateRecordByTableInOrder();
  void TranslateRecordM2O();
  void TranslateRecordM2V();
  void TranslateRecordO2M();
  void TranslateRecordO2V();
  void TranslateRecordV2M();
  void TranslateRecordV2O();
  // From Windows text into the stored output set ("M", "O" or "V"), and
  // into UTF-8 (also control fields other than 005-008; 066 deleted,
  // leader/09 "a").
  void TranslateRecordAnsiToMarc8();
  void TranslateRecordAnsiToUtf8();
  // The pending-mark buffer (internal::PendingMarkBuffer); callers empty it
  // by setting pending_marks_.count to 0 at the start of a field or piece.
  void AddPendingCombiningMark(std::string_view mark, internal::MarkList list);
  std::string EmitPendingCombiningMarks();

 public:
  // ======================================================================
  // --- Character-set conversion: convert/convert_*.cpp ---
  // MARC-8 to UTF-8: convert/convert_marc8_to_utf8.cpp
  // UTF-8 to MARC-8: convert/convert_utf8_to_marc8.cpp
  // Bracketed names, special letters, leading texts:
  //   convert/convert_labels.cpp, convert/convert_letters.cpp
  // Direct MARC-8 text, printer lines, hex strings: convert/convert_direct.cpp
  // Screen-font forms: convert/convert_screen.cpp
  // None of these raises: a character without a form in the target set
  // becomes a marker ("[MARC+hh]" towards UTF-8, "&#x...;" towards MARC-8)
  // and sets the error flag. Flags passed by reference are only ever set.
  // Combining marks keep their order both ways: MARC-8 marks before a
  // letter, in text order, are the UTF-8 marks after it in the same order.
  // ======================================================================

  // One field from MARC-8 (or "O"/"V", read by CharacterSetIn) to UTF-8.
  // `sIndicators` may change: a nonfiling count that ends in a combining
  // mark drops the mark, which belongs to the first filing letter.
  void TranslateMarc2Utf8OneField(std::string_view sMarcRecordFormat, std::string_view sTag,
                                  std::string& sIndicators, std::string& sField, bool& bChanged,
                                  bool& bError);
  // One piece of MARC-8 text read with the designations G0 / G1 in force.
  void TranslateMarc2Utf8Text(std::string& sMarc8CharacterSetCode0,
                              std::string& sMarc8CharacterSetCode1, std::string_view sTag,
                              std::string& sText, bool& bChanged, bool& bError);
  // Replaces the character references "&#x" 1-6 hex digits ";" (x either
  // case, at most 10FFFF) and "&#" 1-4 decimal digits ";" in UTF-8 text;
  // anything malformed stays as text.
  void TranslateMarc2Utf8HexNotation(std::string& sOut) const;
  // `sOut` of an 880 field holding Hebrew or Arabic letters with its
  // subfields marked right-to-left (and an LRE/PDF pair around $c of a 260
  // script field); any other text unchanged.
  std::string TranslateMarc2Utf8OneFieldLcPattern(std::string_view sTag,
                                                  std::string_view sOut) const;
  // Completes the two-character designation of the escape at 1-based
  // `lEscapePosition` of `sRest` and cuts the sequence (and what precedes
  // it) off `sRest`: "$," gives "$" and the third character after the
  // escape, "$-" and "$)" give "$)" and it, the rest then following the
  // fourth character from the escape; "(B" and ")B" give "s"; any other
  // designation stays, the rest following the two characters after the
  // escape. A sequence cut short by the end of `sRest` leaves it empty.
  static void TranslateMarc2Utf8OneFieldFindBreakAdjustCode(std::string& sDesignation,
                                                            int lEscapePosition,
                                                            std::string& sRest);
  // Kept for callers of earlier versions; they do nothing.
  static void ZZZ_TranslateMarc2Utf8OneField_Save(std::string_view, std::string_view,
                                                  std::string&, std::string&, bool&, bool&) {}
  static void ZZZ_TranslateMarc2Utf8OneFieldFindBreak_Save(std::string&, int, std::string&,
                                                          std::string&) {}

  // One field from UTF-8 to MARC-8 in the forms of CharacterSetOut.
  // `sMarc8CharacterSetCodes` collects the record's script codes of 880
  // fields (" 5 ", " 6 " ...); an 880's $6 gets "/" and the designation of
  // its first script ("/r" after Hebrew and Arabic).
  void TranslateUtf82MarcOneField(std::string& sMarc8CharacterSetCodes, std::string_view sTag,
                                  std::string& sText, bool& bChanged, bool& bError);
  // True when every character of the UTF-8 text is in basic MARC-8 (ASCII,
  // ANSEL and its marks, or the subscripts).
  bool Utf8TextContainsOnlyMarc8Characters(std::string_view sIn) const;
  // Kept for callers of earlier versions; does nothing.
  static void TranslateUtf8Text2Marc(std::string_view, std::string&) {}
  // Escape designation of a one-character set code ("5" -> "(2"); any other
  // value unchanged.
  static std::string TranslateUtf82MarcShortCodeToLong(std::string_view sShortCharacterSetCode);

  // The text with named characters written as "<-name->" / the labels of
  // the vocabulary read back, in the encoding of CharacterSetOut.
  std::string TranslateDiacriticsIntoLabels(std::string_view sText);
  std::string TranslateLabelsIntoDiacritics(std::string_view sText) const;

  // UTF-8 text with the special Latin letters U+014A..U+02AF of the fixed
  // table replaced by plain letters.
  std::string SubstituteRegularCharacters(std::string_view sIn) const;
  // Removes from the front of UTF-8 text the shortest part whose comparison
  // form is that of `sTextToRemove`; false (text untouched) outside UTF-8
  // mode or when nothing matches.
  bool RemoveTextFromFront(std::string_view sTextToRemove, std::string& sTextFromWhichToRemove,
                           bool bRemoveAdditionalNulls = false);

  // MARC-8 (or "O"/"V" by CharacterSetIn) text in UTF-8 by a byte table of
  // its own: extended Latin, marks, Greek-symbol, subscript and superscript
  // runs; every other byte and run is dropped. The text is replaced only
  // when something was converted.
  void ConvertMarc8StringToUtf8(std::string& sText, bool& bChanged);
  // The same for the basic-set pieces of a text; the pieces after other
  // escape sequences stay as they are.
  void ConvertMarc8StringToUtf8AroundEscapes(std::string& sText, bool& bChanged);

  // A display line cut into printer lines joined by CR LF: at a blank, "|",
  // "-" or delimiter between characters 40 and 150 (continuation indented 8
  // blanks), else after 60 octets (indented 5). Ends for every line and
  // width.
  std::string BreakLongLinesForPrinter(std::string_view sIn) const;
  // Printable width of a printer line in characters (the stand-in for the
  // printer's page width); values below 1 count as 1.
  int PrinterLineWidth() const { return printer_line_width_; }
  void PrinterLineWidth(int vNewValue) { printer_line_width_ = vNewValue < 1 ? 1 : vNewValue; }
  // A field text in the record's set ("M", "O" or "V") in the single-byte
  // screen form: delimiter 0xDF, superscripts and subscripts in 0x80-0x9D,
  // marks after their letter; "U" and "L" text comes back unchanged.
  // The way back gives the record's set ("V" for "U" and "L").
  std::string Marc2OclcScreenFont(std::string_view sField) const;
  std::string OclcScreenFont2Marc(std::string_view sField) const;
  // Bytes of a string of upper-case hexadecimal digit pairs ("4142" ->
  // "AB"); an odd count gets a leading "0".
  std::string Hex2CharString(std::string_view sIn) const;

 private:
  void TranslateRecordMarc8ToUtf8();
  void TranslateRecordUtf8ToMarc8();
  // The live fields present now, in field order: a pass that re-adds a
  // field as a new entry still visits each field once.
  std::vector<int> FieldsInOrderNow();
  // Each of those fields that is still live, the cursor on it, with its
  // tag, indicators and text as FldLoadInfo gives them.
  void ForEachFieldNow(const std::function<void(std::string& tag, std::string& ind, std::string& text)>& visit);
  // Into UTF-8: `translate` rewrites the text (and, where it must, the
  // indicators) of each of those fields but the coded fixed fields
  // (005-008) and answers whether it changed them; the record then drops
  // its 066 and says UTF-8 in leader/09.
  void TranslateFieldTextsIntoUtf8(
      const std::function<bool(const std::string& tag, std::string& ind, std::string& text)>& translate);

 public:
  // ======================================================================
  // --- Display forms: display/… ---
  // Texts of fields and records for people and for files: the hex form,
  // Windows text, RTF, proposal and plain texts, the numbered output forms
  // and the record display. They read the record only through its public
  // members; the mode (UTF-8 while CharacterSetOut is "U", else single
  // bytes) decides how a text is read.
  // ======================================================================

  // Hex form, [U+hhhh] and UTF-8 displays: display/display_hex.cpp
  // The hex display form: each octet not safe as plain text as "\&H" and
  // two upper-case hex digits, each delimiter as "|". In UTF-8 mode every
  // octet of a character of two or more octets is escaped (a character cut
  // short by the end of the text gets one bare "\&H" for what is missing);
  // otherwise octets up to 30 and from 128 up. "" for "".
  std::string Marc2HexDisplay(std::string_view sField) const;
  // The octets a hex display form stands for: each "\&H" (exact case) and
  // the two characters after it become one octet (Hex2Char's digits: a
  // lower-case digit reads as F, a lone digit as 0 and it, none removes the
  // escape), searched again from the start after each; then "|" becomes
  // the delimiter. Does not depend on the mode. A text without "|" and
  // "\&H" comes back from Marc2HexDisplay unchanged.
  std::string HexDisplay2Marc(std::string_view sField) const;
  // In UTF-8 mode each character of two or more octets as "[U+" and its
  // UTF-16 code in hex "]" (eight digits above U+FFFF); in single-byte mode
  // Marc2HexDisplay. Delimiters as "|"; "" for "".
  std::string Marc2Utf16Display(std::string_view sIncomingSfdText) const;
  // The text in UTF-8 as people read it, for a terminal or a mail: composed
  // (NFC), each delimiter as "|", and each octet that is no part of
  // well-formed UTF-8, and each control character (C0 but the delimiter,
  // DEL, C1), in the hex form's "\&H" and two upper-case hex digits. Outside
  // UTF-8 mode the text is first translated as a field of the record's
  // format into UTF-8 (TranslateMarc2Utf8OneField). "" for "".
  std::string Marc2Utf8Display(std::string_view sField);

  // Windows code-page text: display/display_windows.cpp
  // The text for a Windows display, read as UTF-8 in UTF-8 mode and as
  // MARC-8 otherwise: Windows-1252, except that UTF-8 text in a flavour
  // other than 1 and 9 gives UTF-8 of the Latin-1 repertoire. A delimiter
  // becomes "|" with a blank after its code and one before it (unless there
  // already). A character without a form is dropped in flavour 1 and
  // becomes the bullet 0x95 in flavours 2 and 9; a mark combines with its
  // letter into the Windows-1252 (or Latin-1) letter where there is one,
  // except in flavour 9 of UTF-8 text.
  std::string Marc2MsoftAscii(std::string_view sIn, std::int32_t sFlavor) const;

  // RTF field text: display/display_rtf.cpp
  // The text as the body of an RTF paragraph: a delimiter as "\u8225?" and
  // its code, a backslash as "\u92?" ("\\" without the translation), braces
  // escaped on request, each control but the tab (ControlsInHexForm, the C1
  // ones only where high octets are translated) in the hex form with its
  // backslash so written, and each character from U+0080 up as "\u", its
  // UTF-16 code in decimal and "?" (two such for one above U+FFFF). A high
  // octet followed by one below 0x80, or every high octet with
  // `bDoNotTranslateHighEnd`, passes unchanged. Outside UTF-8 mode the text
  // is first made UTF-8 as the current field's. With `bIncludeRtfWrapper` the
  // body stands in a one-paragraph document; a font size above 16383 points
  // then throws ComponentError 6 "Overflow".
  std::string TranslateMarc2RTF(std::string_view sIn, bool bIncludeRtfWrapper,
                                std::int16_t iFontSizeForRtfInPoints, bool bTranslateCurlyBraces,
                                bool bTranslateBackslashes, bool bDoNotTranslateHighEnd);
  // Such a document's text read back: from after "\fs" and its number up to
  // the first "\par". In UTF-8 mode "\u" escapes (ended by "?" or a blank)
  // and "\'hh" escapes become UTF-8 characters, the latter by the Arabic
  // (178) or Hebrew (177) font set `lfCharSet` or else as Latin-1; an escape
  // that names no character keeps a "?" for its backslash. Other control
  // words stay.
  std::string TranslateRTF2Marc(std::string_view sIn, std::int32_t lfCharSet) const;
  // The smaller of two positions found by searches, ignoring one that is 0
  // (not found); 0 when both are.
  static std::int32_t LesserNonZero(std::int32_t lNumeral1, std::int32_t lNumeral2);

  // Proposal and plain texts: display/display_saco.cpp
  // The text as a subject proposal writes it: delimiters as "$" with blanks
  // around them (no leading "$a"), parentheses and every special letter,
  // sign and mark spelled out between "{(}" and "{)}" (a mark's name before
  // its letter), blanks squeezed and trimmed. UTF-8 text is read as MARC-8
  // of the "V" layout, whose characters alone are kept. "" for "".
  std::string Marc2SacoProposal(std::string_view sIn) const;
  // The same reading for mail and messages: special letters as their
  // nearest ASCII letters, signs spelled out, marks dropped; delimiters stay.
  std::string Marc2PlainText(std::string_view sIn) const;

  // Numbered output forms of fields and subfields: display/display_output_forms.cpp
  // The current field's text cut to the subfields whose codes are in
  // `sSubfieldsToInclude` ("" for digits and lower-case letters) and not in
  // `sSubfieldsToExclude`, each as delimiter, code and text; a control
  // field's text whatever the lists; "" without a current field. The
  // subfield cursor is not used.
  std::string FldTextWithOnlyCertainSubfields(std::string_view sSubfieldsToInclude,
                                              std::string_view sSubfieldsToExclude) const;
  // The current field in output form `iOutput` (TextOutputForm), made from
  // FldTextWithOnlyCertainSubfields with blanks around the delimiters: 0
  // hex, 1/2/9 Windows text of that flavour (1 squeezed and trimmed), 3
  // bars, 4 proposal text, 5 form 3 for an 880 and 0 otherwise, 7 and 8
  // Windows text without codes (8 trimmed), 10 RTF, 11 RTF of the labelled
  // text, 12 RTF without codes, 13 and 14 RTF of the NACO and plain
  // comparison forms, 15 [U+hhhh]; "" for 6, any other value, or no current
  // field. The RTF forms stand in a document with `bIncludeRtfWrapper` (a
  // size above 16383 points throws ComponentError 6). Forms 4, 13 and 14
  // walk the subfields with the cursor and leave it past the last.
  std::string FldTextFormatted(std::int32_t iOutput, bool bIncludeRtfWrapper, std::int16_t iRtfFontSizeInPoints,
                               std::string_view sSubfieldsToInclude, std::string_view sSubfieldsToExclude);
  // The current subfield in output form `iOutput` (0 to 3, 5, 8, 9 and 15 as
  // the field forms; 4 the whole field's proposal text; 7 plain text); ""
  // for the RTF forms and others, and without a current subfield.
  std::string SfdTextFormatted(std::int32_t iOutput);

  // The record's display: display/display_record.cpp, its fixed-field
  // blocks display/display_fixed_fields.cpp
  // The record for people: the fixed-field block of `iFixedFieldFormat` (0
  // mnemonic, 1 compact, 2 spaced labelled; any other none) from the
  // leader and 008, then a line per undeleted field ("*" when changed): a
  // control field in the hex form (as RTF text in the RTF outputs), a data
  // field as "tag:indicators: " and
  // its output form `iOutput` (TextOutputForm). Output 3 shows the leader as
  // a field 000 and the 008 in the hex form, and no block. Lines end in
  // "\par " for the RTF outputs (10, 11, 13, 14), CR LF otherwise; with
  // `bIncludeRtfWrapper` an RTF output is a whole document (fixed fields in
  // Courier New at `iRtfFixedFieldFontSizeInPoints`, fields in Arial at
  // `iRtfFontSizeInPoints`, sizes below 3 meaning 10 and the field size), in
  // which an authority record's spaced block shows values FfdEdit.cfg does
  // not allow on RtfColorTableExtension's colour; a size above 327 points
  // then throws ComponentError 6 "Overflow". A non-empty `sTagList` shows
  // only the fields whose tags it holds ("000" the leader line, "008" the
  // block). The field cursor is put back; the find arguments become "008".
  std::string TextFormatted(std::int32_t iOutput, std::int32_t iFixedFieldFormat, std::string_view sTagList,
                            bool bIncludeRtfWrapper, std::int16_t iRtfFontSizeInPoints,
                            std::int16_t iRtfFixedFieldFontSizeInPoints);
  // TextFormatted(3, 2, "", true, 10, 0): the leader and every field as held.
  std::string TextRaw();

  // Highlighted fixed-field values: display/display_ffd_edit.cpp
  // One labelled fixed-field element of the RTF record display: `sLabel`,
  // a blank, the `iLength` characters of `sFixedFieldString` from position
  // `iStartingPositionBase1` (fewer or none past its end) and a blank; when
  // FfdEdit.cfg (in FldOrderFolder, read at the first call) does not allow
  // that value at that position of `sTag` ("000" the leader), the value
  // stands with a blank on each side on the background colour
  // `lColorTableIndex`.
  std::string TextFormatted_RtfFfd(std::string_view sLabel, std::string_view sTag,
                                   std::string_view sFixedFieldString, std::int16_t iStartingPositionBase1,
                                   std::int16_t iLength, std::int32_t lColorTableIndex);
  // The colour-table entry of the highlighting ("\red" R "\green" G "\blue"
  // B ";"), or "" for none.
  const std::string& RtfColorTableExtension() const { return rtf_color_table_extension_; }
  // Stores the value trimmed when it is such an entry (more than 18
  // characters, decimal numbers, names in lower case), else "".
  void RtfColorTableExtension(std::string_view vNewValue);

 private:
  // Reads FfdEdit.cfg of FldOrderFolder into the allowed-value tables; a
  // file that cannot be read leaves what was read so far.
  void LoadFfdEditValues();

 public:
  // ======================================================================
  // --- XML forms: xml/… ---
  // Dispatch, escaping, common exit: xml/xml_out.cpp
  // Element builder: xml/xml_builder.cpp
  // MARCXML: xml/xml_marcxml_out.cpp, xml/xml_marcxml_in.cpp
  // Character references: xml/xml_references.cpp
  // Dublin Core: xml/xml_dc.cpp; MADS: xml/xml_mads.cpp
  // MODS: xml/xml_mods.cpp (frame, titles, names), xml/xml_mods_origin.cpp
  //   (resource type, genres, origin), xml/xml_mods_genre.cpp (genre terms
  //   from coded data), xml/xml_mods_notes.cpp (language, physical
  //   description, notes), xml/xml_mods_subjects.cpp, xml/xml_mods_related.cpp,
  //   xml/xml_mods_record.cpp (identifiers, location, record information)
  // The forms read the record through its public members and leave its
  // data, output set and cursor (FldPointer, SfdPointer) as they were, also
  // when a member they call throws. A document is UTF-8 whatever the
  // record's set, its lines end in CR LF and it ends without one.
  // ======================================================================

  // The forms of XMLRecordOut; 3 writes what 1 does.
  enum XmlRecordForm : std::int32_t {
    kXmlMarc = 0,           // MARCXML, every format
    kXmlModsOrMads = 1,     // MODS 3.2 (bibliographic formats), MADS (authority)
    kXmlRdfDublinCore = 2,  // Dublin Core in RDF/XML (bibliographic formats)
    kXmlModsOrMadsToo = 3,
    kXmlOaiDublinCore = 4,  // OAI Dublin Core (bibliographic formats)
    kXmlModsNaf = 5,        // MODS with names of the authority "naf" (MADS as 1)
  };
  // The held record as one XML document of the form; "" for a form code
  // outside 0 to 5 and for a format the form does not serve (holdings under
  // 1, 3 and 5; anything but a bibliographic format under 2 and 4).
  std::string XMLRecordOut(std::int32_t sForm);
  // How many octets or characters of the record's texts the last
  // XMLRecordOut wrote as U+FFFD, which every document holds in their place:
  // octets outside well-formed UTF-8, the C0 controls XML 1.0 does not allow
  // (all but TAB, LF and CR) and the non-characters U+FFFE and U+FFFF. 0
  // before the first call and for an empty document.
  int XMLRecordOutReplacements() const { return xml_record_out_replacements_; }
  // `sInputString` between double quotes, nothing escaped.
  std::string AddQuotes(std::string_view sInputString) const;
  // "<" sTag ">" sText "</" name ">", the name being sTag up to its first
  // blank (sTag may carry attributes); neither is escaped.
  std::string XmlTags(std::string_view sTag, std::string_view sText) const;
  // `sText` as XML text: "<", ">", "&", the double quote and the apostrophe
  // as references; in UTF-8 mode every octet outside well-formed UTF-8,
  // every C0 control but TAB, LF and CR, and U+FFFE and U+FFFF as U+FFFD;
  // outside it those controls dropped but the escape, which MARC-8 text
  // needs.
  std::string XmlConditionText(std::string_view sText) const;
  // What the MODS handle identifier of an 856 $9 puts before the object
  // number: the resolver's address and the collection's path; "" unless set.
  const std::string& ModsHandleUrlPrefix() const { return mods_handle_url_prefix_; }
  void ModsHandleUrlPrefix(std::string_view vNewValue) { mods_handle_url_prefix_ = std::string(vNewValue); }

  // The MODS name of the current field, appended to `sOut` after
  // `sCrlfTabTab`; nothing for a field without $a. `sRole` "" gives no role
  // (a personal name then takes its $e); `sAuthority` is a word, or
  // attribute text when it holds a double quote. The subfield cursor moves.
  void XmlModsAssembleNamePersonal(std::string& sOut, std::string_view sRole, std::string_view sType,
                                   std::string_view sCrlfTabTab, std::string_view sAuthority);
  void XmlModsAssembleNameCorporate(std::string& sOut, std::string_view sRole, std::string_view sType,
                                    std::string_view sCrlfTabTab, std::string_view sAuthority);
  // The name parts `sField` wrapped in one name element (role first) and
  // appended to `sOut` after `sCrlfTabTab`; nothing when `sField` is "".
  void XmlModsAssembleNameGeneric(std::string& sOut, std::string_view sField, std::string_view sType,
                                  std::string_view sRole, std::string_view sCrlfTabTab,
                                  std::string_view sAuthority);
  void XmlModsAssembleNameConference(std::string& sOut, std::string_view sRole, std::string_view sType,
                                     std::string_view sCrlfTabTab, std::string_view sAuthority);
  // The MODS genre terms (authority "marcgt") the format, 008 and 007 of
  // the record imply, each appended to `sOut` after `sCrlfTabTab`; returns
  // `sOut`. The field cursor may move.
  std::string XmlRecordOutGenreSection(std::string& sOut, std::string_view sCrlfTabTab);

  // Replaces the held record with the first record of a MARCXML text,
  // read as XML (elements by their local name, whatever their prefix): the
  // record MarcRecordIn gives for its leader (leader/09 "a", the text being
  // UTF-8, and then as the object's set makes it) and its control and data
  // fields in the order written, texts with their references decoded and
  // line breaks removed. A field whose tag is not three digits, a subfield
  // without a code and, in texts, the C0 controls XML does not allow
  // (read as U+FFFD) are said in MarcRecordInRepairText, after the load's
  // own notes; elements of other names are passed over. "" gives an empty
  // record; so do a text without a leader element or with one of other
  // than 24 octets, one whose elements do not nest (an end tag missing or
  // without its start tag, the text ending inside markup, an attribute
  // value holding "<") or nest more than 16 levels deep inside the record,
  // and one the exchange format cannot hold, each with its reason in
  // XmlRecordInErrorText.
  void XmlRecordIn(std::string_view vNewValue);
  // Why the last XmlRecordIn left the record empty, with the byte offset
  // (from 0) in its text where that was found ("the record holds no field"
  // when it read none); "" when it read a record or was given "".
  const std::string& XmlRecordInErrorText() const { return xml_in_error_text_; }
  // XmlRecordIn after mending faulty diacritics: style 1 turns the
  // Windows-1252 spacing tilde, diaeresis, acute and cedilla that are not
  // part of a UTF-8 character into combining marks; style 2 reads every
  // octet from 0x80 up as MARC-8 (unknown ones removed); others mend
  // nothing.
  void XmlRecordInWithScrewyDiacritics(std::string_view sRecord, std::int32_t lScrewyStyle);
  // In UTF-8 mode, `sText` with its character references ("&name;", "&name"
  // before a blank or at the end) replaced by what the reference table
  // gives, CR and LF removed and the no-break space made a blank; with the
  // flag, also the numeric forms not in the table ("&#65;", "&#x41;",
  // "&x41;"). A reference that names nothing, or no character, stays as it
  // is. Outside UTF-8 mode `sText` unchanged.
  std::string XmlUnconditionText(std::string_view sText, bool bTranslateUnknownAmpsersandNotations) const;
  // The same for RTF text: a smaller table (no caron and stroke letters by
  // name) and the no-break space left as it is.
  std::string XmlUnconditionTextForRTF(std::string_view sText, bool bTranslateUnknownAmpsersandNotations) const;

 private:
  // The tests compare the load's own path with the general one.
  friend struct RecordLoadPaths;
  // The tests reach the record passes no public member calls yet.
  friend struct RecordTranslationPasses;

  // ----- private member functions, by concern -----

  // Model (record/record_model.cpp)
  explicit Utf8MarcRecordClass(std::unique_ptr<Context> owned);
  void Initialize();   // the construction steps, after the context is set
  void ClearRecord();  // empties fields, head, tail and the 008 index
  // No subfield in use; the slots are kept for reuse.
  void EmptySubfields(FieldEntry& field);
  // Options (record/record_options.cpp)
  void ReadOptionsFromSettings();

  // ----- the load's steps: exchange/exchange_load.cpp, then the load's own
  // path in exchange/exchange_plain_fields.cpp. Each is handed the running
  // load's state (exchange/load_state.h); the entries and PlainSplit they
  // fill are those of record/record_storage.h. -----
  using LoadState = internal::LoadState;
  // The load after the directory is read: the fields, their decomposition
  // and forms, and the passes over the whole record.
  void LoadFields(LoadState& load, const std::string& wanted);
  // What a load that a step interrupted by throwing leaves: the forms of the
  // fields read so far, their marks and the directory's end made sure of.
  void EndInterruptedLoad(LoadState& load);
  void LoadFieldsFromDirectory(LoadState& load);
  // True when it cut the directory short of where it was presumed to end.
  bool MakeSureOfDirectoryEnd(LoadState& load);
  // Notes a directory that ends at octet `end` of the record, not at
  // `base_end`, the octet before the base address.
  void NoteDirectoryEnd(size_t end, size_t base_end);
  void DecomposeAfterLoad(LoadState& load);
  // Notes each live data field whose text is not UTF-8, for a UTF-8 load
  // whose decomposition does not run (and so does not say it).
  void NoteTextNotUtf8();
  // Whether decomposition is switched off for this user (asked once).
  bool DecompositionBypassed();
  // Whether the double-width pass could change a live variable field of
  // the record just loaded from `data_area`.
  bool AnyFieldMayHoldDoubleOrHalfMarks(std::string_view data_area) const;
  void MarkModifiedIfReordered(LoadState& load);
  // Every field marked changed, as a load leaves them, when the load left
  // marks off (LoadState::marks_deferred).
  void SetDeferredLoadMarks(LoadState& load);
  // The end of a load: the changed marks cleared, and the cursor left as
  // FldChangedClearAll leaves it. `in_sequence`: LoadState::in_sequence as
  // the load left it.
  void ClearLoadMarks(LoadState& load, bool in_sequence);
  // FldAdd of a field the load's own path leaves to the general one, read
  // from directory entry `entry` (from 1).
  void AddLoadedField(LoadState& load, int entry, std::string_view tag, std::string_view indicators,
                      std::string_view data);
  // Whether a note of the load loses something of the record as its text
  // held it (MarcRecordInLosesData).
  enum class NoteLoss : bool { kNothing, kSomething };
  // Whether a note repairs what a field's octets say, or tidies its text
  // only (LoadNote::tidies).
  enum class NoteKind : bool { kRepair, kTidy };
  // A line of MarcRecordInRepairText about `subject` ("Leader",
  // "Directory"); a second note of the same subject joins the last line.
  // `entry`: the directory entry (from 1) of the field it is about, if any.
  void NoteRepair(std::string_view subject, std::string_view what, NoteLoss loss, int entry = 0,
                  NoteKind kind = NoteKind::kRepair);
  // The same about the field of directory entry `entry` (from 1).
  void NoteFieldRepair(std::string_view tag, int entry, std::string_view what, NoteLoss loss,
                       NoteKind kind = NoteKind::kRepair);
  // The note of a field whose blanks at the ends of its subfields' texts
  // the split took, whichever path split it.
  void NoteTrimmedBlanks(std::string_view tag, int entry);
  // The notes of the fields whose texts, as the record's text held them,
  // hold a half ring the load stores as the modifier apostrophe.
  void NoteHalfRings(const LoadState& load);
  // The directory entry (from 1) a loaded field was read from; 0 for none.
  int DirectoryEntryOf(const FieldEntry& field) const;
  // The field's data where its entry (`start`, and `length` counting the
  // terminator) does not end on a field terminator inside the data area:
  // an entry that starts on or up to two octets before the terminator of
  // the field before it is read from after that terminator, the field reads
  // to its first terminator when that lies up to two octets past its
  // entry's end, only a terminator is taken off, and what was done is
  // noted. An entry that starts inside another field gives no data, and the
  // directory's note (kDirectoryOutOfLine).
  std::string_view RepairedFieldData(std::string_view area, std::string_view tag, int entry, int64_t start,
                                     int64_t length);
  // The notes of a field the load added (or did not) from its entry, by the
  // rules FldAdd holds that change or drop fields; `before` is the field
  // count before the add.
  void NoteRuleChanges(std::string_view tag, int number, int entry, std::string_view data, int before);
  // The load's own path (exchange/exchange_plain_fields.cpp)
  // A data field, and a control field (tag 00X), given only when its data
  // holds no delimiter: apart, since records hold both kinds in runs. The
  // tag's `number` is -1 for a tag not of three digits; `entry` the
  // directory entry (from 1) it is read from.
  bool LoadPlainField(LoadState& load, std::string_view tag, int number, int entry, std::string_view data);
  bool LoadPlainControlField(LoadState& load, std::string_view tag, int number, std::string_view data);
  FieldEntry& AppendLoadedField(LoadState& load, FieldEntry& next, std::string_view tag, const char* indicators,
                                std::string_view key);
  bool SplitDecomposed(LoadState& load, std::string_view tag, int number, std::string_view stored_ind,
                       std::string_view text, std::string_view key, bool key_of_tag,
                       std::vector<SubfieldEntry>& slots, PlainSplit& split,
                       internal::LoadDecomposition& decomposition);
  bool ReloadPlainField(int field, std::string_view text);
  bool SplitInPlace(int field, std::string_view text);
  // `number`: the tag's number (NumericTagNumber), of a numeric tag.
  bool SplitPlainSubfields(int number, std::string_view text, std::vector<SubfieldEntry>& slots,
                           PlainSplit& split);
  void AttachPlainSubfields(FieldEntry& field, const PlainSplit& split, bool current);
  // ----- end of the load's steps -----

  // Adding (record/record_add.cpp)
  void FldLoadSubfields(int field, std::string_view text);
  // Where `code` falls in the active subfield-order pattern; position 1,
  // class 2 and `pattern_if_unknown` when nowhere or IgnoreSfdOrder is on.
  SfdOrderPlace SfdOrderLookup(std::string_view code, bool t_flag,
                               std::string_view pattern_if_unknown = {}) const;
  void SetDefaultSfdOrders();
  void PlaceNewField(int added, bool force, bool pairing_on);
  void PlaceNewFieldByWalk(int added, bool force, bool pairing_on);
  void UnlinkField(int field);
  void LinkFieldBefore(int moving, int before);
  void LinkFieldAfter(int moving, int after);
  // Whether a load runs, which leaves the comparison forms pending.
  bool DeferringForms() const;
  // Stores the subfield's comparison forms, or leaves them pending while a
  // load runs.
  void StoreSubfieldForms(const FieldEntry& field, SubfieldEntry& entry, FormsRecipe recipe);
  void MakeSubfieldForms(const FieldEntry& field, SubfieldEntry& entry, FormsRecipe recipe,
                         const FormsBasis& basis);
  // What the forms made now depend on, besides each subfield and its field.
  FormsBasis FormsBasisNow() const;
  // Forms are made when first needed, from the state at the end of the
  // load: a load leaves its subfields' forms pending (pending_forms_ holds
  // the settings they depend on), and every reader of a form, and every
  // member that could change what a pending form would be (a subfield's
  // code or text, a field's tag or indicators, the packing of a store),
  // calls this first. A round trip reads no form and makes none. Const, as
  // the forms are a cache of the texts: the one place a const member
  // changes the record.
  void MakePendingForms() const {
    if (pending_forms_) [[unlikely]]
      const_cast<Utf8MarcRecordClass*>(this)->MakeFormsOfLoad();
  }
  // Makes the pending forms, for every subfield held.
  void MakeFormsOfLoad();
  // Sets a subfield's code or text; the value may be a view of the store
  // itself.
  void SetCode(SubfieldEntry& entry, std::string_view code) { entry.code = KeepText(code); }
  void SetText(SubfieldEntry& entry, std::string_view text) { entry.text = KeepText(text); }
  StoreSpan KeepText(std::string_view text);
  // Drops the codes and texts no entry names any longer.
  void PackTexts();
  // Whether the texts are due for packing, as KeepText asks before it
  // appends; `more`: once that many octets more are appended.
  bool TextsDueForPacking(std::size_t more = 0) const;
  // Puts the forms made in norm_scratch_ and naco_scratch_ into the store
  // as the entry's; `same`: the NACO form is the plain form, kept once
  // (naco_scratch_ is not read).
  void KeepForms(SubfieldEntry& entry, bool same = false);
  // The forms store, packed first when mostly stale, for forms to be
  // written into it.
  ByteStore& FormsStoreToAppend();
  // Drops the forms no entry names any longer.
  void PackForms();
  // Cursor (record_cursor*.cpp)
  int FldNextIndex() const;
  int FldPrevIndex() const;
  int SfdNextIndex() const;
  int SfdPrevIndex() const;
  bool FldFindWalk(bool first_step_forward, bool text_test);
  // One move along the links, forward or back; a pending Top (Bottom)
  // makes the first (last) entry current instead.
  bool FldMoveAlong(bool forward, bool skip_deleted);
  bool SfdMoveAlong(bool forward, bool skip_deleted);
  // A field or subfield find, as the look-ahead tests run one.
  using FindMember = bool (Utf8MarcRecordClass::*)(std::string_view, std::string_view);
  // Runs the find, then puts back the cursor, the tag list and FldWasFound.
  bool FldTestBy(FindMember find, std::string_view tags);
  // Runs the find, then puts back the subfield cursor, SfdWasFound and the
  // code list.
  bool SfdTestBy(FindMember find, std::string_view codes);
  // Whether the subfield is one the subfield finds look for: undeleted, its
  // code in the find list and, with `text_test`, its plain form starting
  // with the find prefix.
  bool SfdIsCandidate(const SubfieldEntry* s, bool text_test) const;
  // Selects the current field's subfield-order pattern when a field move
  // left it pending; moves only mark it, so walks select nothing.
  void EnsureActivePattern();
  // Editing (record_edit*.cpp)
  void FldReplaceCurrent(std::string_view tag, std::string_view indicators,
                         std::string_view text);
  // The rest of FldReplaceCurrent, with the text already given its leading
  // $a where it needs one: the caller's own string, which no step of the
  // replacement can reach, so that it is not copied again.
  void ReplaceCurrentWith(std::string_view tag, std::string_view indicators, std::string text);
  // The nearest fields before and after `field` in field order that are
  // not deleted (-1 for none).
  std::pair<int, int> UndeletedNeighbours(int field) const;
  void SfdInsert(std::string_view code, std::string_view text, bool after);
  void SwapSubfieldWithPrev(FieldEntry& field, int slot);
  void SwapSubfieldWithNext(FieldEntry& field, int slot);
  void RecordTagWithSfdsOutOfOrder(std::string_view tag);
  // Order (order/order_*.cpp; the tables and their rules are the free
  // functions of order/order_internal.h)
  // Completes the family's field-order table, or installs its defaults.
  void PrepareFldOrder(FormatFamily family);
  // Installs a family's built-in field order; nothing while fields are held.
  void SetDefaultFldOrderOf(FormatFamily family);
  // Sort method of a configuration-file keyword; generic when unknown.
  static int FldOrderMethodFromKeyword(std::string_view keyword);
  // Configuration files (order/order_files.cpp): fills a family's
  // field-order table from the file's [ExtendedFieldOrder] or [FieldOrder]
  // section, and its subfield-order table from [SubfieldOrder].
  void SetFldOrderFromFile(std::string_view format, const std::string& path);
  void SetSfdOrderFromFile(std::string_view format, const std::string& path);
  // Order key of a field (before completion of indicators and text).
  std::string FldOrderKey(std::string_view tag, std::string_view indicators,
                          std::string_view text);
  // FldOrderKey of a text the caller knows to hold no $6 (`no_linkage`), as
  // a view: of the key kept for the tag when the tag alone decides it, else
  // of `built`, where it is made. It lasts until the order tables or
  // `built` change.
  // It and the next are in line, in marc/record/record_internal.h.
  inline std::string_view FldOrderKeyOf(std::string_view tag, std::string_view indicators, std::string_view text,
                                        bool no_linkage, std::string& built);
  // The same for a caller that has read the tag's number (NumericTagNumber).
  inline std::string_view FldOrderKeyOf(std::string_view tag, int number, std::string_view indicators,
                                        std::string_view text, bool no_linkage, std::string& built);
  // The rest of FldOrderKeyOf: the key of the tag numbered `number` worked
  // out and kept when the tag alone decides it (-1: a key not to keep),
  // else the key made by the rules into `built`.
  std::string_view FldOrderKeyByRules(FormatFamily family, int number, std::string_view tag,
                                      std::string_view indicators, std::string_view text, std::string& built);
  // Completes the family's subfield-order table when its pending flag is set.
  void PrepareSfdOrder(FormatFamily family);
  // Makes the tag's subfield-order pattern the active one; in line, in
  // marc/record/record_internal.h.
  inline void SelectSfdOrderPattern(std::string_view tag);
  inline void SelectSfdOrderPattern(std::string_view tag, int number);  // its NumericTagNumber read
  // The look-up SelectSfdOrderPattern makes when the tag's pattern is not
  // known yet, or cannot be kept.
  void SelectSfdOrderPatternFirst(std::size_t family, std::string_view tag);
  // Keeps the active pattern as it is while the tables change.
  void DetachActivePattern();
  // -1 / 1 / 0: the subfield at `slot` of the current field belongs before
  // its predecessor / after its successor / where it is.
  int SfdOrderTest(int slot);
  // Charset (charset/charset_sets.cpp)
  void TranslateRecord(std::string_view from_set, std::string_view to_set);

};

}  // namespace quillmend::marc
