// Whole records between UTF-8 and MARC-8: the 066 field, script codes in
// 880 $6, leader/09, untouched fixed fields and a mixed-script round trip.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;
using testing::SameBytes;

std::string TextOf(Utf8MarcRecordClass& r, std::string_view tag, int nth = 1) {
  bool found = r.FldFindFirst(tag);
  for (int i = 1; i < nth && found; ++i) found = r.FldFindNext(tag);
  return found ? r.FldText() : std::string("<none>");
}

// A UTF-8 record with a Hebrew and a Cyrillic 880, marks and a reference.
std::string MixedScriptRecord() {
  return BuildRecord({
      "001 ocm0001",
      "008 950101s1995    is            000 0 heb d",
      "100 1  $aKo\xCC\x81l, Jo\xCC\x82\xCC\x81zef.",
      "245 10 $6880-01$aSefer \xE2\x98\x83 /$cby Ko\xCC\x81l.",
      "880 10 $6245-01/(2/r$a\xD7\x90\xD7\x91 \xD7\x92\xD7\x93.",
      "880 1  $6100-02/(N$a\xD0\x91\xD0\xBE\xD1\x80\xD0\xB8\xD1\x81.",
  });
}

TEST(RecordConvertRecord, Utf8RecordBecomesMarc8With066AndScriptCodes) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(MixedScriptRecord());
  ASSERT_EQ(r.CharacterSetOut(), "U");
  r.CharacterSetOut("M");
  EXPECT_TRUE(r.MarcRecordTranslated());
  EXPECT_EQ(r.Leader().substr(9, 1), " ");
  // The new 066 has one $c for each script, in the order of the 880 fields: Hebrew (2, then
  // Cyrillic (N.
  EXPECT_TRUE(SameBytes(TextOf(r, "066"), Dollars("$c(2$c(N")));
  EXPECT_EQ(r.FldInd(), "  ");
  // The letters become `a and bc, and the blank and full stop sit inside the Hebrew run, before
  // the closing escape.
  EXPECT_TRUE(SameBytes(TextOf(r, "880", 1), Dollars("$6245-01/(2/r$a\x1b(2`a bc.\x1b(B")));
  // The Cyrillic set has its capitals at the codes of small Latin letters, so a capital followed
  // by small letters reads as bORIS.
  EXPECT_TRUE(SameBytes(TextOf(r, "880", 2), Dollars("$6100-02/(N$a\x1b(NbORIS.\x1b(B")));
  EXPECT_TRUE(SameBytes(TextOf(r, "100"), Dollars("$aK\xE2ol, J\xE3\xE2ozef.")));
  // U+2603 has no MARC-8 form and is written as a numeric reference.
  EXPECT_TRUE(SameBytes(TextOf(r, "245"), Dollars("$6880-01$aSefer &#x2603; /$cby K\xE2ol.")));
  EXPECT_TRUE(SameBytes(TextOf(r, "001"), "ocm0001"));
}

// Tags of the fields in field order, joined by blanks.
std::string Tags(Utf8MarcRecordClass& r) {
  std::string out;
  for (bool ok = r.FldMoveFirst(); ok; ok = r.FldMoveNext()) out += (out.empty() ? "" : " ") + r.FldTag();
  return out;
}

// The created 066 goes before the first field with a higher tag, here 090, whether or not the
// record is kept in bibliographic order.
TEST(RecordConvertRecord, The066TakesItsPlaceByTag) {
  std::vector<std::string> lines = {"001 ocm0001", "020    $a0123456789", "090    $aPJ1",
                                    "880 10 $6245-01/(2/r$a\xD7\x90\xD7\x91", "949    $aLocal"};
  struct Case {
    const char* name;
    bool bibliographic_order;
  };
  for (const Case c : {Case{"fields kept as they arrive", false}, Case{"bibliographic order", true}}) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    if (c.bibliographic_order) r.SetDefaultFldOrderBib();
    r.MarcRecordIn(BuildRecord(lines));
    r.CharacterSetOut("M");
    EXPECT_EQ(Tags(r), "001 020 066 090 880 949");
    EXPECT_TRUE(SameBytes(TextOf(r, "066"), Dollars("$c(2")));
  }
}

TEST(RecordConvertRecord, SharpSAndEuroOfAMarc8RecordAreRead) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"245 10 $aGro\xC7" "e Preise, 5 \xC8"}, testing::kMarc8Leader));
  // No input set is given; it comes from the loaded record, built here with a MARC-8 leader.
  EXPECT_EQ(r.CharacterSetIn(), "M");
  EXPECT_TRUE(SameBytes(TextOf(r, "245"), Dollars("$aGro\xC3\x9F" "e Preise, 5 \xE2\x82\xAC")));
}

TEST(RecordConvertRecord, MixedScriptRecordRoundTrips) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(MixedScriptRecord());
  // Taken from MarcRecordOut rather than from the built string, so both sides of the later
  // comparisons come from the same writer.
  const std::string before = r.MarcRecordOut();
  r.CharacterSetOut("M");
  const std::string marc8 = r.MarcRecordOut();
  ASSERT_FALSE(marc8.empty());

  // Loading the MARC-8 form into a UTF-8 object gives the record back, its
  // 066 dropped and leader/09 "a" again.
  Utf8MarcRecordClass back;
  back.MarcRecordIn(marc8);
  EXPECT_EQ(back.CharacterSetOut(), "U");
  EXPECT_EQ(TextOf(back, "066"), "<none>");
  EXPECT_TRUE(SameBytes(back.MarcRecordOut(), before));

  // The same in place, by setting the output set back.
  r.CharacterSetOut("U");
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), before));
}

// The count of 3 covers L, the apostrophe and the grave, which in MARC-8 stands before its E. In
// UTF-8 the grave follows the E, so only two characters are left to skip.
TEST(RecordConvertRecord, Marc8LoadFixesTheNonfilingCountAndKeepsFixedFields) {
  const std::string marc8 = BuildRecord(
      {"008 950101s1995    fr            000 0 fre d", "066    $c(2",
       "245 03 $aL'\xE1" "Et\xE2" "e /$cby me."},
      testing::kMarc8Leader);
  Utf8MarcRecordClass r;
  r.MarcRecordIn(marc8);
  EXPECT_EQ(r.Leader().substr(9, 1), "a");
  EXPECT_EQ(TextOf(r, "066"), "<none>");
  EXPECT_EQ(TextOf(r, "245"), Dollars("$aL'E\xCC\x80te\xCC\x81 /$cby me."));
  // Reads the 245 that TextOf has just made current; a search for another tag in between would
  // change what is compared.
  EXPECT_EQ(r.FldInd(), "02");
  EXPECT_EQ(TextOf(r, "008"), "950101s1995    fr            000 0 fre d");
}

}  // namespace
}  // namespace quillmend::marc
