// The load stores most fields through a path of its own; whatever a record
// holds, the result must be the one the general path (FldAdd, SfdAdd, the
// re-split after decomposition) gives: the same subfields and forms, field
// order, flags, reports and cursor.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/context.h"
#include "marc/utf8_marc_record.h"
#include "marc/record_test_util.h"

namespace quillmend::marc {

struct RecordLoadPaths {
  static void GeneralOnly(Utf8MarcRecordClass& r) { r.general_load_only_ = true; }
  // The character the record's character object was last set to.
  static std::string CharacterCursor(const Utf8MarcRecordClass& r) { return r.char_.Utf8Char(); }
  static int PlainFields(const Utf8MarcRecordClass& r) {
    int n = 0;
    for (const auto& f : r.fields_) n += f.plain_load ? 1 : 0;
    return n;
  }
};

namespace {

using testing::BuildRecord;
using testing::SameBytes;
using testing::Show;

constexpr std::string_view kAuthorityLeader = "00000nz  a2200000n  4500";
const std::string k008 = "850101s1985    xxu           000 0 eng d";

// The two loads of a record that lacks a 005 may straddle a second: the
// 005 NewRecord stamps is no part of what the paths store.
std::string WithoutTimeStamps(const std::string& s) {
  std::string out;
  size_t digits = 0;
  for (const char c : s) {
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    out += c;
    if (digits == 14) out.replace(out.size() - 14, 14, "<time>");
  }
  return out;
}

// Everything the load leaves that a caller can see.
std::string Everything(Utf8MarcRecordClass& r) {
  std::string out = std::to_string(r.FldPointer()) + "," + std::to_string(r.SfdPointer()) +
                    (r.FldWasFound() ? " F" : " f") + (r.SfdWasFound() ? "S" : "s") +
                    (r.FldsOutOfOrder() ? "O" : "o") + (r.SubfieldsOutOfOrder() ? "Q" : "q") +
                    (r.SfdOrderChanged() ? "C" : "c") + (r.MarcRecordModified() ? "M" : "m") +
                    (r.CharactersDecomposed() ? "D" : "d") + " [" + r.FldsWithSfdsOutOfOrder() + "] " +
                    std::to_string(r.FldCount()) + " " + Show(RecordLoadPaths::CharacterCursor(r)) + "\n" +
                    r.MarcRecordInRepairText() + (r.MarcRecordInLosesData() ? " (loses data)" : "") + "\n";
  for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false)) {
    out += r.FldTag() + " " + r.FldInd() + (r.FldDeleted() ? " deleted" : "") + (r.FldChanged() ? " changed" : "") +
           "\n";
    for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false))
      out += "  " + std::to_string(r.SfdPointer()) + " " + Show(r.SfdCode()) + "|" + Show(r.SfdText()) + "|" + Show(r.SfdNorm()) + "|" +
             Show(r.SfdNormNaco()) + "\n";
  }
  r.FldPointer(-1);
  return out + Show(r.MarcRecordOut());
}

struct LoadCase {
  const char* name;
  std::string record;
};

std::vector<LoadCase> Cases() {
  return {
      {"plain bibliographic",
       BuildRecord({"001 ocm123", "003 OCoLC", "005 20200101120000.0", "007 cr||||||||||||", "007 $ac$bd",
                    "008 " + k008, "020    $a0123456789 (pbk.)", "100 1  $aSmith, John,$d1950-",
                    "245 10 $aThe title /$cby me.", "650  0 $aCats$vJuvenile fiction.", "700 1  $aDoe, Jane."})},
      {"subfields out of order",
       BuildRecord({"100 1  $d1950-$aSmith, John,", "245 10 $cby me.$aTitle /", "650  0 $vFiction.$aCats",
                    "040    $aX$beng$erda$cX$dY$dZ", "650  0 $aA$vB$xC$zD$yE$xF", "490 1  $aS$xI$vV$w(x)1$3y",
                    "600 10 $aN$tT$xX$nN$vV"})},
      // Decomposition changes the field, whose subfields are then moved as
      // read and split again.
      {"subfields out of order, decomposed",
       BuildRecord({"650  0 $vFiction.$a\xc3\x89tudes$xX", "245 10 $c\xc3\xa9$aT$bS", "040    $a\xc3\xa9$erda$cX"})},
      {"empty, blank and missing pieces",
       BuildRecord({"245 10 $a  Title  $b$c by me ", "500    $aNote$b", "500    $a Note $ $bx", "500    abc",
                    "010    $a   85012345 ", "010    $a 1 $ x", "853 00 $81$a$bv.", "500    $", "504    $a$bx"})},
      {"codes placed by a $t",
       BuildRecord({"600 10 $aSmith, John.$tWorks.$nNo. 1$xCriticism.",
                    "700 12 $aSmith$tTitle$pPart$lEnglish$n2", "800 1  $aX$tY$vZ$n3$d1900"})},
      {"decomposition",
       BuildRecord({"245 10 $aCaf\xc3\xa9 /$cby Zo\xc3\xab.", "650  7 $a\xc3\x89tudes$2fast",
                    "651  0 $aM\xc3\xa9xico$xHistory", "500    $aA  b  \xc3\xa9  c", "650  7 $aX$2rvm\xc3\xa9",
                    "100 1  $aDvo\xc5\x99\xc3\xa1k, Anton\xc3\xadn,$d1841-1904", "240 10 $a\xc3\x89tude$c  x  ",
                    "010    $a \xc3\xa9  1  $b  x ", "500    $a  \xc3\xa9  $b  y  z  $c\xc3\x9f",
                    // Decomposition puts this 650 before the other.
                    "650  7 $aB$2rvmf", "650  7 $aA$2rvm\xc3\xa9"})},
      {"placement and linkage",
       BuildRecord({"650  0 $aCats.", "245 10 $6880-01$aTitle", "100 1  $aZ", "700 1  $aA", "880 10 $6245-01$aT",
                    "020    $a1", "600 10 $aB"})},
      {"odd codes and tags",
       BuildRecord({"500 x9 $aBad indicators", "650 #7 $aA$2rvm\xc3\xa9", "500    $aText$6", "500    $aText$$6500-01", "245 10 $aT$$", "500    $aText$\xc3\xa9x", "ABC    $ax", "500    $a\xc3\xa9$\xc3\xa9\xc3\xa9"})},
      {"authority",
       BuildRecord({"001 n123", "008 " + k008, "100 1  $aName,$d1900-$5DLC", "400 1  $aOther$0(x) 1 ",
                    "670    $aSource$bdata", "500 1  $aSee$wnnaa", "400 1  $vV$aY"},
                   kAuthorityLeader)},
      {"MARC-8 record",
       BuildRecord({"100 1  $aDvor\xe2" "ak$d1841-", "245 10 $aCaf\xe2" "e /$cby me.", "500    $a  x  y "},
                   testing::kMarc8Leader)},
      // Pieces are found 64 octets at a time: delimiters and markers on both
      // sides of those bounds, and pieces and blanks across them.
      {"long fields",
       BuildRecord({"500    $a" + std::string(70, 'x') + "$by", "520    $a" + std::string(130, 'x') + "   ",
                    "505 0  $a" + std::string(61, 'x') + "$t" + std::string(64, 'y') + "$gz$t" + std::string(80, 'w'),
                    "500    $a" + std::string(62, 'x') + "$6500-01", "500    $a" + std::string(63, ' ') + "$b z ",
                    "500    $a" + std::string(60, 'x') + "$$" + std::string(70, 'v'), "245 10 $aT$b$c",
                    "246 1  $a" + std::string(14, 'x') + "$", "500    $a" + std::string(126, 'x') + "$b",
                    // Texts of fewer than 64 octets are read as one word.
                    "500    $a" + std::string(58, 'x') + "$b  ", "500    $a" + std::string(57, 'x') + "$b  ",
                    "500    $a" + std::string(56, 'x') + " $bz ", "500    $a " + std::string(55, ' ') + "$b z ",
                    "010    $a" + std::string(56, ' ') + "$bz ", "500    $a" + std::string(60, 'x') + "$"})},
      // The load splits texts where the store's copy of the data area holds
      // them: a field of the general path (the 500 without a delimiter)
      // packs a store this large, and the fields after it are stored anew.
      {"store packed while the load runs",
       BuildRecord({"500    $a" + std::string(9000, 'x'), "500    $a" + std::string(9000, 'y'),
                    "500    $a" + std::string(9000, 'z'), "500    $a" + std::string(9000, 'w'),
                    "500    $a" + std::string(9000, 'v'), "500    $a" + std::string(9000, 'u'),
                    "500    $a" + std::string(9000, 't'), "500    $a" + std::string(9000, 's'), "500    abc",
                    "650  0 $aAfter$xthe packing.", "001 x1", "245 10 $aTitle /$cby me."})},
      {"035 rules",
       BuildRecord({"001 ocm123", "035    $aocm123", "035    $a(OCoLC)123", "035    $a(OCoLC)00123",
                    "035    $a(Other)5", "245 00 $aT"})},
  };
}

TEST(RecordLoad, OwnPathGivesWhatTheGeneralPathGives) {
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // With and without field order: a new object keys every field alike;
    // and with subfields out of order moved, or only reported.
    for (const bool ordered : {false, true}) {
      for (const bool sfd_tests : {true, false}) {
        Utf8MarcRecordClass own;
        Utf8MarcRecordClass general;
        RecordLoadPaths::GeneralOnly(general);
        for (Utf8MarcRecordClass* r : {&own, &general}) {
          r->TestSubfieldOrder(sfd_tests);
          if (!ordered) continue;
          r->SetDefaultFldOrderBib();
          r->SetDefaultFldOrderAuth();
        }
        own.MarcRecordIn(c.record);
        general.MarcRecordIn(c.record);
        EXPECT_EQ(Everything(own), Everything(general))
            << (ordered ? "ordered" : "unordered") << (sfd_tests ? "" : ", subfield order tests off");
      }
    }
  }
}

// A yield hook sees, while a record loads, the changed mark of the field
// the load stands on as the general path leaves it; and a load with a hook
// ends as one without.
TEST(RecordLoad, HookSeesTheMarksTheGeneralPathSets) {
  bool marked_seen = false;
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string seen[2];
    std::string loaded[2];
    for (const int general : {0, 1}) {
      Context context;
      Utf8MarcRecordClass r(context);
      if (general == 1) RecordLoadPaths::GeneralOnly(r);
      r.SetDefaultFldOrderBib();
      r.SetDefaultFldOrderAuth();
      context.yield_hook = [&] { seen[general] += std::to_string(r.FldPointer()) + (r.FldChanged() ? "C " : "c "); };
      r.MarcRecordIn(c.record);
      context.yield_hook = nullptr;
      loaded[general] = Everything(r);
      Utf8MarcRecordClass without_hook;
      without_hook.SetDefaultFldOrderBib();
      without_hook.SetDefaultFldOrderAuth();
      without_hook.MarcRecordIn(c.record);
      EXPECT_EQ(loaded[general], Everything(without_hook));
    }
    marked_seen |= seen[0].find('C') != std::string::npos;
    EXPECT_EQ(seen[0], seen[1]);
  }
  EXPECT_TRUE(marked_seen);
}

// A load that a yield hook stops by throwing, at any of its yields, leaves
// the fields read so far whole, each subfield with its comparison forms;
// the record then takes edits and the next load as after any other.
TEST(RecordLoad, ALoadAHookStopsLeavesItsFieldsWhole) {
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Context context;
    Utf8MarcRecordClass r(context);
    Utf8MarcRecordClass fresh;
    for (Utf8MarcRecordClass* each : {&r, &fresh}) {
      each->SetDefaultFldOrderBib();
      each->SetDefaultFldOrderAuth();
    }
    int yields = 0;
    context.yield_hook = [&] { ++yields; };
    r.MarcRecordIn(c.record);
    const int total = yields;
    for (int stop = 1; stop <= total; ++stop) {
      SCOPED_TRACE(stop);
      yields = 0;
      context.yield_hook = [&] {
        if (++yields == stop) throw std::runtime_error("stopped");
      };
      EXPECT_THROW(r.MarcRecordIn(c.record), std::runtime_error);
      context.yield_hook = nullptr;
      for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false)) {
        for (bool s = r.SfdMoveFirst(false); s; s = r.SfdMoveNext(false)) {
          const bool has_letters = r.SfdText().find_first_of("ABCTXYZabcxyz") != std::string::npos;
          EXPECT_TRUE(!has_letters || !r.SfdNorm().empty()) << r.FldTag() << " $" << r.SfdCode() << " " << r.SfdText();
        }
      }
      r.FldAdd("500", "  ", "\x1f" "aA note", false);
      ASSERT_TRUE(r.SfdMoveFirst(false));
      EXPECT_EQ(r.SfdNorm(), "A NOTE");
    }
    fresh.MarcRecordIn(c.record);
    r.MarcRecordIn(c.record);
    EXPECT_EQ(Everything(r), Everything(fresh));
  }
}

// The entries of one record's fields serve the next record's: whatever
// the last record was made to hold, a load stores what it would after an
// unedited one.
TEST(RecordLoad, ReusedEntriesHoldNothingOfTheLastRecord) {
  const auto state = [](Utf8MarcRecordClass& r) {
    std::string out;
    for (bool f = r.FldMoveFirst(false); f; f = r.FldMoveNext(false))
      out += r.FldTag() + (r.FldIsControl() ? " c" : " d") + (r.FldChanged() ? "C" : "c") +
             (r.FldBoolean1() ? "1" : "0") + (r.FldBoolean2() ? "1" : "0") + " " + Show(r.FldDirectory()) + "\n";
    return out + r.DumpArray("", true) + Everything(r);
  };
  for (const LoadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Utf8MarcRecordClass reused;
    Utf8MarcRecordClass fresh;
    for (Utf8MarcRecordClass* r : {&reused, &fresh}) {
      r->SetDefaultFldOrderBib();
      r->SetDefaultFldOrderAuth();
    }
    // The last record edited every way that leaves marks on its entries.
    reused.MarcRecordIn(Cases()[0].record);
    reused.FldMoveFirst();
    reused.FldBoolean1(true);
    reused.FldBoolean2(true);
    reused.FldMoveNext();
    reused.FldText("\x1f" "6880-01\x1f" "aLinked");
    reused.FldMoveNext();
    reused.FldDelete();
    reused.FldAdd("500", "  ", std::string("\x1f" "6880-01\x1f" "aNote ") + std::string(40, 'x'), false);
    reused.SfdAdd("b", "More");
    for (int i = 0; i < 12; ++i) reused.FldAdd("650", " 0", "\x1f" "aTopic" + std::to_string(i), false);
    reused.FldChangedClearAll();
    reused.MarcRecordIn(c.record);
    fresh.MarcRecordIn(Cases()[0].record);
    fresh.MarcRecordIn(c.record);
    EXPECT_EQ(state(reused), state(fresh));
  }
}

// A field given a new text in place is split as the load splits it, where
// it can be; what the general path would store in any case.
TEST(RecordLoad, TextSetInPlaceGivesWhatTheGeneralPathGives) {
  const std::string record =
      BuildRecord({"008 " + k008, "010    $a 85012345 ", "035    $a(OCoLC)1", "035    $a(OCoLC)2",
                   "040    $aX$beng", "245 10 $aTitle", "500    $aNote", "650  0 $aA$xB", "853 00 $81$av."});
  struct Edit {
    const char* tag;
    std::string text;
  };
  const std::vector<Edit> edits = {
      {"040", "\x1f" "aX\x1f" "beng\x1f" "erda\x1f" "cX\x1f" "dY"},  // moved into order
      {"245", "\x1f" "cby me.\x1f" "aT /\x1f" "b  \x1f" "w(x)1  "},
      {"245", "\x1f" "aT\x1f" "6880-01"},
      {"245", "No delimiter"},
      {"010", "\x1f" "a  85012345  \x1f" "b x "},
      {"035", "\x1f" "a(OCoLC)0001"},  // a duplicate of the other 035
      {"853", "\x1f" "81\x1f" "a\x1f" "bno."},
      {"650", "\x1f" "aA\x1f" "vB\x1f" "xC\x1f" "tD\x1f" "xE"},
      {"500", "\x1f" "a\xc3\xa9\x1f" "\xc3\xa9x"},
  };
  for (const Edit& e : edits) {
    for (const bool sfd_tests : {true, false}) {
      SCOPED_TRACE(std::string(e.tag) + " " + Show(e.text) + (sfd_tests ? "" : ", subfield order tests off"));
      Utf8MarcRecordClass own;
      Utf8MarcRecordClass general;
      RecordLoadPaths::GeneralOnly(general);
      for (Utf8MarcRecordClass* r : {&own, &general}) {
        r->RemoveDuplicateOclcNumbers(true);
        r->TestSubfieldOrder(sfd_tests);
        r->MarcRecordIn(record);
        ASSERT_TRUE(r->FldFindFirst(e.tag));
        r->SfdMoveFirst();
        r->FldText(e.text);
      }
      EXPECT_EQ(Everything(own), Everything(general));
    }
  }
}

// A field the load split as its text stood is written as one run of the
// stored texts; an edit of its subfields, or a packing of the store, must
// make the write take the field from its subfields again.
TEST(RecordLoad, EditsAfterTheLoadReachTheWrittenRecord) {
  const std::string record = BuildRecord({"008 " + k008, "245 10 $aTitle :$bsubtitle /$cby me.",
                                          "500    $aOne$bTwo$cThree", "650  0 $aCats$vFiction."});
  struct Edit {
    const char* name;
    std::function<void(Utf8MarcRecordClass&)> apply;
  };
  const auto at = [](Utf8MarcRecordClass& r, const char* tag, const char* code) {
    ASSERT_TRUE(r.FldFindFirst(tag));
    ASSERT_TRUE(r.SfdFindFirst(code));
  };
  const std::vector<Edit> edits = {
      {"text", [&](Utf8MarcRecordClass& r) { at(r, "245", "b"); r.SfdText("other /"); }},
      {"code", [&](Utf8MarcRecordClass& r) { at(r, "500", "b"); r.SfdCode("x"); }},
      {"delete", [&](Utf8MarcRecordClass& r) { at(r, "245", "b"); r.SfdDelete(false); }},
      {"delete the last", [&](Utf8MarcRecordClass& r) { at(r, "500", "c"); r.SfdDelete(false); }},
      {"insert after", [&](Utf8MarcRecordClass& r) { at(r, "500", "a"); r.SfdInsertAfter("x", "In"); }},
      {"insert before", [&](Utf8MarcRecordClass& r) { at(r, "500", "a"); r.SfdInsertBefore("x", "In"); }},
      {"add", [&](Utf8MarcRecordClass& r) { at(r, "650", "a"); r.SfdAdd("x", "History."); }},
      {"shift", [&](Utf8MarcRecordClass& r) { at(r, "500", "c"); r.SfdShiftLeft(); }},
      {"field text", [&](Utf8MarcRecordClass& r) { at(r, "650", "a"); r.FldText("\x1f" "aDogs\x1f" "vFiction."); }},
      // A text the load's split refuses (a blank code) goes through SfdAdd.
      {"field text split otherwise", [&](Utf8MarcRecordClass& r) { at(r, "650", "a"); r.FldText("\x1f" " Dogs."); }},
      // Enough texts set on one field that the store is packed: the fields
      // not edited are written from their subfields' new places.
      {"store packed", [&](Utf8MarcRecordClass& r) {
         at(r, "245", "c");
         for (int i = 0; i < 40; ++i) r.SfdText(std::string(4000, static_cast<char>('a' + i % 26)));
         r.SfdText("by you.");
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Utf8MarcRecordClass own;
    Utf8MarcRecordClass general;
    RecordLoadPaths::GeneralOnly(general);
    for (Utf8MarcRecordClass* r : {&own, &general}) {
      r->MarcRecordIn(record);
      e.apply(*r);
    }
    const std::string written = own.MarcRecordOut();
    EXPECT_NE(written, record) << "the edit shows";
    EXPECT_TRUE(SameBytes(written, general.MarcRecordOut()));
  }
}

TEST(RecordLoad, OwnPathTakesPlainFields) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(Cases()[0].record);
  // Every field but the 008 and the 007 given in subfields.
  EXPECT_EQ(RecordLoadPaths::PlainFields(r), 5);
}

// Keys that depend on the tag alone are kept between records; a change of
// the tables must reach the next load.
TEST(RecordLoad, FieldOrderChangesReachTheNextLoad) {
  const std::string record = BuildRecord({"650  0 $aCats.", "245 10 $aTitle", "100 1  $aName"});
  const auto tags = [](Utf8MarcRecordClass& r) {
    std::string out;
    for (bool f = r.FldMoveFirst(); f; f = r.FldMoveNext()) out += r.FldTag() + " ";
    return out;
  };
  Utf8MarcRecordClass r;
  r.SetDefaultFldOrderBib();
  r.MarcRecordIn(record);
  EXPECT_EQ(tags(r), "100 245 650 ");
  r.MarcRecordIn("");
  r.ClearFldOrder("B");
  r.SetFldOrder("B", "001", "999", 9);  // no order
  r.MarcRecordIn(record);
  EXPECT_EQ(tags(r), "650 245 100 ");
  r.MarcRecordIn("");
  r.ClearFldOrder("B");
  r.SetFldOrder("B", "001", "199", 6);
  r.SetFldOrder("B", "200", "999", 6);
  r.MarcRecordIn(record);
  EXPECT_EQ(tags(r), "100 245 650 ");
}

// A field's first $a files from after its nonfiling zone or the characters
// its indicator counts; the load looks for the zone's marks block by block,
// or as its walks read the text, so marks lie in a short text, across a
// block's end, near a long one's and inside a malformed character.
TEST(RecordLoad, FirstSubfieldAFilesAfterItsNonfilingPart) {
  const std::string x20(20, 'x');
  const std::string upper20(20, 'X');
  const struct {
    std::string line;
    std::string norm;
  } cases[] = {
      {"245 10 $a\xC2\x98" "A \xC2\x9C" "cat", "CAT"},
      {"245 10 $aCats and dogs of \xC2\x98the \xC2\x9Cworld", "CATS AND DOGS OF WORLD"},
      {"245 10 $a" + x20 + "\xC2\x98" "the \xC2\x9C" "end", upper20 + "END"},
      {"245 10 $a" + x20 + "xxxxxxxxxx \xC2\x98" "the \xC2\x9C", upper20 + "XXXXXXXXXX"},
      {"245 14 $aThe cat \xC2\xA9", "CAT"},
      {"245 10 $aThe cat \xC2\xA9", "THE CAT"},
      {"245 10 $aabc \xE4\xC2\x98" "def", "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.line));
    Utf8MarcRecordClass r;
    // More text after the $a's in the record's store, as in most records.
    r.MarcRecordIn(BuildRecord({c.line, "500    $a" + x20}));
    ASSERT_TRUE(r.FldFindFirst("245"));
    ASSERT_TRUE(r.SfdMoveFirst());
    EXPECT_EQ(Show(r.SfdNorm()), Show(c.norm));
    EXPECT_EQ(Show(r.SfdNormNaco()), Show(c.norm));
  }
}

// MARCXML in is the exchange format's load of the document's fields: a
// record's text, the "TTT II $a...$b..." lines of MarcXml, must give by the
// own path what the general path gives it, under every setting that
// changes what they store, with the same yields.
std::string MarcXml(const std::vector<std::string>& lines, std::string_view leader = "01234cam a2200301 i 4500") {
  std::string xml = "<record xmlns=\"http://www.loc.gov/MARC21/slim\"><leader>" + std::string(leader) + "</leader>";
  for (const std::string& line : lines) {
    if (line[0] == '<') {
      xml += line;  // markup as it stands
      continue;
    }
    const std::string tag = line.substr(0, 3);
    if (line.size() < 7 || line[4] == '|') {
      xml += "<controlfield tag=\"" + tag + "\">" + line.substr(std::min<size_t>(line.size(), 5)) + "</controlfield>";
      continue;
    }
    xml += "<datafield tag=\"" + tag + "\" ind1=\"" + line.substr(4, 1) + "\" ind2=\"" + line.substr(5, 1) + "\">";
    for (size_t at = line.find('$'); at != std::string::npos;) {
      const size_t next = line.find('$', at + 2);
      xml += "<subfield code=\"" + line.substr(at + 1, 1) + "\">" +
             line.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2) + "</subfield>";
      at = next;
    }
    xml += "</datafield>";
  }
  return xml + "</record>";
}

TEST(RecordLoad, MarcXmlOwnPathGivesWhatTheGeneralPathGives) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"plain bibliographic",
       MarcXml({"001 ocm123", "003 OCoLC", "005 20200101120000.0", "008 " + k008, "020    $a0123456789 (pbk.)",
                "100 1  $aSmith, John,$d1950-", "245 10 $aThe title /$cby me.", "650  0 $aCats$vJuvenile fiction.",
                "700 1  $aDoe, Jane.", "650  0 $aA$xB$xC$zD$yE"})},
      {"subfields out of order",
       MarcXml({"100 1  $d1950-$aSmith, John,", "245 10 $cby me.$aTitle /", "040    $aX$beng$erda$cX$dY$dZ",
                "490 1  $aS$xI$vV$w(x)1$3y"})},
      {"codes placed by a $t",
       MarcXml({"600 10 $aSmith, John.$tWorks.$nNo. 1$xCriticism.", "700 12 $aSmith$tTitle$pPart$lEnglish$n2",
                "800 1  $aX$tY$vZ$n3$d1900"})},
      // Empty and blank subfields, blanks around texts, and an 010's.
      {"empty, blank and untrimmed subfields",
       MarcXml({"245 10 $a  Title  $b$c by me $d  ", "500    $a$bNote", "500    $a  ", "500    $b x $a y ",
                "010    $a   85012345 $b 1 ", "853 00 $81$a$bv.", "853 00 $81$av.", "504    $a$b"})},
      {"linkage and pairing",
       MarcXml({"650  0 $aCats.", "245 10 $6880-01$aTitle", "100 1  $aZ", "700 1  $aA", "880 10 $6245-01$aT",
                "900    $aX", "950    $aY", "880 10 $aUnlinked", "500    $aText$6500-01", "600 10 $aB"})},
      // A blank code is stored as $9; a code past ASCII, a 00X tag or one
      // not of three digits in a data field, a field without subfields.
      {"odd codes, tags and indicators",
       MarcXml({"500 x9 $aBad indicators", "650 #7 $aA$2rvm\xc3\xa9", "500    $ aBlank code", "245 10 $aT$\"quote",
                "<datafield tag=\"500\" ind1=\" \" ind2=\" \"><subfield code=\"\xc3\xa9\">x</subfield>"
                "<subfield>no code</subfield><subfield code=\"ab\">two</subfield></datafield>",
                "<datafield tag=\"007\" ind1=\" \" ind2=\" \"><subfield code=\"a\">x</subfield></datafield>",
                "<datafield tag=\"ABC\" ind1=\" \" ind2=\" \"><subfield code=\"a\">x</subfield></datafield>",
                "<datafield tag=\"500\" ind1=\"1\"></datafield>", "<datafield tag=\"500\"><subfield code=\"a\">"
                "no indicators</subfield></datafield>"})},
      // Texts decomposed, their line breaks removed, references decoded.
      {"treated texts",
       MarcXml({"245 10 $aCaf\xc3\xa9 &amp; th\xc3\xa9 /$cby Zo\xc3\xab.", "500    $aLine\nbreak$b&#233;t&#xE9;",
                "650  7 $a\xc3\x89tudes$2rvm\xc3\xa9", "650  7 $aB$2rvmf", "500    $a\xc2\xa0no-break$b<![CDATA[a&b]]>"})},
      {"authority",
       MarcXml({"001 n123", "008 " + k008, "100 1  $aName,$d1900-$5DLC", "400 1  $aOther$0 (x) 1 ", "670    $aSource$bdata",
                "500 1  $aSee$wnnaa", "400 1  $vV$aY", "642    $a1$5DLC", "645    $an$5XYZ"},
               "00000nz  a2200000n  4500")},
      // The only data field, a walk begun before goes on after the load but
      // for the subfield dropped.
      {"one subfield", MarcXml({"500    $aOne"})},
      {"one subfield stored of two", MarcXml({"504    $a$b"})},
      {"035 rules", MarcXml({"001 ocm123", "035    $aocm123", "035    $a(OCoLC)123", "035    $a(OCoLC)00123",
                             "035    $a(Other)5", "245 00 $aT"})},
      {"store packed while the load runs",
       MarcXml({"500    $a" + std::string(9000, 'x'), "500    $a" + std::string(9000, 'y'), "500    $b" + std::string(9000, 'z'),
                "500    $a" + std::string(9000, 'w'), "500    $a" + std::string(9000, 'v'),
                "500    $a" + std::string(9000, 'u'), "500    $a" + std::string(9000, 't'),
                "500    $a" + std::string(9000, 's'), "650  0 $aAfter$xthe packing.", "245 10 $aTitle /$cby me."})},
  };
  struct Setting {
    const char* name;
    std::function<void(Utf8MarcRecordClass&)> apply;
  };
  const std::vector<Setting> settings = {
      {"defaults", [](Utf8MarcRecordClass&) {}},
      {"ordered", [](Utf8MarcRecordClass& r) {
         r.SetDefaultFldOrderBib();
         r.SetDefaultFldOrderAuth();
       }},
      {"ordered, subfield order only reported", [](Utf8MarcRecordClass& r) {
         r.SetDefaultFldOrderBib();
         r.SetDefaultFldOrderAuth();
         r.TestSubfieldOrder(false);
       }},
      {"ordered, an own institution", [](Utf8MarcRecordClass& r) {
         r.SetDefaultFldOrderBib();
         r.SetDefaultFldOrderAuth();
         r.Nuc("DLC");
       }},
      {"options", [](Utf8MarcRecordClass& r) {
         r.IgnoreSfdOrder(true);
         r.RemoveDuplicateOclcNumbers(true);
         r.ForceInvalidIndicatorValues(false);
         r.Nuc("DLC");
       }},
      {"held in MARC-8", [](Utf8MarcRecordClass& r) { r.CharacterSetOut("M"); }},
  };
  bool own_path_taken = false;
  for (const auto& [name, xml] : cases) {
    for (const Setting& setting : settings) {
      SCOPED_TRACE(std::string(name) + ", " + setting.name);
      std::string loaded[2];
      int yields[2] = {0, 0};
      for (const int general : {0, 1}) {
        Context context;
        Utf8MarcRecordClass r(context);
        if (general == 1) RecordLoadPaths::GeneralOnly(r);
        setting.apply(r);
        // A subfield walk begun on the record before goes on, or not, as
        // the load's adds leave it.
        r.XmlRecordIn(xml);
        r.SfdMoveTop();
        context.yield_hook = [&yields, general] { ++yields[general]; };
        r.XmlRecordIn(xml);
        context.yield_hook = nullptr;
        if (general == 0) own_path_taken |= RecordLoadPaths::PlainFields(r) > 0;
        const bool next = r.SfdMoveNext(false);
        loaded[general] = r.XmlRecordInErrorText() + (next ? " next " : " none ") + std::to_string(r.SfdPointer()) +
                          "\n" + Everything(r);
      }
      EXPECT_EQ(WithoutTimeStamps(loaded[0]), WithoutTimeStamps(loaded[1]));
      EXPECT_EQ(yields[0], yields[1]);
    }
  }
  EXPECT_TRUE(own_path_taken);
}

}  // namespace
}  // namespace quillmend::marc
