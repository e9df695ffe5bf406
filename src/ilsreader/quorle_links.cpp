// Owning library of bibliographic records, holdings details and the
// searches over the link tables.
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

// Returns the names of a library from the cache, or reads and caches them. It opens no
// RetrievalFrame of its own; the callers here open one before calling.
void QuorleClass7::LookUpLibraryNames(const std::string& library_id, std::string& name, std::string& display_name,
                                      std::string& nuc_code) {
  for (const LibraryEntry& e : owning_library_cache_) {
    if (e.library_id == library_id) {
      name = e.name;
      display_name = e.display_name;
      nuc_code = e.nuc_code;
      return;
    }
  }
  LibraryEntry entry;
  entry.library_id = library_id;
  // An identifier that does not convert or has no row leaves the names empty. That entry is cached
  // as well, so an unknown library is queried once.
  if (const std::optional<std::int64_t> id = RecordId(library_id)) {
    const std::vector<std::string> row = RunRetrieval(
        "SELECT LIBRARY_NAME, LIBRARY_DISPLAY_NAME, NUC_CODE FROM " + Table("LIBRARY") + " WHERE LIBRARY_ID = ?", 3,
        {*id});
    entry.name = row[0];
    entry.display_name = row[1];
    entry.nuc_code = row[2];
  }
  // The outputs are copied before the entry is moved into the cache, since its strings can no
  // longer be relied on afterwards.
  name = entry.name;
  display_name = entry.display_name;
  nuc_code = entry.nuc_code;
  owning_library_cache_.push_back(std::move(entry));
}

std::string QuorleClass7::BibOwningLibraryNumber() {
  // The kept number is returned without comparing it with bib_.number. Code that selects another
  // bibliographic record must therefore empty it, together with the three names.
  if (!bib_owning_library_number_.empty()) return bib_owning_library_number_;
  // Without a record number there is nothing to look up.
  const std::optional<std::int64_t> id = RecordId(bib_.number);
  if (!id) return "";
  MyCheckVuzoderConnection();
  RetrievalFrame frame(Layer());
  bib_owning_library_number_ =
      RunRetrieval("SELECT LIBRARY_ID FROM " + Table("BIB_MASTER") + " WHERE BIB_ID = ?", 1, {*id})[0];
  // An empty answer is as good as none kept: the next call queries again, since the test at the
  // top sees an empty number.
  if (bib_owning_library_number_.empty()) return "";
  // Loading the names along with the number lets the name getters below usually answer without a
  // look-up of their own.
  LookUpLibraryNames(bib_owning_library_number_, bib_owning_library_name_, bib_owning_library_display_name_,
                     bib_owning_library_nuc_code_);
  return bib_owning_library_number_;
}

std::string QuorleClass7::BibOwningLibraryName() {
  // The name is tested twice because BibOwningLibraryNumber may fill it on the way. If the number
  // was already known, that call returns at once, the name is still empty, and the look-up below
  // runs. Without the second test a first call would look the library up twice.
  if (bib_owning_library_name_.empty() && !BibOwningLibraryNumber().empty() && bib_owning_library_name_.empty()) {
    RetrievalFrame frame(Layer());
    LookUpLibraryNames(bib_owning_library_number_, bib_owning_library_name_, bib_owning_library_display_name_,
                       bib_owning_library_nuc_code_);
  }
  return bib_owning_library_name_;
}

std::string QuorleClass7::BibOwningLibraryDisplayName() {
  // The same double test as for the name. A library that has no display name comes through here on
  // every call, but the cache answers without a new query.
  if (bib_owning_library_display_name_.empty() && !BibOwningLibraryNumber().empty() &&
      bib_owning_library_display_name_.empty()) {
    RetrievalFrame frame(Layer());
    LookUpLibraryNames(bib_owning_library_number_, bib_owning_library_name_, bib_owning_library_display_name_,
                       bib_owning_library_nuc_code_);
  }
  return bib_owning_library_display_name_;
}

std::string QuorleClass7::BibOwningLibraryNucCode() {
  // As with the other two names, the call in the middle may fill the code, and the last test then
  // skips a second look-up.
  if (bib_owning_library_nuc_code_.empty() && !BibOwningLibraryNumber().empty() &&
      bib_owning_library_nuc_code_.empty()) {
    RetrievalFrame frame(Layer());
    LookUpLibraryNames(bib_owning_library_number_, bib_owning_library_name_, bib_owning_library_display_name_,
                       bib_owning_library_nuc_code_);
  }
  return bib_owning_library_nuc_code_;
}

// Answers for any bibliographic record through its output arguments and leaves the current record
// and its kept owning library alone. Both the number and the names stay empty when the record or
// its library is not found.
void QuorleClass7::RetrieveOwningLibraryForBib(std::string_view bib_record_number, std::string& owning_library_id,
                                               std::string& owning_library_name,
                                               std::string& owning_library_display_name,
                                               std::string& owning_library_nuc_code) {
  if (bib_record_number.empty()) {
    throw ComponentError(ObjectError(1012), kReaderSource, "No BibliographicRecordNumber supplied");
  }
  TestConnectionData();
  CheckConnection();
  // The outputs are cleared after the connection tests, so an error from those leaves the caller's
  // strings unchanged. From here on, an early return gives empty values.
  owning_library_id.clear();
  owning_library_name.clear();
  owning_library_display_name.clear();
  owning_library_nuc_code.clear();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  MyCheckVuzoderConnection();
  // Spaces around the number are dropped, so " 123 " finds record 123. The empty check above looks
  // at the untrimmed text, so a blank argument passes it and is left to this conversion.
  const std::optional<std::int64_t> id = RecordId(common::Trim(bib_record_number));
  if (!id) return;
  owning_library_id = RunRetrieval("SELECT LIBRARY_ID FROM " + Table("BIB_MASTER") + " WHERE BIB_ID = ?", 1, {*id})[0];
  if (owning_library_id.empty()) return;
  LookUpLibraryNames(owning_library_id, owning_library_name, owning_library_display_name, owning_library_nuc_code);
}

// Reads what belongs to a holdings record: its bibliographic link, history, suppression, call
// number and location. The location texts come last, because they are translated from the location
// number read here.
void QuorleClass7::RetrieveHoldingsDetails(const std::string& number) {
  if (!database_tested_) TestDatabaseForUnicode();
  TestConnectionData();
  {
    RetrievalFrame frame(Layer());
    hold_bib_record_number_.clear();
    MyCheckVuzoderConnection();
    const std::int64_t id = *RecordId(number);
    hold_bib_record_number_ =
        RunRetrieval("SELECT BIB_ID FROM " + Table("BIB_MFHD") + " WHERE MFHD_ID = ? ORDER BY BIB_ID", 1, {id})[0];
    // This must come directly after the BIB_MFHD query, before ReadHistory starts retrievals of
    // its own. For links to records 12 and 40 the number kept is 12, and the second row sets the
    // multiple-link flag.
    hold_multiply_linked_ = !NextRetrievalRow()[0].empty();
    ReadHistory(Kind::kHold, number);
    // The join needs a matching LOCATION row. Without one the whole row is empty, so the call
    // number is lost as well and the record counts as not suppressed.
    const std::vector<std::string> row = RunRetrieval(
        "SELECT T1.SUPPRESS_IN_OPAC, T1.LOCATION_ID, T1.NORMALIZED_CALL_NO, T1.DISPLAY_CALL_NO, T1.CALL_NO_TYPE, "
        "T2.LOCATION_CODE FROM " +
            Table("MFHD_MASTER") + " T1, " + Table("LOCATION") +
            " T2 WHERE T1.MFHD_ID = ? AND T2.LOCATION_ID = T1.LOCATION_ID",
        6, {id});
    // The emptiness test protects the access to the first character. Both "Y" and "y" count as
    // suppressed.
    hold_suppressed_ = !row[0].empty() && common::AsciiUpper(row[0][0]) == 'Y';
    hold_location_id_ = row[1];
    hold_call_no_normalized_ = row[2];
    hold_call_no_display_ = row[3];
    hold_call_no_type_ = row[4];
  }
  // The inner block has ended by now, so its frame is closed before TranslateLocationID opens
  // another.
  RefreshHoldLocation();
}

// Translates the kept location number into the four texts. The suppression flag of the location is
// dropped here; hold_suppressed_ reflects the holdings record alone.
void QuorleClass7::RefreshHoldLocation() {
  bool suppressed = false;
  TranslateLocationID(hold_location_id_, hold_location_code_, hold_location_name_, hold_location_display_,
                      hold_location_spine_, suppressed);
}

std::string QuorleClass7::HoldLocationID() {
  if (hold_location_name_.empty()) RefreshHoldLocation();
  return hold_location_id_;
}
std::string QuorleClass7::HoldLocationCode() {
  // An empty text is taken as not yet loaded, and the refresh fills all four texts at once. A
  // location that really lacks this text is translated again on each call, normally from the
  // cache. The getters below for name, display and spine work the same way.
  if (hold_location_code_.empty()) RefreshHoldLocation();
  return hold_location_code_;
}
std::string QuorleClass7::HoldLocationName() {
  if (hold_location_name_.empty()) RefreshHoldLocation();
  return hold_location_name_;
}
std::string QuorleClass7::HoldLocationDisplay() {
  if (hold_location_display_.empty()) RefreshHoldLocation();
  return hold_location_display_;
}
std::string QuorleClass7::HoldLocationSpine() {
  if (hold_location_spine_.empty()) RefreshHoldLocation();
  return hold_location_spine_;
}

void QuorleClass7::SearchHoldNumbersForBib(std::string_view bib_record_number, int& result_set) {
  QuorleDllClass6& layer = Layer();
  layer.IsRetrieval(false);
  if (result_set >= 0) layer.ResultSet(result_set);
  TestConnectionData();
  if (!bib_record_number.empty()) {
    // A number passed in becomes the current bibliographic record through the setter, and the
    // query below reads it back from bib_. An empty argument searches for the current record.
    BibRecordNumber(bib_record_number);
  } else if (bib_.number.empty()) {
    throw ComponentError(ObjectError(1012), kReaderSource, "No BibliographicRecordNumber supplied");
  }
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  const std::optional<std::int64_t> id = RecordId(bib_.number);
  // A number that does not convert is bound as -1, so the search still goes through StartSearch.
  // The sort gives the holdings in number order.
  StartSearch(result_set, 0, "SELECT MFHD_ID FROM " + Table("BIB_MFHD") + " WHERE BIB_ID = ? ORDER BY MFHD_ID",
              {id ? ParameterValue(*id) : ParameterValue(std::int64_t{-1})}, false);
}

void QuorleClass7::SearchBibNumbersForHold(std::string_view hold_record_number, int& result_set) {
  QuorleDllClass6& layer = Layer();
  layer.IsRetrieval(false);
  if (!hold_record_number.empty()) {
    // The setter runs whenever a number is passed, even the current one. SearchItemNumbersForHold
    // differs in that it skips the setter for an unchanged number.
    HoldRecordNumber(hold_record_number);
  } else if (hold_.number.empty()) {
    throw ComponentError(ObjectError(1014), kReaderSource, "No holding record number supplied");
  }
  TestConnectionData();
  if (result_set >= 0) layer.ResultSet(result_set);
  CheckConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  MyCheckVuzoderConnection();
  const std::optional<std::int64_t> id = RecordId(hold_.number);
  // The reverse of SearchHoldNumbersForBib over the same link table, with -1 bound in the same way
  // when the number does not convert.
  StartSearch(result_set, 0, "SELECT BIB_ID FROM " + Table("BIB_MFHD") + " WHERE MFHD_ID = ? ORDER BY BIB_ID",
              {id ? ParameterValue(*id) : ParameterValue(std::int64_t{-1})}, false);
}

void QuorleClass7::SearchUrl(std::string_view url, int& result_set, bool is_truncated) {
  if (url.empty()) throw ComponentError(ObjectError(1072), kReaderSource, "No URL supplied");
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  MyCheckVuzoderConnection();
  // A truncated search finds the links that begin with the URL as given:
  // its "%" and "_" are taken as themselves.
  const std::string sql = "SELECT DISTINCT RECORD_ID, RECORD_TYPE, LINK FROM " + Table("ELINK_INDEX") +
                          (is_truncated ? " WHERE LINK" + std::string(kLikeEscaped) : " WHERE LINK = ?");
  // The value must match the form of the condition chosen above. The escaped LIKE needs the
  // pattern built by LikePrefixPattern, while the equality test needs the URL unchanged.
  StartSearch(result_set, 0, sql, {is_truncated ? LikePrefixPattern(url) : std::string(url)}, true);
}

}  // namespace quillmend::ilsreader
