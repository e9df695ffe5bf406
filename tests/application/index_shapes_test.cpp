// Requests of each shape a catalogue's index answers, run in test mode
// over records the loader indexed: with no records-to-correct file, the
// run finds every record of the heading through the index tables alone.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "run_test_support.h"

namespace quillmend::application {
namespace {

using batchcat::testing::BibRecord;
using ilsreader::testing::Engine;
using ilsreader::testing::EngineName;
using testing::CatalogueProgram;

// Ten records made once and shared by all shapes. They overlap on purpose: 2002 has Railroads with
// History and also France, so several shapes find it, each through a different field.
const std::vector<std::pair<std::int64_t, std::string>>& Records() {
  static const std::vector<std::pair<std::int64_t, std::string>> records = {
      {2001, BibRecord("2001", {{"245", "10$aTrains."}, {"650", " 0$aRailroads$xHistory."}})},
      {2002, BibRecord("2002", {{"245", "10$aFrench trains."},
                                {"650", " 0$aRailroads$xHistory$zFrance."},
                                {"651", " 0$aFrance$xHistory."}})},
      {2003, BibRecord("2003", {{"245", "10$aFrench art."}, {"650", " 0$aArt$zFrance."}})},
      {2004, BibRecord("2004", {{"100", "1 $aSmith, John,$d1950-"},
                                {"240", "10$aCollected works"},
                                {"245", "10$aWorks, collected /$cJohn Smith."}})},
      {2005,
       BibRecord("2005", {{"100", "1 $aSmith, John,$d1950-"}, {"245", "14$aThe collected works /$cJohn Smith."}})},
      {2006, BibRecord("2006", {{"245", "10$aOther things."}, {"700", "1 $aSmith, John,$d1950-"}})},
      {2007, BibRecord("2007", {{"245", "10$aCats in trains."}, {"440", " 0$aLecture notes in cats ;$vv. 5"}})},
      {2008, BibRecord("2008", {{"245", "10$aCats in planes."},
                                {"490", "1 $aLecture notes in cats ;$vv. 6"},
                                {"830", " 0$aLecture notes in cats ;$vv. 6."}})},
      {2009, BibRecord("2009", {{"130", "0 $aBible.$lLatin."}, {"245", "10$aBiblia."}})},
      {2010, BibRecord("2010", {{"245", "10$aSelections."}, {"730", "02$aBible.$lLatin."}})},
  };
  return records;
}

struct Shape {
  // Here action, tag, field and geographic fill the request, and found holds the ids of the
  // records the run must look at.
  std::string name;
  std::int16_t action;
  std::string tag, field, geographic;  // "$" for the delimiter
  std::set<std::string> found;
};

// Works on its own copy of the text, so the shapes keep their readable $.
std::string Marc(std::string text) {
  for (char& c : text) {
    if (c == '$') c = '\x1f';
  }
  return text;
}

class IndexShapes : public ::testing::TestWithParam<Engine> {};

// Runs the test once for each engine and puts the engine's name into the test name.
INSTANTIATE_TEST_SUITE_P(Engines, IndexShapes, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return EngineName(info.param); });

TEST_P(IndexShapes, EachShapeOfRequestFindsEveryRecordThroughTheIndex) {
  const Shape shapes[] = {
      {"650", 0, "150", "$aRailroads$xHistory", "", {"2001", "2002"}},
      {"651 with a geographic subdivision", 0, "151", "$aFrance$xHistory", "$zFrance", {"2002", "2003"}},
      {"subdivision only", 1, "180", "$xHistory", "", {"2001", "2002"}},
      {"100 name", 0, "100", "$aSmith, John,$d1950-", "", {"2004", "2005", "2006"}},
      {"100 $a $t against a 100+240 and a 100+245",
       0,
       "100",
       "$aSmith, John,$d1950-$tCollected works",
       "",
       {"2004", "2005"}},
      // A series is asked for by its authority's heading; the run traces a
      // 440 into a 490 and an 830.
      {"440 traced into 490 + 830", 0, "130", "$aLecture notes in cats", "", {"2007", "2008"}},
      {"830", 0, "830", "$aLecture notes in cats", "", {"2007", "2008"}},
      {"130/730", 0, "130", "$aBible.$lLatin", "", {"2009", "2010"}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    // Each shape gets a program and catalogue of its own, so changes made for one shape cannot
    // affect what the next one finds.
    CatalogueProgram p(GetParam());
    // The skip returns from the whole test, not just from this shape.
    if (!p.Available()) GTEST_SKIP() << EngineName(GetParam()) << " is not available";
    // All records are stored before Index is called, so that the index covers every one of them.
    for (const auto& [id, record] : Records()) p.Store(id, record);
    p.Index();
    p.WriteSettings(false);
    CorrectionRequest r = testing::SampleRequest("", "");
    r.ActionType = shape.action;
    // The tag stays the same on both sides; only the heading text changes.
    r.OldTag = r.NewTag = shape.tag;
    r.OldIndicators = r.NewIndicators = "  ";
    r.OldField = Marc(shape.field);
    // The mark goes after the last subfield: $xHistory becomes $xHistory (changed), with the real
    // delimiter in place of $.
    r.NewField = Marc(shape.field + " (changed)");
    r.OldGeographicSubdivision = Marc(shape.geographic);
    r.OldAuthoritySubjectSystemCode = "a";
    p.Queue(r);
    ASSERT_EQ(p.Run(), 0) << ::testing::PrintToString(p.ui.boxes);
    // Each record the run looked at has a block in the details.
    std::set<std::string> looked_at;
    const std::regex header("Vuzoder (\\d+) at: .*");
    // The whole line must have the form of a block header, and the digits in it are the record id.
    // A set is used, so a record with more than one block counts once.
    for (const std::string& line : p.ReportLines("Details.txt")) {
      std::smatch m;
      if (std::regex_match(line, m, header)) looked_at.insert(m[1]);
    }
    // Compared for equality: a record looked at without need fails the test just as a missed one
    // does. For $a with $t, 2006 must stay out, since it has the name but no such title.
    EXPECT_EQ(looked_at, shape.found) << p.Report("NotWorked.txt");
  }
}

}  // namespace
}  // namespace quillmend::application
