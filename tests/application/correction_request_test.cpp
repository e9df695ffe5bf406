/*
 * Checks how a correction request goes into its file and comes back. Requests are written by
 * WriteCorrectionRequest into a scratch folder and compared with what ReadCorrectionRequest gives,
 * or with the text of the file itself. The RequestFile fixture holds the context, MARC record and
 * scrambler these calls need, and its Write and Read wrap them. The writer alters the request it
 * is given, for one by shortening the old heading, so the test that watches this calls it
 * directly. The helpers for headings and indicators are tried from tables, without a file.
 */
#include "application/correction_request.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app_test_support.h"
#include "application/password_scramble.h"
#include "marc/utf8_marc_record.h"
#include "platform/profile_file.h"

namespace quillmend::application {
namespace {

using testing::ReadFile;
using testing::SampleRequest;
using testing::Scratch;
using testing::SetKey;
using testing::WriteFile;

constexpr char kD = '\x1F';

// Turns each "$" into the delimiter 0x1F, so a text passed through here cannot hold a dollar sign
// of its own: F("$aA$") is 0x1F, "aA", 0x1F.
std::string F(std::string text) {
  for (char& c : text)
    if (c == '$') c = kD;
  return text;
}

class RequestFile : public ::testing::Test {
 protected:
  // The request comes by value, so what the writer alters in it does not reach the caller. A test
  // that writes twice gives each file its own name, because the writer refuses a path that exists.
  std::string Write(CorrectionRequest r, const std::string& name = "r.cor") {
    const std::string path = scratch_.Folder("q") + name;
    EXPECT_EQ(WriteCorrectionRequest(path, record_, scrambler_, r), "");
    return path;
  }
  // A refused read marks the test failed but does not stop it; the caller then goes on with the
  // request as the reader left it.
  CorrectionRequest Read(const std::string& path) {
    CorrectionRequest r;
    EXPECT_TRUE(ReadCorrectionRequest(ctx_, path, record_, r));
    return r;
  }

  Scratch scratch_;
  Context ctx_;
  marc::Utf8MarcRecordClass record_;
  PasswordScrambler scrambler_;
};

TEST_F(RequestFile, EveryValueSurvivesAWriteAndARead) {
  CorrectionRequest r = SampleRequest();
  r.ActionType = 0;
  r.EmailAddress = "who@example.org";
  r.SupplementaryEmailAddresses = "a@example.org//b@example.org";
  r.OperatorMessage = "Fix; it = now";
  r.OwningLibraryLimitation = " 5 7 ";
  r.AuthorityDescCatCode = "d";
  r.AuthoritySeriesCode = "n";
  r.OldAuthoritySubjectSystemCode = "z/lcgft";
  r.NewAuthoritySubjectSystemCode = "b";
  // ChangeSubjCode, NonSubjectsOnly and TreatFormGenreAsTopical are left out of this list and
  // expected false after the read, so a flag read from another one's key would show.
  for (bool* b : {&r.ChangeOnly651s, &r.ChangeOnlyIfNotWholeGeogSub, &r.RomanizationChange, &r.SubjectsOnly,
                  &r.PreserveVXCodingDuringChange, &r.EmailNotification, &r.VernacularData})
    *b = true;
  // Headings that the old form could not carry: a "|" and a "\&H" of
  // their own, a backslash, UTF-8 letters and a control octet.
  r.OldField = F("$aPipes | and \\&H41 $xCaf\xC3\xA9\\");
  r.NewField = F("$aA|B$xC\\&HZZ \xE2\x80\x99 \x01");
  r.OldCaption = "v.|x";
  r.NewCaption = "no. \\&H";
  r.OldGeographicSubdivision = F("$zParis|");
  r.NewGeographicSubdivision = F("$zLyon");
  r.GeographicSubdivisionsComeAfter = F("$x\\");
  r.HeadingControlNumber = "n 79021164";
  r.SupplementaryValidationFile = "/rules/extra.cfg";
  r.RecordsToCorrectFile = "/q/list.txt";
  r.RecordsToCorrectHandling = "Y";
  r.RecordsToCorrectType = "M";
  r.MultipleEntries = {{"651", "  ", F("$aOne|")}, {"650", " 7", F("$aTwo\\&H41$2fast")}};

  const CorrectionRequest back = Read(Write(r));
  EXPECT_EQ(back.ActionType, 0);
  EXPECT_EQ(back.EmailAddress, r.EmailAddress);
  EXPECT_EQ(back.SupplementaryEmailAddresses, r.SupplementaryEmailAddresses);
  EXPECT_EQ(back.OperatorMessage, r.OperatorMessage);
  EXPECT_EQ(back.OwningLibraryLimitation, " 5 7 ");
  // This flag is not set above with the limitation; the read gives it as true when the file names
  // libraries, and as false when the key is missing.
  EXPECT_TRUE(back.OwningLibraryLimited);
  EXPECT_EQ(back.AuthorityDescCatCode, "d");
  EXPECT_EQ(back.OldAuthoritySubjectSystemCode, "z/lcgft");
  EXPECT_EQ(back.NewAuthoritySubjectSystemCode, "b");
  EXPECT_EQ(back.CharacterSet, "U");
  EXPECT_TRUE(back.ChangeOnly651s && back.ChangeOnlyIfNotWholeGeogSub && back.RomanizationChange &&
              back.SubjectsOnly && back.PreserveVXCodingDuringChange && back.EmailNotification && back.VernacularData);
  EXPECT_FALSE(back.ChangeSubjCode || back.NonSubjectsOnly || back.TreatFormGenreAsTopical);
  EXPECT_EQ(back.OldField, r.OldField);
  EXPECT_EQ(back.NewField, r.NewField);
  EXPECT_EQ(back.OldCaption, r.OldCaption);
  EXPECT_EQ(back.NewCaption, r.NewCaption);
  EXPECT_EQ(back.OldGeographicSubdivision, r.OldGeographicSubdivision);
  EXPECT_EQ(back.NewGeographicSubdivision, r.NewGeographicSubdivision);
  EXPECT_EQ(back.GeographicSubdivisionsComeAfter, r.GeographicSubdivisionsComeAfter);
  EXPECT_EQ(back.HeadingControlNumber, r.HeadingControlNumber);
  EXPECT_EQ(back.OldIndicators, " 0");
  EXPECT_EQ(back.SupplementaryValidationFile, r.SupplementaryValidationFile);
  EXPECT_EQ(back.RecordsToCorrectFile, r.RecordsToCorrectFile);
  EXPECT_EQ(back.RecordsToCorrectHandling, "Y");
  EXPECT_EQ(back.RecordsToCorrectType, "M");
  EXPECT_EQ(back.MultipleEntries, r.MultipleEntries);
}

TEST_F(RequestFile, TheFileIsWrittenWholeWithItsSignatureLast) {
  const std::string path = Write(SampleRequest());
  const std::string text = ReadFile(path);
  EXPECT_TRUE(text.ends_with("[Signature]\r\nClosed=True\r\n")) << text;
  EXPECT_NE(text.find("Type=NONE\r\n"), std::string::npos);
  EXPECT_EQ(DescramblePassword(*platform::FindProfileValue(text, "General", "Style")), kRequestMarker);
  EXPECT_EQ(*platform::FindProfileValue(text, "Booleans", "SubdivisionsCanFloat"), "FALSE");
  // The sample's old indicators are a blank and a 0, and the blank is stored as B.
  EXPECT_EQ(*platform::FindProfileValue(text, "Old", "Indicators"), "B0");

  // A file already there is never written into.
  WriteFile(path, "[General]\r\nInitials=someone else\r\n");
  CorrectionRequest again = SampleRequest();
  // The writer reports a refusal by the text it returns, and an empty text means the file was
  // written.
  EXPECT_NE(WriteCorrectionRequest(path, record_, scrambler_, again), "");
  EXPECT_EQ(ReadFile(path), "[General]\r\nInitials=someone else\r\n");
  EXPECT_EQ(testing::FilesIn(scratch_.Folder("q")), std::vector<std::string>{"r.cor"}) << "no temporary file left";
}

TEST_F(RequestFile, RequestsWithoutAHeadingAreNotWritten) {
  CorrectionRequest no_new = SampleRequest();
  no_new.ActionType = 0;
  no_new.NewField.clear();
  CorrectionRequest no_old = SampleRequest();
  no_old.OldField.clear();
  const std::string path = scratch_.Folder("q") + "x.cor";
  // The three writes share one path. The first two must leave nothing there, or the last one would
  // be refused because the file exists.
  EXPECT_EQ(WriteCorrectionRequest(path, record_, scrambler_, no_new),
            "Batch correction requested, but there is no 'new heading'");
  EXPECT_EQ(WriteCorrectionRequest(path, record_, scrambler_, no_old),
            "Batch correction requested, but there is no 'old heading'");
  EXPECT_FALSE(testing::Exists(path));
  CorrectionRequest removal = SampleRequest();
  removal.NewField.clear();  // other action types need no new heading
  EXPECT_EQ(WriteCorrectionRequest(path, record_, scrambler_, removal), "");
}

TEST(RequestHeadingForm, IsReadInOnePassAsOldFilesWereWritten) {
  struct Case {
    std::string file, heading;
  } const cases[] = {
      {"|aCaf\\&HC3\\&HA9", F("$aCaf\xC3\xA9")},
      {"|aA\\&H1F", F("$aA$")},
      {"\\&H7C\\&H5C", "|\\"},
      {"\\&H5C&H41", "\\&H41"},  // what an escape gives is not read again
      {"x\\&H4", "x\x04"},       // cut short at the end
      {"x\\&H", "x"},
      {"\\&hC3", "\\&hC3"},      // only the upper-case escape
      {"\\&Hzz", "\xFF"},        // digits read as the form always read them
  };
  // "|" stands for the delimiter and "\&H" with two hex digits for one octet. In "\&H5C&H41" the
  // escape gives a backslash, which with the "&H41" after it looks like another escape; a second
  // pass would turn that into "A".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(HeadingFromFile(c.file), c.heading);
  }
  marc::Utf8MarcRecordClass record;
  // A "|" or backslash of the heading's own must be escaped, since the reader takes a bare "|" for
  // the delimiter. The two octets of one UTF-8 letter give two escapes.
  EXPECT_EQ(HeadingForFile(record, F("$aA|b\\c\xC3\xA9")), "|aA\\&H7Cb\\&H5Cc\\&HC3\\&HA9");
  // A character cut short next to a "|" keeps both.
  EXPECT_EQ(HeadingFromFile(HeadingForFile(record, "\xC3|\xE2\x80")), "\xC3|\xE2\x80");
}

TEST(RequestOldHeading, IsShortenedToTheHeadingItself) {
  struct Case {
    std::string tag, field, shortened;
  } const cases[] = {
      {"650", "$zX$aY$xZ$0123$wW", "$aY$xZ"},
      {"611", "$aName$eUnit", "$aName$eUnit"},
      {"610", "$aName$eUnit", "$aName"},
      {"100", "$aA$eB$0C$4aut", "$aA"},
      {"100", "$aA$xB$0C", "$aA$xB"},
      {"650", "$aOnly", "$aOnly"},
      {"650", "$aDangling$", "$aDangling$"},
      {"650", "$xNo a$9x", "$xNo a"},
  };
  // For "$zX$aY$xZ$0123$wW" the $z before the $a goes, and so do the $0 and $w at the end, leaving
  // "$aY$xZ". The tag matters as well: $e is kept under 611 and dropped under 610 and 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag + " " + c.field);
    EXPECT_EQ(ShortenOldField(c.tag, F(c.field)), F(c.shortened));
  }
}

TEST(RequestIndicators, BlanksAreStoredAsB) {
  // "#", "_" and a blank are all stored as B, so they all come back as a blank. A lone "b" is
  // returned as it is.
  EXPECT_EQ(IndicatorsToStored("# "), "BB");
  EXPECT_EQ(IndicatorsToStored("_1"), "B1");
  EXPECT_EQ(IndicatorsFromStored("B1"), " 1");
  EXPECT_EQ(IndicatorsFromStored("b"), "b");
}

TEST_F(RequestFile, TheWriterKeepsTheFormsTheRunNeeds) {
  CorrectionRequest r = SampleRequest();
  r.OldTag = "650";
  r.OldField = F("$zX$aY$xZ$0123$wW");
  r.OldAuthoritySubjectSystemCode.clear();
  r.NewAuthoritySubjectSystemCode = "b";
  r.ChangeSubjCode = true;
  const std::string path = scratch_.Folder("q") + "r.cor";
  // Called directly and not through Write, whose copy would hide that the writer changes the
  // request in hand.
  ASSERT_EQ(WriteCorrectionRequest(path, record_, scrambler_, r), "");
  EXPECT_EQ(r.OldField, F("$aY$xZ")) << "the definition keeps the shortened heading";
  const CorrectionRequest back = Read(path);
  EXPECT_EQ(back.OldField, F("$aY$xZ"));
  // An empty old system code is written as "*", and with it the new code and ChangeSubjCode are
  // dropped, although both were set above.
  EXPECT_EQ(back.OldAuthoritySubjectSystemCode, "*");
  EXPECT_EQ(back.NewAuthoritySubjectSystemCode, "");
  EXPECT_FALSE(back.ChangeSubjCode);

  // A series whose title the change drops asks for an added entry.
  CorrectionRequest series = SampleRequest();
  series.AuthoritySeriesCode = "c";
  series.OldField = F("$aAuthor$tTitle");
  series.NewField = F("$aAuthor");
  // The old heading has a $t and the new one has none, which together with series code "c" sets
  // the flag. The same headings with code "n" do not.
  EXPECT_TRUE(Read(Write(series, "s.cor")).CreateAddedEntryForDroppedMainEntry);
  series.AuthoritySeriesCode = "n";
  EXPECT_FALSE(Read(Write(series, "n.cor")).CreateAddedEntryForDroppedMainEntry);
}

TEST_F(RequestFile, MissingKeysReadAsTheirDefaults) {
  const std::string path = scratch_.Folder("q") + "min.cor";
  WriteFile(path, "[Codes]\r\nCharacterSet=U\r\n[Booleans]\r\nSubdivisionsCanFloat=TRUE\r\n");
  const CorrectionRequest r = Read(path);
  EXPECT_EQ(r.ActionType, 0);
  EXPECT_EQ(r.AuthorityDescCatCode, "c");
  EXPECT_EQ(r.AuthoritySeriesCode, "n");
  EXPECT_EQ(r.OldAuthoritySubjectSystemCode, "a");
  EXPECT_EQ(r.RecordsToCorrectHandling, "N");
  EXPECT_EQ(r.RecordsToCorrectType, "B");
  // The file says TRUE for this key, yet the read gives false when the other keys are missing.
  EXPECT_FALSE(r.SubdivisionsCanFloat);
  EXPECT_FALSE(r.OwningLibraryLimited);
  EXPECT_TRUE(r.MultipleEntries.empty());

  WriteFile(path, "[General]\r\nActionType=1\r\n");
  CorrectionRequest none;
  EXPECT_FALSE(ReadCorrectionRequest(ctx_, path, record_, none)) << "no character set";
}

TEST_F(RequestFile, MultipleEntriesNeedActionTypeZeroAndAllThreeParts) {
  CorrectionRequest r = SampleRequest();
  r.ActionType = 0;
  r.MultipleEntries = {{"651", " 0", F("$aA")}, {"651", " 0", F("$aB")}, {"651", " 0", F("$aC")}};
  const std::string path = Write(r);
  SetKey(path, "Multiple", "Field2", "");
  const CorrectionRequest back = Read(path);
  // Emptying Field2 drops that entry alone and the later one moves up: A, B, C come back as A, C,
  // and the read does not stop at the gap.
  ASSERT_EQ(back.MultipleEntries.size(), 2u);
  EXPECT_EQ(back.MultipleEntries[0].Field, F("$aA"));
  EXPECT_EQ(back.MultipleEntries[1].Field, F("$aC"));

  SetKey(path, "General", "ActionType", "1");
  CorrectionRequest other = Read(path);
  EXPECT_TRUE(other.MultipleEntries.empty());
  // The file still holds the entries, but with action type 1 they are not read. Put back into the
  // request, they are not written either, so Last is 0.
  other.MultipleEntries = back.MultipleEntries;
  const std::string rewritten = Write(other, "other.cor");
  EXPECT_EQ(*platform::FindProfileValue(ReadFile(rewritten), "Multiple", "Last"), "0");
}

}  // namespace
}  // namespace quillmend::application
