/*
 * Checks how leader positions 6 and 7 settle a record's format, and which edits to the leader and
 * the fixed fields are taken, ignored or answered with an exception. Records are made with
 * NewRecord or loaded from built bytes, changed, and read back through the leader, the format code
 * and the field text. ChangeFixedField and GetFixedField name no tag and work on the current
 * field, so the FldAdd before them decides what they touch.
 */
#include "marc/utf8_marc_record.h"

#include <string>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;

TEST(RecordLeader, NewRecordBuildsLeader005And008) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  EXPECT_EQ(r.Leader(), "00000nam a2200000n  4500");
  EXPECT_EQ(r.MarcRecordFormat(), "B");
  EXPECT_EQ(r.FldTag(), "008") << "the 008 is current";
  const std::string f008 = r.FldText();
  EXPECT_EQ(f008.size(), 40u);
  ASSERT_TRUE(r.FldFindFirst("005"));
  const std::string stamp = r.FldText();
  EXPECT_EQ(stamp.size(), 16u);
  EXPECT_TRUE(stamp.ends_with(".0"));
  // The 005 has a four-digit year and the 008 a two-digit one, so the century is skipped: 19991231
  // in the stamp matches 991231.
  EXPECT_EQ(f008.substr(0, 6), stamp.substr(2, 6));
  // Nothing was loaded, so there is no incoming record to give back.
  EXPECT_EQ(r.MarcRecordIn(), "");

  Utf8MarcRecordClass h;
  h.NewRecord("y", "m");
  // The level 'm' was passed, but a holdings leader keeps position 7 blank.
  EXPECT_EQ(h.Leader()[7], ' ');
  EXPECT_EQ(h.MarcRecordFormat(), "H");
  const std::string h008 = h.FldText();
  ASSERT_EQ(h008.size(), 32u);
  // The holdings 008 carries the date twice, at its start and in its last six characters.
  EXPECT_EQ(h008.substr(26, 6), h008.substr(0, 6));

  Utf8MarcRecordClass a;
  a.NewRecord("z", "");
  EXPECT_EQ(a.MarcRecordFormat(), "A");
  EXPECT_FALSE(a.IsAuthority()) << "IsAuthority tells about the last load";
}

TEST(RecordLeader, ChangeLeaderValueGuard) {
  // Position 6 may change only within what the record already is: 'a' to 't' stays bibliographic,
  // 'a' to 'v' would not. A value must also fit whole: two characters at 23 would reach past the
  // 24 of the leader.
  const struct {
    const char* name;
    const char* leader06;
    int position;
    const char* value;
    const char* want06_09;
    const char* want_format;
  } cases[] = {
      {"bibliographic to holdings refused", "a", 6, "v", "am a", "B"},
      {"bibliographic to text allowed", "a", 6, "t", "tm a", "B"},
      {"authority cannot change", "z", 6, "a", "zm a", "A"},
      {"empty value changes nothing", "a", 6, "", "am a", "B"},
      {"past the end changes nothing", "a", 23, "00", "am a", "B"},
      {"level s makes a serial", "a", 7, "s", "as a", "S"},
      {"09 other than a becomes blank", "a", 9, "x", "am  ", "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    std::string leader(testing::kBibLeader);
    // Set before the load, so that the change is judged against the type the record came in with.
    leader[6] = c.leader06[0];
    try {
      r.MarcRecordIn(BuildRecord({"245 10 $aA title long enough to be a record"}, leader));
      r.ChangeLeaderValue(c.position, c.value);
    } catch (const ComponentError&) {
      // Leaving UTF-8 needs the translation that is not available yet.
      EXPECT_EQ(c.position, 9);
      // The leader is not compared after an exception; only the case for position 9 may get here.
      continue;
    }
    EXPECT_EQ(r.Leader().substr(6, 4), c.want06_09);
    EXPECT_EQ(r.MarcRecordFormat(), c.want_format);
  }
}

TEST(RecordLeader, LeaderSetterKeeps24CharactersAndRecomputesTheFormat) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  // 29 characters, cut to the first 24. The nine characters of the next call are too few and leave
  // the leader as it was.
  r.Leader("01234nzm a2200000n  4500EXTRA");
  EXPECT_EQ(r.Leader(), "01234nzm a2200000n  4500");
  EXPECT_EQ(r.MarcRecordFormat(), "A");
  r.Leader("too short");
  EXPECT_EQ(r.Leader(), "01234nzm a2200000n  4500");
  // The first five characters are the record length and are left out. The base address 00049 is
  // the leader's 24, two directory entries of 12 for the 005 and 008, and a terminator.
  EXPECT_EQ(r.MarcRecordOut().substr(5, 19), "nzm a2200049n  4500");
}

TEST(RecordLeader, FormatCodes) {
  const struct {
    const char* leader;
    const char* code;
  } cases[] = {{"as", "S"}, {"a", "B"}, {"ai", "S"}, {"t", "B"}, {"c", "M"}, {"e", "P"},
               {"g", "F"},  {"m", "D"}, {"p", "U"},  {"u", "H"}, {"z", "A"}, {"q", "Q"},
               {"w", "W"},  {" ", "?"}, {"00000nam a2200000 a 4500", "B"}};
  Utf8MarcRecordClass r;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.leader);
    // One or two characters are read as type and level, a full leader at positions 6 and 7: 'as'
    // and 'ai' are serials, while the 'am' inside the long one gives B.
    EXPECT_EQ(r.SetFormatCode(c.leader), c.code);
  }
  EXPECT_EQ(r.SetFormatCode(""), "?") << "an empty record";
  EXPECT_TRUE(r.SerialBibliographicRecord("ai"));
  // Three characters are neither type and level nor a full leader, so the 'ai' at the start does
  // not count.
  EXPECT_FALSE(r.SerialBibliographicRecord("aib"));
  EXPECT_THROW(r.GetLeaderValue(-1, 2), ComponentError);
}

TEST(RecordLeader, NucAndItsLocalList) {
  Utf8MarcRecordClass r;
  r.Nuc("  DLC   CtY ");
  EXPECT_EQ(r.Nuc(), "DLC CtY");
  r.Nuc("");
  EXPECT_EQ(r.Nuc(), "");
  r.NationalAuthorityInstitutions(" dlc  nlm ");
  EXPECT_EQ(r.NationalAuthorityInstitutions(), r.NormString(" dlc  nlm ", true, "V"));
}

TEST(RecordLeader, NationalAuthorityRecord) {
  Utf8MarcRecordClass r;
  // Starts filled, so that the failed call is seen to empty it.
  std::string number = "x";
  r.NewRecord("a", "m");
  EXPECT_FALSE(r.NationalAuthorityRecord(number));
  EXPECT_EQ(number, "");
  std::string leader(testing::kBibLeader);
  leader[6] = 'z';
  r.MarcRecordIn(BuildRecord({"010    $an  79021234", "100 1  $aSmith, John"}, leader));
  ASSERT_TRUE(r.NationalAuthorityRecord(number));
  // The number comes with its tag and subfield code, and the blanks inside the 010 are kept.
  EXPECT_EQ(number, Dollars("010: $an  79021234"));
}

// ---- Fixed fields -------------------------------------------------------------

TEST(RecordFixed, Get008AndChange008Bounds) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  const std::string f008 = r.FldText();
  EXPECT_EQ(r.Get008Value(35, 5), f008.substr(35, 5));
  // 35 and 5 end exactly at the 40th character; starting at 36 would need a 41st, and the answer
  // is empty, not the four that exist.
  EXPECT_EQ(r.Get008Value(36, 5), "");
  r.Change008Value(7, "1999");
  EXPECT_EQ(r.Get008Value(7, 4), "1999");
  // Three characters at 38 overrun the end, so none is written, not even the two that would fit.
  r.Change008Value(38, "abc");
  EXPECT_EQ(r.Get008Value(38, 2), f008.substr(38, 2));
  Utf8MarcRecordClass h;
  h.NewRecord("y", "m");
  EXPECT_EQ(h.Get008Value(35, 5), "") << "a 32-character 008 has nothing there";
  Utf8MarcRecordClass none;
  none.MarcRecordIn(BuildRecord({"245 10 $aA title long enough to be a record"}));
  // Without an 008 the change neither throws nor creates one.
  none.Change008Value(0, "x");
  EXPECT_EQ(none.Get008Value(0, 1), "");
}

TEST(RecordFixed, Default008Templates) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.Default008("B", "991231"), "991231n                      000 0     d");
  EXPECT_EQ(r.Default008("H", "991231"), "9912310u    8   1001uu   0000000");
  // Community information (Q) and classification (W) 008s.
  EXPECT_EQ(r.Default008("Q", "991231"), "991231uuuuuuunk");
  EXPECT_EQ(r.Default008("W", "991231"), "991231aaaaaaaa");
  EXPECT_EQ(r.Default008("X", "991231"), "");
  // A date of other than six characters must not shorten the field.
  EXPECT_EQ(r.Default008("B", "1999").size(), 40u);
}

TEST(RecordFixed, ChangeFixedFieldBuildsSkeletons) {
  Utf8MarcRecordClass r;
  r.NewRecord("a", "m");
  r.FldAdd("007", "", "");
  // On an empty 007 the first character chooses the length of the skeleton: 'c' gives 14
  // characters, 'm' below gives 23.
  r.ChangeFixedField(0, 1, "c");
  EXPECT_EQ(r.FldText(), "c" + std::string(13, ' '));
  r.FldAdd("007", "", "");
  r.ChangeFixedField(0, 1, "m");
  EXPECT_EQ(r.FldText(), "m" + std::string(16, ' ') + "||||||");
  EXPECT_EQ(r.GetFixedField(0, 1), "m");
  r.FldAdd("500", "  ", Dollars("$aNote"));
  // A 500 is not a fixed field, so the write is ignored and the read gives nothing.
  r.ChangeFixedField(0, 1, "x");
  EXPECT_EQ(r.FldText(), Dollars("$aNote"));
  EXPECT_EQ(r.GetFixedField(0, 1), "");
}

}  // namespace
}  // namespace quillmend::marc
