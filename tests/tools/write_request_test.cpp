/*
 * Takes command-line arguments through the request writer to a file and back through the program's
 * own reader, so the two are held to one meaning for an option. Both tests go through
 * WriteAndRead, which parses, writes, then reads the raw text and the request, and returns early
 * when parsing or writing reports an error. One test compares whole requests, built from the
 * defaults plus a row's changes; the other compares error texts and looks at what is left on disk.
 * File names matter in their scratch folders, because the writer refuses a path that exists.
 */
#include "write_request/write_request.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/correction_request.h"
#include "common/context.h"
#include "marc/utf8_marc_record.h"
#include "platform/profile_file.h"
#include "support/scratch_folder.h"

namespace quillmend::tools {
namespace {

using application::CorrectionRequest;

// Binary mode keeps the octets as written. A file that cannot be opened gives "" and no failure,
// so a caller has to know that the write worked before it compares two reads.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes a request from `args`, then reads it as intake does.
struct Written {
  // Empty when parsing and writing both passed; text and read are filled in that case alone, so
  // check this first.
  std::string error;     // the parse's or the writer's
  std::string text;      // the file
  // Stays default-constructed after an error, which makes it meaningless to compare then.
  CorrectionRequest read;
};

// Takes `args` by value, so adding the path leaves the caller's list as it was. The path goes
// last, after the options, as the plain argument of the command.
Written WriteAndRead(const std::string& path, std::vector<std::string> args) {
  Written w;
  args.push_back(path);
  RequestCommand command;
  if (!ParseRequestCommand(args, command, w.error)) return w;
  // From here the error is the writer's. Parsing has passed, so a text found in w.error below
  // comes from checks on the request as a whole or from the file itself.
  w.error = WriteRequestFile(command);
  if (!w.error.empty()) return w;
  w.text = ReadFile(path);
  Context ctx;
  marc::Utf8MarcRecordClass record;
  // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot stand in a
  // function that returns one. A failed read is still counted against the calling test.
  EXPECT_TRUE(application::ReadCorrectionRequest(ctx, path, record, w.read));
  return w;
}

// Turns the "$" of the tables into the subfield delimiter 0x1F, so "$aRailways" becomes 0x1F, "a",
// "Railways". It replaces each "$" it meets; a literal dollar must be joined on outside the call,
// as in Field("$aUS") + "$ dollars".
std::string Field(std::string text) {
  for (char& c : text)
    if (c == '$') c = '\x1F';
  return text;
}

// A row's options follow the base ones, so the rows also hold the rule that a later option wins
// over an earlier one: "--old ... --Old.Tag 100" keeps the indicators and text of --old and
// changes the tag alone.
TEST(WriteRequest, EveryOptionReadsBackAsTheProgramTakesIt) {
  test_support::ScratchFolder scratch;
  const std::vector<std::string> base = {"--old", "150 BB $aRailroads", "--new", "150 BB $aRailways"};
  // Starting from the writer's defaults means that members no option touched are compared too; an
  // option that changes something besides its own member fails its row.
  CorrectionRequest expected_base = DefaultRequest();
  expected_base.OldTag = expected_base.NewTag = "150";
  // "BB" on the command line stands for two blanks, and the reader must give back the blanks, not
  // the letters.
  expected_base.OldIndicators = expected_base.NewIndicators = "  ";
  expected_base.OldField = Field("$aRailroads");
  expected_base.NewField = Field("$aRailways");
  using R = CorrectionRequest;
  struct Case {
    std::vector<std::string> args;
    // Changes just the members in which the row differs from the base request. The first row
    // changes nothing and so tests the base by itself.
    std::function<void(R&)> expect;
  };
  // Several settings have a short option and a long "--Section.Key" one, and both have rows. They
  // are not always equal in effect: --email also turns on notification, while
  // --General.EmailAddress sets the address and leaves the flag alone.
  const Case cases[] = {
      {{}, [](R&) {}},
      {{"--initials", "jq"}, [](R& r) { r.Initials = "jq"; }},
      {{"--General.Initials", "ab"}, [](R& r) { r.Initials = "ab"; }},
      {{"--action", "remove"}, [](R& r) { r.ActionType = 1; }},
      {{"--action", "delete"}, [](R& r) { r.ActionType = 2; }},
      {{"--action", "subdivision"}, [](R& r) { r.ActionType = 3; }},
      {{"--General.ActionType", "2"}, [](R& r) { r.ActionType = 2; }},
      {{"--email", "me@example.org"},
       [](R& r) {
         r.EmailAddress = "me@example.org";
         // The row for --General.EmailAddress has no such line, which is what tells the two
         // options apart.
         r.EmailNotification = true;
       }},
      {{"--General.EmailAddress", "a@example.org"}, [](R& r) { r.EmailAddress = "a@example.org"; }},
      {{"--General.SupplementaryEmailAddresses", "b@example.org//c@example.org"},
       [](R& r) { r.SupplementaryEmailAddresses = "b@example.org//c@example.org"; }},
      {{"--message", "Mind the 880s"}, [](R& r) { r.OperatorMessage = "Mind the 880s"; }},
      {{"--General.OperatorMessage", "x"}, [](R& r) { r.OperatorMessage = "x"; }},
      {{"--General.OwningLibraryLimitation", "12 34"},
       [](R& r) {
         // The list comes back with a blank at both ends, "12 34" as " 12 34 ", and giving it
         // switches the limitation on without a second option.
         r.OwningLibraryLimitation = " 12 34 ";
         r.OwningLibraryLimited = true;
       }},
      {{"--Codes.AuthorityDescCatCode", "a"}, [](R& r) { r.AuthorityDescCatCode = "a"; }},
      {{"--Codes.AuthoritySeriesCode", "c", "--Old.Tag", "130", "--New.Tag", "130"},
       [](R& r) {
         r.AuthoritySeriesCode = "c";
         // Both tags move from 150 to 130, while the indicators and field texts of the base stay
         // in force.
         r.OldTag = r.NewTag = "130";
       }},
      {{"--Codes.OldAuthoritySubjectSystemCode", "c"}, [](R& r) { r.OldAuthoritySubjectSystemCode = "c"; }},
      {{"--Codes.NewAuthoritySubjectSystemCode", "b"}, [](R& r) { r.NewAuthoritySubjectSystemCode = "b"; }},
      {{"--character-set", "M"}, [](R& r) { r.CharacterSet = "M"; }},
      {{"--Codes.CharacterSet", "M"}, [](R& r) { r.CharacterSet = "M"; }},
      {{"--Booleans.ChangeOnly651s", "TRUE"}, [](R& r) { r.ChangeOnly651s = true; }},
      {{"--Booleans.ChangeOnlyIfNotWholeGeogSub", "yes"}, [](R& r) { r.ChangeOnlyIfNotWholeGeogSub = true; }},
      {{"--Booleans.ChangeOnlyWholeGeographicSubdivision", "1"},
       [](R& r) { r.ChangeOnlyWholeGeographicSubdivision = true; }},
      {{"--Booleans.ChangeSubjCode", "TRUE"}, [](R& r) { r.ChangeSubjCode = true; }},
      {{"--Booleans.GeographicSubdivisionCanFollow", "TRUE"}, [](R& r) { r.GeographicSubdivisionCanFollow = true; }},
      {{"--Booleans.RomanizationChange", "TRUE"}, [](R& r) { r.RomanizationChange = true; }},
      {{"--Booleans.CorrectionComesFromSplitHeadingsForm", "TRUE"},
       [](R& r) { r.CorrectionComesFromSplitHeadingsForm = true; }},
      {{"--Booleans.SubjectsOnly", "TRUE"}, [](R& r) { r.SubjectsOnly = true; }},
      {{"--Booleans.NonSubjectsOnly", "TRUE"}, [](R& r) { r.NonSubjectsOnly = true; }},
      {{"--Booleans.OverlookSubfieldVXDifferences", "TRUE"}, [](R& r) { r.OverlookSubfieldVXDifferences = true; }},
      {{"--Booleans.PreserveVXCodingDuringChange", "TRUE"}, [](R& r) { r.PreserveVXCodingDuringChange = true; }},
      {{"--Booleans.RemoveSingleSfdZ", "TRUE"}, [](R& r) { r.RemoveSingleSfdZ = true; }},
      {{"--Booleans.EmailNotification", "TRUE"}, [](R& r) { r.EmailNotification = true; }},
      {{"--Booleans.MoveTerminalNOrPToV", "TRUE"}, [](R& r) { r.MoveTerminalNOrPToV = true; }},
      {{"--Booleans.TreatFormGenreAsTopical", "TRUE"}, [](R& r) { r.TreatFormGenreAsTopical = true; }},
      {{"--Booleans.VernacularData", "TRUE"}, [](R& r) { r.VernacularData = true; }},
      {{"--Booleans.CreateAddedEntryForDroppedMainEntry", "TRUE"},
       [](R& r) { r.CreateAddedEntryForDroppedMainEntry = true; }},
      // The old heading as the writer keeps it: from $a, less its trailing
      // identifiers.
      {{"--old", "150 B0 $zFrance$aRailroads$xHistory$0http://id.example.org/authorities/subjects/sh0000001"},
       [](R& r) {
         // "B0" is a blank and a zero. The $zFrance ahead of $a and the closing $0 are dropped,
         // but $xHistory between them is kept; the tag is still the base's 150.
         r.OldIndicators = " 0";
         r.OldField = Field("$aRailroads$xHistory");
       }},
      {{"--Old.Tag", "100"}, [](R& r) { r.OldTag = "100"; }},
      {{"--Old.Indicators", "1#"}, [](R& r) { r.OldIndicators = "1 "; }},
      {{"--Old.Field", "$aSmith, John"}, [](R& r) { r.OldField = Field("$aSmith, John"); }},
      {{"--Old.GeographicSubdivision", "$zFrance"}, [](R& r) { r.OldGeographicSubdivision = Field("$zFrance"); }},
      {{"--Old.Caption", "v."}, [](R& r) { r.OldCaption = "v."; }},
      {{"--new", "100 1B $aSmith, John,$d1901-1980"},
       [](R& r) {
         // --new replaces tag, indicators and field together, so all three differ from the base
         // here; "1B" reads back as "1" and a blank.
         r.NewTag = "100";
         r.NewIndicators = "1 ";
         r.NewField = Field("$aSmith, John,$d1901-1980");
       }},
      {{"--New.Tag", "151"}, [](R& r) { r.NewTag = "151"; }},
      {{"--New.Indicators", "_0"}, [](R& r) { r.NewIndicators = " 0"; }},
      {{"--New.Field", "$aUS$$ dollars"}, [](R& r) { r.NewField = Field("$aUS") + "$ dollars"; }},
      {{"--New.Caption", "no."}, [](R& r) { r.NewCaption = "no."; }},
      {{"--New.HeadingControlNumber", "sh0000001"}, [](R& r) { r.HeadingControlNumber = "sh0000001"; }},
      {{"--New.GeographicSubdivision", "$zSpain"}, [](R& r) { r.NewGeographicSubdivision = Field("$zSpain"); }},
      {{"--New.GeographicSubdivisionsComeAfter", "$xHistory"},
       [](R& r) { r.GeographicSubdivisionsComeAfter = Field("$xHistory"); }},
      {{"--SupplementaryValidation.File", "extra.txt"}, [](R& r) { r.SupplementaryValidationFile = "extra.txt"; }},
      {{"--records", "/q/approved/list.txt"}, [](R& r) { r.RecordsToCorrectFile = "/q/approved/list.txt"; }},
      {{"--RecordsToCorrect.File", "list.mrc"}, [](R& r) { r.RecordsToCorrectFile = "list.mrc"; }},
      {{"--RecordsToCorrect.Handling", "O"}, [](R& r) { r.RecordsToCorrectHandling = "O"; }},
      {{"--RecordsToCorrect.Type", "M"}, [](R& r) { r.RecordsToCorrectType = "M"; }},
      {{"--Multiple.Tag1", "650", "--Multiple.Indicators1", "B0", "--Multiple.Field1", "$aRailways$vMaps",
        "--Multiple.Tag2", "651", "--Multiple.Indicators2", "BB", "--Multiple.Field2", "$aVietnam"},
       [](R& r) {
         // Options that share a number make one entry, and the entries come back in number order.
         // Indicators follow the same rule as elsewhere: "B0" is " 0" and "BB" two blanks.
         r.MultipleEntries = {{"650", " 0", Field("$aRailways$vMaps")}, {"651", "  ", Field("$aVietnam")}};
       }},
  };
  // Runs on through both loops and gives each request a file name of its own; a name used twice
  // would be refused as an existing file.
  int n = 0;
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // The base has to come first, or its --old and --new would override the row's own options.
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Written w = WriteAndRead(scratch.path() + "/r" + std::to_string(++n) + ".cor", args);
    // Stops the test at an unexpected error, since the request to compare would then be an
    // untouched one.
    ASSERT_EQ(w.error, "");
    CorrectionRequest expected = expected_base;
    c.expect(expected);
    EXPECT_TRUE(w.read == expected) << w.text;
    // These two values are looked up in the raw text, apart from the request comparison.
    // value_or("") turns a missing key into a plain mismatch.
    EXPECT_EQ(platform::FindProfileValue(w.text, "Signature", "Closed").value_or(""), "True");
    // No row of this table gives a type, and the writer must then put NONE.
    EXPECT_EQ(platform::FindProfileValue(w.text, "General", "Type").value_or(""), "NONE");
  }
  // The type is written as given, and the file is one the program takes.
  for (const std::vector<std::string>& type : {std::vector<std::string>{"--type", "subjects"},
                                               std::vector<std::string>{"--General.Type", "subjects"}}) {
    std::vector<std::string> args = base;
    args.insert(args.end(), type.begin(), type.end());
    const Written w = WriteAndRead(scratch.path() + "/t" + std::to_string(++n) + ".cor", args);
    // The short and the long option must lead to the same value, in place of the NONE seen above.
    EXPECT_EQ(platform::FindProfileValue(w.text, "General", "Type").value_or(""), "subjects");
  }
}

// Some rows fail in the parser and others in the writer; the test compares the text and does not
// ask which step spoke. The rows can share one path because a refused request must leave no file
// there.
TEST(WriteRequest, RefusesWhatItCannotTakeAndNeverReplacesAFile) {
  test_support::ScratchFolder scratch;
  const std::string path = scratch.path() + "/r.cor";
  struct Case {
    std::vector<std::string> args;
    // Octets in these texts count from 1. In "$aRail" plus a control character the delimiter is
    // octet 1 and "l" octet 6, so the fault is at 7; in "$aB$x" the second delimiter is octet 4.
    // The expected text is exact, so a reworded message has to be changed here too.
    const char* error;
  } const cases[] = {
      {{"--old", "150 BB $aA", "--Booleans.SubjectsOnly", "sometimes"},
       "--Booleans.SubjectsOnly takes TRUE or FALSE: sometimes"},
      {{"--old", "150 BB $aA$"}, "--Old.Field: a \"$\" needs a subfield code after it (write \"$$\" for a \"$\"): $aA$"},
      {{"--old", "150 B $aA"}, "--old takes 'TAG IND FIELD', as in '150 BB $aRailroads': 150 B $aA"},
      {{"--action", "add"}, "--action takes change, remove, delete or subdivision: add"},
      {{"--Booleans.SubdivisionsCanFloat", "TRUE"}, "unknown option: --Booleans.SubdivisionsCanFloat"},
      {{"--Multiple.Tag1", "650"}, "further heading 1 needs its tag, indicators and field"},
      {{"--new", "150 BB $aB"}, "Batch correction requested, but there is no 'old heading'"},
      {{"--old", "150 BB $aA"}, "Batch correction requested, but there is no 'new heading'"},
      // What intake would refuse, said as intake says it.
      {{"--old", "150 BB $aA", "--new", "001 BB $aB"},
       "[New] Tag \"001\" is no heading tag: three digits, the first 1, 4, 6, 7 or 8, the last two 00, 10, 11, "
       "30, 40, 50, 51, 55, 80, 81, 82 or 85"},
      {{"--old", "150 BB $aA", "--new", "150 BB $aB$x"}, "[New] Field holds an empty subfield $x at octet 4"},
      {{"--old", "150 BB $aA", "--new", "150 BB $aB", "--General.ActionType", "9"},
       "[General] ActionType is refused: Invalid value for ActionType property"},
      {{"--old", "150 BB $a" + std::string(3600, 'x'), "--new", "150 BB $aB"},
       "[Old] Field holds more than the 3499 characters a request keeps of it"},
      {{"--action", "delete", "--old", "150 BB $aElectronic books", "--Codes.OldAuthoritySubjectSystemCode", "local"},
       "[Codes] OldAuthoritySubjectSystemCode \"local\" is no subject system code: one of a, b, c, d, k, n, r, s, v, "
       "* (any), or z followed by a source code (zlcgft)"},
      {{"--old", "150 BB $aRailroads", "--new", "150 BB $aRail\xC2\x85ways"},
       "[New] Field holds the control character U+0085 at octet 7"},
      {{"--character-set", "M", "--old", "150 BB $aRailroads", "--new", "150 BB $aRail\x85ways"},
       "[New] Field holds the control octet 0x85 at octet 7"},
      {{"--old", "150 BB $aRailroads", "--new", "150 BB $aRailways", "--New.HeadingControlNumber",
        "n2002032432$1http://x"},
       "[New] HeadingControlNumber holds a subfield delimiter at octet 12: a control number is the text of one "
       "subfield"},
      {{"--old", "150 BB $aRailroads", "--new", "150 BB $aRailways", "--New.HeadingControlNumber", "sh85$$1"},
       "[New] HeadingControlNumber holds \"$\", which stands for a subfield delimiter, at octet 5: a control "
       "number is the text of one subfield"},
      {{"--action", "delete", "--old", "150 BB $aElectronic books", "--Codes.OldAuthoritySubjectSystemCode", "z"},
       "[Codes] OldAuthoritySubjectSystemCode \"z\" names no source: z is followed by the source code of the "
       "fields' $2, as in zlcgft or z/fast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The comparison is by content, as the error is a std::string. A request accepted by mistake
    // shows here as an empty error, and in the check below as a file left in the folder.
    EXPECT_EQ(WriteAndRead(path, c.args).error, c.error);
    // A refused request leaves nothing behind, not even its staged copy.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
  }
  const std::vector<std::string> good = {"--old", "150 BB $aA", "--new", "150 BB $aB"};
  // ASSERT, because the refusal tested next depends on this file being there.
  ASSERT_EQ(WriteAndRead(path, good).error, "");
  const std::string first = ReadFile(path);
  // This request is sound and differs from the first. The error can thus come from the existing
  // file alone, and a replaced file would show in the comparison that follows.
  EXPECT_EQ(WriteAndRead(path, {"--old", "150 BB $aC", "--new", "150 BB $aD"}).error,
            path + " exists; it is not replaced");
  EXPECT_EQ(ReadFile(path), first);
}

}  // namespace
}  // namespace quillmend::tools
