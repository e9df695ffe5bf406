/*
 * Builds coded 034 fields from the scale and coordinates written out in 255, and compares the
 * resulting record as text. One table covers the reading of single 255 fields; a second test
 * covers records that have several of them or already hold an 034.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "validation/conversion_test_util.h"

namespace quillmend::validation {
namespace {

using conversion_testing::ConversionValidator;
using Lines = std::vector<std::string>;

TEST(Create034, CodesTheScaleAndCoordinatesOf255) {
  struct Row {
    const char* field255;
    const char* field034;  // "" for none
  };
  // Coordinates become a letter, three digits of degrees, two of minutes and two of seconds: W
  // 123.5 degrees is W1233000. The outer limits are put in order, so E 20 to W 10 gives $d
  // W0100000 and $e E0200000. The literals are split after a hex escape because it would otherwise
  // take in the digits that follow.
  const Row rows[] = {
      {"255    $aScale 1:24,000$c(W 123\xC2\xB0" "45\xCA\xB9" "30\xCA\xBA--W 122\xC2\xB0" "00\xCA\xB9" "00\xCA\xBA/N 45\xC2\xB0"
       "30\xCA\xB9" "00\xCA\xBA--N 44\xC2\xB0" "00\xCA\xB9" "00\xCA\xBA)",
       "034 1  $aa$b24000$dW1234530$eW1220000$fN0453000$gN0440000"},
      {"255    $aScale 1:250,000-1:1,000,000", "034 3  $aa$b250000$b1000000"},
      {"255    $aScale 1:250,000--1:1,000,000", "034 1  $aa$b250000"},
      {"255    $aScale not given$c(E 10\xC2\xB0--E 20\xC2\xB0/N 5\xC2\xB0--S 5\xC2\xB0)",
       "034 0  $aa$dE0100000$eE0200000$fN0050000$gS0050000"},
      {"255    $c(E 20\xC2\xB0--W 10\xC2\xB0/S 5\xC2\xB0--N 5\xC2\xB0)", "034 0  $aa$dW0100000$eE0200000$fN0050000$gS0050000"},
      {"255    $c(W 123.5\xC2\xB0--W 122.25\xC2\xB0/N 45.75\xC2\xB0--N 44\xC2\xB0)",
       "034 0  $aa$dW1233000$eW1221500$fN0454500$gN0440000"},
      {"255    $cW 90--W 85/N 45--N 40", "034 0  $aa$dW0900000$eW0850000$fN0450000$gN0400000"},
      // Seconds that round to 60 carry into the minutes, and those into the degrees.
      {"255    $c(E 10.99999\xC2\xB0)", "034 0  $aa$dE0110000"},
      {"255    $aScale 1:24,000$d(W 1--W 2)", ""},
      {"255    $aScale not given", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.field255);
    ConversionValidator v;
    v->MarcRecordIn(run_testing::BuildRecord(std::vector<std::string>{"001 1", r.field255}));
    OrvikConversionAccess::Create034(*v);
    const Lines fields = v.Fields();
    // Two fields are the 001 and the 255 as loaded; a third means that an 034 was inserted between
    // them.
    if (*r.field034 == '\0') {
      EXPECT_EQ(fields.size(), 2U);
      EXPECT_FALSE(v.Modified());
    } else {
      ASSERT_EQ(fields.size(), 3U);
      EXPECT_EQ(fields[1], r.field034);
      EXPECT_TRUE(v.Modified());
    }
  }
}

// A single 034 blocks the step for the whole record, even with two 255 fields. Without one, each
// 255 yields its own, in the order of the 255s and ahead of them.
TEST(Create034, ARecordWithA034GetsNone) {
  ConversionValidator v;
  v.Load({"001 1", "034 1  $aa$b5000", "255    $aScale 1:24,000", "255    $aScale 1:50,000"});
  OrvikConversionAccess::Create034(*v);
  EXPECT_EQ(v.Fields().size(), 4U);
  ConversionValidator two;
  two.Load({"001 1", "255    $aScale 1:24,000", "255    $aScale 1:50,000"});
  OrvikConversionAccess::Create034(two.operator*());
  EXPECT_EQ(two.Fields(), (Lines{"001 1", "034 1  $aa$b24000", "034 1  $aa$b50000", "255    $aScale 1:24,000",
                                 "255    $aScale 1:50,000"}));
}

}  // namespace
}  // namespace quillmend::validation
