// Creation and last update of records: dates and operators from the
// history tables, and their date values.
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

// Reads `count` digits at `pos`; -1 when they are not all there.
int Number(std::string_view text, size_t pos, size_t count) {
  // Testing the position first keeps the unsigned subtraction from wrapping. For "2024" with pos 5
  // the result is -1 and nothing past the end is read.
  if (pos > text.size() || count > text.size() - pos) return -1;
  int n = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!common::IsAsciiDigit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// Fills the create and update fields of one record kind from its history table. Action type 1
// supplies the creation, and the newest row of any other type supplies the last update. A number
// that RecordId cannot convert leaves all four fields as they were.
void QuorleClass7::ReadHistory(Kind kind, const std::string& number) {
  static constexpr const char* kTables[][2] = {
      {"BIB_HISTORY", "BIB_ID"}, {"AUTH_HISTORY", "AUTH_ID"}, {"MFHD_HISTORY", "MFHD_ID"}};
  // The numeric value of kind selects the row, so the rows of kTables must stay in the order of
  // the Kind enumerators.
  const auto& t = kTables[static_cast<int>(kind)];
  const std::optional<std::int64_t> id = RecordId(number);
  if (!id) return;
  const std::string base =
      "SELECT ACTION_DATE, OPERATOR_ID FROM " + Table(t[0]) + " WHERE " + t[1] + " = ? AND ACTION_TYPE_ID ";
  KindData& d = DataOf(kind);
  std::vector<std::string> row =
      RunRetrieval(base + "= 1" + (kind == Kind::kHold ? " ORDER BY ACTION_DATE" : ""), 2, {*id});
  // An empty date means that no row was found. The fields then keep their earlier contents,
  // because nothing here clears them.
  if (!row[0].empty()) {
    d.create_date = row[0];
    d.create_operator = row[1];
  }
  row = RunRetrieval(base + "<> 1 ORDER BY ACTION_DATE DESC", 2, {*id});
  if (!row[0].empty()) {
    d.update_date = row[0];
    d.update_operator = row[1];
  }
}

void QuorleClass7::RetrieveAuthHistory() {
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  try {
    // The connection checks stand outside the try block, so their errors still reach the caller,
    // while an error from reading the history is dropped.
    ReadHistory(Kind::kAuth, auth_.number);
  } catch (const ComponentError&) {
    // The authority history is optional: the record stands without it.
  }
}

double QuorleClass7::ConvertDateText(std::string_view text) {
  const std::string_view t = common::Trim(text);
  const int year = Number(t, 0, 4);
  const int month = Number(t, 5, 2);
  const int day = Number(t, 8, 2);
  // The length is tested before t[4] and t[7] are indexed. Number gives -1 for missing or
  // non-digit characters, which the lower bounds on year, month and day then reject.
  bool ok = t.size() >= 10 && year >= 0 && t[4] == '-' && t[7] == '-' && month >= 1 && month <= 12 && day >= 1 &&
            day <= 31;
  int hour = 0, minute = 0, second = 0;
  // A text of exactly ten characters is a plain date and keeps the time 00:00:00. Anything longer
  // must carry a full time: "2024-03-05 14:07:09.123" passes because t[19] is a point, and its
  // fraction is ignored.
  if (ok && t.size() > 10) {
    hour = Number(t, 11, 2);
    minute = Number(t, 14, 2);
    second = Number(t, 17, 2);
    ok = (t[10] == ' ' || t[10] == 'T') && t.size() >= 19 && t[13] == ':' && t[16] == ':' && hour >= 0 &&
         hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         (t.size() == 19 || t[19] == '.');
  }
  if (!ok) throw ComponentError(ObjectError(1057), kReaderSource, "Date is empty and connot be converted");
  return common::DateTimeValue(year, month, day, hour, minute, second);
}

// Turns a failed conversion into 0.0, so the date getters return 0.0 for an empty or malformed
// date instead of throwing.
double QuorleClass7::DateOf(const std::string& text) {
  try {
    return ConvertDateText(text);
  } catch (const ComponentError&) {
    return 0.0;
  }
}

double QuorleClass7::BibCreateDateVB() const { return DateOf(bib_.create_date); }
double QuorleClass7::BibUpdateDateVB() const { return DateOf(bib_.update_date); }
double QuorleClass7::BibDateLastModifiedVB() const {
  // The choice depends on whether the update text is empty, not on whether it converts. A
  // malformed update date therefore gives 0.0 and not the creation date.
  return bib_.update_date.empty() ? BibCreateDateVB() : BibUpdateDateVB();
}
double QuorleClass7::AuthCreateDateVB() const { return DateOf(auth_.create_date); }
double QuorleClass7::AuthUpdateDateVB() const { return DateOf(auth_.update_date); }
double QuorleClass7::AuthDateLastModifiedVB() const {
  return auth_.update_date.empty() ? AuthCreateDateVB() : AuthUpdateDateVB();
}
double QuorleClass7::HoldCreateDateVB() const { return DateOf(hold_.create_date); }
double QuorleClass7::HoldUpdateDateVB() const { return DateOf(hold_.update_date); }
double QuorleClass7::HoldDateLastModifiedVB() const {
  return hold_.update_date.empty() ? HoldCreateDateVB() : HoldUpdateDateVB();
}

}  // namespace quillmend::ilsreader
