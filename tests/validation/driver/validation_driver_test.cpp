/*
 * Runs whole records through the validator and checks the errors, the changes and the record that
 * comes out. A test sets options, loads rules, passes a record to MarcRecordIn and calls
 * ValidateMarcRecord, whose result tells whether the record was modified; Errors and Changes then
 * give the two lists as strings. A message starts with the number of the configured rule, or with
 * a negative number when the validator raised it by itself, followed by the tag. Both lists are
 * sorted by tag, so the expected order is often not the order in which the faults were found.
 */
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using run_testing::BuildRecord;
using run_testing::Changes;
using run_testing::Errors;
using run_testing::Field;
using run_testing::Validator;
using A = OrvikRuleAccess;

using run_testing::Book;
// Records made with BuildRecord must name their 008; Book puts in a 001 and an 008 itself.
constexpr std::string_view k008 = run_testing::kBook008;

TEST(FieldWalk, ControlFieldsRepeatAndMandatoryFields) {
  Validator v;
  v->TestFixedFields(true);
  v->TestVariableFields(true);
  v.LoadRules("");
  // The table is filled after the load, so that these entries are the ones the validation sees.
  run_testing::SetVariableFields(A::B(*v), {Field("245", "N", "aN*", "", "1*", "0*")});
  // 245 is in the record and 100 is not, so one message is expected from this list.
  A::B(*v).MandatoryFields = "245 100";
  // The record object keeps one 008 of two; two 006 are no fault, and the
  // 041 is not validated here (its table has no entry).
  v->MarcRecordIn(BuildRecord({"001 1", "001 2", "006 a", "006 a", "008 " + std::string(k008), "041 0  $aengfre",
                               "245 10 $aT"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("-11 001 0/0 9:9 001 not repeatable",
                                      "-13 100 0/0 9:9 Required field 100 not present in record"));
}

TEST(FieldWalk, The005Test) {
  struct Case {
    std::string text;
    std::string faults;
    bool length_error;
  };
  // Faults of content are joined by tabs in one text, while a wrong length is an error in the list
  // and leaves that text empty. 2024 is a leap year and 2023 is not, so February 29 passes in the
  // first case and fails in the second. A day of 32 draws two faults, one for its range and one
  // for its month. With month 13 no fault is given for the day.
  const std::vector<Case> cases = {
      {"20240229123000.0", "", false},
      {"20230229123000.0", "Days portion of 005 field (20230229123000.0) does not correspond to month portion", false},
      {"2024010112300", "", true},
      {"19640101000000.0", "Year portion of 005 field (19640101000000.0) improper", false},
      {"20241301250000.0",
       "Month portion of 005 field (20241301250000.0) improper\tHours portion of 005 field (20241301250000.0) improper",
       false},
      {"20240101000000x0", "Unrecognized character (x) in 005 field", false},
      {"2024010100000000", "Decimal point required in 005 field (0)", false},
      {"20240132236000.0",
       "Days portion of 005 field (20240132236000.0) improper\tDays portion of 005 field (20240132236000.0) does not "
       "correspond to month portion\tMinutes portion of 005 field (20240132236000.0) improper",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new validator for each case keeps the error count from adding up over the loop.
    Validator v;
    A::ReadAdditionalConfiguration(*v);
    A::Validate005(*v, c.text);
    EXPECT_EQ(A::Faults005(*v), c.faults);
    EXPECT_EQ(v->ErrorMessageCount(), c.length_error ? 1 : 0);
  }
  Validator v;
  // With this setting a 005 of zeros counts as empty, so its month and day of 00 are no faults.
  v->IgnoreEmpty005Field(true);
  A::Validate005(*v, "00000000000000.0");
  EXPECT_EQ(A::Faults005(*v), "");
}

TEST(ValidationDriver, The005IsRenewedInAModifiedRecordAndReportedOtherwise) {
  Validator v;
  v->TestFixedFields(true);
  v->Test005(true);
  v->Replace005IfRecordModified(true);
  // The rule sets the second indicator of 245 to 4. A record that has 10 there is modified; one
  // that has 14 already is not.
  v.LoadRules("[ForceRules]\n1=BDFMPSU 245 F 245:2=4\n");
  v->MarcRecordIn(Book({"005 1964", "245 10 $aThe title"}));
  EXPECT_TRUE(v->ValidateMarcRecord());
  // A wrong length is reported at once; the other faults go with the old 005.
  EXPECT_THAT(Errors(*v), ElementsAre("-43 005 0/0 9:9 Length of 005 field (1964) improper"));
  const std::vector<std::string> changes = Changes(*v);
  // One change is the indicator, the other the 005, which comes first by its tag.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], "-7 005 0/0 1:1 005 field changed");
  ASSERT_TRUE(A::Record(*v).FldFindFirst("005"));
  // The new 005 holds the time of the run, so its shape is checked and not its value.
  EXPECT_TRUE(std::regex_match(A::Record(*v).FldText(), std::regex("[0-9]{14}\\.0")));

  // The indicator is right already, so nothing changes and no 005 is added for the validation
  // itself.
  v->MarcRecordIn(Book({"245 14 $aThe title"}));
  EXPECT_FALSE(v->ValidateMarcRecord());
  v->MarcRecordIn(Book({"245 10 $aThe title"}));
  v->ValidateMarcRecord();
  EXPECT_EQ(Changes(*v)[0], "-7 005 0/0 1:1 005 field added");

  // Here the record stays unmodified and keeps its 005, so the fault in the year is reported
  // beside the length. In the first record it was not, because the field was replaced.
  v->MarcRecordIn(Book({"005 1964", "245 14 $aThe title"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("-43 005 0/0 9:9 Length of 005 field (1964) improper",
                                      "-43 005 0/0 9:9 Year portion of 005 field (1964) improper"));
}

TEST(ValidationDriver, BothListsAreSortedByTagThenOffset) {
  Validator v;
  // The rules are numbered against the order of their tags. Rule 3 fires because the record has no
  // 110, and its message is still sorted under 110.
  v.LoadRules(
      "[TestRules]\n"
      "1=B 245 T 246 1 From 245\n"
      "2=B 100 T 700 1 From 100\n"
      "3=B 110! T 710 1 From nothing\n");
  v->MarcRecordIn(Book({"100 1  $aSmith", "245 10 $aThe title"}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("2 100 0/0 1:1 From 100", "3 110 0/0 1:1 From nothing", "1 245 0/0 1:1 From 245"));
}

TEST(ValidationDriver, AllObsoleteBackdatesTheRecordForThePassOnly) {
  Validator v;
  v->ReportObsolete(true);
  v->ReportAllObsolete(true);
  v->IncludeDateOfCreationInObsoleteMessages(true);
  // A test line reports when its condition is not met, so silence from this rule shows that the
  // 008 read 601231 while the rules ran.
  v.LoadRules("[TestRules]\n1=B 245 T 008/00-05=601231 1 Not backdated\n");
  const std::string record = Book({"245 10 $aThe title"});
  v->MarcRecordIn(record);
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), IsEmpty());
  // The earlier date must not reach the output: the record comes out byte for byte as it went in,
  // with 900101 in its 008.
  EXPECT_EQ(v->MarcRecordOut(), record);
  EXPECT_EQ(A::Record(*v).Get008Value(0, 6), "900101");
  EXPECT_EQ(A::ComparisonYear(*v), "1990");
  EXPECT_TRUE(v->IncludeDateOfCreationInObsoleteMessages());

  // A validation that fails in a step puts everything back all the same.
  std::string broken = record;
  // Counted back over the record terminator, the field terminator and the "e", this is the "l" of
  // "title". E2 opens a sequence of three bytes in UTF-8, and the "e" after it cannot continue
  // one.
  broken[broken.size() - 4] = '\xe2';  // no UTF-8, though the leader says so
  EXPECT_THROW(v->MarcRecordIn(broken), ComponentError);
  // The record is still held after the failed load, so validating it throws too; the checks after
  // this show the date and the setting restored on that path as well.
  EXPECT_THROW(v->ValidateMarcRecord(), ComponentError);
  EXPECT_EQ(A::Record(*v).Get008Value(0, 6), "900101");
  EXPECT_TRUE(v->IncludeDateOfCreationInObsoleteMessages());

  // Without an 008 the comparison year of the record comes back.
  v->MarcRecordIn(BuildRecord({"001 1", "245 10 $aThe title"}));
  v->ValidateMarcRecord();
  // 2000, not the 1990 that the record before had.
  EXPECT_EQ(A::ComparisonYear(*v), "2000");
}

TEST(ValidationDriver, FieldOrderIsReportedOnlyWhenNotMended) {
  const std::string unordered = Book({"650  0 $aFishes", "245 10 $aThe title"});
  // The same record is run twice. With changes allowed, the order is put right and the record
  // counts as modified, without an error; with MakeNoChange the fault can only be reported.
  for (const bool no_change : {false, true}) {
    SCOPED_TRACE(no_change);
    Validator v;
    v.LoadRules("");
    v->MakeNoChange(no_change);
    v->MarcRecordIn(unordered);
    v->ValidateMarcRecord();
    if (no_change) {
      EXPECT_THAT(Errors(*v), ElementsAre("-39     0/0 9:9 Fields out of order in directory"));
    } else {
      EXPECT_THAT(Errors(*v), IsEmpty());
      EXPECT_TRUE(v->MarcRecordModified());
    }
  }
}

// The tags of a record's directory, in order.
std::string DirectoryTags(std::string_view record) {
  std::string tags;
  // The first field terminator closes the directory. The record must have one, since the loop
  // takes its limit from it.
  const std::size_t end = record.find('\x1e');
  // The leader takes 24 bytes and each directory entry 12, of which the first three are the tag.
  // With three fields the directory ends at 60 and entries are read at 24, 36 and 48.
  for (std::size_t at = 24; at + 12 <= end; at += 12) {
    tags += (tags.empty() ? "" : " ") + std::string(record.substr(at, 3));
  }
  return tags;
}

TEST(ValidationDriver, WhatTheRecordObjectMovesIntoOrderIsSaidAsAChange) {
  // The 040's $e belongs after its $c, and the 651 after the 245: the load
  // mends both, and its note says the second. Under field-order rules that
  // place the 6XX by their second indicator, a rule that sets it moves the
  // 650 "Fishes" after "Birds".
  const std::string record =
      Book({"040    $aDLC$beng$erda$cDLC", "651  0 $aOhio.", "245 10 $aThe title", "650  0 $aFishes.",
            "650  4 $aBirds."});
  const std::string rules = "[ForceRules]\n1=BDFMPSU 650 F 650:2=7\n";
  const std::string c040 = "-6 040 0/0 1:1 Subfields put in order in 040";
  const std::string c650 = "1 650 1/0 1:1 Indicator 2 in 650 field changed to '7'";
  struct Case {
    bool by_second_indicator;
    std::vector<std::string> changes;
    bool birds_first;
  };
  // The message about field order has a tag of blanks and so sorts before the 040. It is expected
  // only where the rule itself moves a field; the moves made at the load are told by the repair
  // text.
  for (const Case& c : {Case{false, {c040, c650, c650}, false},
                        Case{true, {"-2     0/0 1:1 Field order changed", c040, c650, c650}, true}}) {
    SCOPED_TRACE(c.by_second_indicator);
    Validator v;
    v.LoadRules(rules);
    if (c.by_second_indicator) {
      // Methods 6 (by tag) and 3 (by second indicator).
      marc::Utf8MarcRecordClass& held = A::Record(*v);
      // The order in force is cleared first, then replaced by ranges that cover 001 to 999 without
      // a gap. This has to happen before MarcRecordIn, which already sorts the fields.
      held.ClearFldOrder("B");
      held.SetFldOrder("B", "001", "599", 6);
      held.SetFldOrder("B", "600", "699", 3);
      held.SetFldOrder("B", "700", "999", 6);
    }
    v->MarcRecordIn(record);
    EXPECT_THAT(v->MarcRecordInRepairText(), HasSubstr("Fields: put in the order"));
    EXPECT_TRUE(v->ValidateMarcRecord());
    EXPECT_EQ(Changes(*v), c.changes);
    const std::string out = v->MarcRecordOut();
    // The tags are the same in both cases, as the two 650s cannot be told apart here; the next
    // check compares their texts.
    EXPECT_EQ(DirectoryTags(out), "001 008 040 245 651 650 650");
    EXPECT_EQ(out.find("Birds.") < out.find("Fishes."), c.birds_first);
  }

  // Nothing moves, and nothing of it is said, in a run that only reports.
  Validator report;
  report.LoadRules(rules);
  // The load still mends this record, but with MakeNoChange none of that may show up as a change.
  report->MakeNoChange(true);
  report->MarcRecordIn(record);
  report->ValidateMarcRecord();
  EXPECT_THAT(Changes(*report), IsEmpty());
}

TEST(ValidationDriver, ADissertationNoteTheWriteReCastsIsSaidInAModifiedRecord) {
  const std::string record = Book({"100 1  $aMe.", "245 00 $aThe title",
                                   "502    $aThesis (Ph. D.)--University of Poland, 1975.",
                                   "502    $aNot a note the parser reads."});
  struct Case {
    std::string rules;
    bool no_change;
    std::vector<std::string> changes;
  };
  const std::string title = "1 245 0/0 1:1 Indicator 1 in 245 field changed to '1'";
  // The note is recast only in a record that something else has modified, here the first indicator
  // of 245. With no rule, or with MakeNoChange, the list stays empty. The second 502 cannot be
  // parsed and gets no message in the first case either.
  for (const Case& c : {Case{"[ForceRules]\n1=BDFMPSU 245 F 245:1=1\n", false,
                             {title, "-10 502 0/0 1:1 Dissertation note put in subfields $b, $c, $d"}},
                        Case{"", false, {}}, Case{"[ForceRules]\n1=BDFMPSU 245 F 245:1=1\n", true, {}}}) {
    SCOPED_TRACE(c.rules + (c.no_change ? " reporting only" : ""));
    Validator v;
    v.LoadRules(c.rules);
    v->MakeNoChange(c.no_change);
    v->MarcRecordIn(record);
    v->ValidateMarcRecord();
    EXPECT_EQ(Changes(*v), c.changes);
  }
}

TEST(ValidationDriver, CharactersNotWantedByScope) {
  struct Case {
    std::string list;
    std::vector<std::string> errors;
    std::string text_245;
  };
  // The literal is split after \x1f because a hex escape takes every hex digit that follows, and
  // "a" and "b" are hex digits.
  const std::string t245 = "\x1f" "a#One\x1f" "b#Two";
  // An entry is the character, its name, an optional replacement and an optional scope in braces.
  // The minus sign works in opposite ways: {245/a} exempts that subfield and {-245/a} limits the
  // entry to it, whereas {245} limits the entry to the field and {-245} exempts it. With a
  // replacement the text is changed and no error is given. In the first case $b is reported before
  // $a.
  const std::vector<Case> cases = {
      {"#/hash", {"-42 245 0/0 9:9 Invalid character (hash) in 245/b", "-42 245 0/0 9:9 Invalid character (hash) in 245/a"}, t245},
      {"#/hash{245/a}", {"-42 245 0/0 9:9 Invalid character (hash) in 245/b"}, t245},
      {"#/hash{-245/a}", {"-42 245 0/0 9:9 Invalid character (hash) in 245/a"}, t245},
      {"#/hash{245}", {"-42 245 0/0 9:9 Invalid character (hash) in 245"}, t245},
      {"#/hash{-245}", {}, t245},
      {"#/hash/*", {}, "\x1f" "a*One\x1f" "b*Two"},
      {"#/hash/*{245/a}", {}, "\x1f" "a#One\x1f" "b*Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Validator v;
    v.LoadRules("");
    v->BibCharactersNotWanted(c.list);
    v->MarcRecordIn(Book({"245 10 $a#One$b#Two", "880 10 $6245-00$a#One"}));
    v->ValidateMarcRecord();
    EXPECT_EQ(Errors(*v), c.errors);
    ASSERT_TRUE(A::Record(*v).FldFindFirst("245"));
    EXPECT_EQ(A::Record(*v).FldText(), c.text_245);
    ASSERT_TRUE(A::Record(*v).FldFindFirst("880"));
    // The 880 keeps its "#" in each case, even where the 245 it is linked to is changed.
    EXPECT_EQ(A::Record(*v).FldText(), "\x1f" "6245-00\x1f" "a#One");
  }
}

TEST(ValidationDriver, ARecordTranslatedAtIntakeIsReportedChangedAfterTheSortedChanges) {
  Validator v;
  v.LoadRules("[ForceRules]\n1=BDFMPSU 245 F 245:1=0\n");
  v->CharacterSetIn("M");
  v->CharacterSetOut("U");
  // MARC-8: the acute (E2) before its letter.
  v->MarcRecordIn(run_testing::BuildRecord({"001 77", "008 " + std::string(k008), "245 10 $aCaf\xe2" "e."},
                                           marc::testing::kMarc8Leader));
  EXPECT_TRUE(v->ValidateMarcRecord());
  // Its tag of three blanks would sort first: it comes after the sort.
  EXPECT_THAT(Changes(*v), ElementsAre("1 245 0/0 1:1 Indicator 1 in 245 field changed to '0'",
                                       "-1     0/0 1:1 Character set translated"));
  marc::Utf8MarcRecordClass out(v.context);
  out.MarcRecordIn(v->MarcRecordOut());
  // Leader position 9 is "a" for Unicode, so the output says itself that it was translated.
  EXPECT_EQ(out.Leader().substr(9, 1), "a");
  ASSERT_TRUE(out.FldFindFirst("245"));
  // In Unicode the accent follows its letter: E2 before the "e" has become CC 81, U+0301, after
  // it.
  EXPECT_EQ(out.FldText(), "\x1f" "aCafe\xcc\x81.");
}

TEST(ValidationDriver, TheRecordObjectsSubfieldTestsReportEachOfTheirMessages) {
  // Each of the three tests fills its own messages: a report that read
  // them before the test had run would show an earlier text or none.
  Validator v;
  v.LoadRules("");
  v->TestForBlankSubfieldCodes(true);
  v->TestForSubfieldsThatNormalizeToNothing(true);
  v->TestLeadingSubfieldCode(true);
  // Each field sets off one test: the 245 starts with $b, the 500 has a blank as its subfield
  // code, and the $x of the 650 holds nothing but a full stop.
  v->MarcRecordIn(Book({"245 10 $bGr\xc3\xbc\xc3\x9f" "e aus K\xc3\xb6ln /$cvon J\xc3\xbcrgen M\xc3\xbcller.",
                        "500    $ Enth\xc3\xa4lt Register.", "650  0 $aFishes$x.$vMaps."}));
  v->ValidateMarcRecord();
  EXPECT_THAT(Errors(*v), ElementsAre("-56 245 0/0 0:0 245 began with unexpected subfield $b",
                                      "-55 500 0/0 0:0 500 has 'blank' subfield",
                                      "-37 650 0/0 9:9 650 $x normalizes to nothing"));
}

TEST(ValidationDriver, TheTraceNamesEveryStepItPasses) {
  Validator v;
  const std::string trace_folder = v.scratch.path() + "/trace/";
  std::filesystem::create_directories(trace_folder);
  // The settings must be on disk before the object under test is built. The one inside v exists
  // already, so a second one is made from the same context.
  run_testing::WriteFile(v.context.settings_folder + "/ORVIK.INI",
                         "[General]\nDebuggingTurnedOn=TRUE\nDebuggingPath=" + trace_folder + "\n");
  OrvikClassUtf8 o(v.context);
  o.ConfigurationFilePath(v.Folder());
  v.Write("bibvalid.cfg", "");
  A::LoadRulesOnly(o);
  o.MarcRecordIn(Book({"245 10 $aThe title"}));
  o.ValidateMarcRecord();
  const std::string trace = run_testing::ReadFile(trace_folder + "OrvikDebugging.txt");
  std::vector<std::string> steps;
  const std::string stars = "***********************\r\n";
  // A step is written on the line below a row of asterisks, so the line after each such row is
  // looked at.
  for (std::size_t at = trace.find(stars); at != std::string::npos; at = trace.find(stars, at + 1)) {
    const std::size_t from = at + stars.size();
    const std::string line = trace.substr(from, trace.find("\r\n", from) - from);
    // A row that closes a heading may be followed by a blank line or by another row; neither is a
    // step.
    if (!line.empty() && line[0] != '*') steps.push_back(line);
  }
  // The order is part of the check: moving, adding or dropping a step in the driver means changing
  // this list.
  EXPECT_THAT(steps, ElementsAre("MVMR entry with:", "Ready for PCC checks", "Through RDA", "Through linking fields",
                                 "Through blank subfield codes", "Through normalize to nothing",
                                 "Through leading subfield code", "Through authority duplication",
                                 "Through missing references", "Through expansions, etc.", "Through 505",
                                 "Through abbreviations, etc.", "Through parentheses in $a", "Through force actions", "Through ISBN and OCLC", "Through series duplication",
                                 "Through subfield $6", "Through linking field test",
                                 "Through bibliographic punctuation", "Through MARC checks", "Through diacritics",
                                 "Through fancy cleanup", "Through MARC test actions", "Through 041 repeatability",
                                 "MVMR exit"));
  EXPECT_THAT(trace, HasSubstr("MVMR exit\r\n"));
}

}  // namespace
}  // namespace quillmend::validation
