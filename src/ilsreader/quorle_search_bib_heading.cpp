// The bibliographic heading search over the bibliographic index, by heading
// kind.
#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

// The comparison form is searched by at most this many octets.
constexpr size_t kBibHeadingLimit = 150;

enum class HeadingKind { kNone, kPersonal, kCorporate, kUniform, kSeries, kSubject, kTitle };

const std::vector<std::string>& IndexCodesOf(HeadingKind kind) {
  static const std::vector<std::string> personal = {"100H", "400H", "600H", "700H", "800H"};
  static const std::vector<std::string> corporate = {"110H", "111H", "410H", "411H", "610H", "611H",
                                                     "651H", "710H", "711H", "810H", "811H"};
  static const std::vector<std::string> series = {"1300", "2400", "400H", "410H", "411H", "4400",
                                                  "630H", "7300", "800H", "810H", "811H", "8300"};
  static const std::vector<std::string> subject = {"600H", "610H", "611H", "630H", "6500", "6501", "6502", "6503",
                                                   "6504", "6505", "6506", "6507", "651H", "654H", "655H"};
  static const std::vector<std::string> title = {"2100", "2110", "2120", "2140", "2220", "2400",
                                                 "2450", "2460", "2470", "7400", "7600", "7620",
                                                 "7670", "7720", "7730", "7800", "7850"};
  switch (kind) {
    case HeadingKind::kPersonal:
      return personal;
    case HeadingKind::kCorporate:
      return corporate;
    case HeadingKind::kUniform:
    case HeadingKind::kSeries:
      return series;
    case HeadingKind::kSubject:
      return subject;
    case HeadingKind::kNone:
    case HeadingKind::kTitle:
      break;
  }
  return title;
}

// The kind a tag or category chooses, kNone when it chooses none.
HeadingKind KindOf(std::string_view value) {
  if (value.size() == 1) {
    switch (value[0]) {
      case '1':
        return HeadingKind::kPersonal;
      case '2':
        return HeadingKind::kCorporate;
      case '3':
        return HeadingKind::kUniform;
      default:
        return HeadingKind::kNone;
    }
  }
  // 810 is a corporate name, as 110 and 710 are, though it starts like the
  // series tags.
  if (value == "810") return HeadingKind::kCorporate;
  switch (value[0]) {
    case '2':
    case 't':
      return HeadingKind::kTitle;
    case '4':
    case '8':
      return HeadingKind::kSeries;
    case '6':
      return HeadingKind::kSubject;
    default:
      break;
  }
  const std::string upper = common::AsciiUpper(value);
  if (upper == "SERIES") return HeadingKind::kSeries;
  if (upper == "SUBJECT") return HeadingKind::kSubject;
  if (upper == "PERSONAL") return HeadingKind::kPersonal;
  if (upper == "CORPORATE" || upper == "CONFERENCE") return HeadingKind::kCorporate;
  if (upper == "UNIFORM" || upper == "UNIFORM TITLE") return HeadingKind::kUniform;
  const std::string_view last = value.substr(value.size() - 2);
  if (last == "00") return HeadingKind::kPersonal;
  if (last == "10" || last == "11" || last == "51") return HeadingKind::kCorporate;
  if (last == "30") return HeadingKind::kUniform;
  if (last == "40" || last == "45") return HeadingKind::kTitle;
  return HeadingKind::kNone;
}

}  // namespace

void QuorleClass7::BibHeading(std::string_view v) {
  if (v.empty()) throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for BibHeading property");
  bib_heading_ = v;
}

void QuorleClass7::SearchBibHeading(std::string_view tag_or_category, std::string_view indicators,
                                    std::string_view heading, int& result_set, bool is_truncated) {
  Layer().IsRetrieval(false);
  if (tag_or_category.empty()) {
    throw ComponentError(ObjectError(1067), kReaderSource, "No BibliographicTag supplied");
  }
  if (const HeadingKind kind = KindOf(tag_or_category); kind != HeadingKind::kNone) {
    bib_heading_index_codes_ = IndexCodesOf(kind);
  }
  if (indicators.empty()) {
    throw ComponentError(ObjectError(1068), kReaderSource, "No BibliographicIndicators supplied");
  }
  if (!heading.empty()) BibHeading(heading);
  bib_heading_is_truncated_ = is_truncated;
  if (result_set >= 0) ResultSet(result_set);
  if (bib_heading_.empty()) throw ComponentError(ObjectError(1045), kReaderSource, "No BibliographicHeading supplied");
  // A search with no kind chosen yet would have no index codes to look in.
  if (bib_heading_index_codes_.empty()) {
    throw ComponentError(ObjectError(1067), kReaderSource,
                         "No heading kind for BibliographicTag " + std::string(tag_or_category));
  }
  TestConnectionData();
  if (!database_tested_) TestDatabaseForUnicode();
  std::string raw;
  const std::string normal =
      my_marc_record1_->NormalizeWholeField("V", "B", tag_or_category, indicators, bib_heading_, raw);
  if (normal.empty()) throw ComponentError(ObjectError(1045), kReaderSource, "No BibliographicHeading supplied");
  bib_heading_normalized_ = std::string(common::Trim(CutAtCharacter(normal, kBibHeadingLimit)));
  CheckConnection();
  MyCheckVuzoderConnection();
  std::vector<ParameterValue> parameters;
  std::string sql = "SELECT BIB_ID, INDEX_CODE, NORMAL_HEADING, RAWTOHEX(DISPLAY_HEADING) FROM " +
                    Table("BIB_INDEX") + " WHERE NORMAL_HEADING" +
                    EqualsOrBeginsWith(bib_heading_normalized_, bib_heading_is_truncated_, parameters);
  sql += " AND INDEX_CODE" + EqualsOrIn(bib_heading_index_codes_.size()) + " ORDER BY NORMAL_HEADING";
  for (const std::string& c : bib_heading_index_codes_) parameters.emplace_back(c);
  StartSearch(result_set, kSearchTypeBibHeading, sql, parameters, false);
}

}  // namespace quillmend::ilsreader
