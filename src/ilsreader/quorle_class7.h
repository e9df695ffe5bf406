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
  // set 0, on every path, errors included.
  class RetrievalFrame {
   public:
    explicit RetrievalFrame(QuorleDllClass6& layer);
    ~RetrievalFrame();
    RetrievalFrame(const RetrievalFrame&) = delete;
    RetrievalFrame& operator=(const RetrievalFrame&) = delete;

   private:
    QuorleDllClass6& layer_;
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
};

}  // namespace quillmend::ilsreader
