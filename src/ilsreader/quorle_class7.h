// QuorleClass7: the reader of the ILS database. It reaches the database only
// through its ODBC layer (QuorleDllClass6), rebuilds bibliographic,
// authority and holdings records from their stored segments, and reads their
// history, owning library, holdings links, locations and the operator's
// permissions. Its own look-ups run on result set 0 inside a retrieval
// frame that keeps the caller's current result set; searches and
// pass-through SQL leave their rows in the caller's sets.
//
// Values from outside reach SQL only as bound parameters; only the table
// prefix is written into statements, and it is checked when set. Errors
// carry the source "Quorle"; numbers other than 380 the object-error base.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "common/context.h"
#include "ilsreader/quorle_dll_class6.h"
#include "marc/utf8_marc_record.h"

namespace quillmend::ilsreader {

inline constexpr const char* kReaderSource = "Quorle";
// The reader's settings file, in the settings folder.
inline constexpr const char* kQuorleIni = "QUORLE.INI";

// Numbers of the reader's own errors beyond those of the ILS interface.
inline constexpr int kErrorDisconnected = 1071;       // used after Disconnect
inline constexpr int kErrorSegmentMissing = 1073;     // a record's stored segments have a hole
inline constexpr int kErrorFunctionsMissing = 1074;   // RAWTOHEX/HEXTORAW/CHR absent at connect

// A record or row number as the 64-bit integer bound for it; nothing when
// the text is not all digits or does not fit (no row can have it then).
std::optional<std::int64_t> RecordId(std::string_view digits);

// A value CopyItemObject hands to an item object: a number, a text or a
// switch, as the member takes it.
using ItemMemberValue = std::variant<double, std::string, bool>;

// The outside item object that CopyItemObject fills, reached by member
// name (another component's; tests give a fake).
class ItemObject {
 public:
  virtual ~ItemObject() = default;
  // Sets the member `name`, capital and small letters alike; false when the
  // object has no such member or refuses the value.
  virtual bool SetMember(std::string_view name, const ItemMemberValue& value) = 0;
};

class QuorleClass7 {
 public:
  // Reads QUORLE.INI from the settings folder. Requires: `context` outlives
  // the object.
  explicit QuorleClass7(Context& context);
  ~QuorleClass7();
  QuorleClass7(const QuorleClass7&) = delete;
  QuorleClass7& operator=(const QuorleClass7&) = delete;

  // --- Construction, settings and connection data: quorle_settings.cpp ---

  const std::string& DSN() const { return dsn_; }
  // 380 for an empty value.
  void DSN(std::string_view v);
  const std::string& uID() const { return uid_; }
  void uID(std::string_view v);
  const std::string& PWD() const { return pwd_; }
  void PWD(std::string_view v);
  // The schema prefix, always ending in "." once set.
  const std::string& TableNamePrefix() const { return table_name_prefix_; }
  // Appends "." when missing; a non-empty value must then be letters,
  // digits and _$# before its one final "." (else 380), since it is
  // written into every statement.
  void TableNamePrefix(std::string_view v);
  bool SettingsAreAutomatic() const { return settings_are_automatic_; }
  void SettingsAreAutomatic(bool v) { settings_are_automatic_ = v; }
  void ReadSettings();
  void WriteSettings();
  // Closes the connection and releases the ODBC layer; the object is not
  // used again (later operations raise kErrorDisconnected).
  void Disconnect();
  SQLHDBC DatabaseHandle() const;
  void DatabaseHandle(SQLHDBC v);
  SQLHENV EnvironmentHandle() const;
  void EnvironmentHandle(SQLHENV v);
  bool TraceOn();
  void TraceOn(bool v);
  std::string TraceFileName();
  void TraceFileName(std::string_view v);
  void IsRetrieval(bool v);
  std::string Version() const;
  std::int64_t RetrievalRequestsSubmitted();
  std::int64_t SqlStatementsSubmitted();
  void ResetCounters();
  bool DebuggingOn() const { return debugging_on_; }
  bool ItemBarcodeIsNumeric() const { return item_barcode_is_numeric_; }
  bool ItemSequenceNewItemsAtTop() const { return item_sequence_new_items_at_top_; }

  // --- Database version and character coding: quorle_database.cpp ---

  std::string VuzVersion();
  int VuzMajorVersion();
  // Always "U": the catalogue holds UTF-8.
  std::string VuzCharacterSet() const { return "U"; }

  // --- SQL pass-through and result access: quorle_sql.cpp ---

  // Runs the caller's statement on `result_set` (below 0: the current set;
  // 0: a new set, whose number is written back). An empty text runs the
  // last one again.
  void ExecuteSQL(std::string_view sql, int& result_set);
  std::string SQLString();
  void SQLString(std::string_view v);
  int ResultSet();
  void ResultSet(int v);
  // Fetches the next row; true while column 1 of the row is not empty.
  bool GetNextRow(int result_set = -1);
  // CurrentRow(column) of the current set, or CurrentRow(set, column),
  // decoded by the set's search type.
  std::string CurrentRow(int result_set_or_column, int column = 0);
  int ColumnCount(int result_set = -1);
  std::string ColumnHeaders(int result_set = -1);
  std::string ColumnHeader(int result_set, int column);
  void BindParameter(int sequence, int in_out, int value_type, const ParameterValue& value);
  ParameterValue FetchParameter(int sequence, int result_set);
  // Rows per fetch: the current set's (0 while it is 0 or less); a let
  // applies to the next ExecuteSQL only (see QuorleDllClass6).
  int RowsPerFetch();
  void RowsPerFetch(int v);
  // Fetches the row an ODBC fetch orientation and offset name (the first
  // scroll after ExecuteSQL lands on the first row); true while column 1
  // of the row is not empty. `result_set` above 0 becomes current.
  bool GetNextRowScroll(int result_set, int fetch_direction, int rows_to_scroll);

  // --- Records from stored segments: quorle_records.cpp ---

  const std::string& BibRecordNumber() const { return bib_.number; }
  // Trimmed digits only, else 380; an accepted value clears the kind's data.
  void BibRecordNumber(std::string_view v);
  const std::string& AuthRecordNumber() const { return auth_.number; }
  void AuthRecordNumber(std::string_view v);
  const std::string& HoldRecordNumber() const { return hold_.number; }
  void HoldRecordNumber(std::string_view v);
  // Rebuild the record of the number given (or of the number property when
  // it is empty). The record text is the whole stored record or empty.
  void RetrieveBibRecord(std::string_view bib_record_number = "");
  void RetrieveAuthRecord(std::string_view auth_record_number = "");
  void RetrieveHoldRecord(std::string_view hold_record_number = "");
  const std::string& BibRecord() const { return bib_.record; }
  const std::string& AuthRecord() const { return auth_.record; }
  const std::string& HoldRecord() const { return hold_.record; }
  bool BibRecordIsSuppressed() const { return bib_suppressed_; }
  bool HoldRecordIsSuppressed() const { return hold_suppressed_; }

  // --- Record history: quorle_history.cpp ---

  const std::string& BibCreateDate() const { return bib_.create_date; }
  const std::string& BibUpdateDate() const { return bib_.update_date; }
  const std::string& BibCreateOperatorID() const { return bib_.create_operator; }
  const std::string& BibUpdateOperatorID() const { return bib_.update_operator; }
  const std::string& AuthCreateDate() const { return auth_.create_date; }
  const std::string& AuthUpdateDate() const { return auth_.update_date; }
  const std::string& AuthCreateOperatorID() const { return auth_.create_operator; }
  const std::string& AuthUpdateOperatorID() const { return auth_.update_operator; }
  const std::string& HoldCreateDate() const { return hold_.create_date; }
  const std::string& HoldUpdateDate() const { return hold_.update_date; }
  const std::string& HoldCreateOperatorID() const { return hold_.create_operator; }
  const std::string& HoldUpdateOperatorID() const { return hold_.update_operator; }
  // Date values (days since 1899-12-30); 0 when the text does not convert.
  double BibCreateDateVB() const;
  double BibUpdateDateVB() const;
  double BibDateLastModifiedVB() const;
  double AuthCreateDateVB() const;
  double AuthUpdateDateVB() const;
  double AuthDateLastModifiedVB() const;
  double HoldCreateDateVB() const;
  double HoldUpdateDateVB() const;
  double HoldDateLastModifiedVB() const;
  // An ODBC timestamp text ("YYYY-MM-DD[ HH:MM:SS[.fff]]") as a date value;
  // 1057 when empty or not a date.
  static double ConvertDateText(std::string_view text);

  // --- Owning library and holdings links: quorle_links.cpp ---

  std::string BibOwningLibraryNumber();
  std::string BibOwningLibraryName();
  std::string BibOwningLibraryDisplayName();
  std::string BibOwningLibraryNucCode();
  void RetrieveOwningLibraryForBib(std::string_view bib_record_number, std::string& owning_library_id,
                                   std::string& owning_library_name, std::string& owning_library_display_name,
                                   std::string& owning_library_nuc_code);
  const std::string& HoldBibRecordNumber() const { return hold_bib_record_number_; }
  bool HoldRecordIsMultiplyLinked() const { return hold_multiply_linked_; }
  std::string HoldLocationID();
  std::string HoldLocationCode();
  std::string HoldLocationName();
  std::string HoldLocationDisplay();
  std::string HoldLocationSpine();
  const std::string& HoldCallNoNormalized() const { return hold_call_no_normalized_; }
  const std::string& HoldCallNoDisplay() const { return hold_call_no_display_; }
  const std::string& HoldCallNoType() const { return hold_call_no_type_; }
  void SearchHoldNumbersForBib(std::string_view bib_record_number, int& result_set);
  void SearchBibNumbersForHold(std::string_view hold_record_number, int& result_set);
  void SearchUrl(std::string_view url, int& result_set, bool is_truncated);

  // --- Table and structure dumps: quorle_dumps.cpp ---

  // Writes the rows of a table to a text file (replaced if it exists): the
  // column labels, then at most `dump_table_limit` rows (0 or less: all),
  // values separated by tabs, lines ended by CR LF. The name is a table
  // name, optionally after one schema name and "."; anything else is 380
  // before any SQL. 1051/1052 for an empty name or file name.
  void DumpTable(std::string_view table_name, std::string_view output_file_name, std::int32_t dump_table_limit);
  // Writes the tables of the prefix's schema with their columns and types,
  // from ALL_TAB_COLUMNS; tables named ..._VW only with `include_views`.
  // 1052 without a file name, 1061 without a prefix.
  void DumpDatabaseStructure(std::string_view output_file, bool include_views);

  // --- Standard-number search: quorle_search_numbers.cpp ---

  // Finds authority ("A") or bibliographic (a format letter) records by an
  // index entry of a standard number. Empty tag, code and number repeat the
  // remembered ones (and keep the remembered switches). Rows: record
  // number, index code, display form, normal form.
  void SearchStandardNumber(std::string_view record_type, std::string_view tag, std::string_view subfield_code,
                            std::string_view number, int& result_set, bool is_truncated, bool do_not_normalize);
  void SearchAuthStandardNumber(std::string_view tag, std::string_view subfield_code, std::string_view number,
                                int& result_set, bool is_truncated, bool do_not_normalize);
  void SearchBibStandardNumber(std::string_view tag, std::string_view subfield_code, std::string_view number,
                               int& result_set, bool is_truncated, bool do_not_normalize);
  const std::string& StandardNumber() const { return standard_number_; }
  void StandardNumber(std::string_view v) { standard_number_ = v; }
  const std::string& StandardNumberTag() const { return standard_number_tag_; }
  // Three characters, or a four-character index code, the first three digits; else 380.
  void StandardNumberTag(std::string_view v);
  const std::string& StandardNumberSubfieldCode() const { return standard_number_subfield_code_; }
  // One letter, digit or "*", stored in lower case; else 380.
  void StandardNumberSubfieldCode(std::string_view v);
  bool StandardNumberIsTruncated() const { return standard_number_is_truncated_; }
  void StandardNumberIsTruncated(bool v) { standard_number_is_truncated_ = v; }
  bool DoNotNormalizeStandardNumber() const { return do_not_normalize_standard_number_; }
  void DoNotNormalizeStandardNumber(bool v) { do_not_normalize_standard_number_ = v; }
  // The search form the last search used.
  const std::string& StandardNumberNormalized() const { return standard_number_normalized_; }

  // --- Heading and subdivision searches: quorle_search_headings.cpp ---

  // Finds headings by their normal form (the heading normalised as a
  // personal name), in normal-form order. Index and heading types are
  // strings of one-character codes; empty or "*" restricts nothing.
  // `include_bibs_too` false: only headings with references. A heading
  // with no normal form finds nothing. Rows: id, index type, heading type,
  // normal form, OPAC and staff bibliographic counts, references ("Y"/"N").
  void SearchHeading(std::string_view heading, int& result_set, bool is_truncated, bool include_bibs_too,
                     std::string_view index_type_codes, std::string_view heading_type_codes);
  // SearchHeading in the database's row order, for sets fetched in blocks;
  // 1045 for a heading with no normal form. `rows_per_block` is not used:
  // a set fetches in blocks when ExecuteSQL gave it RowsPerFetch.
  void SearchHeadingBlock(std::string_view heading, int& result_set, bool is_truncated, bool include_bibs_too,
                          std::string_view index_type_codes, std::string_view heading_type_codes,
                          int rows_per_block);
  // The authority (id, display heading, reference type, scope note,
  // pointee) or bibliographic (id, display heading) records of a heading
  // number; 1069 for none, 1070 for one that is not all digits.
  void SearchHeadingIDAuth(std::string_view heading_id, int& result_set);
  void SearchHeadingIDBib(std::string_view heading_id, int& result_set);
  // Finds subdivisions of one subject system by normal form;
  // `include_bibs_too` false: authorised ones only.
  void SearchSubdiv(std::string_view subject_system_code, std::string_view subdivision, int& result_set,
                    bool is_truncated, bool include_bibs_too, std::string_view subdivision_type_codes);
  void SearchSubdivIDAuth(std::string_view subdivision_id, int& result_set);
  void SearchSubdivIDBib(std::string_view subdivision_id, int& result_set);
  // The headings holding a subdivision; rows as SearchHeading's.
  void SearchSubdivIDHeading(std::string_view subdivision_id, int& result_set, bool include_bibs_too);

  // --- Bibliographic heading search: quorle_search_bib_heading.cpp ---

  // Finds bibliographic index entries of a heading given as field text with
  // its tag (or a heading kind's name) and indicators, among the index
  // codes of its kind. Rows: record number, tag, normal form, display form.
  void SearchBibHeading(std::string_view tag_or_category, std::string_view indicators, std::string_view heading,
                        int& result_set, bool is_truncated);
  const std::string& BibHeading() const { return bib_heading_; }
  // 380 for an empty value.
  void BibHeading(std::string_view v);
  bool BibHeadingIsTruncated() const { return bib_heading_is_truncated_; }
  void BibHeadingIsTruncated(bool v) { bib_heading_is_truncated_ = v; }
  // The comparison form the last search used, at most 150 octets.
  const std::string& BibHeadingNormalized() const { return bib_heading_normalized_; }

  // --- Call-number search and call-number types: quorle_search_callno.cpp ---

  // Finds holdings records (or, with `search_bib_index`, bibliographic index
  // entries) by call number, normalised by its type or compared as given
  // (`native`). Empty type and number repeat the remembered ones and keep
  // the remembered switches. Rows: record number, type or index code,
  // display form, normal form.
  void SearchCallNumber(std::string_view call_number_type, std::string_view call_number, int& result_set,
                        bool is_truncated, bool native, bool trim_spaces, bool search_bib_index);
  const std::string& CallNumber() const { return call_number_; }
  void CallNumber(std::string_view v) { call_number_ = v; }
  // The type character, or "7" and a source code that was not found.
  std::string CallNumberType() const {
    return pending_call_number_source_.empty() ? call_number_type_ : "7" + pending_call_number_source_;
  }
  // A type character, a code or name of the catalogue's call-number types,
  // "7" and a source code, or "*"/"ANY"; else 380. The first let reads the
  // catalogue's types (or takes the built-in six when they cannot be read).
  void CallNumberType(std::string_view v);
  bool CallNumberIsTruncated() const { return call_number_is_truncated_; }
  void CallNumberIsTruncated(bool v) { call_number_is_truncated_ = v; }
  bool SearchCallNumberNative() const { return search_call_number_native_; }
  void SearchCallNumberNative(bool v) { search_call_number_native_ = v; }
  bool TrimSpacesFromNormalizedCallNumber() const { return trim_spaces_from_normalized_call_number_; }
  void TrimSpacesFromNormalizedCallNumber(bool v) { trim_spaces_from_normalized_call_number_ = v; }
  // The search form the last search used.
  const std::string& CallNumberNormalized() const { return call_number_normalized_; }

  // --- Items: quorle_items.cpp ---

  const std::string& ItemRecordNumber() const { return item_.record_number; }
  // Trimmed digits only, else 380; an accepted value clears the item.
  void ItemRecordNumber(std::string_view v);
  const std::string& ItemBarcode() const { return item_.barcode; }
  // Not empty, and digits (trimmed) while ItemBarcodeIsNumeric, else 380;
  // an accepted value clears the item.
  void ItemBarcode(std::string_view v);
  void ItemBarcodeIsNumeric(bool v) { item_barcode_is_numeric_ = v; }
  void ItemSequenceNewItemsAtTop(bool v) { item_sequence_new_items_at_top_ = v; }
  // Reads the item of the number (or of ItemRecordNumber when empty): its
  // barcode, preferring an active one, and its details. An item that does
  // not exist leaves every value empty.
  void RetrieveItemRecord(std::string_view item_record_number = "");
  // Reads the item carrying the barcode (or ItemBarcode when empty).
  void RetrieveItemRecordByBarcode(std::string_view item_barcode = "");
  bool ItemBarcodeActive() const { return item_.barcode_active; }
  const std::string& ItemPermLocationNumber() const { return item_.perm_location; }
  const std::string& ItemTempLocationNumber() const { return item_.temp_location; }
  const std::string& ItemCopyNumber() const { return item_.copy_number; }
  const std::string& ItemSpineLabel() const { return item_.spine_label; }
  const std::string& ItemTypeID() const { return item_.type_id; }
  const std::string& ItemTempTypeID() const { return item_.temp_type_id; }
  const std::string& ItemPieces() const { return item_.pieces; }
  // The stored whole number of the currency's smallest unit, written with
  // the base currency's decimals and delimiter.
  const std::string& ItemPrice() const { return item_.price; }
  const std::string& ItemMediaType() const { return item_.media_type; }
  const std::string& ItemCreateDate() const { return item_.create_date; }
  const std::string& ItemUpdateDate() const { return item_.update_date; }
  const std::string& ItemCreateOperatorID() const { return item_.create_operator; }
  const std::string& ItemUpdateOperatorID() const { return item_.update_operator; }
  // "N" while empty.
  std::string ItemMagneticMedia() const { return item_.magnetic_media.empty() ? "N" : item_.magnetic_media; }
  void ItemMagneticMedia(std::string_view v) { item_.magnetic_media = v; }
  std::string ItemSensitize() const { return item_.sensitize.empty() ? "N" : item_.sensitize; }
  void ItemSensitize(std::string_view v) { item_.sensitize = v; }
  const std::string& ItemHoldRecordNumber() const { return item_.hold_record_number; }
  const std::string& ItemEnum() const { return item_.enumeration; }
  const std::string& ItemChron() const { return item_.chron; }
  const std::string& ItemYear() const { return item_.year; }
  const std::string& ItemCaption() const { return item_.caption; }
  const std::string& ItemFreeText() const { return item_.free_text; }
  // The descriptions of the item's statuses, joined by line feeds.
  const std::string& ItemStatus() const { return item_.status; }
  // The lowest bibliographic record number linked to the item.
  const std::string& ItemBibRecordNumber() const { return item_.bib_record_number; }
  // "[type]:note", further notes after line feeds as "type:note".
  const std::string& ItemNote() const { return item_.note; }
  // The locations' code, name, display name and spine label, looked up at
  // each read.
  std::string ItemPermLocationCode();
  std::string ItemPermLocationName();
  std::string ItemPermLocationDisplay();
  std::string ItemPermLocationSpine();
  std::string ItemTempLocationCode();
  std::string ItemTempLocationName();
  std::string ItemTempLocationDisplay();
  std::string ItemTempLocationSpine();
  double ItemCreateDateVB() const;
  double ItemUpdateDateVB() const;
  double ItemDateLastModifiedVB() const;
  // The item type's code; "None" without a type, "Item type N not defined"
  // for one the catalogue lacks. Cached for the reader's life.
  std::string ItemTypeName();
  // Sets the item's values on `item` by member name, in a fixed order;
  // 1056 naming the member when one of the first seventeen cannot be set
  // (the members set before stay set).
  void CopyItemObject(ItemObject* item);

  // --- Item look-ups and item searches: quorle_item_searches.cpp ---

  // The holdings record of an item; "" when there is none or the argument
  // is not a record number. Changes nothing in the reader.
  std::string RetrieveHoldNumberForItem(std::string_view item_record_number);
  // A bibliographic record of an item (of ItemRecordNumber when empty);
  // a given number replaces ItemRecordNumber.
  std::string RetrieveBibNumberForItem(std::string_view item_record_number);
  // Rows: ITEM_ID, in ascending order.
  void SearchItemNumbersForHold(std::string_view hold_record_number, int& result_set);
  // Rows: ITEM_ID, BARCODE_STATUS.
  void SearchItemBarcode(std::string_view item_barcode, int& result_set);
  // Rows: ITEM_BARCODE, BARCODE_STATUS, BARCODE_STATUS_DATE.
  void SearchBarcodesForItem(std::string_view item_id, int& result_set);

  // --- Locations: quorle_locations.cpp ---

  void TranslateLocationID(std::string_view loc_number, std::string& loc_code, std::string& location_name,
                           std::string& location_display, std::string& loc_spine, bool& suppressed_in_opac);
  void TranslateLocationCode(std::string_view location_code, std::string& location_number,
                             std::string& location_name, std::string& location_display,
                             std::string& location_spine, bool& suppressed_in_opac);
  std::string RetrieveOperatorCatLocations(std::string_view operator_id = "");
  std::string RetrieveOperatorCatHappeningLocations(std::string_view operator_id = "");

  // --- Operator permissions and base currency: quorle_operators.cpp ---

  const std::string& OperatorId() const { return operator_id_; }
  void OperatorId(std::string_view v) { operator_id_ = v; }
  void RetrieveOperatorPermissions(std::string_view operator_id = "");
  bool OperatorBibAdd() const { return permissions_[0]; }
  bool OperatorBibUpdate() const { return permissions_[1]; }
  bool OperatorBibDelete() const { return permissions_[2]; }
  bool OperatorHoldAdd() const { return permissions_[3]; }
  bool OperatorHoldUpdate() const { return permissions_[4]; }
  bool OperatorHoldDelete() const { return permissions_[5]; }
  bool OperatorItemAdd() const { return permissions_[6]; }
  bool OperatorItemUpdate() const { return permissions_[7]; }
  bool OperatorItemDelete() const { return permissions_[8]; }
  bool OperatorAuthAdd() const { return permissions_[9]; }
  bool OperatorAuthUpdate() const { return permissions_[10]; }
  bool OperatorAuthDelete() const { return permissions_[11]; }
  std::string BaseCurrencyCountry();
  std::string BaseCurrencyCode();
  std::string BaseCurrencyName();
  std::int32_t BaseCurrencyDecimals();
  std::string BaseCurrencyDecimalDelimiter();

 private:
  enum class Kind { kBib, kAuth, kHold };
  // Data held for the current record of one kind.
  struct KindData {
    std::string number;
    std::string record;
    std::string create_date, update_date, create_operator, update_operator;
  };
  struct LibraryEntry {
    std::string library_id, display_name, name, nuc_code;
  };
  struct LocationEntry {
    std::string code, display_name, name, location_number, spine_label;
    std::int32_t use_count = 1;
    bool suppressed = false;
  };

  // Keeps the caller's current set across the reader's own look-ups on
  // set 0, on every path, errors included, and closes the cursors of the
  // statements it ran.
  class RetrievalFrame {
   public:
    explicit RetrievalFrame(QuorleDllClass6& layer);
    ~RetrievalFrame();
    RetrievalFrame(const RetrievalFrame&) = delete;
    RetrievalFrame& operator=(const RetrievalFrame&) = delete;

   private:
    QuorleDllClass6& layer_;
    bool was_retrieval_;
    std::size_t open_before_;
  };

  // quorle_settings.cpp
  QuorleDllClass6& Layer();
  void CheckConnection();
  void TestConnectionData();
  void MyCheckVuzoderConnection();
  void ReadSettingsFile();
  void WriteSettingsFile();
  void DebugLine(std::string_view line);
  static bool IsAllDigits(std::string& text);
  std::string Table(std::string_view name) const { return table_name_prefix_ + std::string(name); }
  // quorle_database.cpp
  void MyGetVuzVersion();
  void ReadVersion(std::string_view module);
  void TestDatabaseForUnicode();
  // quorle_sql.cpp (set 0 helpers for the reader's own statements)
  // Runs a statement on set 0 (inside a frame) and fetches its first row;
  // all columns empty when there is none.
  std::vector<std::string> RunRetrieval(std::string_view sql, int columns,
                                        const std::vector<ParameterValue>& parameters = {});
  // The statement alone, for callers that tell a failed execution from a
  // failed fetch.
  void ExecuteRetrieval(std::string_view sql, int columns, const std::vector<ParameterValue>& parameters = {});
  std::vector<std::string> NextRetrievalRow();
  std::string EncodeSqlString(std::string_view text) const;
  void StartSearch(int& result_set, int search_type, std::string_view sql,
                   const std::vector<ParameterValue>& parameters, bool write_back_negative);
  // quorle_records.cpp
  KindData& DataOf(Kind kind);
  void SetRecordNumber(Kind kind, std::string_view v);
  void ClearData(Kind kind);
  std::string RetrieveRecordSegments(Kind kind, const std::string& number);
  // quorle_history.cpp
  void ReadHistory(Kind kind, const std::string& number);
  void RetrieveAuthHistory();
  static double DateOf(const std::string& text);
  // quorle_links.cpp
  void LookUpLibraryNames(const std::string& library_id, std::string& name, std::string& display_name,
                          std::string& nuc_code);
  void RetrieveHoldingsDetails(const std::string& number);
  void RefreshHoldLocation();
  // quorle_locations.cpp
  void StoreLocation(const LocationEntry& entry);
  std::string OperatorLocations(std::string_view operator_id, std::string_view sql);
  // quorle_operators.cpp
  void LoadBaseCurrency();
  // quorle_search_numbers.cpp
  std::vector<std::string> StandardNumberIndexCodes(bool authority) const;
  // quorle_search_headings.cpp
  void RunHeadingSearch(std::string_view heading, int& result_set, bool is_truncated, bool include_bibs_too,
                        std::string_view index_type_codes, std::string_view heading_type_codes, bool ordered);
  void RunIdSearch(std::string_view id, int& result_set, int search_type, std::string_view what,
                   const std::string& sql);
  // quorle_search_callno.cpp
  struct CallNumberTypeEntry {
    char type;
    std::string code;
  };
  void LoadCallNumberTypes();
  // quorle_items.cpp
  struct LocationTexts {
    std::string code, name, display, spine;
  };
  LocationTexts ItemLocation(const std::string& number);
  void ClearItem();
  void ClearItemData();
  void RetrieveItemDetails();
  void FormatItemPrice();
  void ReadItemStatus(std::int64_t id);
  void ReadItemNotes(std::int64_t id);

  Context& context_;
  std::unique_ptr<QuorleDllClass6> odbc_layer_;
  // The reader's own record object, for Boolean settings and the coding set-up.
  std::unique_ptr<marc::Utf8MarcRecordClass> my_marc_record1_;

  std::string dsn_ = "NONE", uid_ = "NONE", pwd_ = "NONE";
  std::string table_name_prefix_;
  bool connection_data_checked_ = false;
  bool database_tested_ = false;
  bool test_in_progress_ = false;
  bool version_read_ = false;
  bool settings_are_automatic_ = true;
  bool explicit_settings_read_ = false;
  bool debugging_on_ = false;
  std::string debugging_file_;
  bool item_barcode_is_numeric_ = true;
  bool item_sequence_new_items_at_top_ = false;
  std::string vuz_version_;
  int vuz_major_version_ = 2000;
  int result_set_ = 0;
  std::string sql_string_;

  KindData bib_, auth_, hold_;
  bool bib_suppressed_ = false;
  bool hold_suppressed_ = false;
  std::string bib_owning_library_number_;
  std::string bib_owning_library_name_, bib_owning_library_display_name_, bib_owning_library_nuc_code_;
  std::vector<LibraryEntry> owning_library_cache_;
  std::string hold_bib_record_number_;
  bool hold_multiply_linked_ = false;
  std::string hold_location_id_, hold_location_code_, hold_location_name_, hold_location_display_,
      hold_location_spine_;
  std::string hold_call_no_normalized_, hold_call_no_display_, hold_call_no_type_;
  std::vector<LocationEntry> location_cache_;

  std::string operator_id_;
  bool permissions_[12] = {};
  bool base_currency_loaded_ = false;
  std::string base_currency_country_, base_currency_code_, base_currency_name_, base_currency_delimiter_;
  std::int32_t base_currency_decimals_ = 0;

  std::string standard_number_, standard_number_tag_, standard_number_subfield_code_, standard_number_normalized_;
  bool standard_number_is_truncated_ = false;
  bool do_not_normalize_standard_number_ = false;

  std::string bib_heading_, bib_heading_normalized_;
  bool bib_heading_is_truncated_ = true;
  std::vector<std::string> bib_heading_index_codes_;

  std::string call_number_, call_number_normalized_, pending_call_number_source_;
  std::string call_number_type_;  // one character once set
  bool call_number_is_truncated_ = false;
  bool search_call_number_native_ = false;
  bool trim_spaces_from_normalized_call_number_ = false;
  std::vector<CallNumberTypeEntry> call_number_type_table_;
  bool call_number_types_loaded_ = false;

  // The current item. ClearItemData empties every value but the number and
  // the barcode, so that no value of an earlier item shows.
  struct ItemData {
    std::string record_number, barcode;
    bool barcode_active = false;
    std::string perm_location, temp_location, copy_number, spine_label, type_id, temp_type_id, pieces, price,
        media_type, create_date, update_date, create_operator, update_operator, magnetic_media, sensitize,
        hold_record_number, enumeration, chron, year, caption, free_text, status, bib_record_number, note;
  };
  ItemData item_;
  std::unordered_map<std::string, std::string> item_status_cache_;
  std::unordered_map<std::string, std::string> item_type_name_cache_;
};

}  // namespace quillmend::ilsreader
