// MarcCorrClassUtf8: the correction engine. One object holds the definition
// of one heading correction ("change this heading into that one") and
// applies it to one bibliographic record at a time (ChangeThisRecord),
// keeping a change log of what it did. It reaches no database: it works on
// record texts handed to it, in a record object of its own, and reads only
// its settings file (QuillmendDLL.INI) and, when given the folder, the
// initial articles of the validation component's codes.cfg.
//
// The application drives it so: CharacterSet once per run; per request
// Reset, the definition's properties and AddMultipleExtension per further
// heading; per record ChangeThisRecord, then the change log (LogMessageCount,
// LogMessageNumber and the six LogMessage properties). After result 24 or 25
// it supplies a place-name form (IndirectForm or DirectForm) and calls again
// with the same record text.
//
// This header is the class's table of contents: members are grouped by
// concern under a banner naming the one .cpp that defines them. In comments
// "$a" stands for the subfield delimiter (0x1F) followed by the code "a".
//
// Errors the engine raises are ComponentError 380 with the source "MARC
// Corrections DLL"; a setter that raises stores nothing unless its comment
// says otherwise. Inside ChangeThisRecord only the reading of the record is
// guarded (result 10).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "charset/utf8_char_class.h"
#include "common/context.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::correction {

inline constexpr const char* kCorrectionSource = "MARC Corrections DLL";
// The engine's settings file, in the settings folder.
inline constexpr const char* kCorrectionIni = "QuillmendDLL.INI";

// The engine's error other than 380: a changed record the exchange format
// cannot hold.
inline constexpr int kErrorRecordNotWritten = 5;

// The answer of ChangeThisRecord. 3 to 9, 11 and 23 are not used; every
// code of 10 or more leaves the caller's record text as it was.
enum ChangeResultCode : int {
  kRecordChanged = 0,
  kRecordUnchanged = 1,
  kRecordChangedReview880 = 2,     // changed, and a linked 880 needs review
  kRecordUnreadable = 10,          // empty, or not a MARC record
  kRecordFormatNotHandled = 12,
  kOldTagMissing = 13,
  kOldIndicatorsMissing = 14,
  kOldFieldMissing = 15,
  kNewTagMissing = 16,             // with ActionType 0 or 3
  kNewIndicatorsMissing = 17,
  kNewFieldMissing = 18,
  kNoTagsToExamine = 19,
  kHeadingKindsDoNotFit = 20,      // heading against subdivision string
  kComeAfterNotLeadingPart = 21,
  kGeographicPairNeedsX51 = 22,
  kIndirectFormNeeded = 24,        // DirectForm holds the place name
  kDirectFormNeeded = 25,          // IndirectForm holds the two parts
  kDirectFormAbsent = 26,
  kIndirectFormAbsent = 27,
};

// Why `number` cannot be a heading's control number, "" when it can. It
// becomes the text of one subfield, so it holds no subfield delimiter (nor
// "$" or "|", which stand for one where requests are written), no field or
// record terminator and no control character: C0, DEL, and the C1 controls
// (U+0080 to U+009F in UTF-8 text, else the octets 0x80 to 0x9F). Words
// such as "holds a subfield delimiter at octet 12: a control number is the
// text of one subfield".
std::string ControlNumberFault(std::string_view number, bool utf8);

// One entry of the change log. Tags are held in exactly 3 characters and
// indicators in 2 (a shorter value filled with blanks, a longer one cut).
struct LogMessageEntry {
  std::string OldTag;
  std::string OldIndicators;
  std::string OldField;
  std::string NewTag;
  std::string NewIndicators;
  std::string NewField;
};

// One element of a subfield pattern (the part of a heading after "$*").
// Literal: one subfield with code Codes and text Text. Repetition: Count 0
// (any number), 1 or 2 subfields with a code from Codes ("*" any code),
// OrMore for "or more". Equality and exclusion elements occur only in the
// old heading's pattern. GroupMark is the capital letter naming the
// element's group, or "*".
struct SubfieldPatternEntry {
  std::string Text;
  std::string TextForm;
  std::string Codes;
  bool IsLiteral = false;
  int Count = 0;
  bool OrMore = false;
  bool IsEquality = false;
  bool IsWildcard = false;
  bool StartsWith = false;
  bool EndsWith = false;
  bool Contains = false;
  bool IsExclusion = false;
  int TextFormLength = 0;
  std::string GroupMark = "*";
};

// A numbering caption with its number written as one "0" ("v. 0"), and
// its comparison form.
struct CaptionPatternEntry {
  std::string Pattern;
  std::string NormPattern;
};

// A further heading added beside each changed field (AddMultipleExtension).
struct MultipleExtensionEntry {
  std::string Tag;
  std::string Indicators;
  std::string Field;     // the heading up to its subfield pattern
  std::string LastCode;  // the code after the last delimiter of the text given
  std::vector<SubfieldPatternEntry> Pattern;
};

struct VolumeCaptionPair {
  std::string Left;
  std::string Right;
};

// A subfield of a matched field taken by the old heading's subfield
// pattern, with the group of the element that took it.
struct FloatingSubfield {
  std::string Text;
  std::string Code;
  std::string GroupMark;
  bool Used = false;
};

class MarcCorrClassUtf8 {
 public:
  // ======================================================================
  // --- Construction and the definition: corr_definition.cpp ---
  // ======================================================================

  // An engine for tests and tools: a Context of its own (no yield hook, the
  // default settings folder).
  MarcCorrClassUtf8();
  // The application's engine: QuillmendDLL.INI is read from the context's
  // settings folder. The engine's record object never yields, so nothing
  // re-enters the engine while it works. Requires: `context` outlives the
  // object.
  explicit MarcCorrClassUtf8(Context& context);
  ~MarcCorrClassUtf8();
  MarcCorrClassUtf8(const MarcCorrClassUtf8&) = delete;
  MarcCorrClassUtf8& operator=(const MarcCorrClassUtf8&) = delete;

  // Getters of the properties the preparation rewrites (OldField, NewField,
  // NewTag, the geographic subdivisions, GeographicSubdivisionsComeAfter,
  // CreateAddedEntryForDroppedMainEntry) give the prepared values while the
  // definition is prepared, and the values as set once it has changed.
  // Every preparation starts from the values as set.

  // Empty or three digits, else 380 ("...; length not 3", then "...; must
  // be numeric").
  std::string OldTag() const { return old_tag_; }
  void OldTag(std::string_view NewValue);
  std::string OldIndicators() const { return old_indicators_; }
  void OldIndicators(std::string_view NewValue);
  // Stored without leading and trailing blanks.
  std::string OldField() const;
  void OldField(std::string_view NewValue);
  std::string NewTag() const;
  void NewTag(std::string_view NewValue);
  std::string NewIndicators() const { return new_indicators_; }
  void NewIndicators(std::string_view NewValue);
  // Stored trimmed; NewTitlePart is taken from it at once.
  std::string NewField() const;
  void NewField(std::string_view NewValue);
  // "O", "V" (also for "R"), "M" or "U", read from the first character of
  // the value's comparison form; anything else is 380 and touches nothing.
  // The code becomes the record object's input and output set.
  std::string CharacterSet() const { return character_set_; }
  void CharacterSet(std::string_view NewValue);
  // The old heading's subject system code: one of "abcdknrsv*", "z" with a
  // source ("zaat"), the fill character "|" stored as "a". An unknown code
  // is 380 and still leaves its first character stored.
  std::string AuthoritySubjectSystemCode() const { return subject_code_; }
  void AuthoritySubjectSystemCode(std::string_view NewValue);
  // The first letter of the value's lower-cased comparison form; "n" / "c"
  // for a value whose form is empty.
  std::string AuthoritySeriesCode() const { return series_code_; }
  void AuthoritySeriesCode(std::string_view NewValue);
  std::string AuthorityDescCatCode() const { return desc_cat_code_; }
  void AuthorityDescCatCode(std::string_view NewValue);
  bool SubjectsOnly() const { return subjects_only_; }
  void SubjectsOnly(bool NewValue);
  bool RomanizationChange() const { return romanization_change_; }
  void RomanizationChange(bool NewValue);
  std::string OldGeographicSubdivision() const;
  void OldGeographicSubdivision(std::string_view NewValue);
  std::string NewGeographicSubdivision() const;
  void NewGeographicSubdivision(std::string_view NewValue);
  std::string GeographicSubdivisionsComeAfter() const;
  void GeographicSubdivisionsComeAfter(std::string_view NewValue);
  // Clears the definition for a new request. Keeps CharacterSet,
  // RemoveSingleSfdZKeepDoubleZ, VernacularData, FldOrderFolder,
  // ValidationConfigurationFilePath, the volume-caption pairs, the
  // place-name texts and caches, the first-order subdivisions and the
  // initial-article list.
  void Reset();

  // ======================================================================
  // --- Further properties: corr_properties.cpp ---
  // ======================================================================

  // 0 replace the old heading by the new one, 1 remove it (no new heading),
  // 2 delete the matched field, 3 a new heading for a subdivision-only
  // change. Any other value is 380.
  int ActionType() const { return action_type_; }
  void ActionType(int vNewValue);
  bool ChangeOnlyWholeGeographicSubdivision() const { return change_only_whole_geographic_; }
  void ChangeOnlyWholeGeographicSubdivision(bool vNewValue);
  bool ChangeOnlyIfNotWholeGeographicSubdivision() const { return change_only_if_not_whole_geographic_; }
  void ChangeOnlyIfNotWholeGeographicSubdivision(bool vNewValue);
  bool GeographicSubdivisionCanFollow() const { return geographic_can_follow_; }
  void GeographicSubdivisionCanFollow(bool vNewValue);
  bool OverlookSubfieldVXDifferences() const { return overlook_vx_; }
  void OverlookSubfieldVXDifferences(bool vNewValue);
  bool PreserveVXCodingDuringChange() const { return preserve_vx_; }
  void PreserveVXCodingDuringChange(bool vNewValue);
  bool NonSubjectsOnly() const { return non_subjects_only_; }
  void NonSubjectsOnly(bool vNewValue);
  bool ChangeOnly651s() const { return change_only_651s_; }
  void ChangeOnly651s(bool vNewValue);
  bool TreatFormGenreAsTopical() const { return treat_form_genre_as_topical_; }
  void TreatFormGenreAsTopical(bool vNewValue);
  bool MoveTerminalNOrPToV() const { return move_terminal_n_or_p_to_v_; }
  void MoveTerminalNOrPToV(bool vNewValue);
  // The switch as the preparation left it (off when the new heading has a
  // title part, or the old one none).
  bool CreateAddedEntryForDroppedMainEntry() const;
  void CreateAddedEntryForDroppedMainEntry(bool vNewValue);
  bool RemoveSingleSfdZKeepDoubleZ() const { return remove_single_z_; }
  void RemoveSingleSfdZKeepDoubleZ(bool vNewValue) { remove_single_z_ = vNewValue; }
  bool VernacularData() const { return vernacular_data_; }
  void VernacularData(bool vNewValue) { vernacular_data_ = vNewValue; }
  // The new heading's control number, which a changed field takes as its
  // $0: a value ControlNumberFault finds fault with is 380.
  std::string HeadingControlNumber() const { return heading_control_number_; }
  void HeadingControlNumber(std::string_view vNewValue);
  std::string OldCaption() const { return old_caption_; }
  void OldCaption(std::string_view vNewValue);
  std::string NewCaption() const { return new_caption_; }
  void NewCaption(std::string_view vNewValue);
  // Folder of codes.cfg, to which the file name is appended as it stands;
  // setting it drops the initial-article list, read again at next use.
  std::string ValidationConfigurationFilePath() const { return validation_configuration_path_; }
  void ValidationConfigurationFilePath(std::string_view vNewValue);
  // A non-empty value also becomes the record object's FldOrderFolder.
  std::string FldOrderFolder() const { return fld_order_folder_; }
  void FldOrderFolder(std::string_view vNewValue);
  // Kept for callers of earlier versions: the let is ignored, the get 0.
  int VuzoderMajorVersion() const { return 0; }
  void VuzoderMajorVersion(int) {}
  // Floating subdivisions are always handled: the let is ignored, the get
  // false.
  bool SubdivisionsCanFloat() const { return subdivisions_can_float_; }
  void SubdivisionsCanFloat(bool) {}
  // "major.minor.revision".
  std::string Version() const;
  // The stored code of AuthoritySubjectSystemCode, set by rules of its own:
  // "z" with a source after an optional "/" (at least one character, else
  // 380 "(bad length)"); any code outside "abcdknrsv*" becomes "a".
  std::string OldAuthoritySubjectSystemCode() const { return subject_code_; }
  void OldAuthoritySubjectSystemCode(std::string_view vNewValue);
  // The same for the new heading; empty means the old heading's system.
  std::string NewAuthoritySubjectSystemCode() const { return new_subject_code_; }
  void NewAuthoritySubjectSystemCode(std::string_view vNewValue);
  // Adds a further heading: a tag of three digits, two indicators and a
  // text of at least three characters beginning with the delimiter; else
  // 380 and nothing is added.
  void AddMultipleExtension(std::string_view sTag, std::string_view sIndicators, std::string_view sField);
  // Adds a pair "left=right" (both trimmed, not twice); 380 without "=" or
  // with nothing on a side.
  void AddVolumeCaptionEquivalent(std::string_view sEquivalent);
  void ClearVolumeCaptionEquivalents() { volume_caption_pairs_.clear(); }
  // The place name the geographic-after pass left with result 24 (get);
  // the let files a direct form for the indirect form last asked for.
  std::string DirectForm() const { return direct_form_; }
  void DirectForm(std::string_view vNewValue);
  // The two parts the pass left with result 25, joined by the delimiter
  // (get); the let files an indirect form for the place name last asked for.
  std::string IndirectForm() const { return indirect_form_; }
  void IndirectForm(std::string_view vNewValue);
  // The comparison form of a heading text as the passes compare it: name
  // subfields as one run of words, a title part after $t, subdivisions
  // ($v $x $y $z, or every subfield with bAllSubfields) with their codes,
  // a "*" subfield kept as a wildcard (its number kept for the passes).
  std::string StandardFieldNormalization(std::string_view sxIn, bool bAllSubfields);

  // ======================================================================
  // --- Change log: corr_log.cpp ---
  // ======================================================================

  int LogMessageCount() const { return static_cast<int>(log_.size()); }
  int LogMessageNumber() const { return log_number_; }
  // Selects an entry, 0 (none) to LogMessageCount; any other value is 380.
  void LogMessageNumber(int vNewValue);
  // The selected entry's fields; 380 when the log is empty or no entry is
  // selected.
  std::string LogMessageOldTag() const;
  std::string LogMessageOldIndicators() const;
  std::string LogMessageOldField() const;
  std::string LogMessageNewTag() const;
  std::string LogMessageNewIndicators() const;
  std::string LogMessageNewField() const;

  // ======================================================================
  // --- Applying a correction: corr_driver.cpp ---
  // ======================================================================

  // Applies the definition to one exchange-format record in the encoding
  // of CharacterSet. For 0 and 2 `sMarcRecord` becomes the changed record;
  // for every other code it is left as it came. On a code of 10 or more the
  // change log is empty.
  int ChangeThisRecord(std::string& sMarcRecord);

  // ======================================================================
  // --- Subdivision-only pass: corr_subdivision_pass.cpp ---
  // ======================================================================

  // Splits a field text at a match found in its comparison form:
  // `sReplacementHeading` receives the subfields before the match (those
  // of `sLeft`, the comparison form before it, consumed), `sBibField` keeps
  // what follows the `iSubdivisions` matched subfields. An empty `sLeft`
  // (a match at the first subfield) gives an empty prefix.
  void PrivateMarcCorrectionSubdivisionOnlyCopyFieldThusFar(std::string& sReplacementHeading,
                                                            std::string& sBibField, std::string& sLeft,
                                                            int iSubdivisions);
  // Finishes a field of the subdivision pass: the rest appended, $w
  // dropped, a closing full stop; writes and logs the field unless it is
  // unchanged (or would hold three $z in a row under a geographic pair),
  // setting `iReturnCode` to 0 when it writes.
  void PrivateMarcCorrectionSubdivisionOnlyEndgame(std::string& sReplacementHeading, std::string& sField,
                                                   int& iReturnCode, std::string_view sBibField,
                                                   std::string_view sOriginal, std::string_view sTag,
                                                   std::string_view sIndicators, std::string_view sOldTag,
                                                   std::string_view sOldIndicators,
                                                   std::string_view sSavedField);

  // ======================================================================
  // --- Floating subdivisions: corr_floating.cpp ---
  // ======================================================================

  // Whether the subfields after a matched heading (`sNextSfc` the code of
  // the first, `sBibField` its text and the subfields after it) fit the old
  // heading's subfield pattern: 0 when they do (or there is no pattern),
  // 1 when not. On a fit `sSkippedSubfields` receives the subfields the
  // pattern took, the remainder arguments what is left after them, and
  // FloatingSubfields the captured subfields. `sSfc`, `sSubfield` and
  // `sFloatingSubfields` are not read.
  int PrivateMarcCorrectionHandleOldFloaters(std::string& sSfc, std::string& sNextSfc, std::string& sSubfield,
                                             std::string& sBibField, std::string& sSkippedSubfields,
                                             std::string& sFloatingSubfields);
  // True when the code `sSfc2` occurs in `sSfc1`, or both are among "vx"
  // while OverlookSubfieldVXDifferences is on.
  bool PMCHOF_DoSubfieldCodesMatch(std::string_view sSfc1, std::string_view sSfc2) const;

  // ======================================================================
  // --- Untraced series statements: corr_series_490.cpp ---
  // ======================================================================

  // Traces the statements of an untraced 490 (at field index `lPtr`, text
  // `sInField`) that name the old series or already read as the new one.
  // Returns `iReturnCode`, set to 0 when something changed and it was
  // below 10.
  int PrivateMarcCorrection_Special490Handling(int& lPtr, std::string_view sInField, int& iReturnCode);

 private:
  friend struct MarcCorrClassUtf8TestAccess;

  // ======================================================================
  // --- Private members, by concern ---
  // ======================================================================

  // Construction (corr_definition.cpp)
  explicit MarcCorrClassUtf8(std::unique_ptr<Context> owned);
  void Initialize();
  // Remakes the comparison forms of the old heading's name and title
  // parts (the CharacterSet let).
  void RemakeOldHeadingForms();

  // Change log (corr_log.cpp)
  void AddLogMessage(std::string_view old_tag, std::string_view old_indicators, std::string_view old_field,
                     std::string_view new_tag, std::string_view new_indicators, std::string_view new_field);
  void EmptyLog();
  // The selected entry, or 380 naming `property`.
  const LogMessageEntry& SelectedLogEntry(std::string_view property) const;

  // First-order subdivisions, subfield patterns, volume captions
  // (corr_patterns.cpp)
  void LoadFirstOrderSubdivisions();
  // True when the term (already in comparison form) is a first-order
  // subdivision term.
  bool IsFirstOrderSubdivision(std::string_view term) const;
  // The elements of a pattern beginning "$*" (new headings' rules); their
  // count.
  int ParseSubfieldPattern(std::string_view pattern, std::vector<SubfieldPatternEntry>& entries) const;
  // The elements of the old heading's pattern (the text after "$*"), with
  // equality and exclusion elements.
  void ParseOldSubfieldPattern(std::string_view pattern, std::vector<SubfieldPatternEntry>& entries) const;
  // A pattern's subfield with a code of its own: one subfield with that
  // code and text.
  SubfieldPatternEntry LiteralElement(char code, std::string_view text) const;
  void ApplyVolumeCaptionEquivalents(std::string& text) const;

  // Series numbering captions (corr_captions.cpp)
  // A caption as a pattern with its number marked ("v. 12" -> "v. 0"); an
  // empty list for a caption with two numbers.
  void ParseCaptionPattern(std::vector<CaptionPatternEntry>& list, std::string_view caption) const;
  // Re-captions the first $v of a series field's new text from the old
  // caption to the new one.
  void RecaptionSeriesNumbering(std::string_view tag, std::string& text) const;

  // Preparation (corr_prepare.cpp)
  // 0, or 20, 21 or 22 for a definition that cannot be used.
  int PrepareDefinition();
  // Its steps: the texts of the definition in the form the record object
  // holds (`HeldForm`: decomposed while it decomposes UTF-8 loads), so
  // that they compare and join byte for byte with the record's; the second
  // indicators and $2 sources of the old and new subject systems; the new
  // heading and the old one in their fixed forms with comparison forms and
  // subfield patterns; the descriptive use (0, or 21 for a
  // GeographicSubdivisionsComeAfter that is no leading part of the new
  // heading); the new name/title heading without its language.
  void TakeDefinitionTexts(std::string& old_caption, std::string& new_caption);
  std::string HeldForm(std::string_view text);
  MultipleExtensionEntry HeldForm(const MultipleExtensionEntry& entry);
  void PrepareSubjectSystems();
  void PrepareNewHeading();
  void PrepareOldHeading();
  int PrepareDescriptiveUse();
  void PrepareSubjectFormOfNewHeading();
  void BuildVXVariants(std::string_view form);
  bool IsVXVariantOfOldHeading(std::string_view tag, std::string_view form) const;

  // Driver (corr_driver.cpp)
  // ChangeThisRecord but for the emptying of the log on a refusal.
  int ApplyDefinition(std::string& record);
  // 13 to 18 for a property the definition lacks, else 0.
  int MissingDefinitionPart() const;
  // Reads the record into the record object: 0, or 10 (unreadable) or 12
  // (a format the engine does not handle).
  int ReadRecordToCorrect(const std::string& record);
  // The working tags and indicators of the first pass; true when an extra
  // pass over X10 fields is to follow.
  bool SetWorkingTagsAndIndicators();
  struct PassPlan;  // defined in corr_driver.cpp
  // The tags to examine for the working old tag, and the pass over them
  // (with the geographic subdivision call after a heading pass).
  int RunPassesOfTagGroup(const PassPlan& plan);
  // The working values of the next pass the plan still holds; false when
  // none is left.
  bool PlanNextPass(PassPlan& plan);
  std::string GetTagGroup(std::string_view work_old_tag, bool bibliographic) const;
  enum class PassKind { kHeading, kHeadingGeographicAfter, kSubdivision };
  // One run of a pass as the driver makes it; the test recorder sees it.
  struct PassCall {
    PassKind kind = PassKind::kHeading;
    std::string tags_to_examine;
    std::string work_old_tag;
    std::string work_old_indicators;
    std::string work_new_tag;
    std::string work_new_indicators;
    bool dropped_main_entry_pass = false;
    std::string subdivision_string;  // the subdivision pass's find string
    std::string replacement;
    bool can_follow = false;
    bool geographic_call = false;  // a geographic-subdivision call
  };
  int RunPass(const PassCall& call);

  // Field helpers (corr_field_helpers.cpp)
  bool IsFieldAlreadyPresent(std::string_view tag, std::string_view indicators, std::string_view text);
  void PrepareIndicatorPattern(std::string_view record_type, std::string_view tag, std::string& pattern,
                               std::string_view indicators, std::string& text) const;
  bool DoIndicatorsMatch(std::string_view tag, std::string_view indicators, std::string_view text);
  // Whether a subject field (or an 880 linked to one) belongs to the old
  // heading's subject system: its second indicator, or 7 and its first $2.
  bool IsOfOldSubjectSystem(std::string_view tag, std::string_view indicators, std::string_view text) const;
  bool Delete880Partner();
  // Deletes the current field with its 880 partner; a partner that cannot
  // be found marks the record for review.
  void DeleteWithPartner();
  // The fields in order now, not deleted: a pass walks these, so a field
  // it re-adds elsewhere in the order is neither met again nor skipped past.
  std::vector<int> FieldsInOrderNow();

  // Subdivision-only pass (corr_subdivision_pass.cpp)
  int SubdivisionPass(std::string_view find, std::string_view new_text, bool can_follow, bool geographic_call);
  struct SubdivisionSearch;  // defined in corr_subdivision_pass.cpp
  // A subject field with the subdivision string (or a v/x variant of it)
  // changed; false when the field is passed over or deleted, and no $g step
  // follows.
  bool ChangeSubdivisionsOfSubjectField(const SubdivisionSearch& s, const std::string& tag,
                                        const std::string& indicators, const std::string& text, int& result);
  // The steps after a match at `at` of the field's comparison form `form`;
  // true when the field was deleted.
  bool ChangeMatchedSubdivisions(const SubdivisionSearch& s, const std::string& tag, const std::string& indicators,
                                 const std::string& text, const std::string& form, std::size_t at, int& result);
  // The $z (with a first-order $x of the place) taken out of `prefix`, in
  // order.
  std::string MoveGeographicSubdivisionsOut(std::string& prefix);
  // A $g of the current name or title field naming the old place changed.
  void ChangePlaceInG(const SubdivisionSearch& s, int& result);

  // Changing one field (corr_change_field.cpp)
  struct FieldChange {
    int field_position = -1;
    std::string tag;
    std::string indicators;
    std::string old_text;
    std::string next_code;
    std::string new_heading;
    std::string new_text;      // out
    std::string rest;
    bool name_title = false;
    bool series_statement = false;
    bool title_from_245 = false;
    std::string title_245;
    std::string title_part;    // out
    bool delete_240 = false;   // out
  };
  int ChangeOneField(FieldChange& change);
  // 0 when a heading matched in a field of `tag` ends before the subfield
  // `next_code`; 2 when a corporate or meeting name goes on in $n $d $c and
  // `new_heading` has such subfields, 1 when a personal name goes on in $b
  // $c $d $q.
  int LongerHeadingFollows(std::string_view tag, std::string_view next_code, std::string_view new_heading) const;
  // The steps of ChangeOneField: the indicators the tag and the working new
  // indicators ask for; a series added entry's ISSN dropped from the rest;
  // a name/title heading's title part written to the 240 (or the 240 gone
  // when the 245 reads as it); the closing full stop of a 6XX, 7XX, 8XX.
  void SetChangedIndicators(FieldChange& c) const;
  void DropSeriesIssn(FieldChange& c) const;
  void FileTitlePartIn240(FieldChange& c);
  void AddClosingFullStop(FieldChange& c) const;
  // A text's comparison form, trimmed.
  std::string ComparisonForm(std::string_view text) const;
  std::string AppendRestWithPunctuation(std::string_view tag, std::string_view text, std::string& rest,
                                        std::string_view next_code, bool name_title,
                                        bool series_statement) const;
  std::string AddTerminalFullStop(std::string_view text) const;

  // Heading pass (corr_heading_pass.cpp)
  int HeadingPass();
  // One field the pass examines; `result` becomes 0 when it is changed.
  // Its steps share one ExaminedField (defined in corr_heading_pass.cpp).
  void HeadingPassExamineField(int index, int& result);
  struct ExaminedField;
  // The field loaded from the current one, its nonfiling count taken out of
  // the indicators; false for a field without $a or whose indicators do not
  // match.
  bool ReadExaminedField(ExaminedField& f);
  // The record's title (240, else the 245's $a $n $p) joined to the field
  // after $t; false, the field current, for a record with neither.
  bool JoinRecordTitle(ExaminedField& f);
  // The tag the field is to get from the working new tag ("X" keeps the
  // field's character), "130" in the dropped main entry pass.
  std::string TagForExaminedField(const std::string& field_tag) const;
  // Folds the leading subfields one at a time; true when the form comes to
  // the old heading's, the match and the rest after it left in `f`.
  bool MatchOldHeading(ExaminedField& f);
  // Whether the form folded so far is the old heading's (a "*" of `old_form`
  // filled in from `piece`, the last subfield's part of the form), or one of
  // its v/x variants.
  bool FormComesToOldForm(const std::string& form, std::string& old_form, const std::string& piece) const;
  // False once no later subfield can make the form the old heading's.
  bool FormCanStillMatch(const std::string& form, const std::string& old_form) const;
  // ActionType 2: the field goes with its 880 partner; for a 1XX the 245
  // after it files under its title.
  void DeleteMatchedField(const ExaminedField& f);
  // The new heading, its pattern filled, taking a $z that follows the match
  // after its own last $z.
  std::string NewHeadingForMatchedField(ExaminedField& f);
  // A series statement keeps its tag, or is traced: true when it became a
  // 490 "1 " and the new heading is to be added as a field of its own.
  bool TraceSeriesStatement(ExaminedField& f);
  // A lone $z taken out of `text` (a double $z kept).
  void RemoveSingleGeographicSubdivision(const std::string& tag, std::string& text) const;
  // Writes the changed field with its 880 partner, its new title to the 240,
  // cleans up and logs.
  void RewriteMatchedField(ExaminedField& f, std::string new_text, const std::string& title_part);
  // The 240 takes a name/title heading's new title, or goes when the 245
  // (current) reads as it.
  void FileNewUniformTitle(const std::string& new_title);
  // Each AddMultipleExtension heading changed from the field as matched and
  // added after it; then the 240 goes when a change found it redundant.
  void AddFurtherHeadings(const ExaminedField& f, const FieldChange& as_matched, const std::string& tag_before_change,
                          bool delete_240, int& result);
  // A subject field's text with its $2 source changed to the new heading's
  // (dropped when the new system has none and `new_indicator` asks for no
  // source); false for a field whose source is not the old heading's.
  bool ChangeSubjectSource(std::string& text, char new_indicator) const;
  // IsbdPunctuation and AacrOrRdaRecord from the record's Leader/18 (and
  // an 040 $e "rda"), afresh for each pass.
  void ReadRecordPunctuation();

  // Linked 880 fields (corr_linked_880.cpp)
  void SetPartnerIndicators(std::string_view indicators);
  // The partner's indicators become `indicators` whatever its tag; false
  // when there is no partner.
  bool SetPartnerIndicatorsAsGiven(std::string_view indicators);
  void RetagPartnerLink(std::string_view tag);
  void CopyCodedSubfieldsToPartner(std::string& old_text);
  // The partner is identified by the request's control number as its
  // changed field is (`internal::WithControlNumber`).
  void GiveControlNumberToPartner();
  // The subdivision pass's change of the current field made in its
  // partner too: `matched` (the comparison form of the subfields the change
  // replaced, `new_text` their replacement, "" for a removal) stands after
  // `form_before` in the field's comparison form. The partner follows when
  // it holds subfields of that form in the same place among its $v $x $y
  // $z; otherwise, or when `can_follow` is false, the record is marked for
  // review.
  void ChangeSubdivisionsOfPartner(std::string_view form_before, std::string_view matched,
                                   std::string_view new_text, bool can_follow);
  void ExtractCodedSubfields(std::string& text, std::string_view codes, std::string& found_codes,
                             std::string& found_texts) const;
  // The index of the current field's 880 partner, -1 when none; the
  // current field is kept.
  int Find880Partner();

  // Heading text helpers (corr_heading_text.cpp)
  std::string MergeNumberingIntoV(std::string& next_code, std::string_view rest) const;
  std::string PreserveVXCoding(std::string_view old_form, std::string_view new_text) const;
  // 1 or 2 for the indicator holding a title's nonfiling count, 0 for none.
  static int NonfilingIndicatorPosition(std::string_view record_kind, std::string_view tag);

  // Heading pass with geographic subdivisions after (corr_geographic_after.cpp)
  // 0, or the result (24 to 27) that asks for a place-name form. Its steps
  // share one GeographicField (defined in corr_geographic_after.cpp).
  int HeadingPassGeographicAfter();
  struct GeographicField;
  // The current field loaded with its source changed, its tag to be; false
  // for a field the pass does not examine.
  bool ReadGeographicField(GeographicField& g);
  // Folds the subfields but the geographic ones, which it collects; true
  // when the form comes to the old heading's.
  bool MatchWithoutPlaces(GeographicField& g);
  // The new heading with the collected subdivisions after the part
  // GeographicSubdivisionsComeAfter names (or after all of it).
  std::string GeographicNewHeading(GeographicField& g);
  // The "*" of the new heading filled with the place name in its direct or
  // indirect form: 0, or the result that asks the caller for the form.
  int FillInPlaceName(GeographicField& g, std::string& new_text);
  // The rest of the field, the captured subfields, the closing full stop
  // and the tag's own recodings.
  void FinishGeographicText(GeographicField& g, std::string& new_text, std::string& skipped);
  // Each AddMultipleExtension heading changed from the field as matched and
  // added after the field at `saved`.
  void AddGeographicFurtherHeadings(const GeographicField& g, const FieldChange& as_matched, int saved);
  void FillSubfieldPlaceholders(std::string& text, std::string& skipped);
  bool LookupDirectForm(std::string& first_part, std::string_view second_part);
  bool LookupIndirectForm(std::string& text);

  // Floating subdivisions (corr_floating.cpp)
  struct FloatItem {
    std::string code;
    std::string text;
    std::string form;
  };
  bool SubfieldFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const;
  bool SubfieldTextFitsElement(const SubfieldPatternEntry& element, const FloatItem& item) const;
  // The walk of PrivateMarcCorrectionHandleOldFloaters (defined in
  // corr_floating.cpp), one element of the pattern a step.
  struct FloatWalk;
  enum class FloatStep { kGoOn, kPatternEnds, kNoFit };
  // Item `g` goes with the skipped subfields and is captured for `group`.
  void FloatTake(FloatWalk& w, std::size_t g, const std::string& group);
  bool FloatCodeFits(const FloatWalk& w, const SubfieldPatternEntry& element, std::size_t g) const;
  // The rest step of an element that takes any code: the items up to one
  // that fits the next element are its (or, when it is the last, every
  // item left); the one that fits counts as the next element's match.
  // False when no item fits the next element.
  bool FloatRestStep(FloatWalk& w);
  // The step of a text element whose code fits: its text must fit too.
  FloatStep FloatLiteralElement(FloatWalk& w);
  // The step of an element with codes of its own, and of one of any code.
  FloatStep FloatCodedElement(FloatWalk& w);
  FloatStep FloatAnyCodeElement(FloatWalk& w);

  // Title and duplicate clean-up (corr_cleanup.cpp)
  void CleanUpAfterFieldChange(int& saved_index, int added_index, std::string_view tag,
                               std::string_view indicators, std::string_view text);
  std::string DuplicateComparisonForm(std::string_view tag, std::string text) const;

  // Initial articles and trailing numbering (corr_articles.cpp)
  void LoadInitialArticles();
  bool MatchInitialArticlePrefix(std::string_view form, std::string_view text, std::string& article,
                                 int prefix_length);
  bool ExtractTrailingNumbering(std::string_view form, std::string_view text, std::string& numbering,
                                int start);

  // Untraced series statements (corr_series_490.cpp)
  struct SeriesNaming;  // defined in corr_series_490.cpp
  // How the statement (`form` the comparison form of its $a text `a_text`)
  // names the series whose comparison form is `heading`.
  SeriesNaming FindSeriesInStatement(const std::string& form, const std::string& a_text,
                                     const std::string& numbering, const std::string& heading);
  // The series added entry (tag `tag`) of the new heading with the
  // statement's numbering, ending with a full stop.
  std::string SeriesAddedEntryText(const std::string& tag, const SeriesNaming& named) const;

  // Heading-pass checks (corr_checks.cpp)
  bool IsLinkedVernacularField(std::string_view tags);
  static void TakeNextSubfield(std::string& rest, std::string& text, std::string& next_code);
  void FillNewHeadingPattern(std::string& text, const std::vector<SubfieldPatternEntry>& pattern);

  // ======================================================================
  // --- State ---
  // ======================================================================

  std::unique_ptr<Context> owned_context_;
  Context* context_;
  // The record object's context: the settings folder of ours, no yield hook.
  Context record_context_;
  std::unique_ptr<marc::Utf8MarcRecordClass> record_;
  // The character walks of the initial-article rule: whole UTF-8
  // characters while CharacterSet is "U", single MARC-8 bytes otherwise.
  charset::Utf8CharClass char_;
  bool unicode_walk_ = false;

  // The definition as set.
  std::string old_tag_;
  std::string old_indicators_;
  std::string old_field_;
  std::string new_tag_;
  std::string new_indicators_;
  std::string new_field_;
  std::string new_title_part_;       // NewField after its first $t
  std::string new_title_part_form_;  // its comparison form
  std::string character_set_ = "V";
  std::string subject_code_ = "a";
  std::string old_subject_source_;   // "$2" and a source code, or ""
  std::string new_subject_code_;
  std::string new_subject_source_;
  std::string series_code_ = "n";
  std::string desc_cat_code_ = "c";
  bool subjects_only_ = false;
  bool romanization_change_ = false;
  std::string old_geographic_;
  std::string new_geographic_;
  std::string come_after_;
  int action_type_ = 0;
  bool change_only_whole_geographic_ = false;
  bool change_only_if_not_whole_geographic_ = false;
  bool geographic_can_follow_ = false;
  bool overlook_vx_ = false;
  bool preserve_vx_ = false;
  bool non_subjects_only_ = false;
  bool change_only_651s_ = false;
  bool treat_form_genre_as_topical_ = false;
  bool move_terminal_n_or_p_to_v_ = false;
  bool create_added_entry_ = false;
  bool remove_single_z_ = false;
  bool vernacular_data_ = false;
  bool subdivisions_can_float_ = false;
  std::string heading_control_number_;
  std::string old_caption_;
  std::string new_caption_;
  std::string validation_configuration_path_;
  std::string fld_order_folder_;
  std::vector<MultipleExtensionEntry> multiple_extensions_;
  std::vector<VolumeCaptionPair> volume_caption_pairs_;
  // Set since the last successful preparation; the next ChangeThisRecord
  // prepares first.
  bool definition_changed_ = true;

  // What the preparation makes of the definition; the passes read it.
  struct Prepared {
    // The properties the preparation rewrites, as it left them.
    std::string old_field;
    std::string new_field;
    std::string new_tag;
    std::string old_geographic;
    std::string new_geographic;
    std::string come_after;
    bool create_added_entry = false;
    // The title part of NewField as set, and the further headings, in the
    // form the record holds.
    std::string new_title_part_as_set;
    std::vector<MultipleExtensionEntry> multiple_extensions;

    bool subject_mode = false;
    bool series_mode = false;
    bool subdivision_only_mode = false;
    bool new_heading_is_subdivision = false;
    bool geographic_after_mode = false;
    bool come_after_splits_new_heading = false;
    std::string come_after_remainder;
    bool geographic_z_pair = false;
    bool geographic_subdivision_pass = false;
    std::string prepared_old_geographic_subdivision;  // its comparison form
    bool old_heading_is_personal_name = false;
    bool corporate_to_meeting = false;
    bool meeting_to_corporate = false;
    std::string old_subject_indicator = "X";
    std::string new_subject_indicator = "X";
    std::string old_subject_source;
    std::string new_subject_source;
    // The $2 a genre/form term of the old heading's subject system holds
    // under second indicator 7 ("lcsh" for a); "" for a code without one.
    std::string old_genre_source;
    // The source the old heading's code names ("z" and a source, r aat, s
    // sears): a subject field is one of its headings only under second
    // indicator 7 with that $2.
    std::string named_source;
    bool subject_source_change = false;
    std::vector<CaptionPatternEntry> old_caption_pattern;
    std::vector<CaptionPatternEntry> new_caption_pattern;
    std::string prepared_old_indicators;
    std::string prepared_new_indicators;
    std::string prepared_new_field;  // the new heading before its pattern
    std::string new_comparison_form;
    int new_comparison_length = 0;
    std::string new_name_part;
    std::string new_title_part;
    std::vector<SubfieldPatternEntry> new_subfield_pattern;
    std::string prepared_old_text;  // the old heading's comparison form
    int prepared_old_text_length = 0;
    int wildcard_position = 0;      // the old heading's "*" subfield, 0 none
    std::string old_name_part;
    std::string old_title_part;
    std::string old_name_form;
    std::string old_title_form;
    std::vector<SubfieldPatternEntry> old_subfield_pattern;
    bool same_comparison_form = false;
    std::vector<std::string> vx_variants;
    std::string subject_form_of_new_heading;  // without language subfields
    bool subject_form_in_use = false;
  };
  Prepared prep_;

  // Working values of ChangeThisRecord, set for each pass.
  std::string work_old_tag_;
  std::string work_new_tag_;
  std::string work_old_indicators_;
  std::string work_new_indicators_;
  std::string tags_to_examine_;
  std::string main_entry_text_;
  bool linked_880_needs_review_ = false;
  bool dropped_main_entry_pass_ = false;
  bool record_is_bibliographic_ = true;
  bool isbd_punctuation_ = false;
  bool aacr_or_rda_record_ = false;
  std::vector<FloatingSubfield> floating_subfields_;
  int star_subfield_number_ = 0;  // written by StandardFieldNormalization

  // Place names: the texts the geographic-after pass leaves for its caller,
  // and the forms known (or known to be missing: "NOPE") for the object's
  // life.
  std::string direct_form_;
  std::string indirect_form_;
  std::unordered_map<std::string, std::string> direct_form_cache_;
  std::unordered_map<std::string, std::string> indirect_form_cache_;

  std::vector<std::string> first_order_subdivisions_;
  std::string initial_articles_;  // tab-led entries, "" until first needed

  std::vector<LogMessageEntry> log_;
  int log_number_ = 0;

  // Tests only: when set, the driver hands each pass to it instead of
  // running the pass.
  std::function<int(const PassCall&)> pass_recorder_;
};

}  // namespace quillmend::correction
