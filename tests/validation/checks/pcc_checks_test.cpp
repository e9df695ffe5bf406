/*
 * Runs the PCC pass over authority and book records and checks the notes, coded positions and
 * messages it leaves. For authorities it adds 667 notes and updates 008 positions according to the
 * headings and references. For books it compares Leader/17, 008/39, 042 and 039 under the input
 * model, then converts the record when an output model is set. The tests set the models and the
 * report-only switch before loading, and load before calling the pass.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/field_checks_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using check_testing::BuildRecord;
using check_testing::Changes;
using check_testing::Errors;
using check_testing::Lines;
using check_testing::Validator;
using C = OrvikFieldCheckAccess;

// The 008 is a parameter so that a test can preset single positions and see which of them the pass
// changes.
std::string Authority(std::vector<std::string> lines, std::string_view f008 = check_testing::kAuthority008) {
  lines.insert(lines.begin(), {"001 5", "008 " + std::string(f008)});
  return BuildRecord(lines, check_testing::kAuthorityLeader);
}

std::string Book(char l17, std::vector<std::string> lines, char f39 = 'd') {
  // The first 24 characters of a MARC record are its leader, so an empty record supplies a default
  // one in which just position 17 is replaced.
  std::string leader(run_testing::BuildRecord({}).substr(0, 24));
  leader[17] = l17;
  std::string f008(check_testing::kBook008);
  // Position 39, the cataloging source, is the last of the 40 in a book 008, so the constant must
  // have its full length.
  f008[39] = f39;
  lines.insert(lines.begin(), {"001 7", "008 " + f008});
  return BuildRecord(lines, leader);
}

TEST(PccAuthority, NonLatinReferencesGetTheirNoteOnce) {
  Validator v;
  v->PccModelIn("P");
  C::Load(*v, Authority({"100 1  $aTolstoy, Leo", "400 1  $aТолстой, Лев", "400 1  $aТолстой, Л.",
                         "400 1  $wnnaa$aТолстой"}));
  C::Pcc(*v);
  EXPECT_TRUE(C::Modified(*v));
  EXPECT_EQ(C::Record(*v).Get008Value(29, 1), "b");
  // The suppressed reference ($w/2 "a") is not counted: two make the plural.
  EXPECT_THAT(Lines(*v), ::testing::Contains("667    $aNon-Latin script references not evaluated."));
  // Running the pass on its own result shows that it recognises the note it has already added;
  // without that, each run would append another 667.
  C::Pcc(*v);
  int notes = 0;
  for (const std::string& l : Lines(*v)) notes += l.starts_with("667") ? 1 : 0;
  EXPECT_EQ(notes, 1);
}

TEST(PccAuthority, ConferenceHeadingsWithoutAMeetingGetTheNote) {
  const std::string note =
      "667    $aSee also related access points for individual instances of this conference, which include specific "
      "information about the number, date, or place of individual conferences.";
  struct Case {
    std::string heading;
    bool noted;
  };
  // A heading counts as tied to one meeting when it has a number, date or place, as with $d and $c
  // in the first row or $n in the fifth; $g does not count. A 110 is concerned only if its $b is a
  // conference word.
  const std::vector<Case> cases = {
      {"111 2  $aSymposium on Things$d(1990 :$cParis)", false},
      {"111 2  $aSymposium on Things", true},
      {"111 2  $aSymposium on Things$gsome", true},
      {"110 2  $aRoyal Society.$bAnnual Meeting", true},
      {"110 2  $aRoyal Society.$bAnnual Meeting$n(3rd)", false},
      {"110 2  $aRoyal Society.$bLibrary", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Validator v;
    // The 110 rows depend on this list: "Annual meeting" has to match "Annual Meeting" despite the
    // capital, while "Library" is not in it.
    v.Write("ConferenceWords.txt", "Annual meeting\nCongress\n");
    v->PccModelIn("P");
    C::Load(*v, Authority({c.heading}));
    C::Pcc(*v);
    EXPECT_EQ(!!::testing::Value(Lines(*v), ::testing::Contains(note)), c.noted);
  }
}

TEST(PccAuthority, RdaFamilyNames) {
  struct Case {
    std::string heading;
    std::string f008_14_15;
    bool subject_note;
  };
  // Positions 14 and 15 start as "aa", so a "b" comes from the pass. The plain family name turns
  // 14 to b, and a $0 makes no difference. Adding $c turns 15 instead and brings the subject note;
  // a $t after that leaves both alone.
  const std::vector<Case> cases = {
      {"100 3  $aMedici (Family)", "ba", false},
      {"100 3  $aMedici (Family)$0n123", "ba", false},
      {"100 3  $aMedici (Family)$cItaly", "ab", true},
      {"100 3  $aMedici (Family)$cItaly$tLetters", "aa", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    Validator v;
    v->PccModelIn("P");
    std::string f008(check_testing::kAuthority008);
    // Goes with the $erda of the 040: code z in 008/10 says that the rules used are named there.
    f008[10] = 'z';
    f008[14] = 'a';
    f008[15] = 'a';
    C::Load(*v, Authority({"040    $aDLC$beng$erda", c.heading}, f008));
    C::Pcc(*v);
    EXPECT_EQ(C::Record(*v).Get008Value(14, 2), c.f008_14_15);
    EXPECT_EQ(!!::testing::Value(Lines(*v), ::testing::Contains(::testing::HasSubstr("SUBJECT USAGE"))),
              c.subject_note);
  }
}

TEST(PccAuthority, AReportOnlyRunChangesNothing) {
  Validator v;
  v->PccModelIn("P");
  v->MakeNoChange(true);
  const std::string record = Authority({"100 1  $aTolstoy, Leo", "400 1  $aТолстой, Лев"});
  C::Load(*v, record);
  C::Pcc(*v);
  EXPECT_FALSE(C::Modified(*v));
  // Compared with the constant's own character, because the same kind of reference sets this
  // position to "b" in a normal run.
  EXPECT_EQ(C::Record(*v).Get008Value(29, 1), std::string(1, check_testing::kAuthority008[29]));
}

TEST(PccBibliographic, EncodingLevelSourceAnd042UnderEachModel) {
  struct Case {
    std::string model;
    char l17;
    char f39;
    std::vector<std::string> fields;
    std::vector<std::string> errors;
  };
  // Under P the level is read from Leader/17, so "7" with a 042 disagrees while "4" or blank does
  // not. Under O a blank level or a 039 with $acore marks the record; the last row shows that an
  // extra $b stops the 039 from counting as core. Source "c" without a 042 gives -32, and a 042
  // with source "d" gives -31.
  const std::vector<Case> cases = {
      {"P", '7', 'c', {"042    $apcc"}, {"-30     0/0 5:9 PCC error: Encoding level and 042 field disagree"}},
      {"P", '4', 'd', {"042    $apcc"}, {"-31     0/0 5:9 PCC error: Cataloging source and 042 field disagree"}},
      {"P", '4', 'c', {}, {"-32     0/0 5:9 PCC error: Encoding level and source call for 042/pcc"}},
      {"P", ' ', 'c', {"042    $apcc"}, {}},
      {"O", '7', 'c', {"042    $apcc"}, {"-30     0/0 5:9 PCC error: 039/core and 042 field disagree"}},
      {"O", ' ', 'c', {"042    $apcc"}, {}},
      {"O", 'K', 'c', {"039    $acore"}, {"-32     0/0 5:9 PCC error: 039/core and source call for 042/pcc"}},
      {"O", 'K', 'c', {"039    $acore$bmore"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model + std::string(1, c.l17));
    Validator v;
    v->PccModelIn(c.model);
    C::Load(*v, Book(c.l17, c.fields, c.f39));
    C::Pcc(*v);
    EXPECT_EQ(Errors(*v), c.errors);
  }
}

TEST(PccBibliographic, ConversionBetweenTheModels) {
  {
    // P to O: the full record becomes core, with "Field order changed".
    Validator v;
    v->PccModelIn("P");
    v->PccModelOut("O");
    C::Load(*v, Book('4', {"042    $apcc", "245 10 $aT"}, 'c'));
    C::Pcc(*v);
    EXPECT_EQ(C::Record(*v).GetLeaderValue(17, 1), " ");
    EXPECT_THAT(Lines(*v), ::testing::Contains("039    $acore"));
    EXPECT_THAT(Changes(*v), ElementsAre("-3     0/0 1:1 Field order changed"));
    EXPECT_TRUE(C::Modified(*v));
  }
  {
    // O to P: the core 039 goes; Leader/17 "7" stays and nothing is said.
    Validator v;
    v->PccModelIn("O");
    v->PccModelOut("P");
    C::Load(*v, Book('7', {"039    $acore", "245 10 $aT"}, 'c'));
    C::Pcc(*v);
    EXPECT_EQ(C::Record(*v).GetLeaderValue(17, 1), "7");
    EXPECT_THAT(Lines(*v), ::testing::Not(::testing::Contains("039    $acore")));
    EXPECT_THAT(Changes(*v), IsEmpty());
    // The flag is set even though the list of changes is empty, so a caller can't take an empty
    // list to mean an untouched record.
    EXPECT_TRUE(C::Modified(*v));
  }
  {
    // Report-only: the tests still speak, nothing is converted.
    Validator v;
    v->PccModelIn("P");
    v->PccModelOut("O");
    v->MakeNoChange(true);
    // Level "7" is chosen because it disagrees with the 042, which gives the run exactly one error
    // to report.
    C::Load(*v, Book('7', {"042    $apcc"}, 'c'));
    C::Pcc(*v);
    EXPECT_EQ(Errors(*v).size(), 1u);
    EXPECT_EQ(C::Record(*v).GetLeaderValue(17, 1), "7");
    EXPECT_FALSE(C::Modified(*v));
  }
}

}  // namespace
}  // namespace quillmend::validation
