/*
 * Tests how the catalogue of built-in errors and changes gets its severities and operator
 * corrections. Each test writes the configuration files it needs into a validator's folder, calls
 * ReadAdditionalConfiguration and looks entries up by number. Files must be written before that
 * call, since it does the reading. Messages raised on the way are collected in boxes.
 */
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using run_testing::Validator;
using A = OrvikRuleAccess;

// Puts both severities into one value, so that a failed comparison prints the two together.
std::pair<int, int> Severities(const InternalMessageEntry& e) { return {e.Severity1, e.Severity2}; }

TEST(BuiltInCatalogue, DefaultsWithoutAnyKey) {
  Validator v;
  A::ReadAdditionalConfiguration(*v);
  EXPECT_EQ(Severities(A::InternalError(*v, 2)), std::make_pair(1, 3));
  EXPECT_EQ(Severities(A::InternalError(*v, 44)), std::make_pair(3, 5));
  EXPECT_EQ(Severities(A::InternalError(*v, 12)), std::make_pair(0, 0));
  EXPECT_EQ(Severities(A::InternalChange(*v, 8)), std::make_pair(5, 9));
  EXPECT_EQ(Severities(A::InternalChange(*v, 9)), std::make_pair(0, 0));
  EXPECT_TRUE(v.boxes.empty());
}

TEST(BuiltInCatalogue, SeverityPairsAsTheyAreWritten) {
  // A single number counts for both severities, while an empty side of the colon or text that is
  // no number gives 0. Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const std::vector<std::pair<std::string, std::pair<int, int>>> cases = {
      {"5:9", {5, 9}}, {"7", {7, 7}},    {"5:", {5, 0}},   {":7", {0, 7}},  {"x", {0, 0}},
      {"2.5", {2, 2}}, {"3.5", {4, 4}},  {"-1", {-1, -1}}, {"", {0, 0}},    {" 6 : 8", {6, 8}},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    Validator v;
    v.Write("bibvalid.cfg", "[BuiltInErrors]\nTagUndefined=" + value + "\n[BuiltInChanges]\nChanged005=" + value + "\n");
    A::ReadAdditionalConfiguration(*v);
    EXPECT_EQ(Severities(A::InternalError(*v, 3)), expected);
    EXPECT_EQ(Severities(A::InternalChange(*v, 7)), expected);
  }
}

TEST(BuiltInCatalogue, AValueOutOfRangeStopsTheBuildWhereItStands) {
  Validator v;
  v.Write("bibvalid.cfg",
          "[BuiltInErrors]\nFfdUndefined=4:4\nTagUndefined=40000\nTagObsolete=2:2\n"
          "[OperatorCorrectionsForBuiltInErrors]\nFfdUndefined=Look it up\nTagUndefined=Never read\n"
          "[BuiltInChanges]\nChanged005=3\n");
  v.Write("codes.cfg", "[CodedSubfields]\n1=B041/a\n2=B043/a\n");
  A::ReadAdditionalConfiguration(*v);
  // 40000 for error 3 raises the overflow. Error 2 already has both its severity and its
  // correction, so each entry is completed before the next is begun; errors 3 and 4 and the
  // changes stay empty.
  EXPECT_THAT(v.boxes, ElementsAre("in ReadAdditionalConfiguration|Overflow"));
  // What came before it stays, nothing after it is read.
  EXPECT_EQ(Severities(A::InternalError(*v, 65)), std::make_pair(9, 9));
  EXPECT_EQ(Severities(A::InternalError(*v, 2)), std::make_pair(4, 4));
  EXPECT_EQ(A::InternalError(*v, 2).OperatorCorrection, "Look it up");
  EXPECT_EQ(Severities(A::InternalError(*v, 3)), std::make_pair(0, 0));
  EXPECT_EQ(A::InternalError(*v, 3).OperatorCorrection, "");
  EXPECT_EQ(Severities(A::InternalError(*v, 4)), std::make_pair(0, 0));
  EXPECT_EQ(Severities(A::InternalChange(*v, 7)), std::make_pair(0, 0));
  // The coded subfields come from another file and are read in spite of the stop.
  EXPECT_EQ(A::CodedSubfields(*v), "B041/a,B043/a");
}

TEST(BuiltInCatalogue, ALongValueIsCutToNineCharacters) {
  Validator v;
  // The value has ten characters and loses its last. The remaining 1234567 still overflows, but
  // the 5 before the colon is stored by then.
  v.Write("bibvalid.cfg", "[BuiltInErrors]\nTagUndefined=5:12345678\n");
  A::ReadAdditionalConfiguration(*v);
  EXPECT_EQ(v.boxes.size(), 1u);
  EXPECT_EQ(A::InternalError(*v, 3).Severity1, 5);
}

TEST(BuiltInCatalogue, KeysThatAreNotTheirNumbersName) {
  Validator v;
  // The key read for error 49 has a space in it, so SeriesDuplication=8:8 has no effect.
  // CharactersNotWanted serves error 42 and change 4, each from its own section.
  v.Write("bibvalid.cfg",
          "[BuiltInErrors]\nSeries duplication=2:3\nSeriesDuplication=8:8\nCharactersNotWanted=4:4\n"
          "EmptySubfield=6\n"
          "[BuiltInChanges]\nCharactersNotWanted=7:7\n"
          "[OperatorCorrectionsForBuiltInErrors]\nSeriesVXOutOfOrder=not this\nSeriesXVOutOfOrder=this\n"
          "UnbalancedParenthesesEtc=never\n");
  A::ReadAdditionalConfiguration(*v);
  EXPECT_EQ(Severities(A::InternalError(*v, 49)), std::make_pair(2, 3));
  EXPECT_EQ(Severities(A::InternalChange(*v, 8)), std::make_pair(5, 9));
  EXPECT_EQ(Severities(A::InternalError(*v, 42)), std::make_pair(4, 4));
  EXPECT_EQ(Severities(A::InternalChange(*v, 4)), std::make_pair(7, 7));
  EXPECT_EQ(A::InternalError(*v, 33).OperatorCorrection, "this");
  EXPECT_EQ(A::InternalError(*v, 44).OperatorCorrection, "");
}

TEST(BuiltInCatalogue, CodedSubfieldKeysRunFromOneWithoutAGap) {
  // Reading stops at the first missing number, so 4 is not reached when 3 is absent. "NONE" ends
  // the list too, but only in capitals: "none" is taken as an entry.
  for (const auto& [section, expected] : std::vector<std::pair<std::string, std::string>>{
           {"1=B041/a\n2=B043/a\n4=B048/a\n", "B041/a,B043/a"},
           {"1=B041/a\n2=B043/a\n3=NONE\n4=B048/a\n", "B041/a,B043/a"},
           {"1=B041/a\n2=none\n", "B041/a,none"}}) {
    SCOPED_TRACE(section);
    Validator v;
    v.Write("codes.cfg", "[CodedSubfields]\n" + section);
    A::ReadAdditionalConfiguration(*v);
    EXPECT_EQ(A::CodedSubfields(*v), expected);
  }
}

}  // namespace
}  // namespace quillmend::validation
