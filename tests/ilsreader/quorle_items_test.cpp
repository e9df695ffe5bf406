// Items: the two retrievals, the item values and their clearing, prices,
// type names, the copy into an item object, and the item look-ups and
// searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "common/ascii.h"
#include "common/component_error.h"
#include "common/misc_non_utf8.h"
#include "ilsreader/ilsreader_internal.h"
#include "ilsreader/quorle_class7.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader {
namespace {

using testing::Engine;
using testing::Raised;
using testing::ReaderUnderTest;
using Items = testing::ReaderTest;

INSTANTIATE_TEST_SUITE_P(Engines, Items, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         testing::EngineParamName);

// An item object that takes members by name, capital and small letters
// alike, and has none of `missing`.
class FakeItem : public ItemObject {
 public:
  // The names are stored in small letters because SetMember looks them up in that form;
  // "Enumeration" would otherwise not match "enumeration".
  explicit FakeItem(std::set<std::string> missing = {}) {
    for (const std::string& m : missing) missing_.insert(common::AsciiLower(m));
  }
  // False tells the copying code that the object has no such member. A refused member is recorded
  // in neither container, so order.size() counts the accepted ones only.
  bool SetMember(std::string_view name, const ItemMemberValue& value) override {
    const std::string key = common::AsciiLower(name);
    if (missing_.count(key) != 0) return false;
    values[key] = value;
    order.push_back(key);
    return true;
  }
  std::map<std::string, ItemMemberValue> values;
  // Keeps the sequence of the calls, which the map loses because it sorts by name.
  std::vector<std::string> order;

 private:
  std::set<std::string> missing_;
};

// A stored price is a whole number of the currency's smallest units, and the decimals say where
// the delimiter goes. Zeros fill up short numbers: "7" with 5 decimals gives "0.00007", and "-5"
// with 2 gives "-0.05", the sign staying in front. With zero or negative decimals the text is
// unchanged, and so is text that is no whole number, such as "12a" or "".
TEST(ItemPrice, IsWrittenWithTheCurrencysDecimalsAndDelimiter) {
  struct Case {
    const char* stored;
    int decimals;
    const char* delimiter;
    const char* shown;
  } const cases[] = {
      {"1234", 2, ".", "12.34"}, {"7", 2, ".", "0.07"},   {"12", 2, ".", "0.12"},    {"1234", 2, ",", "12,34"},
      {"7", 2, ",", "0,07"},     {"7", 5, ".", "0.00007"}, {"123456", 4, ".", "12.3456"}, {"5", 1, "", "0.5"},
      {"-5", 2, ".", "-0.05"},   {"1234", 0, ".", "1234"}, {"1234", -1, ".", "1234"},  {"", 2, ".", ""},
      {"12a", 2, ".", "12a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + std::to_string(c.decimals) + c.delimiter);
    EXPECT_EQ(FormatPrice(c.stored, c.decimals, c.delimiter), c.shown);
  }
}

TEST_P(Items, RetrievalReadsEveryValueOfTheItem) {
  r().RetrieveItemRecord("5001");
  EXPECT_EQ(r().ItemBarcode(), "0042");  // the active one of its two
  EXPECT_TRUE(r().ItemBarcodeActive());
  const std::pair<std::string, std::string> values[] = {
      {r().ItemPermLocationNumber(), "10"}, {r().ItemTempLocationNumber(), "11"}, {r().ItemCopyNumber(), "2"},
      {r().ItemSpineLabel(), "SP1"},        {r().ItemTypeID(), "3"},            {r().ItemPieces(), "1"},
      {r().ItemPrice(), "12.34"},           {r().ItemMediaType(), "4"},          {r().ItemCreateOperatorID(), "OPA"},
      {r().ItemMagneticMedia(), "Y"},       {r().ItemSensitize(), "N"},          {r().ItemHoldRecordNumber(), "3002"},
      {r().ItemEnum(), "v.1"},              {r().ItemChron(), "Jan."},           {r().ItemYear(), "2020"},
      {r().ItemCaption(), "vol."},          {r().ItemFreeText(), "loose"},       {r().ItemBibRecordNumber(), "1002"},
      {r().ItemStatus(), "Not Charged\nCharged"},  // status 9 has no description
      {r().ItemPermLocationCode(), "MAIN"}, {r().ItemTempLocationCode(), "O'HARE"},
      {r().ItemTempLocationSpine(), "AP"},  {r().ItemTypeName(), "BOOK"},
  };
  for (const auto& [got, want] : values) EXPECT_EQ(got, want);
  // The modification date is a floating-point date value, so it is compared with one built from
  // the same parts.
  EXPECT_DOUBLE_EQ(r().ItemDateLastModifiedVB(), common::DateTimeValue(2021, 1, 2, 3, 4, 5));
  // Notes come in the database's order.
  EXPECT_TRUE(r().ItemNote() == "[Public]:First note\nStaff:Second note" ||
              r().ItemNote() == "[Staff]:Second note\nPublic:First note")
      << r().ItemNote();
  // Another item shows none of the first one's values.
  r().RetrieveItemRecord("5003");
  // Item 5003 is retrieved by the same reader straight after 5001, so any value left over from
  // 5001 would show up in these checks.
  EXPECT_EQ(r().ItemPrice(), "0.12");
  EXPECT_EQ(r().ItemMagneticMedia(), "N");
  EXPECT_EQ(r().ItemTypeID(), "");
  EXPECT_EQ(r().ItemNote(), "");
  EXPECT_EQ(r().ItemEnum(), "");
  // An item without a type reads as "None"; a type number with no stored name gives a different
  // text, tested further down.
  EXPECT_EQ(r().ItemTypeName(), "None");
}

TEST_P(Items, BarcodesAndTheirStatus) {
  r().RetrieveItemRecord("5002");
  EXPECT_EQ(r().ItemBarcode(), "A42'x");  // its only one, not active
  EXPECT_FALSE(r().ItemBarcodeActive());
  EXPECT_EQ(r().ItemPrice(), "0.07");
  auto statements = r().SqlStatementsSubmitted();
  r().RetrieveItemRecordByBarcode("0042");
  // Counts the statements of the first retrieval by barcode alone, for comparison with a repeat of
  // it below.
  const auto first = r().SqlStatementsSubmitted() - statements;
  EXPECT_EQ(r().ItemRecordNumber(), "5001");
  EXPECT_TRUE(r().ItemBarcodeActive());
  const std::string status = r().ItemStatus();
  statements = r().SqlStatementsSubmitted();
  // The empty argument stands for the barcode already held, "0042", so the same item is read
  // again.
  r().RetrieveItemRecordByBarcode("");  // again: two descriptions come from the cache
  EXPECT_EQ(r().ItemStatus(), status);
  EXPECT_EQ(first - (r().SqlStatementsSubmitted() - statements), 2);
  r().RetrieveItemRecordByBarcode("0041");
  EXPECT_EQ(r().ItemRecordNumber(), "5001");
  // The flag describes the barcode asked for, not the item: 0041 leads to the same item 5001 as
  // 0042 but is not the active one.
  EXPECT_FALSE(r().ItemBarcodeActive());
  // An unknown barcode raises nothing; it leaves the reader with an empty item.
  r().RetrieveItemRecordByBarcode("9999");
  EXPECT_EQ(r().ItemRecordNumber(), "");
  EXPECT_FALSE(r().ItemBarcodeActive());
  EXPECT_EQ(r().ItemSpineLabel(), "");
  EXPECT_EQ(r().ItemPrice(), "");  // nothing of the item before stays
  r().RetrieveItemRecord("9999");  // no such item: no error, no values
  EXPECT_EQ(r().ItemBarcode(), "");
  EXPECT_EQ(r().ItemStatus(), "");
}

TEST_P(Items, NumbersAndBarcodesAreChecked) {
  r().ItemRecordNumber(" 123 ");
  EXPECT_EQ(r().ItemRecordNumber(), "123");
  r().RetrieveItemRecord("5001");
  // A refused number must change nothing: item 5001 stays held together with the values read for
  // it.
  ComponentError e = Raised(kInvalidPropertyValue, [&] { r().ItemRecordNumber("12a"); });
  EXPECT_STREQ(e.what(), "Invalid value for ItemRecordNumber property");
  EXPECT_EQ(r().ItemRecordNumber(), "5001");
  EXPECT_EQ(r().ItemSpineLabel(), "SP1");
  // While barcodes are numeric, surrounding blanks are trimmed and letters refused. Once the
  // setting is off, " A42 " is taken as it stands, blanks included.
  r().ItemBarcode(" 0042 ");
  EXPECT_EQ(r().ItemBarcode(), "0042");
  EXPECT_EQ(r().ItemRecordNumber(), "");  // a new barcode clears the item
  e = Raised(kInvalidPropertyValue, [&] { r().ItemBarcode("A42"); });
  EXPECT_STREQ(e.what(), "Invalid value for ItemBarcode property");
  Raised(kInvalidPropertyValue, [&] { r().ItemBarcode(""); });
  r().ItemBarcodeIsNumeric(false);
  r().ItemBarcode(" A42 ");
  EXPECT_EQ(r().ItemBarcode(), " A42 ");
  // A new reader is needed because r() already holds an item, and a call without a number would
  // use that one.
  ReaderUnderTest fresh(cat_->Setup());
  e = Raised(ObjectError(1001), [&] { fresh->RetrieveItemRecord(); });
  EXPECT_STREQ(e.what(), "No ItemRecordNumber supplied");
  Raised(ObjectError(1002), [&] { fresh->RetrieveItemRecordByBarcode(); });
}

TEST_P(Items, TypeNamesAreLookedUpOnceAndLeaveTheCallersSet) {
  int set = 0;
  r().ExecuteSQL("SELECT LIBRARY_ID FROM " + prefix() + "LIBRARY ORDER BY LIBRARY_ID", set);
  // Puts the caller's set on its first row, "5". The type look-up runs its own query in between,
  // and the checks at the end show that neither the current set nor its row has moved.
  ASSERT_TRUE(r().GetNextRow(set));
  r().RetrieveItemRecord("5002");
  EXPECT_EQ(r().ItemTypeName(), "Item type 99 not defined");
  // Counted after the first look-up. The second must add no statement, so a type that was not
  // found is remembered too.
  const auto statements = r().SqlStatementsSubmitted();
  EXPECT_EQ(r().ItemTypeName(), "Item type 99 not defined");
  EXPECT_EQ(r().SqlStatementsSubmitted(), statements);
  EXPECT_EQ(r().ResultSet(), set);
  EXPECT_EQ(r().CurrentRow(1), "5");
}

TEST_P(Items, CopyFillsAnItemObjectByMemberName) {
  r().RetrieveItemRecord("5001");
  FakeItem item;
  r().CopyItemObject(&item);
  // The exact sequence matters to the failure cases below, which count how many members were set
  // before the copy stopped.
  EXPECT_EQ(item.order, (std::vector<std::string>{"itemid", "holdingid", "permlocationid", "itemtypeid",
                                                  "templocationid", "temptypeid", "mediatypeid", "copynumber",
                                                  "piececount", "price", "enumeration", "chron", "year", "caption",
                                                  "freetext", "spinelabel", "additemtotop", "magneticmedia",
                                                  "sensitize"}));
  // Record numbers arrive as doubles, one flag as a bool and the rest checked here as text;
  // std::get throws if a member comes in another type.
  EXPECT_EQ(std::get<double>(item.values["itemid"]), 5001.0);
  EXPECT_EQ(std::get<double>(item.values["temptypeid"]), 0.0);  // empty reads as 0
  EXPECT_EQ(std::get<std::string>(item.values["price"]), "12.34");
  EXPECT_EQ(std::get<bool>(item.values["additemtotop"]), false);
  EXPECT_EQ(std::get<std::string>(item.values["sensitize"]), "N");
  FakeItem without_enum({"Enumeration"});
  const ComponentError e = Raised(ObjectError(1056), [&] { r().CopyItemObject(&without_enum); });
  EXPECT_STREQ(e.what(), "cItem object does not have the expected property: Enum");
  // Enumeration is the eleventh member asked for, so ten are already set when the copy raises. A
  // failed copy leaves the object partly filled.
  EXPECT_EQ(without_enum.order.size(), 10u);
  FakeItem without_media({"MagneticMedia", "Sensitize"});
  r().CopyItemObject(&without_media);
  // These two members may be missing without an error: 19 less 2 gives 17.
  EXPECT_EQ(without_media.order.size(), 17u);
  // A null object is reported as one that lacks the first member.
  const ComponentError none = Raised(ObjectError(1056), [&] { r().CopyItemObject(nullptr); });
  EXPECT_STREQ(none.what(), "cItem object does not have the expected property: ItemID");
}

TEST_P(Items, LookUpsOfAnItemsRecords) {
  r().RetrieveItemRecord("5001");
  EXPECT_EQ(r().RetrieveHoldNumberForItem("5003"), "3002");
  EXPECT_EQ(r().ItemRecordNumber(), "5001");  // unchanged
  EXPECT_EQ(r().RetrieveHoldNumberForItem(""), "");
  // Text that is not a number gives an empty answer here, not an error.
  EXPECT_EQ(r().RetrieveHoldNumberForItem("5003 OR 1=1"), "");
  // The empty argument means the held item, 5001. Either of the two bib numbers is accepted, as
  // the test relies on no order among the links.
  const std::string bib = r().RetrieveBibNumberForItem("");
  EXPECT_TRUE(bib == "1201" || bib == "1002") << bib;
  EXPECT_EQ(r().ItemSpineLabel(), "SP1");  // the held number: nothing cleared
  // Unlike the holdings look-up above, this one makes a different number the held item and so
  // clears the old item's values.
  r().RetrieveBibNumberForItem("5003");
  EXPECT_EQ(r().ItemRecordNumber(), "5003");
  EXPECT_EQ(r().ItemSpineLabel(), "");
  ReaderUnderTest fresh(cat_->Setup());
  Raised(ObjectError(1001), [&] { fresh->RetrieveBibNumberForItem(""); });
}

TEST_P(Items, SearchesLeaveTheirRowsInTheCallersSet) {
  // Retrieved first so that the search below is given the number already held and must leave the
  // loaded record alone.
  r().RetrieveHoldRecord("3002");
  // The set argument decides where the rows go: 0 asks for a new set and receives its number, a
  // positive number reuses that set, and -1, used further down, takes the current set and stays
  // -1.
  int set = 0;
  r().SearchItemNumbersForHold("3002", set);
  ASSERT_GT(set, 0);
  EXPECT_EQ(Column(set, 1), (std::vector<std::string>{"5001", "5003"}));
  EXPECT_FALSE(r().HoldRecord().empty());  // the number held: nothing cleared
  // A set a standard-number search used decodes no column of these.
  r().SearchBibStandardNumber("020", "a", "0306406152", set, false, false);
  int again = set;
  r().SearchBarcodesForItem("5001", again);
  EXPECT_EQ(again, set);
  std::vector<std::string> barcodes;
  while (r().GetNextRow(set)) barcodes.push_back(r().CurrentRow(1) + " " + r().CurrentRow(2) + " " + r().CurrentRow(3));
  std::sort(barcodes.begin(), barcodes.end());
  // 0041 has nothing in its third column, hence the blank at the end of its text.
  EXPECT_EQ(barcodes, (std::vector<std::string>{"0041 2 ", "0042 1 2022-02-03 00:00:00"}));
  int current = -1;
  r().SearchItemBarcode("0042", current);
  EXPECT_EQ(current, -1);
  // The search with -1 wrote into the current set, which is still this one, so its row is read
  // from here.
  EXPECT_EQ(Column(set, 2), std::vector<std::string>{"1"});
  r().ItemBarcodeIsNumeric(false);
  int fresh_set = 0;
  // The apostrophe has to reach the database as part of the value. The setting is switched off
  // first because a numeric barcode could not hold it.
  r().SearchItemBarcode("A42'x", fresh_set);
  EXPECT_GT(fresh_set, set);
  EXPECT_EQ(Column(fresh_set, 1), std::vector<std::string>{"5002"});
  ReaderUnderTest fresh(cat_->Setup());
  int s = 0;
  ComponentError e = Raised(ObjectError(1001), [&] { fresh->SearchBarcodesForItem("", s); });
  EXPECT_STREQ(e.what(), "No item record number supplied");
  e = Raised(ObjectError(1014), [&] { fresh->SearchItemNumbersForHold("", s); });
  EXPECT_STREQ(e.what(), "No holdings record number supplied");
  Raised(ObjectError(1002), [&] { fresh->SearchItemBarcode("", s); });
}

}  // namespace
}  // namespace quillmend::ilsreader
