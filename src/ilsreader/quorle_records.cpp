// Record numbers, the rebuild of records from their stored segments, and
// the clearing of the data held for each record kind.
#include "common/component_error.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {
namespace {

struct SegmentTable {
  const char* table;
  const char* key;
  size_t length;
  const char* name;
};

}  // namespace

QuorleClass7::KindData& QuorleClass7::DataOf(Kind kind) {
  switch (kind) {
    case Kind::kBib:
      return bib_;
    case Kind::kAuth:
      return auth_;
    case Kind::kHold:
      break;
  }
  return hold_;
}

void QuorleClass7::SetRecordNumber(Kind kind, std::string_view v) {
  std::string number(v);
  if (!IsAllDigits(number)) {
    std::string text;
    switch (kind) {
      case Kind::kBib:
        text = number.empty() ? "Invalid value for BibRecordNumber property"
                              : "Invalid value for BibRecordNumber property: " + number;
        break;
      case Kind::kAuth:
        text = "Invalid value for AuthRecordNumber property";
        break;
      case Kind::kHold:
        text = "Invalid value for HoldingsRecordNumber property\n\n" + number;
        break;
    }
    throw ComponentError(kInvalidPropertyValue, kReaderSource, text);
  }
  ClearData(kind);
  DataOf(kind).number = std::move(number);
}

void QuorleClass7::BibRecordNumber(std::string_view v) { SetRecordNumber(Kind::kBib, v); }
void QuorleClass7::AuthRecordNumber(std::string_view v) { SetRecordNumber(Kind::kAuth, v); }
void QuorleClass7::HoldRecordNumber(std::string_view v) { SetRecordNumber(Kind::kHold, v); }

void QuorleClass7::ClearData(Kind kind) {
  KindData& d = DataOf(kind);
  d.record.clear();
  d.create_date.clear();
  d.update_date.clear();
  d.create_operator.clear();
  d.update_operator.clear();
  if (kind == Kind::kBib) {
    bib_suppressed_ = false;
    bib_owning_library_number_.clear();
    bib_owning_library_name_.clear();
    bib_owning_library_display_name_.clear();
    bib_owning_library_nuc_code_.clear();
  } else if (kind == Kind::kHold) {
    hold_bib_record_number_.clear();
    hold_suppressed_ = false;
    hold_multiply_linked_ = false;
    hold_location_id_.clear();
    hold_location_code_.clear();
    hold_location_name_.clear();
    hold_location_display_.clear();
    hold_location_spine_.clear();
    hold_call_no_normalized_.clear();
    hold_call_no_display_.clear();
    hold_call_no_type_.clear();
  }
}

std::string QuorleClass7::RetrieveRecordSegments(Kind kind, const std::string& number) {
  static constexpr SegmentTable kTables[] = {
      {"BIB_DATA", "BIB_ID", 990, "bibliographic"},
      {"AUTH_DATA", "AUTH_ID", 990, "authority"},
      {"MFHD_DATA", "MFHD_ID", 300, "holdings"},
  };
  const SegmentTable& t = kTables[static_cast<int>(kind)];
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  std::string result;
  MyCheckVuzoderConnection();
  const std::optional<std::int64_t> id = RecordId(number);
  if (!id) return result;  // too large for any stored number
  std::vector<std::string> row =
      RunRetrieval("SELECT RAWTOHEX(RECORD_SEGMENT), SEQNUM FROM " + Table(t.table) + " WHERE " + t.key +
                       " = ? ORDER BY SEQNUM",
                   2, {*id});
  std::int64_t expected = 1;
  // Rows end when both columns come back empty. A segment that is empty or
  // out of sequence would make a cut or garbled record: refuse it.
  while (!row[0].empty() || !row[1].empty()) {
    if (row[0].empty() || row[1] != std::to_string(expected)) {
      throw ComponentError(ObjectError(kErrorSegmentMissing), kReaderSource,
                           std::string("Stored ") + t.name + " record " + number + " lacks segment " +
                               std::to_string(expected) + (row[1].empty() ? "" : " (found SEQNUM " + row[1] + ")"));
    }
    const std::string segment = Hex2String(row[0]);
    if (!result.empty() && result.size() % t.length != 0) {
      // A short segment is padded so that the next one starts at its slot.
      result.append(t.length - result.size() % t.length, ' ');
      context_.Yield();
    }
    result += segment;
    ++expected;
    row = NextRetrievalRow();
  }
  return result;
}

void QuorleClass7::RetrieveBibRecord(std::string_view bib_record_number) {
  TestConnectionData();
  if (!bib_record_number.empty()) BibRecordNumber(bib_record_number);
  if (bib_.number.empty()) {
    throw ComponentError(ObjectError(1012), kReaderSource, "No BibliographicRecordNumber supplied");
  }
  ClearData(Kind::kBib);
  CheckConnection();
  try {
    bib_.record = RetrieveRecordSegments(Kind::kBib, bib_.number);
    if (bib_.record.empty()) return;
    RetrievalFrame frame(Layer());
    const std::vector<std::string> master = RunRetrieval(
        "SELECT SUPPRESS_IN_OPAC, LIBRARY_ID FROM " + Table("BIB_MASTER") + " WHERE BIB_ID = ?", 2,
        {*RecordId(bib_.number)});
    bib_suppressed_ = master[0].empty() || master[0][0] != 'N';
    bib_owning_library_number_ = master[1];
    ReadHistory(Kind::kBib, bib_.number);
  } catch (...) {
    // A record comes back with its library and suppression, or not at all.
    ClearData(Kind::kBib);
    throw;
  }
}

void QuorleClass7::RetrieveAuthRecord(std::string_view auth_record_number) {
  TestConnectionData();
  if (!auth_record_number.empty()) AuthRecordNumber(auth_record_number);
  if (auth_.number.empty()) {
    throw ComponentError(ObjectError(1010), kReaderSource, "No AuthorityRecordNumber supplied");
  }
  ClearData(Kind::kAuth);
  CheckConnection();
  auth_.record = RetrieveRecordSegments(Kind::kAuth, auth_.number);
  if (!auth_.record.empty()) RetrieveAuthHistory();
}

void QuorleClass7::RetrieveHoldRecord(std::string_view hold_record_number) {
  TestConnectionData();
  if (!hold_record_number.empty()) HoldRecordNumber(hold_record_number);
  if (hold_.number.empty()) {
    throw ComponentError(ObjectError(1014), kReaderSource, "No HoldingsRecordNumber supplied");
  }
  CheckConnection();
  hold_.record.clear();
  std::string record = RetrieveRecordSegments(Kind::kHold, hold_.number);
  if (record.empty()) return;
  RetrieveHoldingsDetails(hold_.number);
  hold_.record = std::move(record);
}

}  // namespace quillmend::ilsreader
