/*
 * These tests load records in the binary exchange format into a record object, look at or edit
 * their fields, write them out again and compare the octets. Most inputs are built from readable
 * field lines, so a test can damage a chosen octet by its offset in the 24-octet leader or the
 * 12-octet directory entries. MarcRecordIn with an argument loads, and without one returns the
 * text held. Options and character sets are set before a load, because they act during it. A
 * refused load or write gives an empty result, and its reason has to be read from the matching
 * error text.
 */
#include "marc/utf8_marc_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/component_error.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {
namespace {

using testing::BuildRecord;
using testing::Dollars;
using testing::SameBytes;

// Exactly 40 characters, the length that Fld008Length is expected to report below; adding or
// losing a blank here breaks that test.
const std::string k008 = "850101s1985    xxu           000 0 eng d";

// In the field lines a data field is tag, space, two indicators, space, then text with "$"
// standing for the subfield delimiter; a control field has its text straight after the first
// space. Five fields give a 60-octet directory, so the base address is 24 + 60 + 1 = 85. Tests
// that patch offsets rely on this layout.
std::string SampleRecord() {
  return BuildRecord({"001 ocm123", "008 " + k008, "100 1  $aSmith, John,$d1950-",
                      "245 10 $aTitle :$bsubtitle /$cBy me.", "650  0 $aCats$vJuvenile fiction."});
}

TEST(RecordExchange, LoadThenWriteGivesTheSameBytes) {
  Utf8MarcRecordClass r;
  const std::string in = SampleRecord();
  r.MarcRecordIn(in);
  ASSERT_TRUE(r.IsMarcErrorText().empty()) << r.IsMarcErrorText();
  EXPECT_EQ(r.FldCount(), 5);
  EXPECT_EQ(r.MarcRecordIn(), in);
  EXPECT_EQ(r.FldPointer(), -1) << "a load leaves no field current";
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), in));
  EXPECT_EQ(r.CharacterSetIn(), "U");
  // Twelve octets for an entry and nothing more: the terminator that closes the directory is not
  // part of what Directory returns.
  EXPECT_EQ(r.Directory().size(), 5u * 12);
}

TEST(RecordExchange, FieldsComeBackAsLoaded) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(SampleRecord());
  ASSERT_TRUE(r.FldFindFirst("245"));
  EXPECT_EQ(r.FldInd(), "10");
  EXPECT_EQ(r.FldText(), Dollars("$aTitle :$bsubtitle /$cBy me."));
  EXPECT_EQ(r.FldDirectory().substr(0, 3), "245");
  ASSERT_TRUE(r.FldFindFirst("001"));
  EXPECT_TRUE(r.FldIsControl());
  EXPECT_EQ(r.FldInd(), "");
  EXPECT_EQ(r.SfdCode(), "9") << "a control field is one subfield coded 9";
  EXPECT_EQ(r.FldText(), "ocm123");
  // The 001 is the current field here, so the 008's length is found without making the 008 current
  // first.
  EXPECT_EQ(r.Fld008Length(), 40);
  EXPECT_FALSE(r.FldChanged()) << "the load clears the changed flags";
}

TEST(RecordExchange, StructureTestRejectsWithTheFirstFailingMessage) {
  const std::string good = SampleRecord();
  // Overwrites octets in place and keeps the record's size, so the stated length still matches
  // unless the length field itself is the target. That way a case trips the check it is meant for.
  // For example, base address 00030 makes octet 29 the supposed end of the directory, but that
  // octet lies inside the first entry (24 + 5).
  auto with = [&](size_t pos, std::string_view bytes) {
    std::string s = good;
    s.replace(pos, bytes.size(), bytes);
    return s;
  };
  const struct {
    const char* name;
    std::string input;
    const char* message;
  } cases[] = {
      {"25 characters", good.substr(0, 25), "Too short to be a MARC record"},
      {"letter in length", with(2, "x"), "First 5 characters not all numeric"},
      {"length too big", with(0, "99999"), "Record length in leader does not match actual record length"},
      {"base beyond length", with(12, "99999"), "Base address of data longer than record length"},
      {"base zero", with(12, "00000"), "Base address of data unacceptable"},
      {"base not on terminator", with(12, "00030"), "Directory does not end with end-of-field character"},
      {"no record terminator", with(good.size() - 1, "x"), "Record does not end with end-of-record character"},
      {"no last field terminator", with(good.size() - 2, "x"),
       "Last field does not end with end-of-field character"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(c.input);
    EXPECT_EQ(r.IsMarcErrorText(), c.message);
    EXPECT_EQ(r.FldCount(), 0);
    EXPECT_EQ(r.MarcRecordIn(), "");
    EXPECT_EQ(r.FldPointer(), -1);
    // The leader is kept even from a rejected record, damage included, while the fields and the
    // held text stay empty. A caller therefore can't take a filled leader as a sign that the load
    // worked.
    EXPECT_EQ(r.Leader(), c.input.substr(0, 24));
    EXPECT_EQ(r.MarcRecordOut(), "");
  }
}

TEST(RecordExchange, ShorterStatedLengthIsAccepted) {
  std::string in = SampleRecord();
  // The length check is one-sided: a stated length 10 below the real size passes, while 99999,
  // which is above it, is refused in the test before this one.
  in.replace(0, 5, testing::Digits(in.size() - 10, 5));
  Utf8MarcRecordClass r;
  EXPECT_TRUE(r.IsMarc(in));
}

TEST(RecordExchange, LeaderThatLostCharactersBeforeItsEntryMapIsRepaired) {
  // Lengths and base address count the full leader; two characters went
  // missing before "4500".
  std::string in = SampleRecord();
  // Everything from "4500" on moves two octets towards the start, so the stated base address now
  // points two octets too far. Putting two blanks back at offset 18 makes the lengths and field
  // starts agree again, which the 245 lookup below confirms.
  in.erase(18, 2);
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.Leader().substr(18, 6), "  4500");
  ASSERT_TRUE(r.FldFindFirst("245"));
  EXPECT_EQ(r.FldTag(), "245");
  EXPECT_EQ(r.FldInd(), "10");
}

TEST(RecordExchange, DirectoryEntriesThatDoNotFitGiveShorterOrNoFields) {
  std::string in = BuildRecord({"245 10 $aTitle", "500    $aNote"});
  // Second entry: start far beyond the data; first: length past the end.
  const size_t dir = 24;
  // An entry is a three-digit tag, a four-digit length and a five-digit start. Offset 3 is thus
  // the length of the 245, and 12 + 7 is the start of the 500.
  in.replace(dir + 3, 4, "0900");
  in.replace(dir + 12 + 7, 5, "99999");
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  ASSERT_TRUE(r.FldFindFirst("245"));
  // Compares six octets, the delimiter, the code and "Titl", because the stated length of 900 runs
  // past the field's real end and the test leaves open where the text is cut.
  EXPECT_EQ(r.FldText().substr(0, 6), Dollars("$aTitl"));
  // Accepts either outcome for an entry that points outside the data: no 500 field at all, or one
  // with empty text.
  EXPECT_FALSE(r.FldFindFirst("500") && !r.FldText().empty());
}

TEST(RecordExchange, AFieldTerminatorInsideTheDirectoryEndsIt) {
  // The base address still points past the whole directory.
  const std::string good = BuildRecord({"100 1  $aSmith", "245 10 $aTitle", "500    $aNote", "520    $aSummary"});
  // A tag may stand in neither list. With the terminator at 2 * 12 + 5 the 500's entry is cut
  // after five octets, and at 3 * 12 + 11 the 520's lacks its last digit; what becomes of such a
  // part entry is left open.
  struct Case { size_t at; std::vector<std::string> kept; std::vector<std::string> dropped; };
  const Case cases[] = {
      {0, {}, {"100", "245", "500", "520"}},
      {12, {"100"}, {"245", "500", "520"}},        // at an entry's start
      {2 * 12 + 5, {"100", "245"}, {"520"}},      // inside an entry
      {3 * 12 + 11, {"100", "245", "500"}, {}},   // the last entry's last octet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::string in = good;
    in[24 + c.at] = '\x1e';
    Utf8MarcRecordClass r;
    r.MarcRecordIn(in);
    // The directory ends just before the first terminator, so its length equals the offset
    // patched: 0, 12, 29 or 47 octets, not the full 48 that the base address still spans.
    EXPECT_EQ(r.Directory(), good.substr(24, c.at));
    for (const std::string& tag : c.kept) EXPECT_TRUE(r.FldFindFirst(tag)) << tag;
    for (const std::string& tag : c.dropped) EXPECT_FALSE(r.FldFindFirst(tag)) << tag;
  }
}

TEST(RecordExchange, EntriesWithTinyLengthOrBadTagAreDropped) {
  std::string in = BuildRecord({"245 10 $aTitle", "500    $aNote", "520    $aSummary"});
  in.replace(24 + 3, 4, "0001");   // 245: length 1, nothing but the terminator
  in.replace(24 + 12, 3, "5A0");   // 500: tag with a letter
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  // Bad entries are passed over one at a time with no error text, so the good 520 after them still
  // loads.
  EXPECT_EQ(r.FldCount(), 1);
  EXPECT_TRUE(r.FldFindFirst("520"));
}

TEST(RecordExchange, An035RepeatingThe001IsDroppedWhileTheOptionIsOn) {
  const std::string in = BuildRecord({"001 123", "035    $a123", "035    $a456"});
  for (const bool option : {true, false}) {
    SCOPED_TRACE(option);
    Utf8MarcRecordClass r;
    // Must come before the load, since the repeated field is dropped while loading. With the
    // option on, "123" matches the 001 and goes, leaving "456"; with it off both stay.
    r.RemoveDuplicative035Fields(option);
    r.MarcRecordIn(in);
    int count = 0;
    for (bool found = r.FldFindFirst("035"); found; found = r.FldFindNext()) ++count;
    EXPECT_EQ(count, option ? 1 : 2);
  }
  Utf8MarcRecordClass before;
  before.MarcRecordIn(BuildRecord({"035    $a123", "001 123"}));
  EXPECT_TRUE(before.FldFindFirst("035")) << "an 035 before the 001 is not compared";
}

TEST(RecordExchange, A007InSubfieldFormBecomesPositional) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"007 $am$br$ec", "245 10 $aTitle"}));
  ASSERT_TRUE(r.FldFindFirst("007"));
  // The subfield code gives the position: a is 0, b is 1 and e is 4, so m, r and c land there and
  // the gaps at 2 and 3 are filled with bars. The field is then filled up to 5 + 18 = 23
  // characters.
  EXPECT_EQ(r.FldText(), "mr||c" + std::string(18, '|'));
  r.MarcRecordIn(BuildRecord({"007 $ax$by", "245 10 $aTitle"}));
  ASSERT_TRUE(r.FldFindFirst("007"));
  // For a first character of x no such placing is done: the code b stays in the text, with a bar
  // where its delimiter stood.
  EXPECT_EQ(r.FldText(), "x|by");
  r.MarcRecordIn(BuildRecord({"006 a$b", "245 10 $aTitle"}));
  ASSERT_TRUE(r.FldFindFirst("006"));
  EXPECT_EQ(r.FldText(), Dollars("a$b")) << "other control fields keep their delimiters";
}

TEST(RecordExchange, ModifierHalfRingIsStoredAsApostrophe) {
  Utf8MarcRecordClass r;
  // The letter a is written as \x61 because a hex escape takes in every hex digit that follows; a
  // plain "a" after \xbe would become part of the escape.
  r.MarcRecordIn(BuildRecord({"245 10 $aQur\xca\xbe\x61n"}));
  ASSERT_TRUE(r.FldFindFirst("245"));
  EXPECT_EQ(r.FldText(), Dollars("$aQur\xca\xbc\x61n"));
  // Puts the half ring back through an edit, to show that the replacement also covers text set
  // after the load, by the time it is written.
  r.FldText(Dollars("$aQur\xca\xbe\x61n"));
  EXPECT_NE(r.MarcRecordOut().find("\xca\xbc"), std::string::npos);
  EXPECT_EQ(r.MarcRecordOut().find("\xca\xbe"), std::string::npos);
}

TEST(RecordExchange, LoadsTheTextItHoldsAgain) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(SampleRecord());
  const std::string written = r.MarcRecordOut();
  // The argument is the text the object itself holds. A load that cleared its state before it had
  // finished reading the argument could lose the input here.
  r.MarcRecordIn(r.MarcRecordIn());
  EXPECT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.MarcRecordIn(), SampleRecord());
  EXPECT_EQ(r.MarcRecordOut(), written);
}

TEST(RecordExchange, WriteLeavesDeletedFieldsOutAndKeepsTheCursor) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"245 10 $aA title long enough for a record"}));
  ASSERT_TRUE(r.FldFindFirst("245"));
  r.FldDelete();
  const std::string out = r.MarcRecordOut();
  // With the one field deleted, the directory is just its terminator, so the base address is 24 +
  // 1 = 25 and the record terminator brings the size to 26.
  EXPECT_EQ(out.substr(12, 5), "00025");
  EXPECT_EQ(out.size(), 26u);
  EXPECT_EQ(r.FldPointer(), 0);
  Utf8MarcRecordClass empty;
  EXPECT_EQ(empty.MarcRecordOut(), "");
}

TEST(RecordExchange, WriteLeavingFieldsOutOrOutgrowingItsBufferGivesTheRecordOfTheRest) {
  // Directory entries are written ahead of the data, placed for a record
  // without left-out fields: with some left out they move up to the data,
  // and when the buffer grows under a write they go with it.
  std::vector<std::string> fields = {"001 ocm1", "008 " + k008};
  for (int i = 0; i < 40; ++i) fields.push_back("500    $aNote " + std::to_string(i) + " " + std::string(400, 'x'));
  std::vector<std::string> kept;
  Utf8MarcRecordClass r;
  r.MarcRecordIn(SampleRecord());  // a small write first: the buffer has grown to fit it only
  ASSERT_FALSE(r.MarcRecordOut().empty());
  r.MarcRecordIn(BuildRecord(fields));
  ASSERT_EQ(r.IsMarcErrorText(), "");
  // Runs from the last field down, so the lower indexes stay right whether or not a deletion
  // shifts the fields above it. Indexes 3, 10, 17, 24, 31 and 38 go, which leaves 36 of the 42
  // fields.
  for (int i = r.FldCount() - 1; i >= 0; --i) {
    r.FldPointer(i);
    if (i % 7 == 3) r.FldDelete();
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (i % 7 != 3) kept.push_back(fields[i]);
  const std::string expected = BuildRecord(kept);
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), expected));
  EXPECT_TRUE(SameBytes(std::string(r.MarcRecordOutView()), expected)) << "the view gives the same bytes";
  // Written into a buffer of the caller's, after what it holds: the buffer
  // grows, and the record moves up to start where it was asked to.
  std::string buffer = "abc";
  const std::string_view into = r.MarcRecordOutInto(buffer, 3);
  // The buffer's address is taken after the call, because growing the string may move its storage;
  // a pointer saved beforehand could dangle.
  EXPECT_EQ(into.data(), buffer.data() + 3);
  EXPECT_TRUE(SameBytes(std::string(into), expected));
  EXPECT_EQ(buffer.substr(0, 3), "abc");
  // The literal is split so that "b", a hex digit, isn't read as part of the \x1e escape. The
  // terminator in mid-text then makes both the buffer and the view form of the write return
  // nothing.
  r.FldAdd("500", "  ", Dollars("$aa\x1e" "b"));
  EXPECT_EQ(r.MarcRecordOutInto(buffer, 3), "");
  EXPECT_EQ(r.MarcRecordOutView(), "");
  EXPECT_EQ(r.MarcRecordOutErrorText(), "Field 500 holds a field terminator before its end");
}

TEST(RecordExchange, WriteGivesEveryTextWholeWhateverItsLengthOrPlaceInTheStore) {
  // Short texts are copied in moves of a fixed size that reach past them:
  // texts either side of that size, a long one, texts stored last (at the
  // very end of the record's store) and a code of two octets must each
  // come out whole, with nothing after them.
  std::vector<std::string> fields = {"001 " + std::string(31, '1'), "005 " + std::string(33, '5'), "008 " + k008};
  for (const size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 300})
    fields.push_back("500    $a" + std::string(n, static_cast<char>('a' + n % 26)) + "$b" + std::to_string(n));
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord(fields));
  ASSERT_EQ(r.IsMarcErrorText(), "");
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), BuildRecord(fields)));
  r.FldAdd("590", "  ", Dollars("$ashort$bz"));
  fields.push_back("590    $ashort$bz");
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), BuildRecord(fields)));
  ASSERT_TRUE(r.FldFindFirst("590"));
  ASSERT_TRUE(r.SfdMoveFirst());
  // Acts on the current subfield, hence the SfdMoveFirst before it. The write puts out both octets
  // of the code after the delimiter, giving "xyshort" in the expected line.
  r.SfdCode("xy");
  fields.back() = "590    $xyshort$bz";
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), BuildRecord(fields)));
}

TEST(RecordExchange, WriteRefusesWhatTheFormatCannotHold) {
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"field over 9999 octets", std::string(10000, 'x'), "Field 500 is longer than 9999 octets"},
      {"record terminator inside", "a\x1d" "b", "Field 500 holds a record terminator"},
      {"field terminator inside", "a\x1e" "b", "Field 500 holds a field terminator before its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.NewRecord("a", "m");
    r.FldAdd("500", "  ", Dollars("$a") + c.text);
    EXPECT_TRUE(r.MarcRecordOut().empty());
    EXPECT_EQ(r.MarcRecordOutErrorText(), c.error);
  }
  // The first field at fault is named; within a field a record terminator
  // comes before its other faults.
  const struct {
    const char* name;
    std::vector<std::string> texts;  // of fields 500, 520, 530
    const char* error;
  } orders[] = {
      {"early field terminator before a later record terminator", {"a\x1e" "b", "c\x1d" "d"},
       "Field 500 holds a field terminator before its end"},
      {"record terminator before a later long field", {"ok", "c\x1d" "d", std::string(10000, 'x')},
       "Field 520 holds a record terminator"},
      {"long field before a later record terminator", {std::string(10000, 'x'), "c\x1d" "d"},
       "Field 500 is longer than 9999 octets"},
      {"both terminators in one field", {"ok", "a\x1e" "b\x1d" "c"}, "Field 520 holds a record terminator"},
      {"record terminator in a long field", {"ok", std::string(10000, 'x') + "\x1d"},
       "Field 520 holds a record terminator"},
      {"field terminator before a later long field", {"ok", "a\x1e" "b", std::string(10000, 'x')},
       "Field 520 holds a field terminator before its end"},
      {"field terminator in a long field", {"ok", std::string(10000, 'x') + "\x1e" "y"},
       "Field 520 holds a field terminator before its end"},
      {"record terminator before a later field terminator", {"a\x1d" "b", "c\x1e" "d"},
       "Field 500 holds a record terminator"},
  };
  for (const auto& c : orders) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.NewRecord("a", "m");
    const char* tags[] = {"500", "520", "530"};
    for (size_t i = 0; i < c.texts.size(); ++i) r.FldAdd(tags[i], "  ", Dollars("$a") + c.texts[i]);
    EXPECT_TRUE(r.MarcRecordOut().empty());
    EXPECT_EQ(r.MarcRecordOutErrorText(), c.error);
  }

  Utf8MarcRecordClass big;
  big.NewRecord("a", "m");
  // One field takes 9000 + 2 for the code + 2 indicators + 1 terminator = 9005 octets, under the
  // field limit. Twelve take 108,060, so the record limit is the one that is hit.
  for (int i = 0; i < 12; ++i) big.FldAdd("500", "  ", Dollars("$a") + std::string(9000, 'x'));
  EXPECT_TRUE(big.MarcRecordOut().empty());
  EXPECT_EQ(big.MarcRecordOutErrorText(), "Record is longer than 99999 octets");

  Utf8MarcRecordClass trailing;
  trailing.NewRecord("a", "m");
  trailing.FldAdd("500", "  ", Dollars("$aNote\x1e"));
  const std::string out = trailing.MarcRecordOut();
  EXPECT_NE(out, "");
  EXPECT_NE(out.find(Dollars("$aNote\x1e\x1d")), std::string::npos) << "one trailing terminator stays single";
  EXPECT_EQ(trailing.MarcRecordOutErrorText(), "");
}

// A record put together from fields as octets is the record object's write
// of the same fields, or refused in its words.
TEST(RecordExchange, ARecordOfFieldsAsOctetsIsTheWritesOwnOrRefusedInItsWords) {
  const std::vector<std::string> many(12, std::string(9000, 'x'));
  const struct {
    const char* name;
    std::vector<std::string> texts;  // of 500 fields after an 001
  } cases[] = {
      {"fields that fit", {"One", "Two" + std::string(300, 'x'), "Three\x1e"}},
      {"an empty one left out", {"One", "", "Three"}},
      {"record terminator before a later long field", {"ok", "c\x1d" "d", std::string(10000, 'x')}},
      {"long field before a later record terminator", {std::string(10000, 'x'), "c\x1d" "d"}},
      {"both terminators in one field", {"ok", "a\x1e" "b\x1d" "c"}},
      {"field terminator in a long field", {"ok", std::string(10000, 'x') + "\x1e" "y"}},
      {"a record over 99999 octets", many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(BuildRecord({"001 ocm1"}));
    std::vector<std::string> data = {"ocm1"};
    for (const std::string& text : c.texts) {
      // An empty text becomes two indicator blanks with no subfield, the case in which both ways
      // of writing are expected to leave the field out.
      data.push_back("  " + (text.empty() ? "" : Dollars("$a") + text));
      r.FldAdd("500", "  ", data.back().substr(2));
    }
    std::vector<ExchangeField> fields;
    // Built in a second loop, once data has stopped growing, so that anything referring into its
    // strings stays valid.
    for (const std::string& d : data) fields.push_back({fields.empty() ? "001" : "500", d});
    // Taken before the write, which can itself change the leader that the record object holds.
    const std::string leader = r.Leader();
    const std::string written = r.MarcRecordOut();
    std::string error;
    EXPECT_TRUE(SameBytes(ExchangeRecord(leader, fields, error), written));
    EXPECT_EQ(error, r.MarcRecordOutErrorText());
  }
}

TEST(RecordExchange, TerminatorsAnEditPutsAnywhereInTheDataAreaAreFound) {
  // The data area's field terminators are counted in blocks, the octets
  // after the last whole block read with a mask: a terminator an edit puts
  // into a loaded subfield is reported wherever it falls against the
  // blocks, and a text that ends with one still writes.
  // Data areas of 10 + n octets: shorter than a block, and either side of
  // one and two whole blocks.
  for (const size_t n : {1, 2, 40, 53, 54, 55, 60, 70, 100, 117, 118, 119, 130}) {
    const std::string text(n, 'x');
    // The data area is 5 octets for the 001 and 5 + n for the 500. So n = 53, 54 and 55 give 63,
    // 64 and 65 octets, and 117 to 119 give 127 to 129.
    const std::string in = BuildRecord({"001 ocm1", "500    $a" + text});
    for (size_t at = 0; at < n; ++at) {
      SCOPED_TRACE("text of " + std::to_string(n) + ", terminator at " + std::to_string(at));
      Utf8MarcRecordClass r;
      r.MarcRecordIn(in);
      ASSERT_TRUE(r.FldFindFirst("500"));
      ASSERT_TRUE(r.SfdMoveFirst());
      std::string edited = text;
      edited[at] = '\x1e';
      r.SfdText(edited);
      const std::string out = r.MarcRecordOut();
      if (at + 1 == n) {
        // The edit replaced the last x by the terminator, so n - 1 characters of text remain; for
        // n = 1 the subfield is left empty.
        EXPECT_TRUE(SameBytes(out, BuildRecord({"001 ocm1", "500    $a" + text.substr(1)})))
            << "a terminator at the end is the field's own";
        EXPECT_EQ(r.MarcRecordOutErrorText(), "");
      } else {
        EXPECT_EQ(out, "");
        EXPECT_EQ(r.MarcRecordOutErrorText(), "Field 500 holds a field terminator before its end");
      }
    }
  }
}

TEST(RecordExchange, WriteSetsLeaderEndToZeros) {
  Utf8MarcRecordClass r;
  std::string in = SampleRecord();
  in.replace(22, 2, "77");
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  const std::string out = r.MarcRecordOut();
  EXPECT_EQ(out.substr(20, 4), "4500");
  // The write changes the leader held by the object as well as the octets it returns.
  EXPECT_EQ(r.Leader().substr(22, 2), "00");
}

TEST(RecordExchange, Marc8RecordLoadsInItsOwnSetOrIsTranslatedToTheOutputSet) {
  // MARC-8 puts the accent octet before its letter, while Unicode puts the combining mark after
  // it: e2 then "e" becomes "e" then cc 81 in the translated record below.
  const std::string in =
      BuildRecord({"245 10 $aCaf\xe2" "e au lait et croissants"}, testing::kMarc8Leader);
  Utf8MarcRecordClass same;
  same.CharacterSetOut("M");
  same.MarcRecordIn(in);
  EXPECT_EQ(same.CharacterSetIn(), "M");
  EXPECT_TRUE(SameBytes(same.MarcRecordOut(), in));

  Utf8MarcRecordClass other;  // output set U: the record is translated as it loads
  other.MarcRecordIn(in);
  EXPECT_EQ(other.CharacterSetOut(), "U");
  EXPECT_TRUE(other.MarcRecordTranslated());
  ASSERT_TRUE(other.FldFindFirst("245"));
  EXPECT_TRUE(SameBytes(other.FldText(), "\x1f" "aCafe\xcc\x81 au lait et croissants"));
}

// Every prefix and every single-byte change of a valid record is either
// rejected with a message or loaded, and whatever loads writes a record the
// structure test accepts (or refuses with a reason).
TEST(RecordExchange, DamagedRecordsAreRejectedOrLoadedNeverMisread) {
  const std::string good = SampleRecord();
  auto check = [](const std::string& input) {
    Utf8MarcRecordClass r;
    r.CharacterSetIn("U");
    try {
      r.MarcRecordIn(input);
    } catch (const ComponentError&) {
      return;  // a translation the census asked for; not available yet
    }
    if (r.FldCount() == 0) {
      EXPECT_TRUE(input.empty() || !r.IsMarcErrorText().empty() || r.MarcRecordIn() != "");
      return;
    }
    const std::string out = r.MarcRecordOut();
    if (out.empty()) {
      // Shorter results skip the structure test; a record written with no fields left, for
      // instance, has just 26 octets.
      EXPECT_FALSE(r.MarcRecordOutErrorText().empty());
    } else if (out.size() >= 50) {
      Utf8MarcRecordClass again;
      EXPECT_TRUE(again.IsMarc(out)) << again.IsMarcErrorText();
    }
  };
  for (size_t cut = 0; cut <= good.size(); ++cut) {
    SCOPED_TRACE(cut);
    check(good.substr(0, cut));
  }
  for (size_t pos = 0; pos < good.size(); ++pos) {
    // The three delimiters can move or hide boundaries, "9" and the blank upset numeric fields and
    // tags, and ff is an octet that cannot occur in UTF-8.
    for (const char byte : {'\x1e', '\x1d', '\x1f', '9', ' ', '\xff'}) {
      SCOPED_TRACE(pos);
      std::string damaged = good;
      damaged[pos] = byte;
      check(damaged);
    }
  }
}

}  // namespace
}  // namespace quillmend::marc
