// The frame every XML form shares: escaping, the small writers, the element
// builder, which form a form code and format give, and what a call leaves
// of the record.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "charset/utf8_check.h"
#include "common/context.h"
#include "marc/utf8_marc_record.h"
#include "marc/xml/xml_internal.h"
#include "../record_test_util.h"
#include "xml_test_util.h"

namespace quillmend::marc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::BuildRecord;
using testing::SameBytes;

// Text that already holds a reference is not recognised as such: "&amp;" comes out as "&amp;amp;".
// Each text must therefore pass through the escaping exactly once on its way into a document.
TEST(XmlEscaping, ReservedCharactersBecomeReferencesOnce) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.XmlConditionText("<a> & \"b\" 'c'"), "&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos;");
  EXPECT_EQ(r.XmlConditionText("&amp;"), "&amp;amp;");
  EXPECT_EQ(r.XmlConditionText(""), "");
}

// Octets that do not form a valid UTF-8 sequence are replaced one by one: a three-octet surrogate
// gives three replacements, and a sequence cut off after two octets gives two. A whole character
// that XML forbids, such as U+FFFE, gives a single one.
TEST(XmlEscaping, OctetsXmlCannotHoldBecomeReplacementCharacters) {
  Utf8MarcRecordClass r;
// U+FFFD in UTF-8. It is a macro so that it can be joined to the literals around it at compile
// time.
#define R "\xEF\xBF\xBD"
  struct Case {
    std::string_view text;
    std::string_view escaped;
  };
  // Literals are split after some hex escapes because such an escape takes in every hex digit that
  // follows: "\x1fb" would be read as one number and not as 1F and the letter b.
  const Case cases[] = {
      {"a\x1f" "b\x01\x1b" "c\t\r\n\x7f", "a" R "b" R R "c\t\r\n\x7f"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 " R, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 " R},
      {"\xB9", R},
      {"\xC3(", R "("},
      {"\xC3\xA9\xA9<", "\xC3\xA9" R "&lt;"},   // a stray continuation octet after a character
      {"x\xE2\x82", "x" R R},                     // cut off at the end
      {"\xC0\xAF", R R},                          // overlong
      {"\xED\xA0\x80", R R R},                    // a surrogate
      {"\xF4\x90\x80\x80", R R R R},              // past U+10FFFF
      {"\xFF\xE2\x82\xAC", R "\xE2\x82\xAC"},
      // The two non-characters XML does not allow, each one replacement;
      // the characters beside them are allowed.
      {"a\xEF\xBF\xBE" "b\xEF\xBF\xBF" "c\xEF\xBF\xBC\xEF\xB7\x90", "a" R "b" R "c\xEF\xBF\xBC\xEF\xB7\x90"},
      {"\xEF\xBF", R R},
  };
#undef R
  for (const Case& c : cases) EXPECT_TRUE(SameBytes(r.XmlConditionText(c.text), c.escaped)) << c.text;
  // MARC-8 text keeps its escapes for the conversion into UTF-8.
  r.CharacterSetOut("M");
  // The 1F goes without a replacement, the escape stays with its "g", and the lone E2 is left
  // alone, since in MARC-8 it is not a broken UTF-8 sequence.
  EXPECT_TRUE(SameBytes(r.XmlConditionText("a\x1f\x1bgb\xE2"), "a\x1bgb\xE2"));
}

// Neither member escapes: "a<b" and "x&y" pass unchanged, so the caller has to condition the text
// beforehand.
TEST(XmlEscaping, QuotesAndTagsAreWrittenAsGiven) {
  Utf8MarcRecordClass r;
  EXPECT_EQ(r.AddQuotes("a<b"), "\"a<b\"");
  EXPECT_EQ(r.XmlTags("dc:date", ""), "<dc:date></dc:date>");
  // Attributes belong to the start tag only; the end tag takes the name up to the first blank.
  EXPECT_EQ(r.XmlTags("marc:subfield code=\"a\"", "x&y"), "<marc:subfield code=\"a\">x&y</marc:subfield>");
}

// The element builder on the first field with `tag`, from the subfield the
// test puts the cursor on.
class ElementBuilder : public ::testing::Test {
 protected:
  void Load(std::initializer_list<std::string_view> lines) {
    r_.MarcRecordIn(testing::PaddedRecord({lines.begin(), lines.end()}, testing::kBibLeader));
  }
  // The builder works on the current field, so the field is found first. EXPECT is used because
  // ASSERT cannot stand in a function that returns a value.
  std::string FromTop(std::string_view tag, const xml::Build& b) {
    EXPECT_TRUE(r_.FldFindFirst(tag));
    return xml::ElementFromTop(r_, b);
  }
  Utf8MarcRecordClass r_;
};

// Subfields are joined by a blank before the title is split and trimmed: "The cat :" and "story /"
// make one text, the first 4 characters go to nonSort, and the trim takes only the final " /". The
// " :" inside stays.
TEST_F(ElementBuilder, NonfilingCharactersGoToNonSortAndTitlesMayLoseTheirClosingPunctuation) {
  Load({"245 14 $aThe cat :$bstory /"});
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "ab", .nonfiling = 4}),
            "<nonSort>The </nonSort><title>cat : story /</title>");
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "ab", .nonfiling = 4, .trim_title = true}),
            "<nonSort>The </nonSort><title>cat : story</title>");
  // The trim is for titles only.
  EXPECT_EQ(FromTop("245", {.path = "note", .codes = "ab", .trim_title = true}), "<note>The cat : story /</note>");
}

// The Greek letter is one character in two octets, so a count of 3 covers it, the "a" and the
// blank. Counting octets would cut before the blank and leave it at the start of the title.
TEST_F(ElementBuilder, NonfilingCountsCharactersInUtf8) {
  Load({"245 13 $a\xCE\xA8" "a mar"});
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "a", .nonfiling = 3}),
            "<nonSort>\xCE\xA8" "a </nonSort><title>mar</title>");
}

// The count is limited to the first text and what is left of it is not carried on: with 9, "The"
// uses three and "cat" stays whole. When no title text remains the result is empty, and the
// nonSort is not written by itself either.
TEST_F(ElementBuilder, ANonfilingCountOverTheFirstTextTakesItAll) {
  Load({"245 19 $aThe$bcat"});
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "a", .nonfiling = 9}), "");
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "ab", .nonfiling = 9}), "<nonSort>The</nonSort><title>cat</title>");
}

// A field without any of the codes gives an empty string and not an empty element, so the result
// can be appended without a test.
TEST_F(ElementBuilder, NothingTakenGivesNothing) {
  Load({"245 10 $bonly b"});
  EXPECT_EQ(FromTop("245", {.path = "title", .codes = "a"}), "");
}

// A path may be nested names, a complete start tag with attributes, or empty. The end tags are
// derived from it in reverse order and without attributes; an empty path gives the bare text.
TEST_F(ElementBuilder, PathsNestAndCloseInnerFirst) {
  Load({"773 0  $g12:3"});
  EXPECT_EQ(FromTop("773", {.path = "part><text", .codes = "g"}), "<part><text>12:3</text></part>");
  EXPECT_EQ(FromTop("773", {.path = "<namePart type=\"date\">", .codes = "g"}),
            "<namePart type=\"date\">12:3</namePart>");
  EXPECT_EQ(FromTop("773", {.path = "", .codes = "g"}), "12:3");
}

// In the separator string each code is followed by what goes before its text: " -- " for x, "-- "
// for z. A code not listed, here 2, gets the plain blank.
TEST_F(ElementBuilder, SeparatorsCanBeChosenByCode) {
  Load({"650  0 $aCats$xBehavior$zFrance$2local"});
  EXPECT_EQ(FromTop("650", {.path = "s", .codes = "axz2", .seps = "v -- x -- y -- z-- "}),
            "<s>Cats -- Behavior-- France local</s>");
}

// Each taken text is cut at its TAB, also when no label is wanted. Of several labels the last one
// is kept, so "one" is lost and "two &" is written, escaped.
TEST_F(ElementBuilder, ATabSetsOffTheLabelOfTheLastTakenText) {
  Load({"500    $aFirst\tone$aSecond\ttwo &"});
  EXPECT_EQ(FromTop("500", {.path = "note", .codes = "a"}), "<note displayLabel=\"two &amp;\">First Second</note>");
  EXPECT_EQ(FromTop("500", {.path = "note", .codes = "a", .no_label = true}), "<note>First Second</note>");
}

// A stop code ends the walk even when it is also among the codes to take, as n is here. This is
// how a title and its parts can be built by successive calls.
TEST_F(ElementBuilder, AStopCodeLeavesTheNextWalkThere) {
  Load({"245 10 $aAtlas$nVol. 1.$pMaps."});
  ASSERT_TRUE(r_.FldFindFirst("245"));
  ASSERT_TRUE(r_.SfdFindFirst("a"));
  // Element starts from the subfield under the cursor, which is why $a is looked up before the
  // call.
  EXPECT_EQ(xml::Element(r_, {.path = "title", .codes = "adn", .stops = "np"}), "<title>Atlas</title>");
  EXPECT_EQ(r_.SfdCode(), "a");
  // The cursor rests on the last subfield taken, so one step forward reaches the $n that stopped
  // the walk. Were it left on $n, this step would skip the part number.
  ASSERT_TRUE(r_.SfdMoveNext(true));
  EXPECT_EQ(r_.SfdCode(), "n");
}

// A deleted subfield is passed over without a trace: "One" and "three" are joined by a single
// blank.
TEST_F(ElementBuilder, DeletedSubfieldsAreNotTaken) {
  Load({"245 10 $aOne$bgone$cthree"});
  ASSERT_TRUE(r_.FldFindFirst("245"));
  ASSERT_TRUE(r_.SfdFindFirst("b"));
  r_.SfdDelete(false);
  EXPECT_EQ(FromTop("245", {.path = "t", .codes = "abc"}), "<t>One three</t>");
}

// Position 6 of the leader tells the kinds of record apart: a is bibliographic, z authority, y
// holdings. Form 0 serves all three, forms 1 and 5 give MODS or MADS depending on the kind, and
// forms 2 and 4 exist for bibliographic records only. An unserved pair, or a form code outside 0
// to 5, gives an empty string and not an error.
TEST(XmlRecordOut, FormsAreServedByFormat) {
  Utf8MarcRecordClass r;
  struct Case {
    std::string_view leader;
    int form;
    std::string_view root;  // "" for no document
  };
  const Case cases[] = {
      {"00000nam a2200000 a 4500", 0, "<marc:collection"},  {"00000nam a2200000 a 4500", 1, "<modsCollection"},
      {"00000nam a2200000 a 4500", 2, "<!DOCTYPE rdf:RDF"},          {"00000nam a2200000 a 4500", 3, "<modsCollection"},
      {"00000nam a2200000 a 4500", 4, "<oai_dc:dc"},        {"00000nam a2200000 a 4500", 5, "<modsCollection"},
      {"00000nam a2200000 a 4500", 6, ""},                  {"00000nam a2200000 a 4500", -1, ""},
      {"00000nz  a2200000n  4500", 0, "<marc:collection"},  {"00000nz  a2200000n  4500", 1, "<madsCollection"},
      {"00000nz  a2200000n  4500", 2, ""},                  {"00000nz  a2200000n  4500", 4, ""},
      {"00000nz  a2200000n  4500", 5, "<madsCollection"},   {"00000ny  a2200000n  4500", 0, "<marc:collection"},
      {"00000ny  a2200000n  4500", 1, ""},                  {"00000ny  a2200000n  4500", 3, ""},
      {"00000ny  a2200000n  4500", 5, ""},                  {"00000ny  a2200000n  4500", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.leader) + " form " + std::to_string(c.form));
    // The fields are the same for each row, so the leader and the form alone account for the
    // differences.
    r.MarcRecordIn(BuildRecord({"001 x", "245 10 $aA title long enough for a record"}, c.leader));
    const std::string out = r.XMLRecordOut(c.form);
    if (c.root.empty()) {
      EXPECT_EQ(out, "");
    } else {
      // The comparison covers the exact first octets, including the blanks on both sides of "?>"
      // and the CR LF before the root.
      EXPECT_TRUE(out.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\" ?> \r\n" + std::string(c.root))) << out;
    }
  }
}

// A field can vanish in two ways: 650 is deleted itself, while 500 stays but has lost all its
// subfields. Writing the latter would give a datafield without content. 245 still has $a and is
// kept without its $c.
TEST(MarcXmlOut, ADataFieldWithNoUndeletedSubfieldIsLeftOut) {
  Utf8MarcRecordClass r;
  r.MarcRecordIn(BuildRecord({"001 x", "245 10 $aKept$cDeleted", "500    $aOne$bTwo", "650  0 $aGone"}));
  ASSERT_TRUE(r.FldFindFirst("500"));
  ASSERT_TRUE(r.SfdFindFirst("a"));
  r.SfdDelete(false);
  ASSERT_TRUE(r.SfdFindFirst("b"));
  r.SfdDelete(false);
  ASSERT_TRUE(r.FldFindFirst("245"));
  ASSERT_TRUE(r.SfdFindFirst("c"));
  r.SfdDelete(false);
  ASSERT_TRUE(r.FldFindFirst("650"));
  r.FldDelete();
  const std::string out = r.XMLRecordOut(0);
  EXPECT_THAT(out, HasSubstr("<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\">\r\n\t\t\t"
                             "<marc:subfield code=\"a\">Kept</marc:subfield></marc:datafield>"));
  EXPECT_THAT(out, Not(HasSubstr("tag=\"500\"")));
  EXPECT_THAT(out, Not(HasSubstr("tag=\"650\"")));
}

TEST(XmlRecordOut, ASuperscriptZeroIsADegreeSignInEveryForm) {
  for (const std::string_view set : {"U", "M"}) {
    Utf8MarcRecordClass r;
    r.CharacterSetOut(set);
    // In MARC-8 the superscript zero is the digit 0 between an escape that selects the superscript
    // set and one that returns to ASCII. In UTF-8 it is U+2070. Both must end as U+00B0.
    const std::string_view zero = set == "U" ? "\xE2\x81\xB0" : "\x1Bp0\x1Bs";
    r.MarcRecordIn(BuildRecord({"008 990315s1995    nyu           000 0 eng d", "245 10 $a10" + std::string(zero) + " C"},
                               set == "U" ? testing::kBibLeader : testing::kMarc8Leader));
    for (const int form : {0, 1, 2, 4, 5}) {
      SCOPED_TRACE(std::string(set) + " form " + std::to_string(form));
      const std::string out = r.XMLRecordOut(form);
      EXPECT_THAT(out, HasSubstr("10\xC2\xB0 C"));
      EXPECT_THAT(out, Not(HasSubstr("\xE2\x81\xB0")));
    }
  }
}

size_t Replacements(std::string_view document) {
  size_t n = 0;
  // The search goes on three octets later, past the whole replacement character, so each one is
  // counted once.
  for (size_t at = document.find("\xEF\xBF\xBD"); at != std::string_view::npos;
       at = document.find("\xEF\xBF\xBD", at + 3))
    ++n;
  return n;
}

TEST(XmlRecordOut, EveryDocumentIsWellFormedAndCountsItsReplacements) {
  struct Case {
    std::string_view leader;
    std::vector<std::string> lines;
    // An exact number is given for form 0 alone. The first record's 7 are its seven faulty octets,
    // one replacement each, the two of the cut-off sequence at the end of the 856 included. The
    // other forms are held against a count of their own output.
    int marcxml_replacements;
  };
  // The load reads some octets that are not UTF-8 as Latin-1 letters (and
  // says so): these it leaves as they are.
  const Case cases[] = {
      {testing::kBibLeader,
       {"001 id\x01", "008 990315s1995    nyu           000 0 eng d", "100 1  $aSmith\x1B", "245 10 $aCafe$b\xB9x",
        "500    $\xB9" "coded oddly", "650  0 $aCoffee$vPoetry\x82.", "856 40 $uhttp://example.org/\xE2\x82"},
       7},
      {"00000nz  a2200000n  4500",
       {"001 a\x02", "008 990315n| azannaabn          |a aaa      ", "100 1  $aName\xB9", "400 1  $aOther\x1F",
        "670    $aSource\xEF\xBF\xBF"},
       3},
  };
  for (const Case& c : cases) {
    Utf8MarcRecordClass r;
    r.MarcRecordIn(testing::PaddedRecord(c.lines, c.leader));
    // A record that failed to load has no fields, and the loop below would then prove little. The
    // error text says why.
    ASSERT_GT(r.FldCount(), 0) << r.IsMarcErrorText();
    for (const int form : {0, 1, 2, 4, 5}) {
      SCOPED_TRACE(std::string(c.leader) + " form " + std::to_string(form));
      const std::string out = r.XMLRecordOut(form);
      if (out.empty()) {
        // The count belongs to the latest call: a form that gives no document must set it to 0 and
        // not leave the number of the form before.
        EXPECT_EQ(r.XMLRecordOutReplacements(), 0);
        continue;
      }
      EXPECT_EQ(testing::NotWellFormed(out), "");
      EXPECT_EQ(charset::FirstInvalidUtf8(out), std::string::npos);
      EXPECT_GT(r.XMLRecordOutReplacements(), 0);
      // This holds because the input contains no replacement character of its own, so each one in
      // the document was put there by the call.
      EXPECT_EQ(static_cast<size_t>(r.XMLRecordOutReplacements()), Replacements(out)) << out;
      if (form == 0) {
        EXPECT_EQ(r.XMLRecordOutReplacements(), c.marcxml_replacements) << out;
      }
    }
  }
}

// A MARC-8 escape stays in force until another one changes it. If it outlived its text, the octets
// of the next end tag would be read in the designated set, and the "<" (3C) would turn up as
// "[MARC+3C]" instead of markup.
TEST(XmlRecordOut, ASetAMarc8TextDesignatesEndsWithTheText) {
  // Held in MARC-8, with escapes that designate a set and never go back to
  // the default one, and a cut-off escape.
  Utf8MarcRecordClass r;
  r.CharacterSetIn("M");
  r.CharacterSetOut("M");
  r.MarcRecordIn(testing::PaddedRecord({"001 m8", "008 990315s1995    nyu           000 0 eng d",
                                        "245 10 $aTitle \x1B$1$bthe rest /$cby Nobody.", "500    $aA note\x1B(",
                                        "650  0 $aCats\x1Bg$xHistory."},
                                       testing::kMarc8Leader));
  // The test means something only while the record is still held in MARC-8 after the load.
  ASSERT_EQ(r.CharacterSetOut(), "M");
  for (const int form : {1, 2, 4, 5}) {
    SCOPED_TRACE("form " + std::to_string(form));
    const std::string out = r.XMLRecordOut(form);
    EXPECT_EQ(testing::NotWellFormed(out), "");
    // The end tags stay markup, and the fields after come from the default
    // sets.
    EXPECT_THAT(out, Not(HasSubstr("[MARC+3C]")));
    EXPECT_THAT(out, HasSubstr(">Cats"));
    EXPECT_THAT(out, HasSubstr(">A note"));
  }
  r.MarcRecordIn("");
  r.MarcRecordIn(testing::PaddedRecord({"001 m8a", "008 990315n| azannaabn          |a aaa      ",
                                        "150  0 $aCats\x1B$1$xBehavior", "450  0 $aFelines\x1B" "b$xHabits"},
                                       "00000nz   2200000n  4500"));
  const std::string mads = r.XMLRecordOut(1);
  EXPECT_EQ(testing::NotWellFormed(mads), "");
  // The escapes stand at the end of $a, so the $x after each must be read in the default set
  // again. The set ends with the subfield, not just with the field.
  EXPECT_THAT(mads, HasSubstr("<topic>Behavior</topic>"));
  EXPECT_THAT(mads, HasSubstr("<topic>Habits</topic>"));
}

// What the public members show of a record: leader, fields in order with
// their marks, cursor, set and the modified flag.
std::vector<std::string> Shown(Utf8MarcRecordClass& r) {
  std::vector<std::string> shown{r.Leader(), r.CharacterSetOut(), r.MarcRecordModified() ? "modified" : "kept"};
  // The walk below moves the cursor, so its position is noted first and put back afterwards;
  // otherwise this helper would itself cause the change it is meant to detect.
  const int field = r.FldPointer();
  const int subfield = r.SfdPointer();
  shown.push_back(std::to_string(field) + "/" + std::to_string(subfield));
  for (int i = 0; i < r.FldCount(); ++i) {
    r.FldPointer(i);
    shown.push_back(r.FldTag() + r.FldInd() + r.FldText() + (r.FldDeleted() ? " deleted" : "") +
                    (r.FldChanged() ? " changed" : ""));
  }
  // The field goes first, because a subfield position has a meaning only within the current field.
  r.FldPointer(field);
  r.SfdPointer(subfield);
  return shown;
}

TEST(XmlRecordOut, TheRecordAndItsCursorAndSetStayAsTheyWere) {
  for (const std::string_view set : {"U", "M"}) {
    Utf8MarcRecordClass r;
    r.CharacterSetOut(set);
    // The TABs matter here: cutting off labels must happen on a copy, or the record would lose
    // them. The field deleted below has to keep its mark as well.
    r.MarcRecordIn(BuildRecord({"001 1", "008 990315s1995    nyu           000 0 eng d", "066    $c(S",
                                "245 10 $aTitle\tLabel$cBy\tmy label", "500    $aGone", "650  0 $aCats",
                                "773 0  $tHost\tHost label"},
                               set == "U" ? testing::kBibLeader : testing::kMarc8Leader));
    ASSERT_TRUE(r.FldFindFirst("500"));
    r.FldDelete();
    ASSERT_TRUE(r.FldFindFirst("650"));
    ASSERT_TRUE(r.SfdFindFirst("a"));
    const std::vector<std::string> before = Shown(r);
    for (const int form : {0, 1, 2, 3, 4, 5}) {
      SCOPED_TRACE(std::string(set) + " form " + std::to_string(form));
      const std::string first = r.XMLRecordOut(form);
      // Checked after each form, so a change is reported under the form that made it.
      EXPECT_EQ(Shown(r), before);
      // So a second call gives the same document, labels included.
      EXPECT_EQ(r.XMLRecordOut(form), first);
    }
  }
}

TEST(XmlRecordOut, TheCursorIsPutBackWhenAMemberThrows) {
  Context context;
  Utf8MarcRecordClass r(context);
  r.MarcRecordIn(BuildRecord({"001 1", "245 10 $aA title long enough for a record", "650  0 $aCats"}));
  ASSERT_TRUE(r.FldFindFirst("245"));
  ASSERT_TRUE(r.SfdFindFirst("a"));
  const int field = r.FldPointer();
  const int subfield = r.SfdPointer();
  // The hook is set only after the load and the cursor moves, so that it throws from within
  // XMLRecordOut, at a time when the cursor may stand elsewhere.
  context.yield_hook = [] { throw std::runtime_error("host gave up"); };
  for (const int form : {1, 2, 4}) {
    EXPECT_THROW(r.XMLRecordOut(form), std::runtime_error);
    // The position must be restored on the way out of the exception too, not just on a normal
    // return; the next form in the loop starts from it.
    EXPECT_EQ(r.FldPointer(), field);
    EXPECT_EQ(r.SfdPointer(), subfield);
  }
}

}  // namespace
}  // namespace quillmend::marc
