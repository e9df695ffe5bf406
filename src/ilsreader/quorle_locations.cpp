// Location numbers and codes through a small shared cache, and the
// locations a cataloguing operator may work in.
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

// The upper limit on cached locations. Both look-up directions scan the cache from the front, so a
// larger limit also makes each miss scan longer.
constexpr size_t kLocationCacheSize = 25;

}  // namespace

// Adds a location to the cache without checking for duplicates. The two translators call it just
// after their own scan has found no match.
void QuorleClass7::StoreLocation(const LocationEntry& entry) {
  if (location_cache_.size() < kLocationCacheSize) {
    location_cache_.push_back(entry);
    return;
  }
  // Replace the first little-used entry; when every entry is in steady use
  // the new location is not kept.
  for (std::int32_t limit = 1; limit <= 3; ++limit) {
    // The passes use the limits 1, 2 and 3. With use counts 5, 2 and 1 the first pass replaces the
    // third entry; with 5, 3 and 2 the second pass does. An entry used more than three times is
    // not displaced.
    for (LocationEntry& e : location_cache_) {
      if (e.use_count <= limit) {
        e = entry;
        return;
      }
    }
  }
}

void QuorleClass7::TranslateLocationID(std::string_view loc_number, std::string& loc_code,
                                       std::string& location_name, std::string& location_display,
                                       std::string& loc_spine, bool& suppressed_in_opac) {
  // The outputs are emptied before the number is read, so loc_number must not refer to one of
  // these strings. It also means that an early return or an error leaves no texts from an earlier
  // location.
  loc_code.clear();
  location_name.clear();
  location_display.clear();
  loc_spine.clear();
  suppressed_in_opac = false;
  if (!database_tested_) TestDatabaseForUnicode();
  TestConnectionData();
  RetrievalFrame frame(Layer());
  if (loc_number.empty()) return;
  for (LocationEntry& e : location_cache_) {
    if (e.location_number == loc_number) {
      loc_code = e.code;
      location_display = e.display_name;
      location_name = e.name;
      loc_spine = e.spine_label;
      suppressed_in_opac = e.suppressed;
      // Counting the hit is what protects an entry from replacement in StoreLocation.
      ++e.use_count;
      return;
    }
  }
  CheckConnection();
  MyCheckVuzoderConnection();
  LocationEntry entry;
  entry.location_number = std::string(loc_number);
  // When the number does not convert or has no row, the entry keeps empty texts and is still
  // offered to the cache. Asking for it again then normally needs no query.
  if (const std::optional<std::int64_t> id = RecordId(loc_number)) {
    const std::vector<std::string> row = RunRetrieval(
        "SELECT LOCATION_CODE, LOCATION_DISPLAY_NAME, LOCATION_NAME, LOCATION_SPINE_LABEL, SUPPRESS_IN_OPAC FROM " +
            Table("LOCATION") + " WHERE LOCATION_ID = ?",
        5, {*id});
    entry.code = row[0];
    entry.display_name = row[1];
    entry.name = row[2];
    entry.spine_label = row[3];
    // Just a capital "Y" sets the flag; every other value, including an empty one, leaves the
    // location unsuppressed.
    entry.suppressed = row[4] == "Y";
  }
  loc_code = entry.code;
  location_display = entry.display_name;
  location_name = entry.name;
  loc_spine = entry.spine_label;
  suppressed_in_opac = entry.suppressed;
  StoreLocation(entry);
}

void QuorleClass7::TranslateLocationCode(std::string_view location_code, std::string& location_number,
                                         std::string& location_name, std::string& location_display,
                                         std::string& location_spine, bool& suppressed_in_opac) {
  if (!database_tested_) TestDatabaseForUnicode();
  CheckConnection();
  TestConnectionData();
  RetrievalFrame frame(Layer());
  // The value is used in equality tests, so the percent signs are plain characters here and not
  // wildcards. The replacement also keeps an empty code from matching cached entries without a
  // code, which TranslateLocationID stores for unknown numbers.
  const std::string code = location_code.empty() ? "%%%" : std::string(location_code);
  MyCheckVuzoderConnection();
  // Entries stored by a look-up by number are found here by code and the other way round, as both
  // translators fill the same cache.
  for (LocationEntry& e : location_cache_) {
    if (e.code == code) {
      location_number = e.location_number;
      location_display = e.display_name;
      location_name = e.name;
      location_spine = e.spine_label;
      suppressed_in_opac = e.suppressed;
      ++e.use_count;
      return;
    }
  }
  const std::vector<std::string> row = RunRetrieval(
      "SELECT LOCATION_ID, LOCATION_DISPLAY_NAME, LOCATION_NAME, LOCATION_SPINE_LABEL, SUPPRESS_IN_OPAC FROM " +
          Table("LOCATION") + " WHERE LOCATION_CODE = ?",
      5, {code});
  if (row[0].empty()) {
    // An unknown code reads as location 0, but is not kept under that
    // number: a later look-up of location 0 must not find the caller's text.
    location_number = "0";
    location_display.clear();
    location_name.clear();
    location_spine.clear();
    suppressed_in_opac = false;
    return;
  }
  // The entry takes the caller's code, which the query matched, and the number from the row.
  // Storing both lets the next look-up in either direction use the cache.
  LocationEntry entry;
  entry.code = code;
  entry.location_number = row[0];
  entry.display_name = row[1];
  entry.name = row[2];
  entry.spine_label = row[3];
  entry.suppressed = row[4] == "Y";
  location_number = entry.location_number;
  location_display = entry.display_name;
  location_name = entry.name;
  location_spine = entry.spine_label;
  suppressed_in_opac = entry.suppressed;
  StoreLocation(entry);
}

// Runs a query given by the caller and joins its rows with spaces, so locations 3, 7 and 12 give
// "3 7 12". The query must take the operator as its one parameter and select one column.
std::string QuorleClass7::OperatorLocations(std::string_view operator_id, std::string_view sql) {
  if (!operator_id.empty()) {
    // The operator is remembered even if the query later fails, and a following call with an empty
    // argument uses it again.
    operator_id_ = operator_id;
  } else if (operator_id_.empty()) {
    throw ComponentError(ObjectError(1062), kReaderSource, "No OperatorID supplied");
  }
  CheckConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  std::string joined;
  // A row with an empty first value ends the loop. An operator without locations therefore gives
  // an empty string and no error.
  for (std::vector<std::string> row = RunRetrieval(sql, 1, {operator_id_}); !row[0].empty();
       row = NextRetrievalRow()) {
    if (!joined.empty()) joined += ' ';
    joined += row[0];
  }
  return joined;
}

std::string QuorleClass7::RetrieveOperatorCatLocations(std::string_view operator_id) {
  // The operator leads to a profile, and the profile to its locations. DISTINCT keeps a location
  // from being listed twice.
  return OperatorLocations(operator_id, "SELECT DISTINCT T2.LOCATION_ID FROM " + Table("CAT_SECURITY_LOCS") +
                                            " T2, " + Table("CAT_OPERATOR") +
                                            " T1 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID");
}

std::string QuorleClass7::RetrieveOperatorCatHappeningLocations(std::string_view operator_id) {
  // The same path from operator to profile to locations, narrowed to those with a policy row
  // marked 'Y' for cataloguing. DISTINCT matters here because a location may match several policy
  // rows.
  return OperatorLocations(operator_id, "SELECT DISTINCT T2.LOCATION_ID FROM " + Table("CAT_OPERATOR") + " T1, " +
                                            Table("CAT_SECURITY_LOCS") + " T2, " + Table("CAT_POLICY_LOCS") +
                                            " T3 WHERE T1.OPERATOR_ID = ? AND T2.CAT_PROFILE_ID = T1.CAT_PROFILE_ID"
                                            " AND T3.LOCATION_ID = T2.LOCATION_ID AND T3.CATALOGING_LOCATION = 'Y'");
}

}  // namespace quillmend::ilsreader
