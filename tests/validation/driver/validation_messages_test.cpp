/*
 * Checks how a validator collects its messages: which severities pass the minimum levels, when
 * equal errors merge, what stands in for an empty text, how the cursor properties guard their
 * range, and how multi-line results split into messages. The tests report straight through the
 * access struct and compare the lists as formatted lines of number, tag, offset/length, the two
 * severities and text.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/component_error.h"
#include "validation/validation_run_test_util.h"

namespace quillmend::validation {
namespace {

using ::testing::ElementsAre;
using run_testing::Changes;
using run_testing::Errors;
using run_testing::Validator;
using A = OrvikRuleAccess;

TEST(ValidationMessages, AMessageReachingEitherMinimumLevelIsKept) {
  Validator v;
  v->MinimumSeverityLevel1(5);
  v->MinimumSeverityLevel2(5);
  // Reaching one of the two minimums is enough: 3:5 misses the first but meets the second, while
  // 4:4 misses both.
  A::ReportOneError(*v, -2, 3, 5, "245", 0, "kept");
  A::ReportOneError(*v, -2, 4, 4, "245", 0, "dropped");
  A::ReportOneChange(*v, -5, 5, 1, "008", "kept");
  A::ReportOneChange(*v, -5, 4, 4, "008", "dropped");
  EXPECT_THAT(Errors(*v), ElementsAre("-2 245 0/0 3:5 kept"));
  EXPECT_THAT(Changes(*v), ElementsAre("-5 008 0/0 5:1 kept"));
}

TEST(ValidationMessages, EqualErrorsMergeAndEqualChangesDoNot) {
  Validator v;
  for (int i = 0; i < 3; ++i) {
    A::ReportOneError(*v, 7, 1, 1, "245", 0, "Twice", "fix it");
    A::ReportOneChange(*v, 7, 1, 1, "245", "Changed");
  }
  // Another offset, and a tag that is not three characters, never merge.
  A::ReportOneError(*v, 7, 1, 1, "245", 3, "Twice", "fix it");
  A::ReportOneError(*v, 7, 1, 1, "", 0, "Whole");
  A::ReportOneError(*v, 7, 1, 1, "", 0, "Whole");
  // Three equal errors leave one entry with a count, whereas the same loop leaves three separate
  // changes.
  EXPECT_THAT(Errors(*v), ElementsAre("7 245 0/0 1:1 Twice [occurs 3 times] | fix it", "7 245 3/0 1:1 Twice | fix it",
                                      "7     0/0 1:1 Whole", "7     0/0 1:1 Whole"));
  EXPECT_EQ(Changes(*v).size(), 3u);
}

TEST(ValidationMessages, EmptyTextsReadAsPlaceholders) {
  Validator v;
  A::ReportOneError(*v, -43, 1, 1, "005", 0, "");
  A::ReportOneChange(*v, 12, 1, 1, "245", "");
  EXPECT_THAT(Errors(*v), ElementsAre("-43 005 0/0 1:1 No message for test #-43"));
  EXPECT_THAT(Changes(*v), ElementsAre("12 245 0/0 1:1 No message for change #12"));
}

TEST(ValidationMessages, ACursorOutOfRangeIsRefusedAndKeepsItsSelection) {
  Validator v;
  try {
    // The highest valid index is the count less one, so an empty list gives -1 and refuses even 0.
    v->ErrorMessage(0);
    FAIL() << "accepted";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Number(), 380);
    EXPECT_EQ(e.Text(), "Invalid value (0) for ErrorMessage property (max of -1)");
  }
  A::ReportOneChange(*v, 1, 1, 1, "245", "one");
  A::ReportOneChange(*v, 2, 1, 1, "245", "two");
  v->ChangeMessage(1);
  try {
    v->ChangeMessage(2);
    FAIL() << "accepted";
  } catch (const ComponentError& e) {
    EXPECT_EQ(e.Text(), "Invalid value (2) for ChangeMessage property (max of 1)");
  }
  EXPECT_EQ(v->ChangeMessage(), 1);
  EXPECT_EQ(v->ChangeMessageText(), "two");
}

TEST(ValidationMessages, ASpecialTestsLinesBecomeErrorsWithItsTagAndSpan) {
  Validator v;
  // The blank line yields no error, and the tab parts the message from its second text.
  A::SpecialErrors(*v, "First\n\nSecond\tDo this", "650", 4);
  EXPECT_THAT(Errors(*v), ElementsAre("12 650 0/4 3:4 First", "12 650 0/4 3:4 Second | Do this"));
}

TEST(ValidationMessages, ASpecialForcesLinesBecomeChanges) {
  Validator v;
  A::SpecialChanges(*v, "One\nTwo\n", 6);
  // Unlike with errors, a blank line between two others yields a change, which reads as the
  // placeholder; the newline that ends the first text adds none.
  A::SpecialChanges(*v, "Three\n\nFour", 0);
  EXPECT_THAT(Changes(*v), ElementsAre("9 650 0/6 0:0 One", "9 650 0/6 0:0 Two", "9 650 0/0 0:0 Three",
                                       "9 650 0/0 0:0 No message for change #9", "9 650 0/0 0:0 Four"));
}

}  // namespace
}  // namespace quillmend::validation
