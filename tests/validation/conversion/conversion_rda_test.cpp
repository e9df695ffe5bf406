#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

constexpr std::string_view kCodes =
    "[Field336]\n1=text/txt\n2=still image/sti\n"
    "[Field337]\n1=audio/s\n2=computer/c\n3=unmediated/n\n"
    "[Field338]\n1=audio disc/sd\n2=other/sz\n3=computer disc/cd\n4=other/cz\n5=flipchart/nn\n6=volume/nc\n";

class RdaPass : public ::testing::Test {
 protected:
  void SetUp() override { v.Write("RdaCodes.cfg", kCodes); }
  void Run(void (*step)(OrvikClassUtf8&)) {
    OrvikConversionAccess::ReadRdaCodes(*v);
    step(*v);
  }
  ConversionValidator v;
};

TEST(RdaCodesFile, IsReadOnceWithTheOtherCarriersOnOneEntry) {
  ConversionValidator v;
  v.Write("RdaCodes.cfg",
          "[Field336]\n1=text/txt\n2=still image/sti\n4=sounds/snd\n"
          "[Field337]\n1=audio/s\n2=\n3=video/v\n"
          "[Field338]\n1=Audio disc/sd\n2=audio disc/xx\n3=other/sz\n4=computer disc/cd\n5=flipchart/nn\n"
          "6=other/cz\n7=nocode\n");
  OrvikConversionAccess::ReadRdaCodes(*v);
  const Lines entries = [&] {
    Lines out;
    for (std::size_t i = 0; i < OrvikConversionAccess::RdaEntryCount(*v); ++i) {
      out.push_back(OrvikConversionAccess::RdaEntry(*v, i));
    }
    return out;
  }();
  EXPECT_EQ(entries, (Lines{"336 text txt", "336 still image sti", "337 audio s", "338 Audio disc sd",
                            "338 other sz |COMPUTER:cz", "338 computer disc cd", "338 flipchart nn",
                            "338 nocode "}));
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338SZ"), "other/sz");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338CZ"), "other/sz");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338XX"), "");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338"), "nocode/");
  // A second read, even from another folder, changes nothing.
  v->ConfigurationFilePath(v.scratch.path() + "/elsewhere/");
  OrvikConversionAccess::ReadRdaCodes(*v);
  EXPECT_EQ(OrvikConversionAccess::RdaEntryCount(*v), entries.size());
}

TEST(RdaCodesFile, TheGeneratedFileHoldsTheVocabularies) {
  ConversionValidator v;
  std::ifstream in(std::string(QM_REPO_DATA_DIR) + "/validation/RdaCodes.cfg", std::ios::binary);
  v.Write("RdaCodes.cfg", std::string(std::istreambuf_iterator<char>(in), {}));
  OrvikConversionAccess::ReadRdaCodes(*v);
  // 25 content, 10 media and 49 carrier terms, and one entry for the
  // carriers' eight "other" lines.
  EXPECT_EQ(OrvikConversionAccess::RdaEntryCount(*v), 25U + 10U + 49U + 1U);
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338CR"), "online resource/cr");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "338VZ"), "other/sz");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "336TXT"), "text/txt");
  EXPECT_EQ(OrvikConversionAccess::RdaCodeTerm(*v, "337N"), "unmediated/n");
}

TEST_F(RdaPass, SplitsA33xFieldIntoOneFieldPerTerm) {
  struct Row {
    std::vector<std::string_view> in;
    Lines out;
  };
  const std::vector<Row> rows = {
      {{"336    $atext$btxt$astill image$bsti$2rdacontent"},
       {"336    $atext$btxt$2rdacontent", "336    $astill image$bsti$2rdacontent"}},
      {{"338    $3atlas$avolume$bnc"}, {"338    $3atlas$avolume$bnc"}},
      {{"336    $atext$btxt$astill image$bsti", "336    $3x$2rdacontent"},
       {"336    $atext$btxt$astill image$bsti", "336    $3x$2rdacontent"}},
      {{"336    $3x$2rdacontent", "337    $aaudio$acomputer$aunmediated"},
       {"337    $aaudio", "337    $acomputer", "337    $aunmediated"}},
      {{"336    $btxt$bsti"}, {"336    $btxt", "336    $bsti"}},
      {{"336    $6880-01$atext$astill image"}, {"336    $6880-01$atext$astill image"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in.front());
    std::vector<std::string_view> lines{"001 1", "245 10 $aT"};
    lines.insert(lines.end(), r.in.begin(), r.in.end());
    ConversionValidator w;
    w->MarcRecordIn(run_testing::BuildRecord(std::vector<std::string>(lines.begin(), lines.end())));
    w->Rda33xUseSeparateFields(true);
    OrvikConversionAccess::Split33x(*w);
    Lines expected{"001 1", "245 10 $aT"};
    expected.insert(expected.end(), r.out.begin(), r.out.end());
    EXPECT_EQ(w.Fields(), expected);
  }
}

TEST_F(RdaPass, SuppliesTermCodeAndSource) {
  v->Rda33xUseBothAandB(true);
  v.Load({"001 1", "336    $atext$btxt", "337    $acomputer", "338    $aOther", "338    $bNC"});
  Run(OrvikConversionAccess::Supply33x);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "336    $atext$btxt$2rdacontent", "337    $acomputer$bc",
                               "338    $aother$bcz", "338    $avolume$bnc"}));
  EXPECT_TRUE(v.Modified());
  // Without a 337 the "other" carrier takes the first "other" code.
  ConversionValidator w;
  w.Write("RdaCodes.cfg", kCodes);
  w->Rda33xUseBothAandB(true);
  w.Load({"001 1", "338    $aother"});
  OrvikConversionAccess::ReadRdaCodes(*w);
  OrvikConversionAccess::Supply33x(*w);
  EXPECT_EQ(w.Fields(), (Lines{"001 1", "338    $aother$bsz"}));
}

TEST_F(RdaPass, ChecksTermsAndCodesAgainstTheFile) {
  v.Load({"001 1", "337    $aComputer$bc$2rdamedia", "338    $aother$bcz$2rdacarrier",
          "336    $aPoetry$bxyz$2rdacontent", "336    $atext$2RDACONTENT"});
  Run(OrvikConversionAccess::Check33x);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "337    $acomputer$bc$2rdamedia", "338    $aother$bcz$2rdacarrier",
                               "336    $aPoetry$bxyz$2rdacontent", "336    $atext$2RDACONTENT"}));
  EXPECT_EQ(run_testing::Errors(*v),
            (Lines{"-17 336 0/0 5:9 Code (Poetry) in subfield $a of 336 field not defined",
                   "-17 336 0/0 5:9 Code (xyz) in subfield $b of 336 field not defined"}));
}

TEST_F(RdaPass, SuppliesASourceOnlyWhenAskedAndEverythingIsKnown) {
  v.Load({"001 1", "336    $aTEXT$bzzz", "337    $acomputer$bC", "338    $bnc"});
  Run(OrvikConversionAccess::Check33x);
  EXPECT_FALSE(v.Modified());
  v->Rda33xSupplySubfield2(true);
  OrvikConversionAccess::Check33x(*v);
  // The $b after a known $a takes the entry's code without a look-up.
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "336    $atext$btxt$2rdacontent", "337    $acomputer$bc$2rdamedia",
                               "338    $bnc$2rdacarrier"}));
  ConversionValidator w;
  w.Write("RdaCodes.cfg", kCodes);
  w->Rda33xSupplySubfield2(true);
  w.Load({"001 1", "336    $bxyz$atext"});
  OrvikConversionAccess::ReadRdaCodes(*w);
  OrvikConversionAccess::Check33x(*w);
  EXPECT_EQ(w.Fields(), (Lines{"001 1", "336    $bxyz$atext"}));
}

TEST_F(RdaPass, AReportOnlyRunReportsAndChangesNothing) {
  v->MakeNoChange(true);
  v->Rda33xUseSeparateFields(true);
  v->Rda33xUseBothAandB(true);
  v->AddEAuthorTo100(true);
  v->Convert260to264(true);
  v.Load({"001 1", "100 1  $aSmith, John.", "260    $aParis", "336    $aPoetry$2rdacontent$aTEXT$bxx"});
  const Lines before = v.Fields();
  OrvikConversionAccess::Rda(*v);
  EXPECT_EQ(v.Fields(), before);
  EXPECT_FALSE(v.Modified());
  EXPECT_EQ(run_testing::Errors(*v), (Lines{"-17 336 0/0 5:9 Code (Poetry) in subfield $a of 336 field not defined"}));
}

TEST(RdaHeadings, AddsTheRelatorAuthorToTheMainEntry) {
  struct Row {
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"100 1  $aSmith, John.", "100 1  $aSmith, John,$eauthor."},
      {"100 1  $aSmith, J.", "100 1  $aSmith, J.,$eauthor."},
      {"100 1  $aSmith, John,$d1900-1980.", "100 1  $aSmith, John,$d1900-1980,$eauthor."},
      {"100 1  $aSmith, John,$d1950-", "100 1  $aSmith, John,$d1950-$eauthor."},
      {"100 1  $aSmith, John$q(John Paul)", "100 1  $aSmith, John$q(John Paul),$eauthor."},
      {"100 1  $aSmith, John,$d1900-1980.$01234", "100 1  $aSmith, John,$d1900-1980,$eauthor.$01234"},
      {"100 1  $aSmith, John$tWorks.", "100 1  $aSmith, John$tWorks."},
      {"100 1  $aSmith, John,$eeditor.", "100 1  $aSmith, John,$eeditor."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    ConversionValidator v;
    v->AddEAuthorTo100(true);
    v.Load({"001 1", r.in});
    OrvikConversionAccess::AddEAuthor(*v);
    EXPECT_EQ(v.Fields().at(1), r.out);
  }
  ConversionValidator v;
  v->AddEAuthorTo100(true);
  v.Load({"001 1", "100 1  $6880-01$aSmith, John.", "880 1  $6100-01/(N$aSmith."});
  OrvikConversionAccess::AddEAuthor(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "100 1  $6880-01$aSmith, John,$eauthor.", "880 1  $6100-01/(N$aSmith."}));
}

TEST(RdaHeadings, Turns260Into264WithItsPartner) {
  ConversionValidator v;
  v->Convert260to264(true);
  v.Load({"001 1", "245 10 $aT", "260    $6880-03$aParis", "260 0  $aLyon", "880    $6260-03$aParis"});
  OrvikConversionAccess::Convert260(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "245 10 $aT", "264  1 $6880-03$aParis", "264  1 $aLyon",
                               "880  1 $6264-03$aParis"}));
  ConversionValidator serial;
  serial->Convert260to264(true);
  serial.Load({"001 1", "260    $aParis"}, "00000nas a2200000 a 4500");
  OrvikConversionAccess::Convert260(*serial);
  EXPECT_EQ(serial.Fields().at(1), "260    $aParis");
}

TEST(RdaHeadings, GivesAuthority5xxTheirDesignators) {
  constexpr std::string_view kAuthority = "00000nz  a2200000n  4500";
  ConversionValidator v;
  v->Convert5xxWIfPossibleName(true);
  v.Load({"001 1", "510 2  $wa$aOld Corp.", "511 2  $wb$aLater meeting", "510 2  $wab$aX", "530  0 $wb$aTitle",
          "551  0 $wa$aPlace"},
         kAuthority);
  OrvikConversionAccess::Convert5xxW(*v);
  EXPECT_EQ(v.Fields(), (Lines{"001 1", "510 2  $wr$aOld Corp.$iPredecessor:", "511 2  $wr$aLater meeting$iSuccessor:",
                               "510 2  $wab$aX", "530  0 $wb$aTitle", "551  0 $wa$aPlace"}));
  ConversionValidator bib;
  bib->Convert5xxWIfPossibleName(true);
  bib.Load({"001 1", "510 2  $wa$aOld Corp."});
  OrvikConversionAccess::Convert5xxW(*bib);
  EXPECT_FALSE(bib.Modified());
}

}  // namespace
}  // namespace quillmend::validation
