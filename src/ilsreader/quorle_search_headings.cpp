// The searches of the heading and subdivision tables and of their links
// to authority and bibliographic records.
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

// A search text no normal form equals: a heading that normalises to nothing
// finds nothing.
constexpr std::string_view kNoHeading = "3 4 X X X 1 7 9 x x x";

constexpr std::string_view kHeadingColumns =
    "HEADING_ID, INDEX_TYPE, HEADING_TYPE, RAWTOHEX(NORMAL_HEADING), OPACBIBS, STAFFBIBS, STAFFREFS";

// " AND column = ?" or " AND column IN (?, ...)", one value per character
// of `codes`; nothing when `codes` is empty or "*".
std::string CodeCondition(std::string_view column, std::string_view codes, std::vector<ParameterValue>& parameters) {
  if (codes.empty() || codes == "*") return "";
  for (const char c : codes) parameters.emplace_back(std::string(1, c));
  return " AND " + std::string(column) + EqualsOrIn(codes.size());
}

// The comparison with a normal form: equal, or beginning with it, and
// then with a blank after it when the caller's text ended with one.
std::string NormalFormCondition(std::string_view column, const std::string& text, bool is_truncated,
                                bool blank_follows, std::vector<ParameterValue>& parameters) {
  return std::string(column) + EqualsOrBeginsWith(is_truncated && blank_follows ? text + " " : text, is_truncated,
                                                  parameters);
}

bool EndsWithBlank(std::string_view text) { return !text.empty() && text.back() == ' '; }

}  // namespace

void QuorleClass7::RunHeadingSearch(std::string_view heading, int& result_set, bool is_truncated,
                                    bool include_bibs_too, std::string_view index_type_codes,
                                    std::string_view heading_type_codes, bool ordered) {
  std::string raw;
  std::string text = my_marc_record1_->NormalizeWholeField("V", "A", "100", "10", heading, raw);
  if (text.empty()) {
    if (!ordered) throw ComponentError(ObjectError(1045), kReaderSource, "No Heading supplied");
    text = kNoHeading;
  }
  std::vector<ParameterValue> parameters;
  std::string sql = "SELECT " + std::string(kHeadingColumns) + " FROM " + Table("HEADING") + " WHERE " +
                    NormalFormCondition("NORMAL_HEADING", text, is_truncated, EndsWithBlank(heading), parameters);
  sql += CodeCondition("INDEX_TYPE", index_type_codes, parameters);
  sql += CodeCondition("HEADING_TYPE", heading_type_codes, parameters);
  if (!include_bibs_too) sql += " AND 'X' || STAFFREFS != 'X'";
  if (ordered) sql += " ORDER BY NORMAL_HEADING";
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  MyCheckVuzoderConnection();
  StartSearch(result_set, kSearchTypeHeading, sql, parameters, false);
}

void QuorleClass7::SearchHeading(std::string_view heading, int& result_set, bool is_truncated, bool include_bibs_too,
                                 std::string_view index_type_codes, std::string_view heading_type_codes) {
  RunHeadingSearch(heading, result_set, is_truncated, include_bibs_too, index_type_codes, heading_type_codes, true);
}

void QuorleClass7::SearchHeadingBlock(std::string_view heading, int& result_set, bool is_truncated,
                                      bool include_bibs_too, std::string_view index_type_codes,
                                      std::string_view heading_type_codes, int /*rows_per_block*/) {
  RunHeadingSearch(heading, result_set, is_truncated, include_bibs_too, index_type_codes, heading_type_codes,
                   false);
}

void QuorleClass7::RunIdSearch(std::string_view id, int& result_set, int search_type, std::string_view what,
                               const std::string& sql) {
  if (id.empty()) throw ComponentError(ObjectError(1069), kReaderSource, "No " + std::string(what) + " ID supplied");
  for (const char c : id) {
    if (!common::IsAsciiDigit(static_cast<unsigned char>(c))) {
      throw ComponentError(ObjectError(1070), kReaderSource, std::string(what) + " ID is not numeric");
    }
  }
  // A number too large for any row finds nothing.
  const std::int64_t number = RecordId(id).value_or(-1);
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  MyCheckVuzoderConnection();
  StartSearch(result_set, search_type, sql, {number}, false);
}

void QuorleClass7::SearchHeadingIDAuth(std::string_view heading_id, int& result_set) {
  RunIdSearch(heading_id, result_set, 4, "Heading",
              "SELECT AUTH_ID, RAWTOHEX(DISPLAY_HEADING), REFERENCE_TYPE, SCOPE_NOTE_PRESENT, HEADING_ID_POINTEE FROM " +
                  Table("AUTH_HEADING") + " WHERE HEADING_ID_POINTER = ? ORDER BY AUTH_ID");
}

void QuorleClass7::SearchHeadingIDBib(std::string_view heading_id, int& result_set) {
  RunIdSearch(heading_id, result_set, 4, "Heading",
              "SELECT BIB_ID, RAWTOHEX(DISPLAY_HEADING) FROM " + Table("BIB_HEADING") +
                  " WHERE HEADING_ID = ? ORDER BY BIB_ID");
}

void QuorleClass7::SearchSubdiv(std::string_view subject_system_code, std::string_view subdivision, int& result_set,
                                bool is_truncated, bool include_bibs_too, std::string_view subdivision_type_codes) {
  if (subject_system_code.empty()) {
    throw ComponentError(ObjectError(1045), kReaderSource, "No subject system code supplied");
  }
  if (subject_system_code.size() > 1) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for subject system code parameter");
  }
  std::string raw;
  const std::string text = my_marc_record1_->NormalizeWholeField("V", "A", "100", "10", subdivision, raw);
  if (subdivision.empty() || text.empty()) {
    throw ComponentError(ObjectError(1045), kReaderSource, "No Subdivision supplied");
  }
  std::vector<ParameterValue> parameters{std::string(subject_system_code)};
  std::string sql = "SELECT SUBDIV_ID, SUBDIV_TYPE, NORMAL_SUBDIV, AUTHORIZED, HEADING_TYPE FROM " +
                    Table("SUBDIVISION") + " WHERE HEADING_TYPE = ?";
  sql += CodeCondition("SUBDIV_TYPE", subdivision_type_codes, parameters);
  sql += " AND " + NormalFormCondition("NORMAL_SUBDIV", text, is_truncated, EndsWithBlank(subdivision), parameters);
  if (!include_bibs_too) sql += " AND AUTHORIZED = 'Y'";
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  MyCheckVuzoderConnection();
  StartSearch(result_set, 5, sql, parameters, false);
}

void QuorleClass7::SearchSubdivIDAuth(std::string_view subdivision_id, int& result_set) {
  RunIdSearch(subdivision_id, result_set, 6, "Subdivision",
              "SELECT AUTH_ID, RAWTOHEX(DISPLAY_SUBDIV), REFERENCE_TYPE FROM " + Table("AUTH_SUBDIVISION") +
                  " WHERE SUBDIV_ID_POINTER = ?");
}

void QuorleClass7::SearchSubdivIDBib(std::string_view subdivision_id, int& result_set) {
  RunIdSearch(subdivision_id, result_set, 6, "Subdivision",
              "SELECT BIB_ID, RAWTOHEX(DISPLAY_SUBDIV) FROM " + Table("BIB_SUBDIVISION") + " WHERE SUBDIV_ID = ?");
}

void QuorleClass7::SearchSubdivIDHeading(std::string_view subdivision_id, int& result_set, bool include_bibs_too) {
  RunIdSearch(subdivision_id, result_set, kSearchTypeHeading, "Subdivision",
              "SELECT T2.HEADING_ID, T2.INDEX_TYPE, T2.HEADING_TYPE, RAWTOHEX(T2.NORMAL_HEADING), T2.OPACBIBS, "
              "T2.STAFFBIBS, T2.STAFFREFS FROM " +
                  Table("HEADING_SUBDIVISION") + " T1, " + Table("HEADING") + " T2 WHERE T1.SUBDIV_ID = ?" +
                  (include_bibs_too ? "" : " AND 'X' || T2.STAFFREFS != 'X'") + " AND T2.HEADING_ID = T1.HEADING_ID");
}

}  // namespace quillmend::ilsreader
