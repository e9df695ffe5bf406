/*
 * Checks which correction requests CheckCorrectionRequest lets through and which it refuses. Its
 * result is empty for a workable request and otherwise names the key at fault and the reason, with
 * octets counted from 1. The first two tests start from one good request and change a few keys of
 * it; the third writes a request to a file and reads it back, because a key that was cut can be
 * recognised only from the list ReadCorrectionRequest fills. That list has to be handed on to the
 * check.
 */
#include "application/request_values.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app_test_support.h"

namespace quillmend::application {
namespace {

// A subject correction of action type 0 that every check lets through.
CorrectionRequest Good(std::string_view character_set = "U") {
  // The lengths matter to the cases below: OldField is 20 octets long and NewField 19, so an octet
  // appended to them stands at 21 or 20. The literals are split after \x1F where the next letter
  // is a hex digit, which the escape would otherwise take in; "x" is none.
  CorrectionRequest r = testing::SampleRequest("Railroads", "Railways");
  r.ActionType = 0;
  r.CharacterSet = std::string(character_set);
  r.OldTag = r.NewTag = "150";
  r.OldIndicators = r.NewIndicators = "  ";
  r.OldField = "\x1F" "aRailroads\x1FxHistory";
  r.NewField = "\x1F" "aRailways\x1FxHistory";
  return r;
}

TEST(RequestValues, AWorkableRequestPassesWhateverItsPatternsHold) {
  Context ctx;
  EXPECT_EQ(CheckCorrectionRequest(ctx, Good()), std::nullopt);
  CorrectionRequest r = Good();
  r.HeadingControlNumber = "http://id.loc.gov/authorities/subjects/sh85110889";
  // The engine's own reading of patterns: an empty "*" subfield of the old
  // heading, anything from the new heading's first "$*" on.
  r.OldField = "\x1F" "aRailroads\x1F*\x1FxHistory";
  // What follows the first "$*" would be refused in front of it: it has an upper-case code and
  // delimiters with no code.
  r.NewField = "\x1F" "aRailways\x1F*Ax=*\x1F\x1F" "A";
  r.MultipleEntries = {{"655", " 7", "\x1F" "aMaps\x1F*\x1F"}};
  // Escape sequences and non-sort markers of a MARC-8 request.
  EXPECT_EQ(CheckCorrectionRequest(ctx, r), std::nullopt);
  // In a MARC-8 request the octets 0x88, 0x89, 0x8D and 0x8E are allowed, and so are escape
  // sequences, here one to another character set and one back to ASCII. An ESC in a UTF-8 request
  // is refused.
  CorrectionRequest m = Good("M");
  m.NewField = "\x1F" "a\x88The\x89 railways\x8D\x8E\x1F" "b\x1B(NX\x1B(B";
  EXPECT_EQ(CheckCorrectionRequest(ctx, m), std::nullopt);
  // The non-sort marks of a UTF-8 request.
  m = Good("U");
  // U+0098 and U+009C are C1 controls, but as non-sort marks they pass in a heading. U+0085 does
  // not, and in a control number U+0098 is refused too.
  m.NewField = "\x1F" "a\xC2\x98The \xC2\x9Crailways";
  EXPECT_EQ(CheckCorrectionRequest(ctx, m), std::nullopt);
  // Action type 1 needs no new heading; its NewTag is cleared by the engine.
  CorrectionRequest subdivision = Good();
  subdivision.ActionType = 1;
  subdivision.OldField = "\x1FxHistory";
  subdivision.NewField.clear();
  // With action type 0 this same tag is refused as no heading tag.
  subdivision.NewTag = "001";
  EXPECT_EQ(CheckCorrectionRequest(ctx, subdivision), std::nullopt);
  // Every subject system code, and none (the default).
  for (const char* code : {"", "a", "b", "c", "d", "k", "n", "r", "s", "v", "*", "zlcgft", "z/fast", "zlocal"}) {
    SCOPED_TRACE(code);
    CorrectionRequest coded = Good();
    // Both sides get the code, so each turn tries the check of the old key and that of the new
    // one.
    coded.OldAuthoritySubjectSystemCode = code;
    coded.NewAuthoritySubjectSystemCode = code;
    coded.ChangeSubjCode = true;
    EXPECT_EQ(CheckCorrectionRequest(ctx, coded), std::nullopt);
  }
}

TEST(RequestValues, EachFaultIsRefusedWithItsKey) {
  // `edit` spoils a good request in one respect, and `refusal` is the exact key and text expected
  // for it.
  struct Case {
    const char* what;
    std::function<void(CorrectionRequest&)> edit;
    RequestRefusal refusal;
  };
  // The lambda of the over-long field captures this by reference, so it has to outlive the table.
  const std::string ten_thousand(10000, 'x');
  // Positions count octets from 1, with the delimiter as the first: in "\x1F" "aRail\0ways" the
  // NUL is octet 7. That string is built with its length, 11, because a constructor that looks for
  // the end would stop at the NUL. A character of two octets is reported at its first.
  const Case cases[] = {
      {"a raw NUL", [](CorrectionRequest& r) { r.NewField = std::string("\x1F" "aRail\0ways", 11); },
       {"[New] Field", "holds the octet 0x00 at octet 7"}},
      {"a field terminator", [](CorrectionRequest& r) { r.NewField += "\x1E"; },
       {"[New] Field", "holds the octet 0x1E at octet 20"}},
      {"DEL in a text", [](CorrectionRequest& r) { r.Initials = "a\x7F"; },
       {"[General] Initials", "holds the octet 0x7F at octet 2"}},
      {"a delimiter outside a field", [](CorrectionRequest& r) { r.OldTag = "1\x1F" "0"; },
       {"[Old] Tag", "holds the octet 0x1F at octet 2"}},
      {"ESC in a UTF-8 request", [](CorrectionRequest& r) { r.NewField += "\x1B(B"; },
       {"[New] Field", "holds the octet 0x1B at octet 20"}},
      {"a C1 control in a UTF-8 heading", [](CorrectionRequest& r) { r.NewField = "\x1F" "aRailways\xC2\x85"; },
       {"[New] Field", "holds the control character U+0085 at octet 11"}},
      {"a C1 control in a MARC-8 heading",
       [](CorrectionRequest& r) {
         // The character set has to change too: by itself 0x88 is not well-formed UTF-8, and the
         // request would be refused for that instead. As MARC-8 the two non-sort markers pass, and
         // the octet after them, the 17th, is the one refused.
         r.CharacterSet = "M";
         r.NewField = "\x1F" "a\x88The\x89 railways\x9B";
       },
       {"[New] Field", "holds the control octet 0x9B at octet 17"}},
      // A control number becomes the text of one $0, in intake's own words.
      {"a control number of two subfields",
       [](CorrectionRequest& r) { r.HeadingControlNumber = "n2002032432\x1F" "1http://x"; },
       {"[New] HeadingControlNumber",
        "holds a subfield delimiter at octet 12: a control number is the text of one subfield"}},
      {"a control number with the sign of a delimiter", [](CorrectionRequest& r) { r.HeadingControlNumber = "n1|0x"; },
       {"[New] HeadingControlNumber",
        "holds \"|\", which stands for a subfield delimiter, at octet 3: a control number is the text of one "
        "subfield"}},
      {"a control number with a field terminator", [](CorrectionRequest& r) { r.HeadingControlNumber = "n1\x1E"; },
       {"[New] HeadingControlNumber",
        "holds a field terminator at octet 3: a control number is the text of one subfield"}},
      {"a control number with a non-sort mark", [](CorrectionRequest& r) { r.HeadingControlNumber = "\xC2\x98n1"; },
       {"[New] HeadingControlNumber",
        "holds the control character U+0098 at octet 1: a control number is the text of one subfield"}},
      {"a MARC-8 control number with a joiner",
       [](CorrectionRequest& r) {
         // The joiner 0x8D is allowed in a MARC-8 heading, but not in a control number.
         r.CharacterSet = "M";
         r.HeadingControlNumber = "n1\x8D";
       },
       {"[New] HeadingControlNumber",
        "holds the control octet 0x8D at octet 3: a control number is the text of one subfield"}},
      {"not UTF-8", [](CorrectionRequest& r) { r.OperatorMessage = "caf\xE9"; },
       {"[General] OperatorMessage", "is not well-formed UTF-8 at octet 4"}},
      {"delimiters only", [](CorrectionRequest& r) { r.NewField = "\x1F\x1F\x1F\x1F"; },
       {"[New] Field", "holds a delimiter without a code at octet 1"}},
      {"a delimiter at the end", [](CorrectionRequest& r) { r.OldField += "\x1F"; },
       {"[Old] Field", "holds a delimiter without a code at octet 21"}},
      {"an empty subfield", [](CorrectionRequest& r) { r.OldGeographicSubdivision = "\x1Fz\x1FzFrance"; },
       {"[Old] GeographicSubdivision", "holds an empty subfield $z at octet 1"}},
      {"an upper-case code", [](CorrectionRequest& r) { r.NewField = "\x1F" "ARailways"; },
       {"[New] Field", "holds a subfield coded \"A\" at octet 1: a code is a lower-case letter or a digit"}},
      {"a star code in a geographic subdivision", [](CorrectionRequest& r) { r.NewGeographicSubdivision = "\x1F*z"; },
       {"[New] GeographicSubdivision",
        "holds a subfield coded \"*\" at octet 1: a code is a lower-case letter or a digit"}},
      {"a fault before the pattern of a [Multiple] field",
       [](CorrectionRequest& r) { r.MultipleEntries = {{"650", " 0", "\x1F" "aA\x1F" "b\x1F*"}}; },
       {"[Multiple] Field1", "holds an empty subfield $b at octet 4"}},
      {"a field too long",
       [&](CorrectionRequest& r) { r.MultipleEntries = {{"650", " 0", "\x1F" "a" + ten_thousand}}; },
       {"[Multiple] Field1", "is longer than 9,999 octets"}},
      {"no new heading", [](CorrectionRequest& r) { r.NewField.clear(); },
       {"[New] Field", "is empty: the action needs a new heading"}},
      {"a control field as the new tag", [](CorrectionRequest& r) { r.NewTag = "001"; },
       {"[New] Tag",
        "\"001\" is no heading tag: three digits, the first 1, 4, 6, 7 or 8, the last two 00, 10, 11, 30, 40, 50, 51, "
        "55, 80, 81, 82 or 85"}},
      {"an undefined heading tag", [](CorrectionRequest& r) {
         // "601" is right in its first digit and fails on the last two, where "001" fails on the
         // first.
         r.ActionType = 3;
         r.NewTag = "601";
       },
       {"[New] Tag",
        "\"601\" is no heading tag: three digits, the first 1, 4, 6, 7 or 8, the last two 00, 10, 11, 30, 40, 50, 51, "
        "55, 80, 81, 82 or 85"}},
      {"an action type out of range", [](CorrectionRequest& r) { r.ActionType = 32767; },
       {"[General] ActionType", "is refused: Invalid value for ActionType property"}},
      {"a negative action type", [](CorrectionRequest& r) { r.ActionType = -7; },
       {"[General] ActionType", "is refused: Invalid value for ActionType property"}},
      {"a tag that is not a number", [](CorrectionRequest& r) {
         // Action type 1 lets a tag such as "001" pass, so this shows that the tag must be numeric
         // even there.
         r.ActionType = 1;
         r.OldField = "\x1FxHistory";
         r.NewTag = "1'0";
       },
       {"[New] Tag", "is refused: Invalid value for NewTag property (1'0); must be numeric"}},
      // A subject system code the engine would read as LCSH.
      {"a source without its z", [](CorrectionRequest& r) { r.OldAuthoritySubjectSystemCode = "local"; },
       {"[Codes] OldAuthoritySubjectSystemCode",
        "\"local\" is no subject system code: one of a, b, c, d, k, n, r, s, v, * (any), or z followed by a source "
        "code (zlcgft)"}},
      {"an undefined code", [](CorrectionRequest& r) { r.NewAuthoritySubjectSystemCode = "q"; },
       {"[Codes] NewAuthoritySubjectSystemCode",
        "\"q\" is no subject system code: one of a, b, c, d, k, n, r, s, v, * (any), or z followed by a source "
        "code (zlcgft)"}},
      {"z without a source", [](CorrectionRequest& r) { r.OldAuthoritySubjectSystemCode = "z"; },
       {"[Codes] OldAuthoritySubjectSystemCode",
        "\"z\" names no source: z is followed by the source code of the fields' $2, as in zlcgft or z/fast"}},
      {"z/ without a source", [](CorrectionRequest& r) { r.OldAuthoritySubjectSystemCode = "z/"; },
       {"[Codes] OldAuthoritySubjectSystemCode",
        "\"z/\" names no source: z is followed by the source code of the fields' $2, as in zlcgft or z/fast"}},
      {"a source with a blank", [](CorrectionRequest& r) { r.OldAuthoritySubjectSystemCode = "z lcgft"; },
       {"[Codes] OldAuthoritySubjectSystemCode",
        "\"z lcgft\" names a source with a blank in it: a source code is one word"}},
      {"no old tag", [](CorrectionRequest& r) { r.OldTag.clear(); }, {"[Old] Tag", "is missing"}},
      {"no new indicators", [](CorrectionRequest& r) { r.NewIndicators.clear(); },
       {"[New] Indicators", "are missing"}},
      {"a heading against a subdivision string", [](CorrectionRequest& r) { r.NewField = "\x1FxChronology"; },
       {"[General] ActionType", "does not fit the old and new heading (a heading against a subdivision string)"}},
      {"geographic subdivisions of a topical heading",
       [](CorrectionRequest& r) {
         // The request keeps its tag 150, which a pair of geographic subdivisions does not go
         // with.
         r.OldGeographicSubdivision = "\x1FzFrance";
         r.NewGeographicSubdivision = "\x1FzGaul";
       },
       {"[Old] Tag", "does not end in 51, as a pair of geographic subdivisions needs"}},
  };
  Context ctx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits a new copy, so no fault carries over to the next one.
    CorrectionRequest r = Good();
    c.edit(r);
    // The whole refusal is compared, key and text, so a change of wording in the check has to be
    // made here as well.
    EXPECT_EQ(CheckCorrectionRequest(ctx, r), c.refusal);
  }
}

TEST(RequestValues, AKeyTheReaderCutIsRefusedBeforeAnythingElse) {
  testing::Scratch scratch;
  const std::string path = scratch.Folder("q") + "long.cor";
  CorrectionRequest written = Good();
  // With its delimiter and code the value is 3602 characters long, over the 3499 that are kept.
  written.NewField = "\x1F" "a" + std::string(3600, 'x');
  testing::WriteRequest(path, written);
  Context ctx;
  marc::Utf8MarcRecordClass record;
  CorrectionRequest read;
  std::vector<OverlongKey> overlong;
  ASSERT_TRUE(ReadCorrectionRequest(ctx, path, record, read, &overlong));
  EXPECT_EQ(overlong, (std::vector<OverlongKey>{{"[New] Field", 3499}}));
  EXPECT_EQ(read.NewField.size(), 3499u);
  // The cut value looks like any other heading, just shorter. The list from the reader is what
  // tells the check that the end is missing.
  EXPECT_EQ(CheckCorrectionRequest(ctx, read, overlong),
            (RequestRefusal{"[New] Field", "holds more than the 3499 characters a request keeps of it"}));
  // A key that fits is not listed; one of the short keys shows the limit.
  testing::SetKey(path, "New", "Field", "|aRailways");
  // 13 characters are the most this key keeps: 13 pass here and 14 are reported below. The value
  // is no valid tag, but the reader looks at the length and leaves that to the check.
  testing::SetKey(path, "Old", "Tag", std::string(13, '1'));
  ASSERT_TRUE(ReadCorrectionRequest(ctx, path, record, read, &overlong));
  // The vector still held the entry of the first read, so this also shows that the reader empties
  // it before it fills it.
  EXPECT_TRUE(overlong.empty());
  testing::SetKey(path, "Old", "Tag", std::string(14, '1'));
  ASSERT_TRUE(ReadCorrectionRequest(ctx, path, record, read, &overlong));
  EXPECT_EQ(overlong, (std::vector<OverlongKey>{{"[Old] Tag", 13}}));
}

}  // namespace
}  // namespace quillmend::application
