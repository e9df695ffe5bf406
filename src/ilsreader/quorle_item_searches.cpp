// Look-ups of an item's holdings and bibliographic record, and the searches
// for the items of a holdings record and the barcodes of an item.
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

// Works from its argument alone and leaves the current item untouched, unlike
// RetrieveBibNumberForItem, which selects the item it is given.
std::string QuorleClass7::RetrieveHoldNumberForItem(std::string_view item_record_number) {
  CheckConnection();
  TestConnectionData();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  context_.Yield();
  // Only a record number can name an item; anything else names none.
  const std::optional<std::int64_t> id = RecordId(item_record_number);
  if (!id) return "";
  return RunRetrieval("SELECT MFHD_ID FROM " + Table("MFHD_ITEM") + " WHERE ITEM_ID = ?", 1, {*id})[0];
}

std::string QuorleClass7::RetrieveBibNumberForItem(std::string_view item_record_number) {
  CheckConnection();
  TestConnectionData();
  if (!item_record_number.empty()) {
    // The setter throws unless the number is all digits, and it empties the whole current item.
    // Values read earlier for that item are gone after this call, even when the same number is
    // passed again.
    ItemRecordNumber(item_record_number);
  } else if (item_.record_number.empty()) {
    throw ComponentError(ObjectError(1001), kReaderSource, "No ItemRecordNumber supplied");
  }
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  context_.Yield();
  const std::optional<std::int64_t> id = RecordId(item_.record_number);
  // A number that RecordId cannot convert yields an empty result without a query.
  if (!id) return "";
  return RunRetrieval("SELECT BIB_ID FROM " + Table("BIB_ITEM") + " WHERE ITEM_ID = ?", 1, {*id})[0];
}

void QuorleClass7::SearchItemNumbersForHold(std::string_view hold_record_number, int& result_set) {
  Layer().IsRetrieval(false);
  if (result_set >= 0) ResultSet(result_set);
  TestConnectionData();
  // The setter is called just for a number that differs from the current one. An empty argument
  // means the current holdings record, and it is an error when there is none.
  if (!hold_record_number.empty() && hold_record_number != hold_.number) {
    HoldRecordNumber(hold_record_number);
  } else if (hold_record_number.empty() && hold_.number.empty()) {
    throw ComponentError(ObjectError(1014), kReaderSource, "No holdings record number supplied");
  }
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  // A number that does not convert is bound as -1, so the search still starts through StartSearch
  // in the usual way instead of returning early.
  StartSearch(result_set, 0, "SELECT ITEM_ID FROM " + Table("MFHD_ITEM") + " WHERE MFHD_ID = ? ORDER BY ITEM_ID",
              {RecordId(hold_.number).value_or(-1)}, false);
}

void QuorleClass7::SearchItemBarcode(std::string_view item_barcode, int& result_set) {
  Layer().IsRetrieval(false);
  TestConnectionData();
  // Setting the barcode discards the rest of the current item, including its record number. An
  // empty argument searches for the barcode already set.
  if (!item_barcode.empty()) ItemBarcode(item_barcode);
  if (result_set >= 0) ResultSet(result_set);
  if (item_.barcode.empty()) throw ComponentError(ObjectError(1002), kReaderSource, "No ItemBarcode supplied");
  CheckConnection();
  MyCheckVuzoderConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  StartSearch(result_set, 0,
              "SELECT ITEM_ID, BARCODE_STATUS FROM " + Table("ITEM_BARCODE") + " WHERE ITEM_BARCODE = ?",
              {item_.barcode}, false);
}

void QuorleClass7::SearchBarcodesForItem(std::string_view item_id, int& result_set) {
  Layer().IsRetrieval(false);
  if (!item_id.empty()) {
    // This replaces the current item, so a barcode held for it is lost. With an empty argument the
    // current record number is searched and the item keeps its values.
    ItemRecordNumber(item_id);
  } else if (item_.record_number.empty()) {
    throw ComponentError(ObjectError(1001), kReaderSource, "No item record number supplied");
  }
  TestConnectionData();
  if (result_set >= 0) ResultSet(result_set);
  CheckConnection();
  if (!database_tested_) TestDatabaseForUnicode();
  MyCheckVuzoderConnection();
  // The record number is converted again here because it may come from an earlier call. As in
  // SearchItemNumbersForHold, -1 is bound when the conversion fails.
  StartSearch(result_set, 0,
              "SELECT ITEM_BARCODE, BARCODE_STATUS, BARCODE_STATUS_DATE FROM " + Table("ITEM_BARCODE") +
                  " WHERE ITEM_ID = ?",
              {RecordId(item_.record_number).value_or(-1)}, false);
}

}  // namespace quillmend::ilsreader
