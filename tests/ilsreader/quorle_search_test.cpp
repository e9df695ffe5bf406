// The index searches against the indexed fixture catalogue, on each engine:
// standard numbers, headings and subdivisions, bibliographic headings and
// call numbers, and hostile values that must find and change nothing.
#include <sqlext.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "common/ascii.h"
#include "common/component_error.h"
#include "ilsreader/quorle_class7.h"
#include "reader_fixture.h"

namespace quillmend::ilsreader {
namespace {

using testing::Engine;
using testing::LongTitle;
using testing::Raised;
using testing::ReaderUnderTest;
using Search = testing::ReaderTest;

// Every TEST_P in the suite runs once per engine listed here, so each expectation below has to
// hold on SQLite and PostgreSQL alike. The second argument must be the same name that the TEST_P
// lines use.
INSTANTIATE_TEST_SUITE_P(Engines, Search, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         testing::EngineParamName);

// Written as octet escapes, so the value does not depend on the encoding of the source. Each
// letter is a two-octet UTF-8 sequence, and substr() counts octets: a cut inside the name must
// fall on an even offset or it splits a letter.
const std::string kPushkin =
    "\xd0\x9f\xd1\x83\xd1\x88\xd0\xba\xd0\xb8\xd0\xbd, \xd0\x90\xd0\xbb\xd0\xb5\xd0\xba\xd1\x81\xd0\xb0\xd0\xbd\xd0\xb4\xd1\x80";
// The normal form of kPushkin: upper case, with the comma gone and a single blank between the two
// names.
const std::string kPushkinNormal =
    "\xd0\x9f\xd0\xa3\xd0\xa8\xd0\x9a\xd0\x98\xd0\x9d \xd0\x90\xd0\x9b\xd0\x95\xd0\x9a\xd0\xa1\xd0\x90\xd0\x9d\xd0\x94\xd0\xa0";

// Takes a copy, so the caller's vector keeps its order. For searches whose row order is not part
// of the expectation; the comparison is by octets, which suits record numbers of equal length.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Runs the table through the general search, then checks the bibliographic and authority forms,
// the columns they return and what the reader remembers between calls.
TEST_P(Search, StandardNumbersFindTheirIndexEntries) {
  struct Case {
    const char* type;
    const char* tag;
    const char* code;
    std::string number;
    bool truncated, exact;
    // Must be listed in ascending order, because only the found side is sorted before the
    // comparison.
    std::vector<std::string> ids;
  } const cases[] = {
      {"B", "020", "a", "0-306-40615-2", false, false, {"1201"}},
      {"B", "020", "*", "1-23-456789-0", false, false, {}},  // stored with its qualifier
      {"B", "020", "*", "1-23-456789-0", true, false, {"1201"}},
      {"B", "022", "*", "0317-8471", false, false, {"1201"}},
      {"B", "035", "9", "ABC123", false, false, {"1201"}},
      {"B", "035", "a", "(OCoLC)12345", false, false, {"1201"}},
      {"B", "010", "a", " 85012345", false, false, {"1201"}},
      {"B", "020A", "", "0306406152", false, false, {"1201"}},
      {" m", "035", "*", "12%", true, false, {"1204"}},  // "%" is itself, not any text
      {"B", "035", "*", "1_3", true, false, {"1204"}},   // and so is "_"
      {"B", "035", "*", "12%45", false, true, {"1204"}},
      {"A", "010", "*", "n  79021164", false, false, {"2002"}},
      {"A", "035", "a", "(DLC)n 50012345", false, false, {"2005"}},
  };
  // One reader serves all the rows, and it keeps the properties of earlier calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.tag + " " + c.number);
    int set = 0;
    r().SearchStandardNumber(c.type, c.tag, c.code, c.number, set, c.truncated, c.exact);
    // A search without hits must also hand back a positive set number; the row that expects no
    // records passes through here too.
    ASSERT_GT(set, 0);
    EXPECT_EQ(Sorted(Column(set, 1)), c.ids);
  }
  int set = 0;
  // The number is normalised before the lookup: "0-306-40615-2" loses its hyphens and becomes
  // "0306406152". Column 2 then gives the index code "020A", although the call named tag 020 and
  // subfield a separately.
  r().SearchBibStandardNumber("020", "a", "0-306-40615-2", set, false, false);
  EXPECT_EQ(r().StandardNumberNormalized(), "0306406152");
  // CurrentRow reads the row that GetNextRow has fetched, so each new search needs this step
  // before its columns are looked at.
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(2), "020A");
  EXPECT_EQ(r().CurrentRow(3), "0306406152");  // the display form, decoded
  r().SearchAuthStandardNumber("010", "a", "n  79021164", set, false, false);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(2), "010");  // "A10A" read as its tag
  // A later call given only a number keeps the tag, code and switches.
  int again = -1;
  r().SearchAuthStandardNumber("", "", "no such number", again, false, false);
  // The negative set number comes back unchanged, while ResultSet() still names the set of the
  // search before.
  EXPECT_EQ(again, -1);
  EXPECT_EQ(r().StandardNumberTag(), "010");
  EXPECT_EQ(r().ResultSet(), set);
}

// Each refusal is checked by number and by text, as one number can stand for several messages:
// 1022 comes with one wording for bibliographic and another for authority records.
TEST_P(Search, StandardNumberArgumentsAreChecked) {
  int set = 0;
  struct Case {
    const char* type;
    const char* tag;
    const char* code;
    // The expected error number. A combination that does not exist gives an ObjectError, while a
    // tag or code of the wrong length gives kInvalidPropertyValue.
    int number;
    const char* text;
  } const cases[] = {
      {"X", "020", "a", ObjectError(1066), "Unrecognized RecordType code (must be A or B)"},
      {"", "020", "a", ObjectError(1066), "Unrecognized RecordType code (must be A or B)"},
      {"B", "030", "*", ObjectError(1022),
       "Invalid combination of StandardNumberSubfieldCode and StandardNumberTag properties"},
      {"A", "020", "a", ObjectError(1022), "Invalid combination of tag and subfield code"},
      {"B", "12", "a", kInvalidPropertyValue, "Invalid value for StandardNumberTag property"},
      {"B", "020", "ab", kInvalidPropertyValue, "Invalid value for StandardNumberSubfieldCode property"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + c.tag + c.code);
    // A new reader for each row, because tag and code persist between calls and a value left by
    // one row could stand in for an empty one in the next.
    ReaderUnderTest fresh(cat_->Setup());
    const ComponentError e =
        Raised(c.number, [&] { fresh->SearchStandardNumber(c.type, c.tag, c.code, "1", set, false, false); });
    EXPECT_STREQ(e.what(), c.text);
  }
  {
    // With both tag and code empty the missing code is reported (1035); once a code is given, the
    // missing tag is (1034).
    ReaderUnderTest fresh(cat_->Setup());
    // The index codes are worked out before the number is looked at.
    Raised(ObjectError(1035), [&] { fresh->SearchBibStandardNumber("", "", "123", set, false, false); });
    Raised(ObjectError(1034), [&] { fresh->SearchBibStandardNumber("", "a", "123", set, false, false); });
  }
  ReaderUnderTest fresh(cat_->Setup());
  // An empty number and one made of hyphens alone end in the same error, since "---" has nothing
  // left after normalisation.
  Raised(ObjectError(1021), [&] { fresh->SearchBibStandardNumber("020", "a", "", set, false, false); });
  Raised(ObjectError(1021), [&] { fresh->SearchBibStandardNumber("020", "a", "---", set, false, false); });
  // Tag 110 stands for "A10A"; a number of a tag without rules is only trimmed.
  r().SearchAuthStandardNumber("110", "a", " N 79021164 ", set, false, false);
  EXPECT_EQ(Column(set, 1), std::vector<std::string>{"2002"});
}

// Looks first at all the columns of a single row, then at which normal forms are found, and in
// what order, for different switches and index types.
TEST_P(Search, HeadingsAreFoundByTheirNormalForm) {
  int set = 0;
  // The literal is split after "\x1f" because a hex escape takes in every hex digit that follows,
  // and "a" is one. Before "x" no split is needed. The octet is the subfield delimiter, and the
  // letter after it is the subfield code.
  r().SearchHeading("\x1f" "aUnited States\x1fxHistory", set, false, true, "S", "*");
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(4), "UNITED STATES HISTORY");
  EXPECT_EQ(r().CurrentRow(2), "S");
  EXPECT_EQ(r().CurrentRow(3), "a");
  EXPECT_EQ(r().CurrentRow(5), "0");  // its one record is suppressed
  EXPECT_EQ(r().CurrentRow(6), "1");
  EXPECT_EQ(r().CurrentRow(7), "Y");  // the authority's heading too
  // The search is not truncated, so the longer "UNITED STATES HISTORY CIVIL WAR 1861 1865" must
  // not follow.
  EXPECT_FALSE(r().GetNextRow(set));
  struct Case {
    std::string heading;
    bool truncated, include_bibs;
    const char* index_types;
    // Compared unsorted, so the order of the search is tested too. The name with the long title is
    // expected cut to 300 octets: "SMITH JOHNSON " takes 14, which leaves at most 286 for the
    // title.
    std::vector<std::string> normal_forms;  // in the order found
  } const cases[] = {
      {"United States", true, true, "",
       {"UNITED STATES CONGRESS SERIAL SET", "UNITED STATES HISTORY", "UNITED STATES HISTORY CIVIL WAR 1861 1865",
        "UNITED STATES POLITICS AND GOVERNMENT"}},
      {"United States", true, false, "*", {"UNITED STATES HISTORY"}},
      // Each name also with its record's title.
      {"Smith, John", true, true, "N",
       {"SMITH JOHN 1950", "SMITH JOHN 1950 HISTORY OF THINGS", "SMITH JOHNSON",
        ("SMITH JOHNSON " + common::AsciiUpper(LongTitle())).substr(0, 300)}},
      // The blank ends the word.
      {"Smith, John ", true, true, "NS", {"SMITH JOHN 1950", "SMITH JOHN 1950 HISTORY OF THINGS"}},
      {"Smith, John", false, true, "SN", {}},
      {kPushkin, false, true, "", {kPushkinNormal}},
      {kPushkin.substr(0, 10), true, false, "N", {kPushkinNormal}},
      {"", true, true, "", {}},
      {" ... ", false, true, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    int s = 0;
    // A heading that is empty or only punctuation gives an empty set here and no error, unlike
    // SearchHeadingBlock, which refuses "--". The ten octets cut from kPushkin are five whole
    // letters.
    r().SearchHeading(c.heading, s, c.truncated, c.include_bibs, c.index_types, "");
    EXPECT_EQ(Column(s, 4), c.normal_forms);
  }
}

// Follows heading numbers from a heading search to the authority and bibliographic records that
// carry them, then checks how malformed numbers are refused.
TEST_P(Search, HeadingNumbersLeadToTheirRecords) {
  int set = 0;
  r().SearchHeading("Paris (France)", set, false, false, "S", "a");
  ASSERT_TRUE(r().GetNextRow(set));
  // The number is taken from the row, not written into the test, and copied before the next search
  // reuses the set.
  const std::string paris = r().CurrentRow(1);
  r().SearchHeadingIDAuth(paris, set);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), "2002");
  EXPECT_EQ(r().CurrentRow(2), "Paris (France)");
  // "A" marks the authority's own heading; the see reference further down has "S" in this column.
  EXPECT_EQ(r().CurrentRow(3), "A");
  EXPECT_EQ(r().CurrentRow(4), "Y");
  EXPECT_FALSE(r().GetNextRow(set));
  r().SearchHeading("Smith, John, 1950-", set, false, true, "N", "");
  ASSERT_TRUE(r().GetNextRow(set));
  const std::string smith = r().CurrentRow(1);
  r().SearchHeadingIDBib(smith, set);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), "1201");
  EXPECT_EQ(r().CurrentRow(2), "Smith, John, 1950-");
  r().SearchHeading("Smith, J.", set, false, true, "N", "");
  ASSERT_TRUE(r().GetNextRow(set));
  r().SearchHeadingIDAuth(r().CurrentRow(1), set);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(3), "S");
  EXPECT_EQ(r().CurrentRow(5), smith);  // the see reference points to the 1XX
  // Nothing but digits is accepted, and blanks are not trimmed away: " 12" and "12 " are refused
  // like "1a".
  for (const char* bad : {" 12", "12 ", "1a", "1;2"}) {
    SCOPED_TRACE(bad);
    const ComponentError e = Raised(ObjectError(1070), [&] { r().SearchHeadingIDBib(bad, set); });
    EXPECT_STREQ(e.what(), "Heading ID is not numeric");
  }
  // An empty number has an error of its own, 1069, apart from the 1070 for one that is not
  // numeric.
  Raised(ObjectError(1069), [&] { r().SearchHeadingIDAuth("", set); });
  // This value consists of digits, so it passes the numeric check. It exceeds a 64-bit integer,
  // yet the search must end in an empty set and not in an error.
  r().SearchHeadingIDAuth("99999999999999999999999", set);  // too large for any heading
  EXPECT_FALSE(r().GetNextRow(set));
}

// Finds one subdivision, then uses its number to reach bibliographic records, authority records
// and headings.
TEST_P(Search, SubdivisionsAndTheirLinks) {
  int set = 0;
  r().SearchSubdiv("a", "History", set, false, false, "x");
  ASSERT_TRUE(r().GetNextRow(set));
  // Kept as a string because the four searches by number below all need it after the set has been
  // reused.
  const std::string history = r().CurrentRow(1);
  EXPECT_EQ(r().CurrentRow(2), "x");
  EXPECT_EQ(r().CurrentRow(3), "HISTORY");
  EXPECT_EQ(r().CurrentRow(4), "Y");
  EXPECT_FALSE(r().GetNextRow(set));
  r().SearchSubdiv("a", "Politics", set, true, false, "");
  EXPECT_FALSE(r().GetNextRow(set));  // not authorised
  // The same search as before with the fifth argument true, which lets in subdivisions that are
  // not authorised. "xv" allows either of two subfield codes.
  r().SearchSubdiv("a", "Politics", set, true, true, "xv");
  EXPECT_EQ(Column(set, 3), std::vector<std::string>{"POLITICS AND GOVERNMENT"});
  r().SearchSubdivIDBib(history, set);
  EXPECT_EQ(Sorted(Column(set, 1)), (std::vector<std::string>{"1201", "1204"}));
  r().SearchSubdivIDAuth(history, set);
  EXPECT_EQ(Sorted(Column(set, 1)), (std::vector<std::string>{"2003", "2004"}));
  // The last argument widens the result: true gives both headings with this subdivision, false
  // only the one whose column 7 is "Y".
  r().SearchSubdivIDHeading(history, set, true);
  EXPECT_EQ(Sorted(Column(set, 4)),
            (std::vector<std::string>{"UNITED STATES HISTORY", "UNITED STATES HISTORY CIVIL WAR 1861 1865"}));
  r().SearchSubdivIDHeading(history, set, false);
  EXPECT_EQ(Column(set, 7), std::vector<std::string>{"Y"});
  // A missing subject system and a missing subdivision share number 1045, so the text tells them
  // apart. "--" counts as missing because normalisation leaves nothing of it.
  ComponentError e = Raised(ObjectError(1045), [&] { r().SearchSubdiv("", "History", set, false, true, ""); });
  EXPECT_STREQ(e.what(), "No subject system code supplied");
  e = Raised(kInvalidPropertyValue, [&] { r().SearchSubdiv("ab", "History", set, false, true, ""); });
  EXPECT_STREQ(e.what(), "Invalid value for subject system code parameter");
  e = Raised(ObjectError(1045), [&] { r().SearchSubdiv("a", "--", set, false, true, ""); });
  EXPECT_STREQ(e.what(), "No Subdivision supplied");
  e = Raised(ObjectError(1069), [&] { r().SearchSubdivIDHeading("", set, true); });
  EXPECT_STREQ(e.what(), "No Subdivision ID supplied");
}

// The kind of heading can be chosen by a MARC tag or by a name such as "PERSONAL" or "subject".
TEST_P(Search, BibliographicHeadingsByKind) {
  struct Case {
    // The second indicator of a 245 counts the characters to skip: with "14" the four of "The "
    // are dropped and the title is found; with "10" nothing is skipped and the same text finds no
    // record.
    std::string tag, indicators, heading;
    bool truncated;
    std::vector<std::string> rows;  // record number and tag, in the order found
  } const cases[] = {
      {"100", "1 ", "\x1f" "aSmith, John,\x1f" "d1950-", false, {"1201 100"}},
      {"100", "1 ", "\x1f" "aSmith, John", true, {"1201 100", "1202 100"}},
      {"PERSONAL", "1 ", "\x1f" "aSmith, Johnson.", false, {"1202 100"}},
      {"245", "14", "\x1f" "aThe history of things", false, {"1201 245"}},  // the article does not count
      {"245", "10", "\x1f" "aThe history of things", false, {}},
      {"subject", " 0", "\x1f" "aUnited States\x1fxHistory", true, {"1204 650", "1201 650"}},
      {"651", " 0", "\x1f" "aParis (France)", true, {"1201 651"}},
      {"810", "2 ", "\x1f" "aUnited States.\x1f" "bCongress.\x1ftSerial set.", false, {"1202 810"}},
      {"830", " 0", "\x1f" "aLecture notes in computer science", true, {"1202 830"}},
      {"245", "10", LongTitle(), true, {"1202 245"}},
      {"245", "10", LongTitle(), false, {}},  // searched by its first 150 octets only
  };
  for (const Case& c : cases) {
    // The heading is shortened because LongTitle() would flood the trace.
    SCOPED_TRACE(c.tag + " " + c.heading.substr(0, 30));
    int set = 0;
    r().SearchBibHeading(c.tag, c.indicators, c.heading, set, c.truncated);
    std::vector<std::string> rows;
    while (r().GetNextRow(set)) rows.push_back(r().CurrentRow(1) + " " + r().CurrentRow(2));
    EXPECT_EQ(rows, c.rows);
  }
  // Looks at the state left by the last row of the table, so a long title has to stay last for the
  // limit to be tested. A cut at 150 octets may fall just after a word, and the blank left there
  // must go as well. back() needs a text that is not empty.
  EXPECT_LE(r().BibHeadingNormalized().size(), 150u);
  EXPECT_NE(r().BibHeadingNormalized().back(), ' ');
  int set = 0;
  r().SearchBibHeading("100", "1 ", "\x1f" "aSmith, John,\x1f" "d1950-", set, false);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(3), "SMITH JOHN 1950");
  EXPECT_EQ(r().CurrentRow(4), "Smith, John, 1950-");
  r().SearchBibHeading("700", "1 ", "", set, false);  // the heading of the call before
  // Tag 700 replaces 100 while the heading is kept, and record 1201 is still found.
  EXPECT_EQ(Column(set, 1), std::vector<std::string>{"1201"});
}

TEST_P(Search, BibliographicHeadingArgumentsAreChecked) {
  int set = 0;
  ReaderUnderTest fresh(cat_->Setup());
  // Truncation is on in a reader that has not searched yet.
  EXPECT_TRUE(fresh->BibHeadingIsTruncated());
  Raised(ObjectError(1067), [&] { fresh->SearchBibHeading("", "1 ", "x", set, false); });
  Raised(ObjectError(1068), [&] { fresh->SearchBibHeading("100", "", "x", set, false); });
  // The two refused calls above passed "x", yet the heading still counts as missing: a call
  // refused for its tag or indicators leaves no heading behind.
  Raised(ObjectError(1045), [&] { fresh->SearchBibHeading("100", "1 ", "", set, false); });
  Raised(ObjectError(1045), [&] { fresh->SearchBibHeading("100", "1 ", "\x1f" "a...", set, false); });
  // The property itself refuses an empty text with another error than the search does.
  Raised(kInvalidPropertyValue, [&] { fresh->BibHeading(""); });
  // "Title" with a capital chooses no kind; before any kind is chosen there
  // is nothing to search.
  ReaderUnderTest bare(cat_->Setup());
  // Needs its own reader, as the one above has already been given tag 100 and so has a kind
  // chosen.
  Raised(ObjectError(1067), [&] { bare->SearchBibHeading("Title", "10", "x", set, false); });
}

// Runs the same table twice, with the types of the fixture catalogue and with the built-in ones;
// both must give the same answers.
TEST_P(Search, CallNumberTypesByCodeNameOrLetter) {
  struct Case {
    const char* value;
    const char* type;  // nullptr: refused with 380
  } const cases[] = {
      {"lcc", "0"}, {"LC", "0"},     {"ddc", "1"},   {"Dewey", "1"},     {"sudocs", "3"}, {"NAL", "n"},
      {"National Agricultural Library", "n"},          {"NLM", "2"},   {"cacodoc", "c"},   {"CODOC", "c"},  {"ANY", "*"},
      {"*", "*"},   {"7ddc", "1"},   {"CAM DE", "g"}, {"cam me", "b"},   {"CAMBRIDGE", "m"},
      {"4", nullptr}, {"Z", nullptr}, {"z", nullptr}, {"", nullptr},
  };
  for (const bool builtin : {false, true}) {
    ReaderUnderTest reader(cat_->Setup());
    if (builtin) {
      // Once the connection is set up, a prefix without the table leaves
      // the built-in types.
      int set = 0;
      reader->ExecuteSQL("SELECT 1", set);
      reader->TableNamePrefix("qm_nothing");
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.value) + (builtin ? " built in" : ""));
      // Reset before every row, so that a refused value can be seen to leave "1" in place and no
      // row passes on the result of the one before.
      reader->CallNumberType("1");
      // Has to be decided first, because a null type must not reach the string comparison in the
      // other branch.
      if (c.type == nullptr) {
        Raised(kInvalidPropertyValue, [&] { reader->CallNumberType(c.value); });
        EXPECT_EQ(reader->CallNumberType(), "1");
      } else {
        reader->CallNumberType(c.value);
        EXPECT_EQ(reader->CallNumberType(), c.type);
      }
    }
    Raised(kInvalidPropertyValue, [&] { reader->CallNumberType("7xyz"); });
    // Unlike the refused values in the table, a digit followed by an unknown name stays in the
    // property although the call raised an error. "7ddc", whose name is known, becomes "1".
    EXPECT_EQ(reader->CallNumberType(), "7xyz");
  }
}

// Searches holdings or the bibliographic index, depending on the last switch, then checks which
// properties carry over between calls.
TEST_P(Search, CallNumbersInHoldingsAndTheIndex) {
  struct Case {
    const char* type;
    const char* number;
    // With native off, number and index are compared in normal form; with it on, as written, so
    // lower case finds nothing. trim is false in every row. bib_index also changes column 2: the
    // call number type in holdings, an index code such as "0500" otherwise.
    bool truncated, native, trim, bib_index;
    std::vector<std::string> rows;  // record number and column 2, sorted
  } const cases[] = {
      {"0", "QA76.73.C153 S63 2020", false, false, false, false, {"3002 0"}},
      {"lcc", "QA76", true, false, false, false, {"3001 0", "3002 0"}},
      {"0", "QA76.0 ", true, false, false, false, {"3001 0"}},  // the blank is kept
      {"0", "QA76.73.C153 S63 2020", false, true, false, false, {"3002 0"}},
      {"0", "qa76.73.c153 s63 2020", false, true, false, false, {}},  // native compares as given
      {"*", "823.914 SMI", false, true, false, false, {"3003 1"}},
      {"1", "823.914", false, false, false, true, {"1201 0820"}},
      {"0", "QA76.73.C153 S63 2020", false, false, false, true, {"1201 0500"}},
      {"*", "QA76.9 D3 2019", false, true, false, true, {"1202 0500"}},
      {"c", "QA76.9 D3 2019", false, true, false, true, {}},  // no index entries of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.number);
    int set = 0;
    r().SearchCallNumber(c.type, c.number, set, c.truncated, c.native, c.trim, c.bib_index);
    std::vector<std::string> rows;
    while (r().GetNextRow(set)) rows.push_back(r().CurrentRow(1) + " " + r().CurrentRow(2));
    EXPECT_EQ(Sorted(rows), c.rows);
  }
  int set = 0;
  r().SearchCallNumber("0", "QA76.73.C153 S63 2020", set, false, false, false, false);
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(3), "QA76.73.C153 S63 2020");  // decoded display form
  // Column 4 is the normal form, so after an exact search it equals the one worked out from the
  // argument.
  EXPECT_EQ(r().CurrentRow(4), r().CallNumberNormalized());
  // A number alone keeps the type; a call with neither keeps the switches.
  r().SearchCallNumber("", "QA76.0 .X1 2020", set, false, false, false, false);
  EXPECT_EQ(Column(set, 1), std::vector<std::string>{"3001"});
  r().SearchCallNumber("", "", set, true, true, true, false);
  // The call above passed true for native. Reading false shows that its switches were ignored and
  // the earlier search was simply run again.
  EXPECT_FALSE(r().SearchCallNumberNative());
  EXPECT_EQ(Column(set, 1), std::vector<std::string>{"3001"});
  ReaderUnderTest fresh(cat_->Setup());
  int s = 0;
  ComponentError e = Raised(ObjectError(1024), [&] { fresh->SearchCallNumber("0", "", s, false, false, false, false); });
  EXPECT_STREQ(e.what(), "No CallNumber supplied");
  // A separate reader, because the call before gave the other one type "0", which an empty type
  // could then fall back on.
  ReaderUnderTest typeless(cat_->Setup());
  Raised(ObjectError(1025), [&] { typeless->SearchCallNumber("", "QA76", s, false, false, false, false); });
  // Blanks alone share number 1024 with a number that was not given; only the text shows that it
  // was normalisation that left nothing.
  e = Raised(ObjectError(1024), [&] { fresh->SearchCallNumber("0", "   ", s, false, false, false, false); });
  EXPECT_STREQ(e.what(), "No (normalized) CallNumber supplied");
}

// Sends quotes, LIKE wildcards and pieces of SQL through the searches. No row may come back, and
// the row counts of six tables must be the same before and after.
TEST_P(Search, HostileValuesFindNothingAndChangeNothing) {
  auto counts = [&] {
    std::vector<std::string> out;
    for (const char* table : {"BIB_INDEX", "AUTH_INDEX", "HEADING", "SUBDIVISION", "MFHD_MASTER", "ITEM_BARCODE"}) {
      out.push_back(Rows("SELECT COUNT(*) FROM " + prefix() + table)[0]);
    }
    return out;
  };
  const std::vector<std::string> before = counts();
  // A lone "%" or "_" would match rows if it acted as a wildcard in a truncated search. The DELETE
  // names the real HEADING table with its prefix, so running it would show in the counts.
  const std::string values[] = {
      "'", "%", "_", ";", "O'Hara", "x'; DELETE FROM " + prefix() + "HEADING; --", "' OR '1'='1", "%' OR 1=1 --",
  };
  // None of the values is a number, so barcodes are set to be treated as text.
  r().ItemBarcodeIsNumeric(false);
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    int set = 0;
    r().SearchHeading(v, set, true, true, "", "");
    EXPECT_EQ(Column(set, 1).size(), 0u);
    r().SearchStandardNumber("B", "035", "*", v, set, true, true);
    EXPECT_EQ(Column(set, 1).size(), 0u);
    r().SearchCallNumber("*", v, set, true, true, false, false);
    EXPECT_EQ(Column(set, 1).size(), 0u);
    r().SearchCallNumber("*", v, set, true, true, false, true);
    EXPECT_EQ(Column(set, 1).size(), 0u);
    r().SearchUrl(v, set, true);
    EXPECT_EQ(Column(set, 1).size(), 0u);
    r().SearchItemBarcode(v, set);
    EXPECT_EQ(Column(set, 1).size(), 0u);
    // Only these two searches may refuse a value, and only with 1045, when normalisation leaves
    // nothing of it. If the first one raises, the second is not run for that value. An error from
    // any search above fails the test.
    try {
      r().SearchBibHeading("650", " 0", v, set, true);
      EXPECT_EQ(Column(set, 1).size(), 0u);
      r().SearchSubdiv("a", v, set, true, true, "");
      EXPECT_EQ(Column(set, 1).size(), 0u);
    } catch (const ComponentError& e) {
      EXPECT_EQ(e.Number(), ObjectError(1045)) << e.what();  // nothing left to search for
    }
  }
  EXPECT_EQ(counts(), before);
}

// Compares a heading found through the search with the same heading found through SQL that the
// caller wrote.
TEST_P(Search, NonLatinHeadingsPassThroughEncodedSql) {
  int set = 0;
  r().SearchHeading(kPushkin, set, false, true, "N", "");
  ASSERT_TRUE(r().GetNextRow(set));
  const std::string id = r().CurrentRow(1);
  // The caller's own SQL: its literal is written as HEXTORAW pieces.
  r().ExecuteSQL("SELECT HEADING_ID, NORMAL_HEADING FROM " + prefix() + "HEADING WHERE NORMAL_HEADING = '" +
                     kPushkinNormal + "'",
                 set);
  // D0 9F D0 A3 are the first four octets of kPushkinNormal, so this finds the start of the
  // rewritten literal.
  EXPECT_NE(r().SQLString().find("HEXTORAW('D09FD0A3"), std::string::npos) << r().SQLString();
  ASSERT_TRUE(r().GetNextRow(set));
  EXPECT_EQ(r().CurrentRow(1), id);
  EXPECT_EQ(r().CurrentRow(2), kPushkinNormal);
  // The name, and the name with its record's title.
  r().ExecuteSQL("SELECT HEADING_ID FROM " + prefix() + "HEADING WHERE NORMAL_HEADING LIKE '" +
                     kPushkinNormal.substr(0, 6) + "%' ORDER BY NORMAL_HEADING",
                 set);
  // The pattern uses six octets, three whole letters. Its "%" works as a wildcard because it
  // belongs to the caller's SQL and is not a search value.
  const std::vector<std::string> found = Column(set, 1);
  // Must stop the test on failure, as the next line reads the first element. The bare name sorts
  // before the same name followed by a title.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], id);
}

// Takes the plain heading search as the reference for the block search, then covers failure and
// scrolling.
TEST_P(Search, BlockHeadingSearchGivesTheSameRowsInBlocks) {
  EXPECT_EQ(r().RowsPerFetch(), 0);
  int ordered = 0;
  r().SearchHeading("United States", ordered, true, true, "", "");
  std::vector<std::string> expected;
  while (r().GetNextRow(ordered)) expected.push_back(r().CurrentRow(4) + "|" + r().CurrentRow(7));
  ASSERT_EQ(expected.size(), 4u);
  // A set fetches in blocks once ExecuteSQL has given it rows per fetch.
  int set = 0;
  // Three rows per fetch against four expected rows makes the reading cross a block boundary: one
  // full block, then a block with a single row.
  r().RowsPerFetch(3);
  r().ExecuteSQL("SELECT 1", set);
  EXPECT_EQ(r().RowsPerFetch(), 3);
  r().SearchHeadingBlock("United States", set, true, true, "", "", 50);
  std::vector<std::string> rows;
  while (r().GetNextRow(set)) rows.push_back(r().CurrentRow(4) + "|" + r().CurrentRow(7));
  // Sorted on both sides, so only the rows have to agree and not their order.
  EXPECT_EQ(Sorted(rows), Sorted(expected));
  int unchanged = set;
  // Makes the current set differ from the one passed in, so the checks below can tell that the
  // refused search altered neither.
  r().ResultSet(ordered);
  const ComponentError e = Raised(ObjectError(1045), [&] { r().SearchHeadingBlock("--", unchanged, true, true, "", "", 5); });
  EXPECT_STREQ(e.what(), "No Heading supplied");
  EXPECT_EQ(unchanged, set);
  EXPECT_EQ(r().ResultSet(), ordered);
  // Scrolling, through the reader.
  r().ExecuteSQL("SELECT LIBRARY_ID FROM " + prefix() + "LIBRARY ORDER BY LIBRARY_ID", set);
  // In ODBC, SQL_FETCH_LAST moves to the last complete rowset, so the row read first need not be
  // the last row of the result.
  EXPECT_TRUE(r().GetNextRowScroll(set, SQL_FETCH_LAST, 0));
  EXPECT_EQ(r().CurrentRow(1), "5");
  // The same fetch with -1 in place of the set number gives "7", not "5", so the two forms are not
  // interchangeable here. Nothing follows that row, and the next fetch returns false.
  EXPECT_TRUE(r().GetNextRowScroll(-1, SQL_FETCH_LAST, 0));
  EXPECT_EQ(r().CurrentRow(1), "7");
  EXPECT_FALSE(r().GetNextRowScroll(-1, SQL_FETCH_NEXT, 0));
  // A set number that was never handed out raises an error, whereas running past the last row only
  // returns false.
  Raised(kInvalidPropertyValue, [&] { r().GetNextRowScroll(set + 100, SQL_FETCH_NEXT, 0); });
}

}  // namespace
}  // namespace quillmend::ilsreader
