// What the load repairs, shortens or drops is never done in silence: each
// is a line of MarcRecordInRepairText, naming the field and its directory
// entry. And what it takes as a record at all.
#include <functional>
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
using testing::Show;

const std::string k008 = "850101s1985    xxu           000 0 eng d";

// Directory entry `n` (from 1) of a record, and where in it each part
// starts.
size_t Entry(size_t n) { return 24 + 12 * (n - 1); }
constexpr size_t kLength = 3;
constexpr size_t kStart = 7;

std::string Replaced(std::string s, size_t at, std::string_view bytes) {
  s.replace(at, bytes.size(), bytes);
  return s;
}

TEST(RecordExchangeRepair, RecordsFromTheLeastARecordCanBeAreRead) {
  // A leader and a short 001: 42 octets.
  const std::string short_record = BuildRecord({"001 123"});
  ASSERT_LT(short_record.size(), 50u);
  Utf8MarcRecordClass r;
  r.MarcRecordIn(short_record);
  EXPECT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.FldCount(), 1);
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), short_record));
  // A leader and the two terminators: a record without fields.
  const std::string empty = Replaced(std::string(testing::kBibLeader) + "\x1e\x1d", 0, "00026");
  EXPECT_TRUE(r.IsMarc(Replaced(empty, 12, "00025"))) << r.IsMarcErrorText();
  EXPECT_FALSE(r.IsMarc(empty.substr(0, 25)));
  EXPECT_EQ(r.IsMarcErrorText(), "Too short to be a MARC record");
}

TEST(RecordExchangeRepair, EachRepairIsALineNamingWhatItRepairedAndWhetherItLosesSomething) {
  const std::string good =
      BuildRecord({"001 ocm123", "008 " + k008, "245 10 $aTitle", "500    $aNote", "650  0 $aCats"});
  // Lengths and base address count the full leader; two characters went
  // missing before "4500".
  std::string lost = good;
  lost.erase(18, 2);
  const struct Case {
    const char* name;
    std::string input;
    std::string repairs;
    // Whether a note loses something of the record as its text held it.
    bool loses;
    // The text of the field with this tag afterwards; none expected when
    // the tag is "".
    std::string tag;
    std::string text;
  } cases[] = {
      {"a sound record", good, "", false, "245", Dollars("$aTitle")},
      {"tag not three digits", Replaced(good, Entry(4), "5x0"),
       "Field \"5x0\" (directory entry 4): dropped: its tag is not three digits", true, "", ""},
      {"length below 2", Replaced(good, Entry(4) + kLength, "0001"),
       "Field 500 (directory entry 4): dropped: its entry gives a length below 2", true, "", ""},
      {"start beyond the data", Replaced(good, Entry(4) + kStart, "99999"),
       "Field 500 (directory entry 4): dropped: its entry starts beyond the end of the data", true, "", ""},
      // The 001's entry one short: the field reads to its terminator.
      {"length one short", Replaced(good, Entry(1) + kLength, "0006"),
       "Field 001 (directory entry 1): read to the field terminator 1 octet(s) past its entry's end", true, "001",
       "ocm123"},
      {"length three short", Replaced(good, Entry(1) + kLength, "0004"),
       "Field 001 (directory entry 1): no field terminator at its end: its 4 octet(s) are kept", true, "001", "ocm1"},
      {"length one long", Replaced(good, Entry(1) + kLength, "0008"),
       "Field 001 (directory entry 1): shortened: a field terminator ends it after 6 of the 7 octet(s) its entry "
       "gives",
       true, "001", "ocm123"},
      {"last field past the end", Replaced(good, Entry(5) + kLength, "0020"),
       "Field 650 (directory entry 5): its entry runs 11 octet(s) past the end of the data; shortened: a field "
       "terminator ends it after 8 of the 19 octet(s) its entry gives",
       true, "650", Dollars("$aCats")},
      {"second 008", BuildRecord({"008 " + k008, "008 9", "245 10 $aT"}),
       "Field 008 (directory entry 2): a second 008: its text is written over the first's", true, "008",
       "9" + k008.substr(1)},
      {"008 too short", BuildRecord({"008 850101", "245 10 $aT"}),
       "Field 008 (directory entry 1): padded with blanks from 6 to 40 octets", false, "008",
       "850101" + std::string(34, ' ')},
      {"008 long by blanks and fill characters", BuildRecord({"008 " + k008 + " | ", "245 10 $aT"}),
       "Field 008 (directory entry 1): cut from 43 to 40 octets", false, "008", k008},
      {"008 long by other octets", BuildRecord({"008 " + k008 + "  x", "245 10 $aT"}),
       "Field 008 (directory entry 1): cut from 43 to 40 octets", true, "008", k008},
      {"holdings 008 of a bibliographic length",
       Replaced(BuildRecord({"008 " + k008.substr(0, 32) + std::string(8, ' '), "852 0  $hQA1"}), 6, "x"),
       "Field 008 (directory entry 1): cut from 40 to 32 octets", false, "008", k008.substr(0, 32)},
      {"subfield without a code", BuildRecord({"245 10 $aT", "500    $aNote$ x"}),
       "Field 500 (directory entry 2): a subfield without a code is stored as $9", true, "500", Dollars("$aNote$9x")},
      {"an indicator that is a letter", BuildRecord({"245 1x $aT"}),
       "Field 245 (directory entry 1): indicators \"1x\" are stored as \"1 \"", true, "245", Dollars("$aT")},
      {"blank indicators written ##", BuildRecord({"500 ## $aNote"}),
       "Field 500 (directory entry 1): indicators \"##\" are stored as \"  \"", false, "500", Dollars("$aNote")},
      {"blank indicators written _ and -", BuildRecord({"650 _0 $aCats", "700 1- $aSmith"}),
       "Field 650 (directory entry 1): indicators \"_0\" are stored as \" 0\"\n"
       "Field 700 (directory entry 2): indicators \"1-\" are stored as \"1 \"",
       false, "700", Dollars("$aSmith")},
      {"a blank form beside a letter", BuildRecord({"245 #x $aT"}),
       "Field 245 (directory entry 1): indicators \"#x\" are stored as \"  \"", true, "245", Dollars("$aT")},
      {"text before the first delimiter", BuildRecord({"500    Note"}),
       "Field 500 (directory entry 1): the text before its first delimiter is stored as $a", false, "500",
       Dollars("$aNote")},
      {"indicators only", BuildRecord({"245 10 $aT", "500 1 "}).replace(24 + 12 + kLength, 4, "0003"),
       "Field 500 (directory entry 2): dropped: it holds nothing after its indicators", false, "245", Dollars("$aT")},
      {"tag taken from the $6", BuildRecord({"245 10 $6245-01$aT"}),
       "Field 245 (directory entry 1): stored as 880, the tag its $6 gives", true, "880", Dollars("$6245-01$aT")},
      {"007 in subfield form", BuildRecord({"007 $ax$by", "245 10 $aT"}),
       "Field 007 (directory entry 1): rebuilt in positional form from its subfields", true, "007", "x|by"},
      {"001 with a leading delimiter", BuildRecord({"001 $a123", "245 10 $aT"}),
       "Field 001 (directory entry 1): its leading delimiter and subfield code are dropped", true, "001", "123"},
      {"035 repeating the 001", BuildRecord({"001 123", "035    $a123"}),
       "Field 035 (directory entry 2): dropped: it repeats the 001", false, "", ""},
      // What the load tidies, short and long texts alike; an LC control
      // number keeps its blanks.
      {"blanks at the ends of subfields", BuildRecord({"245 10 $a Title /  $cby me. ", "010    $a   85012345 "}),
       "Field 245 (directory entry 1): blanks at the ends of its subfields are not stored", false, "245",
       Dollars("$aTitle /$cby me.")},
      {"a blank at the end of a long text", BuildRecord({"500    $a" + std::string(70, 'x') + " "}),
       "Field 500 (directory entry 1): blanks at the ends of its subfields are not stored", false, "500",
       Dollars("$a" + std::string(70, 'x'))},
      {"a half ring", BuildRecord({"245 10 $aQur\xca\xbe\x61n", "500    $aNote."}),
       "Field 245 (directory entry 1): its U+02BE (modifier letter right half ring) is stored as U+02BC", false,
       "245", Dollars("$aQur\xca\xbc\x61n")},
      // (What the decomposition makes of it is not pinned here.)
      {"text that is not UTF-8", BuildRecord({"245 10 $aCaf\xc3("}),
       "Field 245 (directory entry 1): its text is not UTF-8 from octet 6 on, and is decomposed as it stands", true,
       "", ""},
      {"blanks put in before 45", lost,
       "Leader: 2 blank(s) put in before the \"45\" at leader/18, which now stands at leader/20", true, "245",
       Dollars("$aTitle")},
      {"odd counts and entry map", Replaced(good, 10, "3\xff"),
       "Leader: leader/10-11 \"3\\xFF\" and leader/20-23 \"4500\" are written as \"22\" and \"4500\"", false, "", ""},
      {"directory cut short", Replaced(good, Entry(2), "\x1e"),
       "Directory: ends at the field terminator at octet 36, before octet 84 where the base address ends it: the "
       "48 octet(s) between are not read",
       true, "001", "ocm123"},
      {"two repairs of one field", BuildRecord({"245 1x Title$ y"}),
       "Field 245 (directory entry 1): a subfield without a code is stored as $9; the text before its first "
       "delimiter is stored as $a; indicators \"1x\" are stored as \"1 \"",
       true, "245", Dollars("$aTitle$9y")},
      {"a note that loses nothing beside one that does", Replaced(BuildRecord({"500 ## $aNote", "5x0    $aX"}), 20, "45 0"),
       "Leader: leader/10-11 \"22\" and leader/20-23 \"45 0\" are written as \"22\" and \"4500\"\n"
       "Field 500 (directory entry 1): indicators \"##\" are stored as \"  \"\n"
       "Field \"5x0\" (directory entry 2): dropped: its tag is not three digits",
       true, "500", Dollars("$aNote")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(c.input);
    ASSERT_EQ(r.IsMarcErrorText(), "");
    EXPECT_EQ(r.MarcRecordInRepairText(), c.repairs);
    EXPECT_EQ(r.MarcRecordInLosesData(), c.loses);
    // One by one, each note is of its line's subject and the entry it
    // names; only what the load tidies is said to tidy.
    bool loses = false;
    for (const LoadNote& note : r.MarcRecordInRepairNotes()) {
      SCOPED_TRACE(note.text);
      const std::string subject = note.text.substr(0, note.text.find(": "));
      const std::string what = note.text.substr(subject.size() + 2);
      EXPECT_NE(("\n" + c.repairs).find("\n" + subject + ": "), std::string::npos);
      EXPECT_NE(c.repairs.find(what), std::string::npos);
      const std::size_t entry = subject.find("(directory entry ");
      EXPECT_EQ(note.entry, entry == std::string::npos ? 0 : std::stoi(subject.substr(entry + 17)));
      EXPECT_EQ(note.tidies, what.starts_with("blanks at the ends") || what.starts_with("its U+02BE"));
      loses = loses || note.loses;
    }
    EXPECT_EQ(loses, c.loses);
    EXPECT_EQ(r.MarcRecordInRepairNotes().empty(), c.repairs.empty());
    if (!c.tag.empty()) {
      ASSERT_TRUE(r.FldFindFirst(c.tag));
      EXPECT_EQ(Show(r.FldText()), Show(c.text));
    }
  }
}

TEST(RecordExchangeRepair, TextThatIsNotUtf8IsSaidWhenTheDecompositionDoesNotRun) {
  Utf8MarcRecordClass r;
  r.DisableUtf8Decomposition(true);
  r.MarcRecordIn(BuildRecord({"001 7", "245 10 $aCaf\xc3(", "500    $aK\xc3\xb6ln"}));
  EXPECT_EQ(r.MarcRecordInRepairText(), "Field 245 (directory entry 2): its text is not UTF-8 from octet 6 on");
  EXPECT_TRUE(r.MarcRecordInLosesData());
  // Well-formed text gives no note.
  r.MarcRecordIn(BuildRecord({"001 7", "500    $aK\xc3\xb6ln"}));
  EXPECT_EQ(r.MarcRecordInRepairText(), "");
}

// A record object with field order puts a 100 read after the 245 before
// it: said, and nothing is lost.
TEST(RecordExchangeRepair, FieldsPutInOrderAreSaidSo) {
  Utf8MarcRecordClass r;
  r.SetDefaultFldOrderBib();
  r.MarcRecordIn(BuildRecord({"001 1", "245 10 $aTitle /$cby me.", "100 1  $aMe."}));
  EXPECT_EQ(r.MarcRecordInRepairText(), "Fields: put in the order the field-order rules give");
  EXPECT_FALSE(r.MarcRecordInLosesData());
  EXPECT_FALSE(r.FldOrderChanged());  // the load's move is its note
  r.MarcRecordIn(BuildRecord({"001 1", "100 1  $aMe.", "245 10 $aTitle /$cby me."}));
  EXPECT_EQ(r.MarcRecordInRepairText(), "");
  // Also when a field before the moved one had its subfields put in order.
  r.MarcRecordIn(BuildRecord({"001 1", "040    $aDLC$beng$erda$cDLC", "100 1  $aMe.", "245 10 $aTitle /$cby me.",
                              "700 1  $aYou.", "650  0 $aFishes."}));
  EXPECT_TRUE(r.SfdOrderChanged());
  EXPECT_EQ(r.MarcRecordInRepairText(), "Fields: put in the order the field-order rules give");

  // A field set again after the load that goes elsewhere has moved; one
  // that stays has not.
  r.MarcRecordIn(BuildRecord({"001 1", "100 1  $aMe.", "245 10 $aTitle /$cby me."}));
  ASSERT_TRUE(r.FldFindFirst("100"));
  r.FldText("\x1f" "aMyself.");
  EXPECT_FALSE(r.FldOrderChanged());
  r.FldReset("700", "1 ", "\x1f" "aMyself.");
  EXPECT_TRUE(r.FldOrderChanged());
}

TEST(RecordExchangeRepair, An035RepeatingAnotherOnesOclcNumberIsDroppedAndLosesNothing) {
  Utf8MarcRecordClass r;
  r.RemoveDuplicateOclcNumbers(true);
  r.MarcRecordIn(BuildRecord({"001 9933522211902921", "035    $a(OCoLC)ocm123", "035    $a(OCoLC)ocm123", "245 10 $aT"}));
  EXPECT_EQ(r.MarcRecordInRepairText(), "Field 035 (directory entry 3): dropped: its OCLC number repeats another 035's");
  EXPECT_FALSE(r.MarcRecordInLosesData());
  // Stored in another form (here without its zeros), the number is not as
  // the text held it.
  r.MarcRecordIn(BuildRecord({"035    $aocm00000123", "245 10 $aT"}));
  EXPECT_EQ(r.MarcRecordInRepairText(),
            "Field 035 (directory entry 1): its OCLC number is stored as \"(OCoLC)ocm123\"");
  EXPECT_TRUE(r.MarcRecordInLosesData());
}

// A record written by a program that counts a field an octet or two short
// (its length in characters, not octets): every entry after that field's
// starts that much early, on or just before the terminator of the field
// before it.
std::string WithFieldCountedShort(const std::string& record, size_t entry, int octets) {
  std::string out = record;
  const size_t entries = (std::stoul(record.substr(12, 5)) - 25) / 12;
  const auto shift = [&](size_t at, size_t width) {
    const std::string digits = std::to_string(std::stol(out.substr(at, width)) - octets);
    out.replace(at, width, std::string(width - digits.size(), '0') + digits);
  };
  shift(Entry(entry) + kLength, 4);
  for (size_t n = entry + 1; n <= entries; ++n) shift(Entry(n) + kStart, 5);
  return out;
}

TEST(RecordExchangeRepair, FieldsAfterOneLongerThanItsEntryAreKeptWhole) {
  const std::vector<std::string> lines = {"001 ocm123", "008 " + k008, "100 1  $aSmith, J.", "245 10 $aTitle /$cby me.",
                                          "500    $aNote", "650  0 $aCats"};
  const std::string good = BuildRecord(lines);
  for (const int octets : {1, 2}) {
    SCOPED_TRACE(octets);
    Utf8MarcRecordClass r;
    r.MarcRecordIn(WithFieldCountedShort(good, 3, octets));
    ASSERT_EQ(r.IsMarcErrorText(), "");
    // Every field as it was written.
    Utf8MarcRecordClass sound;
    sound.MarcRecordIn(good);
    EXPECT_TRUE(SameBytes(r.MarcRecordOut(), sound.MarcRecordOut()));
    const std::string on = octets == 1 ? "starts on the field terminator" : "starts 1 octet(s) before the field terminator";
    std::string expected = "Field 100 (directory entry 3): read to the field terminator " + std::to_string(octets) +
                           " octet(s) past its entry's end";
    for (const char* tag : {"245", "500", "650"})
      expected += std::string("\nField ") + tag + " (directory entry " +
                  std::to_string(std::string("   245500650").find(tag) / 3 + 3) + "): its entry " + on +
                  " of the field before it: it is read from after that terminator";
    EXPECT_EQ(r.MarcRecordInRepairText(), expected);
  }
}

TEST(RecordExchangeRepair, AFieldTheLoadDropsIsSaidToBeDropped) {
  // An entry of two octets over the terminator of the field before it and
  // a terminator of its own: its data ends before its first octet.
  std::string data = std::string("ocm1\x1e") + "\x1e" + "10\x1f" "aT\x1e";
  std::string directory = std::string("001000500000") + "500000200005" + "245000600006";
  std::string record = "00000nam  2200000 a 4500" + directory + "\x1e" + data + "\x1d";
  record.replace(0, 5, std::string("000") + std::to_string(record.size()));
  record.replace(12, 5, std::string("000") + std::to_string(24 + directory.size() + 1));
  Utf8MarcRecordClass r;
  r.MarcRecordIn(record);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.MarcRecordInRepairText(),
            "Field 500 (directory entry 2): dropped: a field terminator ends it before its first octet");
  // Its entry stays empty, and is not written.
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), BuildRecord({"001 ocm1", "245 10 $aT"})));
}

TEST(RecordExchangeRepair, ADirectoryThatDoesNotLineUpMakesNoFieldOfAnothersPieces) {
  const std::string good = BuildRecord({"001 ocm123", "100 1  $aSmith, John,", "245 10 $aTitle of the book /$cby me.",
                                        "650  0 $aCats$xHistory."});
  // Every start after the first shifted five octets on, into the field.
  std::string shifted = good;
  for (size_t n = 2; n <= 4; ++n) {
    const std::string digits = std::to_string(std::stol(good.substr(Entry(n) + kStart, 5)) + 5);
    shifted.replace(Entry(n) + kStart, 5, std::string(5 - digits.size(), '0') + digits);
  }
  Utf8MarcRecordClass r;
  r.MarcRecordIn(shifted);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  const std::string& notes = r.MarcRecordInRepairText();
  EXPECT_NE(notes.find(Utf8MarcRecordClass::kDirectoryOutOfLine), std::string::npos) << notes;
  EXPECT_NE(notes.find("Field 245 (directory entry 3): dropped: its entry starts inside another field"),
            std::string::npos)
      << notes;
  // What is loaded is whole fields: the 001 alone.
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), BuildRecord({"001 ocm123"})));
}

TEST(RecordExchangeRepair, RejectedAndEmptyInputsHaveNoRepairs) {
  // A leader that lost two characters before "4500" is repaired.
  std::string lost = BuildRecord({"100 1  $aSmith", "245 10 $aTitle"});
  lost.erase(18, 2);
  Utf8MarcRecordClass r;
  r.MarcRecordIn(lost);
  ASSERT_NE(r.MarcRecordInRepairText(), "");
  ASSERT_TRUE(r.MarcRecordInLosesData());
  r.MarcRecordIn(lost.substr(0, 40));
  EXPECT_NE(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.MarcRecordInRepairText(), "");
  EXPECT_FALSE(r.MarcRecordInLosesData());
  r.MarcRecordIn(lost);
  r.MarcRecordIn("");
  EXPECT_EQ(r.MarcRecordInRepairText(), "");
  EXPECT_FALSE(r.MarcRecordInLosesData());
}

TEST(RecordExchangeRepair, TheLeaderIsRepairedOnlyWhereThatGivesAConsistentRecord) {
  // Ten fields give the base address 00145; with leader/20-23 blank its
  // "45" is the last in the leader.
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back("500    $aNote " + std::to_string(i));
  std::string in = BuildRecord(lines);
  ASSERT_EQ(in.substr(12, 5), "00145");
  in.replace(20, 4, "    ");
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  EXPECT_EQ(r.FldCount(), 10);
  EXPECT_EQ(r.Leader(), in.substr(0, 24));
  EXPECT_EQ(r.MarcRecordInRepairText(),
            "Leader: leader/10-11 \"22\" and leader/20-23 \"    \" are written as \"22\" and \"4500\"");
  EXPECT_TRUE(SameBytes(r.MarcRecordOut(), Replaced(in, 20, "4500")));
}

TEST(RecordExchangeRepair, TheWriteGivesTheCountsAndEntryMapOfWhatItWrites) {
  std::string in = BuildRecord({"245 10 $aTitle"});
  in.replace(10, 2, " \xc3");
  in.replace(20, 4, "\xa9" "7x ");
  Utf8MarcRecordClass r;
  r.MarcRecordIn(in);
  ASSERT_EQ(r.IsMarcErrorText(), "");
  const std::string out = r.MarcRecordOut();
  EXPECT_EQ(out.substr(10, 2), "22");
  EXPECT_EQ(out.substr(20, 4), "4500");
  EXPECT_EQ(out.substr(5, 5), in.substr(5, 5)) << "the other positions as held";
  EXPECT_EQ(out.substr(17, 3), in.substr(17, 3));
}

// Real exports hold a MARC-8 octet where the entry map's "0" was meant
// (leader/20-23 "45<ED>0", "45<92>0"): the write gives them "4500", and the
// held leader shows that map, so no such octet goes on to a catalogue or a
// report. Elsewhere such an octet is one a catalogue cannot hold.
TEST(RecordExchangeRepair, AnEntryMapOctetOutsideAsciiIsTheLeaderLengthsRepair) {
  const struct Case {
    std::string_view map;
    std::string_view held;  // leader/20-23 after the write
  } cases[] = {{"45\xED" "0", "4500"}, {"45\x92" "0", "4500"}, {"\x92" "500", "4500"}, {"4\x01" "00", "4500"},
               {"45 0", "4500"}, {"  00", "  00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.map));
    std::string in = BuildRecord({"245 10 $aTitle"});
    in.replace(20, 4, c.map);
    EXPECT_EQ(UnprintableLeaderReason(in.substr(0, 24)), "");
    Utf8MarcRecordClass r;
    r.MarcRecordIn(in);
    EXPECT_FALSE(r.MarcRecordInLosesData());
    EXPECT_EQ(r.MarcRecordOut().substr(20, 4), "4500");
    EXPECT_EQ(r.Leader().substr(20, 4), c.held);
  }
  std::string control = BuildRecord({"245 10 $aTitle"});
  control[9] = '\x01';
  EXPECT_EQ(UnprintableLeaderReason(control.substr(0, 24)),
            "its leader \"" + control.substr(0, 9) + "\\x01" + control.substr(10, 14) +
                "\" holds octets outside 0x20-0x7E");
}

}  // namespace
}  // namespace quillmend::marc
