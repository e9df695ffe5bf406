// Items: the item number and barcode, the two retrievals that read an
// item's values, its type code, and the copy into an outside item object.
#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"

namespace quillmend::ilsreader {

void QuorleClass7::ClearItem() { item_ = ItemData{}; }

// Empties everything but the two keys an item can be found by, so a retrieval can start afresh and
// still know which item is meant.
void QuorleClass7::ClearItemData() {
  ItemData cleared;
  // Both strings are moved out before item_ is overwritten. Assigning first would lose them.
  cleared.record_number = std::move(item_.record_number);
  cleared.barcode = std::move(item_.barcode);
  item_ = std::move(cleared);
}

void QuorleClass7::ItemRecordNumber(std::string_view v) {
  // The copy is taken before ClearItem, so the number survives even if v refers to the record
  // number held in item_.
  std::string number(v);
  if (!IsAllDigits(number)) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for ItemRecordNumber property");
  }
  // Clearing comes after the check, so a rejected number leaves the current item as it was. The
  // barcode goes too, because it belonged to the previous item.
  ClearItem();
  item_.record_number = std::move(number);
}

void QuorleClass7::ItemBarcode(std::string_view v) {
  std::string barcode(v);
  // An empty barcode is refused in either mode. The digits rule applies just when
  // item_barcode_is_numeric_ is set, so "A123" is accepted or refused depending on that flag.
  if (barcode.empty() || (item_barcode_is_numeric_ && !IsAllDigits(barcode))) {
    throw ComponentError(kInvalidPropertyValue, kReaderSource, "Invalid value for ItemBarcode property");
  }
  ClearItem();
  item_.barcode = item_barcode_is_numeric_ ? std::move(barcode) : std::string(v);
}

// Reads an item by number: it finds a barcode first, then lets RetrieveItemDetails fill in the
// rest. An empty argument rereads the current item, which works because ClearItemData keeps the
// record number.
void QuorleClass7::RetrieveItemRecord(std::string_view item_record_number) {
  if (!database_tested_) TestDatabaseForUnicode();
  RetrievalFrame frame(Layer());
  ClearItemData();
  if (!item_record_number.empty()) ItemRecordNumber(item_record_number);
  if (item_.record_number.empty()) {
    throw ComponentError(ObjectError(1001), kReaderSource, "No ItemRecordNumber supplied");
  }
  CheckConnection();
  MyCheckVuzoderConnection();
  const std::optional<std::int64_t> id = RecordId(item_.record_number);
  if (!id) return;  // too large for any item
  const std::string sql = "SELECT ITEM_BARCODE FROM " + Table("ITEM_BARCODE") + " WHERE ITEM_ID = ?";
  // A barcode with status 1 is preferred and marks the item's barcode as active. If there is none,
  // the second query takes a barcode of whatever status, and barcode_active stays false. An item
  // without barcodes ends with an empty barcode.
  item_.barcode = std::string(common::Trim(RunRetrieval(sql + " AND BARCODE_STATUS = 1", 1, {*id})[0]));
  item_.barcode_active = !item_.barcode.empty();
  if (!item_.barcode_active) item_.barcode = std::string(common::Trim(RunRetrieval(sql, 1, {*id})[0]));
  RetrieveItemDetails();
}

// Finds the item number through the barcode table and then reads the item as RetrieveItemRecord
// does. An unknown barcode does not throw: the record number is left empty, and callers can test
// for that.
void QuorleClass7::RetrieveItemRecordByBarcode(std::string_view item_barcode) {
  if (!database_tested_) TestDatabaseForUnicode();
  TestConnectionData();
  if (!item_barcode.empty()) ItemBarcode(item_barcode);
  if (item_.barcode.empty()) throw ComponentError(ObjectError(1002), kReaderSource, "No ItemBarcode supplied");
  CheckConnection();
  MyCheckVuzoderConnection();
  RetrievalFrame frame(Layer());
  const std::vector<std::string> row = RunRetrieval(
      "SELECT ITEM_ID, BARCODE_STATUS FROM " + Table("ITEM_BARCODE") + " WHERE ITEM_BARCODE = ?", 2, {item_.barcode});
  // Values of a previously read item must go before the new number is stored. The barcode is kept,
  // since it is the one just searched for.
  ClearItemData();
  item_.record_number = std::string(common::Trim(row[0]));
  if (item_.record_number.empty()) return;
  RetrieveItemDetails();
  // The status comes from the row fetched with the barcode, so it describes this very barcode and
  // not another one of the same item. It is set last and is therefore left false if
  // RetrieveItemDetails throws.
  item_.barcode_active = row[1] == "1";
}

// Fills item_ from its record number, which must be set beforehand. An error in the main ITEM
// query reaches the caller, while the media, link, status and bibliographic queries each have
// their own try block, so one failing does not stop the next.
void QuorleClass7::RetrieveItemDetails() {
  TestConnectionData();
  if (!database_tested_) TestDatabaseForUnicode();
  context_.Yield();
  // Every value is read afresh: a value the item lacks reads as empty.
  ItemData& d = item_;
  const std::optional<std::int64_t> id = RecordId(d.record_number);
  if (!id) return;
  const std::vector<std::string> row = RunRetrieval(
      "SELECT PERM_LOCATION, TEMP_LOCATION, COPY_NUMBER, SPINE_LABEL, ITEM_TYPE_ID, TEMP_ITEM_TYPE_ID, PIECES, "
      "PRICE, MEDIA_TYPE_ID, CREATE_DATE, MODIFY_DATE, CREATE_OPERATOR_ID, MODIFY_OPERATOR_ID FROM " +
          Table("ITEM") + " WHERE ITEM_ID = ?",
      13, {*id});
  // The targets pair up with the selected columns by position. PIECES is the seventh column, so
  // row[6] goes to d.pieces. A column added to the query needs a target at the same place and a
  // higher column count.
  std::string* const targets[] = {&d.perm_location, &d.temp_location, &d.copy_number,   &d.spine_label,
                                  &d.type_id,       &d.temp_type_id,  &d.pieces,        &d.price,
                                  &d.media_type,    &d.create_date,   &d.update_date,   &d.create_operator,
                                  &d.update_operator};
  for (size_t i = 0; i < std::size(targets); ++i) *targets[i] = row[i];
  FormatItemPrice();
  // The further values are optional: one that cannot be read stays empty.
  try {
    // These two columns are asked for separately from the main query, so an error over them does
    // not cost the item its other values.
    const std::vector<std::string> media = RunRetrieval(
        "SELECT MAGNETIC_MEDIA, SENSITIZE FROM " + Table("ITEM") + " WHERE ITEM_ID = ?", 2, {*id});
    d.magnetic_media = media[0];
    d.sensitize = media[1];
  } catch (const ComponentError&) {
  }
  context_.Yield();
  try {
    const std::vector<std::string> link = RunRetrieval(
        "SELECT MFHD_ID, ITEM_ENUM, CHRON, YEAR, CAPTION, FREETEXT FROM " + Table("MFHD_ITEM") + " WHERE ITEM_ID = ?",
        6, {*id});
    d.hold_record_number = link[0];
    d.enumeration = link[1];
    d.chron = link[2];
    d.year = link[3];
    d.caption = link[4];
    d.free_text = link[5];
  } catch (const ComponentError&) {
  }
  try {
    // Descriptions appended before an error stay in the status, since ReadItemStatus builds the
    // text directly in item_.
    ReadItemStatus(*id);
  } catch (const ComponentError&) {
  }
  try {
    // An item linked to several bibliographic records gets the lowest number, because the rows are
    // sorted and the first is taken.
    d.bib_record_number =
        RunRetrieval("SELECT BIB_ID FROM " + Table("BIB_ITEM") + " WHERE ITEM_ID = ? ORDER BY BIB_ID", 1, {*id})[0];
  } catch (const ComponentError&) {
  }
  // This call has no try block. ReadItemNotes handles a failure of its first query itself, but an
  // error from its simpler second query ends the retrieval.
  ReadItemNotes(*id);
}

// Replaces the raw price by its formatted text, so it should run once for each freshly read price.
// An item without a price returns before the currency settings are loaded, and later items reuse
// the settings once loaded.
void QuorleClass7::FormatItemPrice() {
  if (item_.price.empty()) return;
  if (!base_currency_loaded_) LoadBaseCurrency();
  item_.price = FormatPrice(item_.price, base_currency_decimals_, base_currency_delimiter_);
}

// Builds one line per status description. The cache is shared between items, so a description that
// has been read once needs no further query.
void QuorleClass7::ReadItemStatus(std::int64_t id) {
  item_.status.clear();
  auto append = [this](const std::string& description) {
    if (!item_.status.empty()) item_.status += '\n';
    item_.status += description;
  };
  // All codes are collected before a description is looked up. NextRetrievalRow continues the
  // current retrieval, and a RunRetrieval inside that loop would take its place.
  std::vector<std::string> codes;
  for (std::vector<std::string> row =
           RunRetrieval("SELECT ITEM_STATUS FROM " + Table("ITEM_STATUS") + " WHERE ITEM_ID = ?", 1, {id});
       !row[0].empty(); row = NextRetrievalRow()) {
    codes.push_back(row[0]);
  }
  std::vector<std::string> pending;
  // Cached descriptions are appended in this pass and the others after it. With codes 5 and 1, of
  // which just 1 is cached, the text lists 1 before 5. Once both are cached it follows the order
  // of the rows.
  for (const std::string& code : codes) {
    const auto cached = item_status_cache_.find(code);
    if (cached != item_status_cache_.end()) {
      append(cached->second);
    } else {
      pending.push_back(code);
    }
  }
  for (const std::string& code : pending) {
    const std::optional<std::int64_t> status = RecordId(code);
    if (!status) continue;  // no status type has it
    const std::string description = RunRetrieval("SELECT ITEM_STATUS_DESC FROM " + Table("ITEM_STATUS_TYPE") +
                                                     " WHERE ITEM_STATUS_TYPE = ?",
                                                 1, {*status})[0];
    // A code without a description adds no line and is not cached, so it is looked up again next
    // time.
    if (description.empty()) continue;
    append(description);
    item_status_cache_.emplace(code, description);
  }
}

void QuorleClass7::ReadItemNotes(std::int64_t id) {
  item_.note.clear();
  try {
    // The catch covers the start of the joined query alone. Errors while stepping through its rows
    // are passed on to the caller.
    ExecuteRetrieval("SELECT T1.ITEM_NOTE, T2.NOTE_DESC FROM " + Table("ITEM_NOTE") + " T1, " +
                         Table("ITEM_NOTE_TYPE") + " T2 WHERE T1.ITEM_ID = ? AND T2.NOTE_TYPE = T1.ITEM_NOTE_TYPE",
                     2, {id});
  } catch (const ComponentError&) {
    // Without the note types: the first note alone.
    item_.note = RunRetrieval("SELECT ITEM_NOTE FROM " + Table("ITEM_NOTE") + " WHERE ITEM_ID = ?", 1, {id})[0];
    return;
  }
  // The loop stops at the first row whose note text is empty, which is also how the end of the
  // rows shows.
  for (std::vector<std::string> row = NextRetrievalRow(); !row[0].empty(); row = NextRetrievalRow()) {
    item_.note += item_.note.empty() ? "[" + row[1] + "]:" + row[0] : "\n" + row[1] + ":" + row[0];
  }
}

// Each of the eight getters below looks the location up again and picks one text from the result.
// Repeated calls are usually answered by the location cache, and an item without a location gets
// empty texts.
QuorleClass7::LocationTexts QuorleClass7::ItemLocation(const std::string& number) {
  LocationTexts t;
  bool suppressed = false;
  TranslateLocationID(number, t.code, t.name, t.display, t.spine, suppressed);
  return t;
}

std::string QuorleClass7::ItemPermLocationCode() { return ItemLocation(item_.perm_location).code; }
std::string QuorleClass7::ItemPermLocationName() { return ItemLocation(item_.perm_location).name; }
std::string QuorleClass7::ItemPermLocationDisplay() { return ItemLocation(item_.perm_location).display; }
std::string QuorleClass7::ItemPermLocationSpine() { return ItemLocation(item_.perm_location).spine; }
std::string QuorleClass7::ItemTempLocationCode() { return ItemLocation(item_.temp_location).code; }
std::string QuorleClass7::ItemTempLocationName() { return ItemLocation(item_.temp_location).name; }
std::string QuorleClass7::ItemTempLocationDisplay() { return ItemLocation(item_.temp_location).display; }
std::string QuorleClass7::ItemTempLocationSpine() { return ItemLocation(item_.temp_location).spine; }

double QuorleClass7::ItemCreateDateVB() const { return DateOf(item_.create_date); }
double QuorleClass7::ItemUpdateDateVB() const { return DateOf(item_.update_date); }
double QuorleClass7::ItemDateLastModifiedVB() const {
  // The creation date stands in for an item without an update date. An update date that is present
  // but malformed gives 0.0 through DateOf.
  return item_.update_date.empty() ? ItemCreateDateVB() : ItemUpdateDateVB();
}

std::string QuorleClass7::ItemTypeName() {
  const std::string& type_id = item_.type_id;
  if (const auto cached = item_type_name_cache_.find(type_id); cached != item_type_name_cache_.end()) {
    return cached->second;
  }
  if (type_id.empty()) return "None";
  std::string code;
  if (const std::optional<std::int64_t> id = RecordId(type_id)) {
    // The frame is opened just around the query, so a cached name or an empty type returns without
    // one.
    RetrievalFrame frame(Layer());
    code = RunRetrieval("SELECT ITEM_TYPE_CODE FROM " + Table("ITEM_TYPE") + " WHERE ITEM_TYPE_ID = ?", 1, {*id})[0];
  }
  // The substitute text is cached like a real code. For an undefined type 42 the first call
  // queries and returns "Item type 42 not defined", and later calls return it from the cache.
  if (code.empty()) code = "Item type " + type_id + " not defined";
  item_type_name_cache_.emplace(type_id, code);
  return code;
}

// Hands the current item to an outside object by member name. The table keeps the name to set
// apart from the name used in the error: a failure to set "HoldingID" is reported as "MfhdID".
void QuorleClass7::CopyItemObject(ItemObject* item) {
  struct Member {
    const char* name;
    ItemMemberValue value;
    const char* reported;  // nullptr: a failure is passed over
  };
  const ItemData& d = item_;
  const Member members[] = {
      {"itemID", common::Val(d.record_number), "ItemID"},
      {"HoldingID", common::Val(d.hold_record_number), "MfhdID"},
      {"PermLocationID", common::Val(d.perm_location), "PermLocationID"},
      {"ItemTypeID", common::Val(d.type_id), "ItemTypeID"},
      {"TempLocationID", common::Val(d.temp_location), "TempLocationID"},
      {"TempTypeID", common::Val(d.temp_type_id), "TempTypeID"},
      {"MediaTypeID", common::Val(d.media_type), "MediaTypeID"},
      {"CopyNumber", common::Val(d.copy_number), "Copy"},
      {"PieceCount", common::Val(d.pieces), "PieceCount"},
      {"Price", d.price, "Price"},
      {"Enumeration", d.enumeration, "Enum"},
      {"Chron", d.chron, "Chron"},
      {"year", d.year, "ItemYear"},
      {"Caption", d.caption, "Caption"},
      {"FreeText", d.free_text, "FreeText"},
      {"SpineLabel", d.spine_label, "SpineLabel"},
      {"AddItemToTop", item_sequence_new_items_at_top_, "SequenceNewItemsAtTop"},
      {"MagneticMedia", ItemMagneticMedia(), nullptr},
      {"Sensitize", ItemSensitize(), nullptr},
  };
  for (const Member& m : members) {
    // A null item counts as a failure to set, so it throws at the first member and names ItemID.
    // Members are set in table order, and those before a failure remain set in the object.
    const bool set = item != nullptr && item->SetMember(m.name, m.value);
    if (!set && m.reported != nullptr) {
      throw ComponentError(ObjectError(1056), kReaderSource,
                           std::string("cItem object does not have the expected property: ") + m.reported);
    }
  }
}

}  // namespace quillmend::ilsreader
