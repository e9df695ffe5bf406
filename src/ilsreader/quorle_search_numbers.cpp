// The standard-number search over the authority and bibliographic index
// tables.
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

// The index codes a tag's "*" covers.
struct StarCodes {
  const char* tag;
  std::vector<std::string> codes;
};

const std::vector<StarCodes>& BibStarCodes() {
  static const std::vector<StarCodes> table = {
      {"010", {"010A", "010Z"}}, {"019", {"019A"}},         {"020", {"020A", "020Z"}},
      {"022", {"022A", "022Y", "022Z"}}, {"024", {"024A", "024Z"}}, {"028", {"028A"}},
      {"035", {"035A", "035Z", "0359"}},
  };
  return table;
}

const std::vector<StarCodes>& AuthStarCodes() {
  static const std::vector<StarCodes> table = {{"010", {"A10A", "A10Z"}}, {"035", {"A35A"}}};
  return table;
}

bool IsDigit(char c) { return common::IsAsciiDigit(static_cast<unsigned char>(c)); }

}  // namespace

void QuorleClass7::StandardNumberTag(std::string_view v) {
  if ((v.size() != 3 && v.size() != 4) || !IsDigit(v[0]) || !IsDigit(v[1]) || !IsDigit(v[2])) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for StandardNumberTag property");
  }
  standard_number_tag_ = v;
}

void QuorleClass7::StandardNumberSubfieldCode(std::string_view v) {
  const std::string code = common::AsciiLower(v);
  constexpr std::string_view kCodes = "abcdefghijklmnopqrstuvwxyz0123456789*";
  if (code.size() != 1 || kCodes.find(code[0]) == std::string_view::npos) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for StandardNumberSubfieldCode property");
  }
  standard_number_subfield_code_ = code;
}

std::vector<std::string> QuorleClass7::StandardNumberIndexCodes(bool authority) const {
  const std::string& tag = standard_number_tag_;
  const std::string& code = standard_number_subfield_code_;
  if (tag.size() == 4) return {tag};
  if (code.size() != 1) throw ComponentError(ObjectError(1035), kReaderSource, "Invalid value for subfield code");
  if (tag.size() != 3) throw ComponentError(ObjectError(1034), kReaderSource, "Invalid value for tag");
  if (!authority) {
    if (code != "*") return {tag + common::AsciiUpper(code)};
    for (const StarCodes& s : BibStarCodes()) {
      if (tag == s.tag) return s.codes;
    }
    throw ComponentError(ObjectError(1022), kReaderSource,
                         "Invalid combination of StandardNumberSubfieldCode and StandardNumberTag properties");
  }
  if (code != "*") {
    // The authority codes leave out the tag's first digit.
    const std::string index_code = "A" + tag.substr(1, 2) + common::AsciiUpper(code);
    if (index_code == "A10A" || index_code == "A10Z" || index_code == "A35A") return {index_code};
  } else {
    for (const StarCodes& s : AuthStarCodes()) {
      if (tag == s.tag) return s.codes;
    }
  }
  throw ComponentError(ObjectError(1022), kReaderSource, "Invalid combination of tag and subfield code");
}

void QuorleClass7::SearchStandardNumber(std::string_view record_type, std::string_view tag,
                                        std::string_view subfield_code, std::string_view number, int& result_set,
                                        bool is_truncated, bool do_not_normalize) {
  Layer().IsRetrieval(false);
  const std::string_view type = common::Trim(record_type);
  const char letter = type.empty() ? '\0' : common::AsciiUpper(type[0]);
  const bool authority = letter == 'A';
  if (!authority && (letter == '\0' || std::string_view("BDFMPSU").find(letter) == std::string_view::npos)) {
    throw ComponentError(ObjectError(1066), kReaderSource, "Unrecognized RecordType code (must be A or B)");
  }
  if (!tag.empty()) StandardNumberTag(tag);
  if (!subfield_code.empty()) StandardNumberSubfieldCode(subfield_code);
  if (!number.empty()) StandardNumber(number);
  if (!tag.empty() || !subfield_code.empty() || !number.empty()) {
    standard_number_is_truncated_ = is_truncated;
    do_not_normalize_standard_number_ = do_not_normalize;
  }
  const std::vector<std::string> codes = StandardNumberIndexCodes(authority);
  if (result_set >= 0) ResultSet(result_set);
  if (standard_number_.empty()) throw ComponentError(ObjectError(1021), kReaderSource, "No StandardNumber supplied");
  TestConnectionData();
  CheckConnection();

  Layer().IsRetrieval(false);
  standard_number_normalized_ = do_not_normalize_standard_number_
                                    ? standard_number_
                                    : my_marc_record1_->NormalizeStandardNumber(standard_number_tag_, standard_number_);
  if (standard_number_normalized_.empty()) {
    throw ComponentError(ObjectError(1021), kReaderSource, "No StandardNumber supplied");
  }
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  std::vector<ParameterValue> parameters;
  std::string sql = std::string("SELECT ") + (authority ? "AUTH_ID" : "BIB_ID") +
                    ", INDEX_CODE, RAWTOHEX(DISPLAY_HEADING), NORMAL_HEADING FROM " +
                    Table(authority ? "AUTH_INDEX" : "BIB_INDEX") + " WHERE NORMAL_HEADING" +
                    EqualsOrBeginsWith(standard_number_normalized_, standard_number_is_truncated_, parameters);
  sql += " AND INDEX_CODE" + EqualsOrIn(codes.size());
  for (const std::string& c : codes) parameters.emplace_back(c);
  StartSearch(result_set, kSearchTypeStandardNumber, sql, parameters, false);
}

void QuorleClass7::SearchAuthStandardNumber(std::string_view tag, std::string_view subfield_code,
                                            std::string_view number, int& result_set, bool is_truncated,
                                            bool do_not_normalize) {
  SearchStandardNumber("A", tag, subfield_code, number, result_set, is_truncated, do_not_normalize);
}

void QuorleClass7::SearchBibStandardNumber(std::string_view tag, std::string_view subfield_code,
                                           std::string_view number, int& result_set, bool is_truncated,
                                           bool do_not_normalize) {
  SearchStandardNumber("B", tag, subfield_code, number, result_set, is_truncated, do_not_normalize);
}

}  // namespace quillmend::ilsreader
