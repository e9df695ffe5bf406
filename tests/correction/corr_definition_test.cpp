// The definition's properties: what each let stores, the 380 texts of the
// ones that refuse, which lets make the definition be prepared again,
// Reset, the place-name lets and the comparison form of a heading.
#include "correction/marc_corr_class_utf8.h"

#include <functional>

#include <gtest/gtest.h>

#include "correction/corr_test_util.h"

namespace quillmend::correction {
namespace {

using testing::D;
using testing::EngineTest;
using testing::Show;
using Access = MarcCorrClassUtf8TestAccess;

// Drives the lets and gets of a MarcCorrClassUtf8 and reads further state through Access, such as
// the changed mark, the subject source and the place-name caches. Tables whose lets could colour
// one another build a new engine per row. The other tests work on the fixture's engine(), whose
// state runs on from one statement to the next, so the order of their calls matters. D turns "$"
// into the subfield delimiter, so the same text with and without D is different input.
class Definition : public EngineTest {};

// The rows also fix the order of the checks. 6X00 is both too long and not numeric and must raise
// the length text, so length is tested first. An empty extension tag has a text of its own,
// without the parentheses that quote the value. Positions in the control number texts are octets
// counted from 1: n2002032432 takes 11, so the delimiter after it is at 12, and the bar in sh85|0
// is at 5.
TEST_F(Definition, RefusedLetsRaiseTheirTexts) {
  struct Case {
    const char* what;
    std::function<void(MarcCorrClassUtf8&)> let;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"OldTag 65", [](auto& e) { e.OldTag("65"); }, "Invalid value for OldTag property (65); length not 3"},
      {"OldTag 6X0", [](auto& e) { e.OldTag("6X0"); }, "Invalid value for OldTag property (6X0); must be numeric"},
      {"OldTag 6500 (length first)", [](auto& e) { e.OldTag("6X00"); },
       "Invalid value for OldTag property (6X00); length not 3"},
      {"NewTag 1", [](auto& e) { e.NewTag("1"); }, "Invalid value for NewTag property (1); length not 3"},
      {"NewTag a00", [](auto& e) { e.NewTag("a00"); }, "Invalid value for NewTag property (a00); must be numeric"},
      {"CharacterSet L", [](auto& e) { e.CharacterSet("L"); }, "Invalid value for CharacterSet property (L)"},
      {"CharacterSet blank", [](auto& e) { e.CharacterSet(" "); }, "Invalid value for CharacterSet property ( )"},
      {"subject code z", [](auto& e) { e.AuthoritySubjectSystemCode("z"); },
       "Invalid value (z) for AuthoritySubjectSystemCode property (bad length)"},
      {"subject code q", [](auto& e) { e.AuthoritySubjectSystemCode("q"); },
       "Invalid value (q) for AuthoritySubjectSystemCode property"},
      {"subject code empty", [](auto& e) { e.AuthoritySubjectSystemCode(""); },
       "Invalid value () for AuthoritySubjectSystemCode property (no length)"},
      {"old subject code z/", [](auto& e) { e.OldAuthoritySubjectSystemCode("z/"); },
       "Invalid value (z/) for AuthoritySubjectSystemCode property (bad length)"},
      {"new subject code z", [](auto& e) { e.NewAuthoritySubjectSystemCode("z"); },
       "Invalid value (z) for NewAuthoritySubjectSystemCode property (bad length)"},
      {"ActionType 4", [](auto& e) { e.ActionType(4); }, "Invalid value for ActionType property"},
      {"ActionType -1", [](auto& e) { e.ActionType(-1); }, "Invalid value for ActionType property"},
      {"extension no tag", [](auto& e) { e.AddMultipleExtension("", "  ", D("$aX")); },
       "Invalid value for Tag in AddMultipleExtension: must have 3 characters"},
      {"extension tag 65", [](auto& e) { e.AddMultipleExtension("65", "  ", D("$aX")); },
       "Invalid value for Tag in AddMultipleExtension (65): must have 3 characters"},
      {"extension tag 6a0", [](auto& e) { e.AddMultipleExtension("6a0", "  ", D("$aX")); },
       "Invalid value for Tag in AddMultipleExtension (6a0); must be numeric"},
      {"extension indicators", [](auto& e) { e.AddMultipleExtension("650", "0", D("$aX")); },
       "Invalid value for Indicators in AddMultipleExtension: must have 2 characters"},
      {"extension short text", [](auto& e) { e.AddMultipleExtension("650", " 0", D("$a")); },
       "Invalid value for Field in AddMultipleExtension: must have at least 3 characters"},
      {"extension without delimiter", [](auto& e) { e.AddMultipleExtension("650", " 0", "Cats"); },
       "Invalid value for Field in AddMultipleExtension: must begin with delimiter"},
      {"caption pair without =", [](auto& e) { e.AddVolumeCaptionEquivalent("v."); },
       "Invalid value (v.) for volume caption equivalent (no equals sign)"},
      {"caption pair left blank", [](auto& e) { e.AddVolumeCaptionEquivalent("  =vol."); },
       "Invalid value (  =vol.) for volume caption equivalent (nothing to left of equals sign)"},
      {"caption pair right blank", [](auto& e) { e.AddVolumeCaptionEquivalent("v.= "); },
       "Invalid value (v.= ) for volume caption equivalent (nothing to right of equals sign)"},
      // A control number is the text of the one $0 a changed field takes.
      {"control number of two subfields", [](auto& e) { e.HeadingControlNumber(D("n2002032432$1http://x")); },
       "Invalid value for HeadingControlNumber property: it holds a subfield delimiter at octet 12: a control "
       "number is the text of one subfield"},
      {"control number with a dollar sign", [](auto& e) { e.HeadingControlNumber("n2002032432$1http://x"); },
       "Invalid value for HeadingControlNumber property: it holds \"$\", which stands for a subfield delimiter, "
       "at octet 12: a control number is the text of one subfield"},
      {"control number with a bar", [](auto& e) { e.HeadingControlNumber("sh85|0"); },
       "Invalid value for HeadingControlNumber property: it holds \"|\", which stands for a subfield delimiter, "
       "at octet 5: a control number is the text of one subfield"},
      {"control number with a field terminator", [](auto& e) { e.HeadingControlNumber("n1\x1E"); },
       "Invalid value for HeadingControlNumber property: it holds a field terminator at octet 3: a control "
       "number is the text of one subfield"},
      {"control number with a record terminator", [](auto& e) { e.HeadingControlNumber("n1\x1D"); },
       "Invalid value for HeadingControlNumber property: it holds a record terminator at octet 3: a control "
       "number is the text of one subfield"},
      {"control number with a line feed", [](auto& e) { e.HeadingControlNumber("n1\n"); },
       "Invalid value for HeadingControlNumber property: it holds the control octet 0x0A at octet 3: a control "
       "number is the text of one subfield"},
      {"MARC-8 control number with a C1 control", [](auto& e) { e.HeadingControlNumber("n1\x9C"); },
       "Invalid value for HeadingControlNumber property: it holds the control octet 0x9C at octet 3: a control "
       "number is the text of one subfield"},
      {"UTF-8 control number with a C1 control",
       [](auto& e) {
         // The character set has to be set first, since it decides how the octets are read. Under
         // U the pair C2 85 is one character, U+0085, reported at octet 3 where it starts, while
         // the row above has 0x9C reported as a single octet.
         e.CharacterSet("U");
         e.HeadingControlNumber("n1\xC2\x85");
       },
       "Invalid value for HeadingControlNumber property: it holds the control character U+0085 at octet 3: a "
       "control number is the text of one subfield"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine for each row keeps the U of the last row, or a subject code stored before its
    // refusal, away from the other rows.
    MarcCorrClassUtf8 fresh(settings_.context());
    const auto [number, text] = Raised([&] { c.let(fresh); });
    EXPECT_EQ(number, 380);
    EXPECT_EQ(text, c.text);
  }
}

// A let that raises 380 has to leave the value of the last good let, so that a caller who catches
// the error still has the definition it had before. The old subject code is the exception, shown
// further down.
TEST_F(Definition, RefusedLetsKeepWhatTheyHeld) {
  engine().OldTag("650");
  EXPECT_EQ(Raised([&] { engine().OldTag("65"); }).first, 380);
  EXPECT_EQ(engine().OldTag(), "650");
  engine().ActionType(2);
  EXPECT_EQ(Raised([&] { engine().ActionType(9); }).first, 380);
  EXPECT_EQ(engine().ActionType(), 2);

  // The character set is held in two places, the engine's property and the output set of the
  // record object it works on. Both are read after the refused L, since a let that changed one of
  // them before raising would leave them apart.
  auto& record = Access::Record(engine());
  engine().CharacterSet("M");
  EXPECT_EQ(Raised([&] { engine().CharacterSet("L"); }).first, 380);
  EXPECT_EQ(engine().CharacterSet(), "M");
  EXPECT_EQ(record.CharacterSetOut(), "M");

  // The subject code's first character stays stored after a refusal; its
  // source is what it was.
  engine().AuthoritySubjectSystemCode("zaat");
  // zaat has stored code z with source $2aat. The refused q still takes the place of the z, but
  // $2aat stays, so code and source now come from different lets.
  EXPECT_EQ(Raised([&] { engine().AuthoritySubjectSystemCode("q"); }).first, 380);
  EXPECT_EQ(engine().AuthoritySubjectSystemCode(), "q");
  EXPECT_EQ(Access::OldSubjectSource(engine()).first, D("$2aat"));
  // A z alone is refused because no source code follows it, yet it is stored as well. As the
  // source is still $2aat, the state reads again as it did after zaat.
  EXPECT_EQ(Raised([&] { engine().AuthoritySubjectSystemCode("z"); }).first, 380);
  EXPECT_EQ(engine().AuthoritySubjectSystemCode(), "z");
  EXPECT_EQ(Access::OldSubjectSource(engine()).first, D("$2aat"));

  // Control numbers as authority files give them: blanks, URIs, letters
  // outside ASCII in a UTF-8 catalogue.
  engine().CharacterSet("U");
  // The literal is split before its last e because a hex escape takes all the hex digits that
  // follow: unsplit, \x9Fe would be read as one escape. C3 9F is a single letter in UTF-8 and has
  // to pass although both octets lie above 0x7F.
  for (const char* number : {"n 79021164", "http://id.loc.gov/authorities/subjects/sh85110889",
                             "(DE-588)4048498-6", "https://d-nb.info/gnd/Stra\xC3\x9F" "e"}) {
    engine().HeadingControlNumber(number);
    EXPECT_EQ(engine().HeadingControlNumber(), number);
  }
  // The delimiter is refused under U too, and the get must then give the last number of the loop,
  // not the n1 that came before the delimiter.
  EXPECT_EQ(Raised([&] { engine().HeadingControlNumber(D("n1$1http://x")); }).first, 380);
  EXPECT_EQ(engine().HeadingControlNumber(), "https://d-nb.info/gnd/Stra\xC3\x9F" "e");
}

// A get returns the stored form, which may differ from the text given. Words are cut to a code
// (utf-8 to U, Monographic to m) and R is stored as V. An empty or blank text takes a default
// where there is one, n for the series and c for AuthorityDescCatCode, while the new subject code
// and the old tag stay empty.
TEST_F(Definition, LetsStoreTheirForms) {
  struct Case {
    const char* what;
    std::function<void(MarcCorrClassUtf8&)> let;
    std::function<std::string(const MarcCorrClassUtf8&)> get;
    std::string stored;
  };
  const auto charset = [](const MarcCorrClassUtf8& e) { return e.CharacterSet(); };
  // AuthoritySubjectSystemCode and OldAuthoritySubjectSystemCode store into one value, so this get
  // reads both back. They differ in what they accept: q raises 380 in the first, as tested above,
  // and becomes a in the second. The let for the new code turns q into a as well.
  const auto subject = [](const MarcCorrClassUtf8& e) { return e.AuthoritySubjectSystemCode(); };
  // In the last two rows the let has no effect: after 2000 and after true the gets still answer 0.
  const std::vector<Case> cases = {
      {"charset utf-8", [](auto& e) { e.CharacterSet("utf-8"); }, charset, "U"},
      {"charset R", [](auto& e) { e.CharacterSet("R"); }, charset, "V"},
      {"charset marc", [](auto& e) { e.CharacterSet(" marc"); }, charset, "M"},
      {"charset o", [](auto& e) { e.CharacterSet("o"); }, charset, "O"},
      {"series a", [](auto& e) { e.AuthoritySeriesCode("a"); }, [](auto& e) { return e.AuthoritySeriesCode(); }, "a"},
      {"series empty", [](auto& e) { e.AuthoritySeriesCode(""); }, [](auto& e) { return e.AuthoritySeriesCode(); }, "n"},
      {"series Monographic", [](auto& e) { e.AuthoritySeriesCode("Monographic"); },
       [](auto& e) { return e.AuthoritySeriesCode(); }, "m"},
      {"desc cat empty", [](auto& e) { e.AuthorityDescCatCode(" "); },
       [](auto& e) { return e.AuthorityDescCatCode(); }, "c"},
      {"subject zaat", [](auto& e) { e.AuthoritySubjectSystemCode("zaat"); }, subject, "z"},
      {"subject fill", [](auto& e) { e.AuthoritySubjectSystemCode("|"); }, subject, "a"},
      {"subject c", [](auto& e) { e.AuthoritySubjectSystemCode("c"); }, subject, "c"},
      {"old subject z/fast", [](auto& e) { e.OldAuthoritySubjectSystemCode("z/fast"); }, subject, "z"},
      {"old subject q becomes a", [](auto& e) { e.OldAuthoritySubjectSystemCode("q"); }, subject, "a"},
      {"old subject fill becomes a", [](auto& e) { e.OldAuthoritySubjectSystemCode("|"); }, subject, "a"},
      {"new subject empty", [](auto& e) { e.NewAuthoritySubjectSystemCode(""); },
       [](auto& e) { return e.NewAuthoritySubjectSystemCode(); }, ""},
      {"new subject q becomes a", [](auto& e) { e.NewAuthoritySubjectSystemCode("q"); },
       [](auto& e) { return e.NewAuthoritySubjectSystemCode(); }, "a"},
      {"old field trimmed", [](auto& e) { e.OldField("  Cats  "); }, [](auto& e) { return e.OldField(); }, "Cats"},
      {"old tag empty", [](auto& e) { e.OldTag(""); }, [](auto& e) { return e.OldTag(); }, ""},
      {"ignored version", [](auto& e) { e.VuzoderMajorVersion(2000); },
       [](auto& e) { return std::to_string(e.VuzoderMajorVersion()); }, "0"},
      {"ignored float switch", [](auto& e) { e.SubdivisionsCanFloat(true); },
       [](auto& e) { return std::to_string(e.SubdivisionsCanFloat()); }, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarcCorrClassUtf8 fresh(settings_.context());
    c.let(fresh);
    EXPECT_EQ(c.get(fresh), c.stored);
  }

  // The source is what follows the z, with or without a slash between them, so z/fast and zfast
  // both end as $2fast.
  engine().OldAuthoritySubjectSystemCode("z/fast");
  EXPECT_EQ(Access::OldSubjectSource(engine()).first, D("$2fast"));
  engine().OldAuthoritySubjectSystemCode("zfast");
  EXPECT_EQ(Access::OldSubjectSource(engine()).first, D("$2fast"));
  // q is stored as a, and that has to push the old source out: the source text is then the bare
  // letter a, not a $2 subfield. If $2fast were left, it would go with a code it does not belong
  // to.
  engine().OldAuthoritySubjectSystemCode("q");
  EXPECT_EQ(Access::OldSubjectSource(engine()).first, "a");
  EXPECT_EQ(engine().Version(), "1.0.0");
}

TEST_F(Definition, NewFieldKeepsItsTitlePart) {
  // The title part is the text after $t up to the end of the field, later subfields included, and
  // it is kept beside its comparison form. In the second let $tWorks.$lFrench gives Works.$lFrench
  // and WORKS FRENCH: the point and the $l are gone and one blank joins the words.
  engine().NewField(D("$aSmith, John,$d1900-$tWorks"));
  EXPECT_EQ(Access::NewTitlePart(engine()), std::make_pair(std::string("Works"), std::string("WORKS")));
  engine().NewField(D("$aSmith, John.$tWorks.$lFrench"));
  EXPECT_EQ(Access::NewTitlePart(engine()), std::make_pair(D("Works.$lFrench"), std::string("WORKS FRENCH")));
  // A field without $t must empty both halves, or WORKS FRENCH from the let before would pass for
  // this heading's title.
  engine().NewField(D("$aSmith"));
  EXPECT_EQ(Access::NewTitlePart(engine()), std::make_pair(std::string(), std::string()));
}

// After a preparation a marking let makes the next ChangeThisRecord prepare
// again; the others leave the prepared definition as it is.
TEST_F(Definition, MarkingLetsAskForAnotherPreparation) {
  // The third member says whether the let sets the flag that Access::DefinitionChanged reads. A
  // let that should mark and does not would leave the next record to be worked with values
  // prepared from the old definition.
  struct Case {
    const char* what;
    std::function<void(MarcCorrClassUtf8&)> let;
    bool marks;
  };
  // The rows down to PreserveVXCodingDuringChange mark, those after it do not: a value set through
  // them takes its place beside a preparation that stays in force. A property that moves from one
  // group to the other needs its row changed here.
  const std::vector<Case> cases = {
      {"OldTag", [](auto& e) { e.OldTag("651"); }, true},
      {"OldIndicators", [](auto& e) { e.OldIndicators("  "); }, true},
      {"OldField", [](auto& e) { e.OldField("Dogs"); }, true},
      {"NewTag", [](auto& e) { e.NewTag("651"); }, true},
      {"NewIndicators", [](auto& e) { e.NewIndicators("  "); }, true},
      {"NewField", [](auto& e) { e.NewField("Dogs"); }, true},
      {"CharacterSet", [](auto& e) { e.CharacterSet("U"); }, true},
      {"AuthoritySubjectSystemCode", [](auto& e) { e.AuthoritySubjectSystemCode("b"); }, true},
      {"AuthoritySeriesCode", [](auto& e) { e.AuthoritySeriesCode("n"); }, true},
      {"AuthorityDescCatCode", [](auto& e) { e.AuthorityDescCatCode("a"); }, true},
      {"SubjectsOnly", [](auto& e) { e.SubjectsOnly(true); }, true},
      {"RomanizationChange", [](auto& e) { e.RomanizationChange(true); }, true},
      {"OldGeographicSubdivision", [](auto& e) { e.OldGeographicSubdivision(D("$zParis")); }, true},
      {"NewGeographicSubdivision", [](auto& e) { e.NewGeographicSubdivision(D("$zParis")); }, true},
      {"GeographicSubdivisionsComeAfter", [](auto& e) { e.GeographicSubdivisionsComeAfter(D("$aCats")); }, true},
      {"ActionType", [](auto& e) { e.ActionType(1); }, true},
      {"OverlookSubfieldVXDifferences", [](auto& e) { e.OverlookSubfieldVXDifferences(true); }, true},
      {"ChangeOnlyWholeGeographicSubdivision", [](auto& e) { e.ChangeOnlyWholeGeographicSubdivision(true); }, true},
      {"GeographicSubdivisionCanFollow", [](auto& e) { e.GeographicSubdivisionCanFollow(true); }, true},
      {"NonSubjectsOnly", [](auto& e) { e.NonSubjectsOnly(true); }, true},
      {"OldAuthoritySubjectSystemCode", [](auto& e) { e.OldAuthoritySubjectSystemCode("c"); }, true},
      {"NewAuthoritySubjectSystemCode", [](auto& e) { e.NewAuthoritySubjectSystemCode("c"); }, true},
      {"OldCaption", [](auto& e) { e.OldCaption("v. 1"); }, true},
      {"NewCaption", [](auto& e) { e.NewCaption("no. 1"); }, true},
      {"MoveTerminalNOrPToV", [](auto& e) { e.MoveTerminalNOrPToV(true); }, true},
      {"TreatFormGenreAsTopical", [](auto& e) { e.TreatFormGenreAsTopical(true); }, true},
      {"CreateAddedEntryForDroppedMainEntry", [](auto& e) { e.CreateAddedEntryForDroppedMainEntry(true); }, true},
      {"PreserveVXCodingDuringChange", [](auto& e) { e.PreserveVXCodingDuringChange(true); }, true},
      {"ChangeOnlyIfNotWholeGeographicSubdivision",
       [](auto& e) { e.ChangeOnlyIfNotWholeGeographicSubdivision(true); }, false},
      {"RemoveSingleSfdZKeepDoubleZ", [](auto& e) { e.RemoveSingleSfdZKeepDoubleZ(true); }, false},
      {"ChangeOnly651s", [](auto& e) { e.ChangeOnly651s(true); }, false},
      {"HeadingControlNumber", [](auto& e) { e.HeadingControlNumber("n123"); }, false},
      {"VernacularData", [](auto& e) { e.VernacularData(true); }, false},
      {"FldOrderFolder", [](auto& e) { e.FldOrderFolder(""); }, false},
      {"ValidationConfigurationFilePath", [](auto& e) { e.ValidationConfigurationFilePath("/x/"); }, false},
      {"AddMultipleExtension", [](auto& e) { e.AddMultipleExtension("650", " 0", D("$aX")); }, false},
      {"AddVolumeCaptionEquivalent", [](auto& e) { e.AddVolumeCaptionEquivalent("v.=vol."); }, false},
      {"failed subject code", [](auto& e) {
         // The error is caught here so that the flag can be read after it. The let raises before
         // it marks, although q has been stored by then, as RefusedLetsKeepWhatTheyHeld shows.
         try {
           e.AuthoritySubjectSystemCode("q");
         } catch (const ComponentError&) {
         }
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarcCorrClassUtf8 e(settings_.context());
    e.OldTag("650");
    e.OldIndicators(" 0");
    e.OldField("Cats");
    e.NewTag("650");
    e.NewIndicators(" 0");
    e.NewField("Felines");
    // Zero means prepared. The preparation also takes away the mark that the six lets above have
    // set; if it did not, the false rows would fail.
    ASSERT_EQ(Access::Prepare(e), 0);
    // The get now gives the prepared text: Cats came without a subfield code and has had $a put
    // before it. This makes sure that the let below acts after a preparation and not on the
    // definition as it was typed in.
    ASSERT_EQ(e.OldField(), D("$aCats"));
    c.let(e);
    EXPECT_EQ(Access::DefinitionChanged(e), c.marks);
  }
}

// Properties are first given values other than those Reset leaves, so that one it passed over
// would show. The test draws the border between the heading definition, which goes, and the
// settings that outlast it, among them the character set and the two paths.
TEST_F(Definition, ResetClearsTheDefinitionAndKeepsTheRest) {
  MarcCorrClassUtf8& e = engine();
  e.CharacterSet("M");
  e.VernacularData(true);
  e.RemoveSingleSfdZKeepDoubleZ(true);
  e.FldOrderFolder("/nowhere/");
  e.ValidationConfigurationFilePath("/cfg/");
  e.OldTag("650");
  e.OldIndicators(" 0");
  e.OldField("Cats");
  e.NewTag("651");
  e.NewIndicators("  ");
  e.NewField("Dogs");
  e.ActionType(3);
  e.OldAuthoritySubjectSystemCode("zaat");
  e.NewAuthoritySubjectSystemCode("c");
  // These two go back to a letter, not to empty: the series from a to n, and AuthorityDescCatCode
  // from n to c. They are the same values that an empty or blank let stores.
  e.AuthoritySeriesCode("a");
  e.AuthorityDescCatCode("n");
  e.SubjectsOnly(true);
  e.TreatFormGenreAsTopical(true);
  e.ChangeOnly651s(true);
  e.OverlookSubfieldVXDifferences(true);
  e.HeadingControlNumber("n1");
  e.OldCaption("v. 1");
  e.OldGeographicSubdivision(D("$zParis"));
  e.AddMultipleExtension("650", " 0", D("$aX"));
  // With one entry in the log before Reset, a count of 0 after it proves that the log was emptied.
  Access::AddLogMessage(e, "650", " 0", "a", "650", " 0", "b");

  e.Reset();
  EXPECT_EQ(e.AuthoritySubjectSystemCode(), "");
  EXPECT_EQ(e.NewAuthoritySubjectSystemCode(), "");
  EXPECT_EQ(e.ActionType(), 0);
  EXPECT_EQ(e.LogMessageCount(), 0);
  EXPECT_EQ(e.LogMessageNumber(), 0);
  // The joined text is empty only if each of the six parts is, so one comparison covers them, and
  // a failure prints whatever was left.
  EXPECT_EQ(e.OldTag() + e.OldIndicators() + e.OldField() + e.NewTag() + e.NewIndicators() + e.NewField(), "");
  EXPECT_EQ(e.HeadingControlNumber() + e.OldCaption() + e.OldGeographicSubdivision(), "");
  EXPECT_EQ(e.AuthoritySeriesCode(), "n");
  EXPECT_EQ(e.AuthorityDescCatCode(), "c");
  EXPECT_FALSE(e.SubjectsOnly() || e.TreatFormGenreAsTopical() || e.ChangeOnly651s() ||
               e.OverlookSubfieldVXDifferences());
  // Reset has to leave the mark set. Without it the next ChangeThisRecord would go on with what
  // was prepared for the definition just cleared.
  EXPECT_TRUE(Access::DefinitionChanged(e));
  EXPECT_EQ(Access::OldSubjectSource(e), std::make_pair(std::string(), std::string()));
  // Kept.
  EXPECT_EQ(e.CharacterSet(), "M");
  EXPECT_TRUE(e.VernacularData());
  EXPECT_TRUE(e.RemoveSingleSfdZKeepDoubleZ());
  EXPECT_EQ(e.FldOrderFolder(), "/nowhere/");
  EXPECT_EQ(e.ValidationConfigurationFilePath(), "/cfg/");
}

TEST_F(Definition, FurtherHeadingsAndCaptionPairs) {
  // The same pair goes in twice, first with blanks round both sides, and the text below must still
  // get a single vol. for its v.
  engine().AddVolumeCaptionEquivalent(" v. = vol. ");
  engine().AddVolumeCaptionEquivalent("v.=vol.");
  engine().AddVolumeCaptionEquivalent("no.=number");
  std::string text = "v. 1, no. 2";
  // The text is changed in place by one pair after another: v. becomes vol. and no. becomes
  // number, while the digits and the comma stay.
  Access::ApplyVolumeCaptionEquivalents(engine(), text);
  EXPECT_EQ(text, "vol. 1, number 2");
  // A right side holding its left side is put in once per occurrence.
  engine().ClearVolumeCaptionEquivalents();
  // With the earlier pairs cleared, v=vv acts alone. The search has to go on behind the text put
  // in, so that v v gives vv vv. Starting again inside the new text would find another v there
  // each time and never end.
  engine().AddVolumeCaptionEquivalent("v=vv");
  text = "v v";
  Access::ApplyVolumeCaptionEquivalents(engine(), text);
  EXPECT_EQ(text, "vv vv");
}

TEST_F(Definition, PlaceNameLetsFileTheFormsAskedFor) {
  // These are the two texts the engine holds for a place, the direct one, Paris, and the indirect
  // one, France$Paris. They must be there before the lets below, because a form is filed under the
  // text of the opposite kind.
  Access::SetPlaceNameTexts(engine(), "Paris", D("France$Paris"));
  // Filed under the direct text, Paris, once the leading $z and the blank at the end are dropped.
  // The $z between the names stays, as it marks where Paris begins.
  engine().IndirectForm(D("$zFrance$zParis "));
  EXPECT_EQ(Access::IndirectFormCache(engine(), "Paris"), D("France$zParis"));
  // Here the key is the indirect text in capitals, FRANCE$PARIS. The leading $a is dropped from
  // the value, so what is filed is Paris (France).
  engine().DirectForm(D("$aParis (France)"));
  EXPECT_EQ(Access::DirectFormCache(engine(), D("FRANCE$PARIS")), "Paris (France)");
  // The gets give what the pass left, not what was filed.
  EXPECT_EQ(engine().DirectForm(), "Paris");
  EXPECT_EQ(engine().IndirectForm(), D("France$Paris"));
}

TEST_F(Definition, StandardFieldNormalization) {
  // With all set to false the first subfield loses its code and $d runs into the name as plain
  // text, giving SMITH JOHN 1900, while $t and $x keep their codes. With all set to true $a and $d
  // keep theirs too. Capitals, dropped punctuation and single blanks come in both cases.
  struct Case {
    std::string in;
    bool all;
    std::string form;
    int star;
  };
  // $k opens the title only when no $t follows: $aBach$kSelections gives BACH$tSELECTIONS, but
  // with $tSuites behind it the $k text joins the name, BACH SELECTIONS$tSUITES. A leading $t
  // loses its code as the first subfield and a later one keeps it, as in WORKS ONE$tTWO. Text
  // before the first delimiter is lost, and an empty $x at the end is kept.
  const std::vector<Case> cases = {
      {D("$aSmith, John,$d1900-$tWorks.$xCriticism"), false, D("SMITH JOHN 1900$tWORKS$xCRITICISM"), 0},
      {D("$aSmith, John,$d1900-$tWorks.$xCriticism"), true, D("$aSMITH JOHN$d1900$tWORKS$xCRITICISM"), 0},
      {D("$aParis$z*"), false, D("PARIS$z*"), 2},
      {D("$a*$xHistory$y*"), false, D("$a*$xHISTORY$y*"), 3},
      {"Art  history.", false, "ART HISTORY", 0},
      {"*", false, "", 1},
      {D("lost$aArt"), false, "ART", 0},
      {D("$tWorks$tSelections"), false, D("WORKS$tSELECTIONS"), 0},
      {D("$tWorks$pOne$tTwo"), false, D("WORKS ONE$tTWO"), 0},
      {D("$aBach$kSelections"), false, D("BACH$tSELECTIONS"), 0},
      {D("$aBach$kSelections$tSuites"), false, D("BACH SELECTIONS$tSUITES"), 0},
      {D("$aArt$x"), false, D("ART$x"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.in));
    EXPECT_EQ(Show(engine().StandardFieldNormalization(c.in, c.all)), Show(c.form));
    // The star number is the place, counted from 1, of the last subfield that holds only a star:
    // $a*$xHistory$y* gives 3, not 1, and a bare star gives 1 with an empty form. One engine
    // serves all rows, so the 0 that follows the 3 shows that a call sets the number anew.
    EXPECT_EQ(Access::StarSubfieldNumber(engine()), c.star);
  }
}

}  // namespace
}  // namespace quillmend::correction
