// Field text operations: countable subfields, filing forms, $h insertion,
// last-occurrence search.
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::Dollars;
using testing::Show;

TEST(RecordFieldText, NormalizableTextKeepsTheCountedSubfields) {
  Utf8MarcRecordClass rec;
  rec.NewRecord("a", "m");
  // $e and $4 state a relationship and are left out of the normalizable text, while $a and $d
  // stay; a deleted subfield drops out as well.
  rec.FldAdd("100", "1 ", Dollars("$aSmith, John,$d1900-$eauthor.$4aut"));
  EXPECT_EQ(Show(rec.FldTextNormalizable()), "$aSmith, John,$d1900-");
  std::string tag, ind, text;
  rec.FldLoadInfoNormalizable(tag, ind, text);
  EXPECT_EQ(tag + "|" + ind + "|" + Show(text), "100|1 |$aSmith, John,$d1900-");
  rec.SfdFindFirst("d");
  rec.SfdDelete();
  EXPECT_EQ(Show(rec.FldTextNormalizable()), "$aSmith, John,");
  rec.FldFindFirst("008");
  EXPECT_EQ(rec.FldTextNormalizable(), rec.FldText());
  rec.FldPointer(-1);
  EXPECT_EQ(rec.FldTextNormalizable(), "");
}

TEST(RecordFieldText, SortingFormPutsQualifiersAfterTheDates) {
  Utf8MarcRecordClass rec;
  rec.NewRecord("a", "m");
  rec.FldAdd("100", "1 ", Dollars("$aSmith, J.$cSir$q(John)$d1900-1980"));
  auto form = [&rec](const char* code) {
    rec.SfdFindFirst(code);
    return rec.SfdSortingForm(true);
  };
  const std::string a = form("a"), q = form("q"), d = form("d");
  rec.SfdFindFirst("c");
  const std::string c = rec.SfdNorm();
  // The calls above have moved the subfield cursor, so it is set again before checking that
  // FldSortingForm leaves it in place.
  rec.SfdFindFirst("a");
  const int current = rec.SfdPointer();
  // $d comes before $q although the field holds them the other way round. Passing true adds $c at
  // the end, in its SfdNorm form.
  EXPECT_EQ(rec.FldSortingForm(false), "$a" + a + " $d" + d + " $q" + q);
  EXPECT_EQ(rec.FldSortingForm(true), "$a" + a + " $d" + d + " $q" + q + " $c" + c);
  EXPECT_EQ(rec.SfdPointer(), current);

  rec.FldAdd("610", "20", Dollars("$aBody$kSelections"));
  rec.SfdFindFirst("k");
  const std::string k = rec.SfdSortingForm(false);
  // $k is set off by two blanks, where $d and $q above get one.
  EXPECT_NE(rec.FldSortingForm(false).find("  $k" + k), std::string::npos);
  rec.FldPointer(-1);
  EXPECT_EQ(rec.FldSortingForm(false), "");
}

TEST(RecordFieldText, SubfieldHTakesTheTitlesPunctuation) {
  // A value without brackets gets them, and the title's closing mark moves behind $h. That mark
  // replaces anything after the bracket: [map] extra becomes [map] : after Title :, but stays
  // whole when the title has no mark. An existing $h blocks the insertion.
  struct Case {
    const char* field;
    const char* h;
    const char* after;
  } const cases[] = {
      {"$aTitle /$cBy me.", "videorecording", "$aTitle$h[videorecording] /$cBy me."},
      {"$aTitle", "videorecording", "$aTitle$h[videorecording]."},
      {"$aTitle :$bsub", "[map] extra", "$aTitle$h[map] :$bsub"},
      {"$aTitle$bsub", "[map] extra", "$aTitle$h[map] extra$bsub"},
      {"$aTitle$h[old]", "new", "$aTitle$h[old]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    Utf8MarcRecordClass rec;
    rec.NewRecord("a", "m");
    rec.FldAdd("245", "10", Dollars(c.field));
    rec.FldInsertSubfieldH(c.h);
    EXPECT_EQ(Show(rec.FldText()), c.after);
  }
  Utf8MarcRecordClass rec;
  rec.NewRecord("a", "m");
  rec.FldAdd("740", "02", Dollars("$aOther title."));
  rec.FldInsertSubfieldH("sound recording");
  EXPECT_EQ(Show(rec.FldText()), "$aOther title$h[sound recording].");
}

TEST(RecordFieldText, RatExtendedCanIgnoreCase) {
  Utf8MarcRecordClass rec;
  // The result is the 1-based position of the last match, 5 for the second bc in Abcabc, and 0
  // when there is none or the search text is empty. Case counts unless 1 is passed.
  EXPECT_EQ(rec.RatExtended("Abcabc", "BC", 1), 5);
  EXPECT_EQ(rec.RatExtended("Abcabc", "BC"), 0);
  EXPECT_EQ(rec.RatExtended("Abcabc", "bc"), 5);
  EXPECT_EQ(rec.RatExtended("Abcabc", "", 1), 0);
  EXPECT_EQ(rec.RatExtended("ab", "abc", 1), 0);
  EXPECT_EQ(rec.RatExtended("ABC", "abc", 1), 1);
}

}  // namespace
}  // namespace quillmend::marc
