// The part of the fixture catalogue that the searches read: records whose
// index rows the loader's indexer writes, items with their barcodes,
// statuses and notes, the call-number types, and a view.
#include <stdexcept>
#include <tuple>

#include "catalogue_index/catalogue_index.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader::testing {
namespace {

using tools::RecordKind;
using tools::RecordRows;

// A blank 008 of the full 40 octets, for bibliographic records whose coded values play no part.
const std::string kEight(40, ' ');

// An authority 008 naming subject system `system` at position 11.
std::string Authority008(char system) {
  // Positions count from 0, so f[11] is the twelfth octet. The rest stays blank, which keeps the
  // field at its fixed length of 40.
  std::string f(40, ' ');
  f[11] = system;
  return f;
}

}  // namespace

std::string LongTitle() {
  std::string title = "A";
  // Ten pieces of 9 octets and twenty of 10 follow the "A": 1 + 90 + 200 = 291 octets.
  for (int i = 0; i < 30; ++i) title += " chapter" + std::to_string(i);
  return title;  // its comparison form runs well past 150 octets
}

void LoadIndexedFixture(TestCatalogue& cat) {
  tools::CatalogueLoader& l = cat.Loader();
  tools::CatalogueIndexer indexer(l.Runner());
  // Stores the record first and indexes it second, under the same id. A record the indexer turns
  // down throws with its reason, so a broken fixture stops here and not in some later search.
  auto store = [&](RecordKind kind, std::int64_t id, const std::string& record, const RecordRows& rows) {
    l.StoreRecord(kind, id, record, rows);
    std::string error;
    if (!indexer.IndexRecord(kind, id, record, error)) throw std::runtime_error(error);
  };
  // The records stored before are indexed too.
  std::string error;
  // These two go straight to the indexer, since passing them through the helper above would store
  // them a second time.
  indexer.IndexRecord(RecordKind::kAuthority, 2001, Records().auth_cyrillic, error);
  indexer.IndexRecord(RecordKind::kHoldings, 3001, Records().hold_long, error);

  // Shared by the bibliographic records below. The suppressed one starts from a copy, so it
  // differs in its OPAC flag alone.
  RecordRows bib;
  bib.library_id = "5";
  // This record has a standard number, a call number or a heading for many kinds of search. The
  // literals are split after "\x1f" wherever the subfield code is a hex digit: "\x1fa" would be
  // read as one longer escape, while "\x1fx" needs no split.
  store(RecordKind::kBibliographic, 1201,
        MakeRecord('a', {{"001", "1201"},
                         {"008", kEight},
                         {"010", "  \x1f" "a  85012345 "},
                         {"020", "  \x1f" "a0306406152\x1fz1-23-456789-0 (pbk.)"},
                         {"022", "  \x1f" "a0317-8471"},
                         {"035", "  \x1f" "a(OCoLC)12345\x1f" "9ABC123"},
                         {"050", "00\x1f" "aQA76.73.C153\x1f" "bS63 2020"},
                         {"082", "04\x1f" "a823.914\x1f" "222"},
                         {"100", "1 \x1f" "aSmith, John,\x1f" "d1950-"},
                         {"245", "14\x1f" "aThe history of things /\x1f" "cJohn Smith."},
                         {"650", " 0\x1f" "aUnited States\x1fxHistory\x1fyCivil War, 1861-1865."},
                         {"651", " 0\x1f" "aParis (France)\x1fvMaps."},
                         {"856", "40\x1fuhttp://example.org/1201"}}),
        bib);
  // Overlaps with 1201 on purpose-made stems: "Smith, John" also begins "Smith, Johnson", both
  // subjects start with "United States", and QA76.9 stands near QA76.73. A change to either record
  // can alter how many rows a stem search finds.
  store(RecordKind::kBibliographic, 1202,
        MakeRecord('a', {{"001", "1202"},
                         {"008", kEight},
                         {"050", "00\x1f" "aQA76.9\x1f" "bD3 2019"},
                         {"100", "1 \x1f" "aSmith, Johnson."},
                         {"245", "10\x1f" "a" + LongTitle()},
                         {"650", " 0\x1f" "aUnited States\x1fxPolitics and government."},
                         {"810", "2 \x1f" "aUnited States.\x1f" "bCongress.\x1ftSerial set."},
                         {"830", " 0\x1f" "aLecture notes in computer science ;\x1fv123."}}),
        bib);
  // Headings and title outside ASCII, written as UTF-8 octets, so that normalizing and searching
  // are exercised on multi-octet letters.
  store(RecordKind::kBibliographic, 1203,
        MakeRecord('a', {{"001", "1203"},
                         {"008", kEight},
                         {"100", "1 \x1f" "a\xd0\x9f\xd1\x83\xd1\x88\xd0\xba\xd0\xb8\xd0\xbd, "
                                 "\xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81\xd0\xb0\xd0\xbd\xd0\xb4\xd1\x80"},
                         {"245", "10\x1f" "a\xd0\x95\xd0\xb2\xd0\xb3\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb9 "
                                 "\xd0\x9e\xd0\xbd\xd0\xb5\xd0\xb3\xd0\xb8\xd0\xbd"},
                         {"650", " 0\x1f" "a\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb0\xd1\x8f "
                                 "\xd0\xbf\xd0\xbe\xd1\x8d\xd0\xb7\xd0\xb8\xd1\x8f\x1fy19 "
                                 "\xd0\xb2\xd0\xb5\xd0\xba."}}),
        bib);
  RecordRows suppressed = bib;
  suppressed.suppress_in_opac = "Y";
  // The 035s hold the LIKE wildcards as plain characters. Read as patterns, both 12%45 and 1_345
  // would also match the 12345 of record 1201, so a search for them shows whether the wildcards
  // are escaped.
  store(RecordKind::kBibliographic, 1204,
        MakeRecord('a', {{"001", "1204"},
                         {"008", kEight},
                         {"035", "  \x1f" "a(OCoLC)12%45\x1f" "a(OCoLC)1_345"},
                         {"650", " 0\x1f" "aUnited States\x1fxHistory."}}),
        suppressed);

  // The 151 repeats the 651 heading of record 1201, and the 451 adds a variant form that none of
  // the bibliographic records here uses.
  store(RecordKind::kAuthority, 2002,
        MakeRecord('z', {{"001", "2002"},
                         {"008", Authority008('a')},
                         {"010", "  \x1f" "an  79021164 "},
                         {"151", " 0\x1f" "aParis (France)"},
                         {"451", " 0\x1f" "aLutetia"},
                         {"680", "  \x1fiScope."}}),
        {});
  // The heading with its subdivision is the whole subject of 1204, and the beginning of the longer
  // subject of 1201.
  store(RecordKind::kAuthority, 2003,
        MakeRecord('z', {{"001", "2003"}, {"008", Authority008('a')}, {"150", " 0\x1f" "aUnited States\x1fxHistory"}}),
        {});
  // A heading made of a subdivision alone, with no $a before it.
  store(RecordKind::kAuthority, 2004,
        MakeRecord('z', {{"001", "2004"}, {"008", Authority008('a')}, {"180", " 0\x1fxHistory"}}), {});
  // The 100 matches the author of 1201 exactly, dates included, and the 035 gives the authority a
  // number to be found by.
  store(RecordKind::kAuthority, 2005,
        MakeRecord('z', {{"001", "2005"},
                         {"008", Authority008('a')},
                         {"035", "  \x1f" "a(DLC)n 50012345"},
                         {"100", "1 \x1f" "aSmith, John,\x1f" "d1950-"},
                         {"400", "1 \x1f" "aSmith, J."}}),
        {});

  // Both holdings below belong to record 1201. Their call numbers repeat its 050 and its 082, and
  // their first indicators, 0 and 1, are the types "lcc" and "ddc" inserted further down.
  RecordRows hold;
  hold.location_id = "10";
  hold.bib_ids = {1201};
  store(RecordKind::kHoldings, 3002,
        MakeRecord('x', {{"001", "3002"}, {"852", "0 \x1f" "bMAIN\x1fhQA76.73.C153\x1fiS63 2020"}}), hold);
  store(RecordKind::kHoldings, 3003, MakeRecord('x', {{"001", "3003"}, {"852", "1 \x1f" "bMAIN\x1fh823.914\x1fiSMI"}}),
        hold);
  // Called once, after the last record has been indexed; a record added to this fixture belongs
  // above this line.
  indexer.Finish();

  // The prefix is joined into the statement text because a table name cannot be a bound parameter.
  // Values that vary in the loops are bound.
  const std::string p = cat.Setup().prefix;
  for (const auto& [type, code] : std::vector<std::pair<std::string, std::string>>{
           {"0", "lcc"}, {"1", "ddc"}, {"2", "nlm"}, {"3", "sudocs"}, {"8", "z"}, {"c", "cacodoc"}}) {
    l.Execute("INSERT INTO " + p + "CALL_NO_TYPE (CALL_NO_TYPE, CALL_NO_CODE) VALUES (?, ?)", {type, code});
  }
  // Items: 5001 with everything, 5002 with an inactive barcode of letters
  // and an undefined type, 5003 with a small price only.
  l.Execute("INSERT INTO " + p +
            "ITEM (ITEM_ID, PERM_LOCATION, TEMP_LOCATION, COPY_NUMBER, SPINE_LABEL, ITEM_TYPE_ID, PIECES, PRICE, "
            "MEDIA_TYPE_ID, MAGNETIC_MEDIA, CREATE_DATE, CREATE_OPERATOR_ID) "
            "VALUES (5001, 10, 11, 2, 'SP1', 3, 1, 1234, 4, 'Y', '2021-01-02 03:04:05', 'OPA')");
  l.Execute("INSERT INTO " + p + "ITEM (ITEM_ID, ITEM_TYPE_ID, PRICE) VALUES (5002, 99, 7)");
  l.Execute("INSERT INTO " + p + "ITEM (ITEM_ID, PRICE) VALUES (5003, 12)");
  // The apostrophe in the second barcode goes in as a bound value. A search that puts a barcode
  // into its SQL text has to double it.
  for (const auto& [item, barcode, status] : std::vector<std::tuple<std::int64_t, std::string, std::int64_t>>{
           {5001, "0041", 2}, {5002, "A42'x", 2}, {5003, "0043", 1}}) {
    l.Execute("INSERT INTO " + p + "ITEM_BARCODE (ITEM_ID, ITEM_BARCODE, BARCODE_STATUS) VALUES (?, ?, ?)",
              {item, barcode, status});
  }
  // A second barcode for 5001, with another status and a date. Without a column list the values
  // must follow the column order of the table.
  l.Execute("INSERT INTO " + p + "ITEM_BARCODE VALUES (5001, '0042', 1, '2022-02-03 00:00:00')");
  l.Execute("INSERT INTO " + p + "ITEM_STATUS (ITEM_ID, ITEM_STATUS) VALUES (5001, 1)");
  l.Execute("INSERT INTO " + p + "ITEM_STATUS (ITEM_ID, ITEM_STATUS) VALUES (5001, 2)");
  // The third status of the same item. Its type row below has no description, so a reader of
  // statuses meets a NULL beside two named ones.
  l.Execute("INSERT INTO " + p + "ITEM_STATUS (ITEM_ID, ITEM_STATUS) VALUES (5001, 9)");
  l.Execute("INSERT INTO " + p + "ITEM_STATUS_TYPE VALUES (1, 'Not Charged')");
  l.Execute("INSERT INTO " + p + "ITEM_STATUS_TYPE VALUES (2, 'Charged')");
  l.Execute("INSERT INTO " + p + "ITEM_STATUS_TYPE (ITEM_STATUS_TYPE) VALUES (9)");
  l.Execute("INSERT INTO " + p + "ITEM_TYPE VALUES (3, 'BOOK', 'Book')");
  l.Execute("INSERT INTO " + p + "ITEM_NOTE VALUES (5001, 'First note', 1)");
  l.Execute("INSERT INTO " + p + "ITEM_NOTE VALUES (5001, 'Second note', 2)");
  l.Execute("INSERT INTO " + p + "ITEM_NOTE_TYPE VALUES (1, 'Public')");
  l.Execute("INSERT INTO " + p + "ITEM_NOTE_TYPE VALUES (2, 'Staff')");
  l.Execute("INSERT INTO " + p + "BIB_ITEM VALUES (1201, 5001)");
  // The same item hangs on a second bibliographic record, so a join from items to titles gives two
  // rows for 5001.
  l.Execute("INSERT INTO " + p + "BIB_ITEM VALUES (1002, 5001)");
  l.Execute("INSERT INTO " + p +
            "MFHD_ITEM (MFHD_ID, ITEM_ID, ITEM_ENUM, CHRON, YEAR, CAPTION, FREETEXT) "
            "VALUES (3002, 5001, 'v.1', 'Jan.', '2020', 'vol.', 'loose')");
  // Holdings 3002 now has two items, one with every descriptive column filled and one with none.
  // Item 5002 gets no holdings row here.
  l.Execute("INSERT INTO " + p + "MFHD_ITEM (MFHD_ID, ITEM_ID) VALUES (3002, 5003)");
  l.Execute("CREATE VIEW " + p + "QM_LIBRARY_VW AS SELECT LIBRARY_ID, LIBRARY_NAME FROM LIBRARY");
  // A table with one floating-point column and no rows.
  l.Execute("CREATE TABLE " + p + "QM_ZZ_MEASURES (WEIGHT REAL)");
}

}  // namespace quillmend::ilsreader::testing
