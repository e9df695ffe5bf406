#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using run_testing::AddFixedDefinition;
using run_testing::Changes;
using run_testing::ElementDefinition;
using run_testing::Errors;
using run_testing::Validator;
using A = OrvikRuleAccess;

// A validator whose bibliographic table has one 008 definition for every
// format, with the switches of the fixed-field tests on.
class FixedFields : public ::testing::Test {
 protected:
  void SetUp() override {
    v->Test008(true);
    v->Test006(true);
    v->TestLeader(true);
    v->ReportObsolete(true);
    A::ReadAdditionalConfiguration(*v);
    A::SetFormat(*v, "B", "B");
    A::SetEntryYear(*v, "1995", "1995");
  }
  std::vector<std::string> Validate(std::string_view tag, std::string text, std::string_view material = "B") {
    bool changed = false;
    A::ValidateFixedField(*v, tag, text, material, changed);
    return Errors(*v);
  }
  Validator v;
};

TEST_F(FixedFields, EachElementTypeAcceptsItsValues) {
  struct Case {
    std::int16_t type;
    std::string value;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {3, "---", true},    {3, "nnn", true},    {3, " 12", true},   {3, "1a2", false},  {4, "127", true},
      {4, "---", true},    {4, "12a", false},   {5, "19uu", true},  {5, "    ", true},  {5, "19|u", false},
      {6, "19  ", true},   {6, "1999", true},   {6, "19 9", false}, {9, "195-12", true}, {9, "|||||", false},
      {9, "||||||", true}, {9, "--0123", false}, {9, "3-----", false}, {10, "uuuu", true}, {10, "||||", true},
      {10, "19x9", false}, {11, "991231", true}, {11, "991232", false}, {11, "991331", false},
      {11, "000000", true}, {12, "|||", true},  {12, "007", true},   {12, "a07", false}, {8, "xx", true},
      {8, "12", true},     {8, "ab", false},    {99, "zz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.value);
    Validator& w = v;
    A::B(*w) = TagTable{};
    AddFixedDefinition(A::B(*w), "008", "BDFMPSU", 0, 40, "",
                       {{1, static_cast<std::int16_t>(c.value.size()), c.type, "*xx*", ""}});
    A::ClearMessages(*w);
    EXPECT_EQ(Validate("008", c.value).empty(), c.accepted);
  }
}

TEST_F(FixedFields, UndefinedCodesAreWordedByNameAndPlace) {
  AddFixedDefinition(A::B(*v), "000", "BDFMPSU", 24, 24, "",
                     {{7, 1, 1, "*a*t*", "Type of record"}, {18, 2, 1, "*  *", ""}});
  AddFixedDefinition(A::B(*v), "008", "BDFMPSU", 40, 40, "",
                     {{7, 1, 1, "*s*m*", "Type of date"}, {25, 1, 1, "*a*b*", ""}, {29, 4, 2, "*a*b* *", ""}});
  const std::string f008 = "900101x1990    xxu      c   az b 0 eng d";
  EXPECT_THAT(Validate("008", f008),
              ElementsAre("-2 008 6/1 1:3 Undefined code (x) in Type of date of field: " + f008,
                          "-2 008 24/1 1:3 Undefined code (c) at 008/24",
                          "-2 008 28/4 1:3 Undefined code (z) in 008/28-31"));
  A::ClearMessages(*v);
  EXPECT_THAT(Validate("000", "00000nzm a2200000ab 4500"),
              ElementsAre("-2 000 6/1 1:3 Undefined code (z) in Type of record of Leader",
                          "-2 000 17/2 1:3 Undefined code (ab) in Leader/17-18"));
}

TEST_F(FixedFields, TheKindWordDecidesBetweenObsoleteAndUndefined) {
  struct Case {
    std::string kind;
    std::string name;
    std::string value;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"Undefined", "Obsolete codes", "x", "-2 008 6/1 1:3 Undefined code (x) in Obsolete codes of field: t"},
           {"Obsolete", "", " ", "-1 008 6/1 0:0 Obsolete code ([blank]) at 008/6"}}) {
    SCOPED_TRACE(c.kind);
    A::ClearMessages(*v);
    std::string kind = c.kind;
    std::string date;
    A::ReportOneFixedFieldError(*v, c.value, c.name, "008", 7, 1, kind, date, "t");
    EXPECT_THAT(Errors(*v), ElementsAre(c.error));
  }
}

TEST_F(FixedFields, ObsoleteCodesWithAndWithoutDates) {
  const std::int16_t d = AddFixedDefinition(A::B(*v), "008", "BDFMPSU", 40, 40, "",
                                            {{7, 1, 1, "*s*b^r+", "Type of date"}});
  v->IncludeDateOfCreationInObsoleteMessages(true);
  TagTable& table = A::B(*v);
  table.Obsolete.push_back({"0080701r", "1990", "BDFMPSU"});
  table.Obsolete.push_back({"0080701r", "2000", "BDFMPSU"});
  table.Ffd[static_cast<std::size_t>(d)].Data[1].FirstObsolete = 1;
  table.Ffd[static_cast<std::size_t>(d)].Data[1].LastObsolete = 2;
  const std::string b = "900101b1990    xxu           000 0 eng d";
  const std::string r = "900101r1990    xxu           000 0 eng d";
  EXPECT_THAT(Validate("008", b), ElementsAre("-1 008 6/1 0:0 Obsolete code (b) in Type of date of field: " + b));
  A::ClearMessages(*v);
  // Only the entry dated before the record's comparison year counts.
  EXPECT_THAT(Validate("008", r), ElementsAre("-1 008 6/1 0:0 Obsolete code (r) in Type of date of field: " + r +
                                              " for records created after 1990 (this item created 1995)"));
  A::ClearMessages(*v);
  v->ReportObsolete(false);
  EXPECT_THAT(Validate("008", b), IsEmpty());
}

TEST_F(FixedFields, UndefinedPositionsAreBlankedButLeader09) {
  v->ForceUndefinedFixedFieldsToBlank(true);
  AddFixedDefinition(A::B(*v), "000", "BDFMPSU", 24, 24, "xxxxxxxxx xxxxxxxxxxxxx", {});
  AddFixedDefinition(A::B(*v), "008", "BDFMPSU", 40, 40, "xxxxxxxxxxxxxxxxxxxxxxxx xxxxxxxxxxxxxxx", {});
  std::string leader = "00000nam a2200000 a 4500";
  std::string f008 = "900101s1990    xxu      z    000 0 eng d";
  bool changed = false;
  A::ValidateFixedField(*v, "000", leader, "B", changed);
  EXPECT_FALSE(changed);
  A::ValidateFixedField(*v, "008", f008, "B", changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(f008.substr(24, 1), " ");
  EXPECT_THAT(Changes(*v), ElementsAre("-5 008 25/1 1:1 Undefined position 25 in 008 field set to blank"));
}

TEST_F(FixedFields, AShortFieldIsPaddedAndReportedOnlyOnRequest) {
  AddFixedDefinition(A::B(*v), "008", "BDFMPSU", 40, 40, "", {{39, 2, 1, "*  *", ""}});
  std::string f008 = "900101s1990    xxu           000 0 eng";
  bool changed = false;
  A::ValidateFixedField(*v, "008", f008, "B", changed);
  EXPECT_THAT(Errors(*v), IsEmpty());
  EXPECT_EQ(f008.size(), 40u);
  EXPECT_FALSE(changed);
  v->TestFixedFieldLength(true);
  f008.resize(38);
  A::ValidateFixedField(*v, "008", f008, "B", changed);
  EXPECT_THAT(Errors(*v), ElementsAre("-2 008 -1/0 1:3 008 field (900101s1990    xxu           000 0 eng) is too short"));
}

TEST_F(FixedFields, AFieldNoDefinitionFitsIsUndefined) {
  AddFixedDefinition(A::B(*v), "006", "a", 18, 18, "", {});
  EXPECT_THAT(Validate("006", "zzzzzzzzzzzzzzzzzz", "z"),
              ElementsAre("-3 006 -1/0 9:9 006 (zzzzzzzzzzzzzzzzzz) not defined for record type >B<"));
  A::ClearMessages(*v);
  EXPECT_THAT(Validate("000", "00000nam a2200000 a 4500"),
              ElementsAre("-3 000 -1/0 9:9 Leader not defined for record type B"));
}

TEST_F(FixedFields, TheLanguageOfThreeBlanksIsDefinedOnlyForSomeFormats) {
  AddFixedDefinition(A::B(*v), "008", "BDFMPSU", 40, 40, "", {{36, 3, 1, "*eng*   *", "Language"}});
  const std::string f008 = "900101s1990    xxu           000 0     d";
  EXPECT_EQ(Validate("008", f008, "B").size(), 1u);
  A::ClearMessages(*v);
  EXPECT_THAT(Validate("008", f008, "M"), IsEmpty());
}

}  // namespace
}  // namespace quillmend::validation
