/*
 * Checks the form on which a start time and an optional stop time are chosen. The form is built
 * from a given moment, which fills both rows; the Spin calls and SetTime then change one row at a
 * time, and Choice returns the result. Its steps build on each other, so their order matters.
 */
#include "application/start_later_form.h"

#include <gtest/gtest.h>

namespace quillmend::application {
namespace {

constexpr int kStart = StartLaterForm::kStartRow;
constexpr int kStop = StartLaterForm::kStopRow;

TEST(StartLaterForm, OpensOnTheMomentWithNoStopTime) {
  const StartLaterForm form({2024, 3, 31, 14, 5, 9});
  for (int row : {kStart, kStop}) {
    const StartLaterForm::Row& r = form.RowAt(row);
    EXPECT_EQ(r.year_text + "/" + r.month_text + "/" + r.day_text, "2024/3/31");
    // One more than the 31 days of March, so that the spinner can step past the end and wrap to 1.
    EXPECT_EQ(r.day_maximum, 32);
  }
  EXPECT_FALSE(form.StopTimeChosen());
  EXPECT_EQ(form.Choice().start, (DateTime{2024, 3, 31, 14, 5, 9}));
}

TEST(StartLaterForm, SpinnersWrapAndKeepTheDayWithinItsMonth) {
  StartLaterForm form({2024, 3, 31, 0, 0, 0});
  // The Spin calls take the value the spinner has moved to, not a step: 4 means April.
  form.SpinMonth(kStart, 4);
  EXPECT_EQ(form.RowAt(kStart).day, 30) << "31 March into April";
  form.SpinMonth(kStart, 0);
  EXPECT_EQ(form.RowAt(kStart).month, 12);
  form.SpinMonth(kStart, 13);
  EXPECT_EQ(form.RowAt(kStart).month, 1);
  form.SpinDay(kStart, 0);
  EXPECT_EQ(form.RowAt(kStart).day, 31) << "below 1: the month's last day";
  form.SpinDay(kStart, 32);
  EXPECT_EQ(form.RowAt(kStart).day, 1);

  form.SpinMonth(kStop, 2);
  form.SpinDay(kStop, 29);
  form.SpinYear(kStop, 2025);
  EXPECT_EQ(form.RowAt(kStop).day, 28) << "29 February 2024 into 2025";
  EXPECT_EQ(form.RowAt(kStop).day_maximum, 29);
  // Years do not wrap as months and days do: they are held between 2005 and 2050.
  form.SpinYear(kStop, 2051);
  EXPECT_EQ(form.RowAt(kStop).year, 2050);
  form.SpinYear(kStop, 1999);
  EXPECT_EQ(form.RowAt(kStop).year, 2005);

  EXPECT_EQ(form.RowAt(kStart).month, 1) << "the rows are apart";
  form.SetTime(kStop, 6, 30, 0);
  EXPECT_TRUE(form.StopTimeChosen()) << "changing the stop time chooses it";
  const StartLaterChoice c = form.Choice();
  EXPECT_TRUE(c.stop_set);
  EXPECT_EQ(c.stop, (DateTime{2005, 2, 28, 6, 30, 0}));
}

TEST(StartLaterForm, SchedulesAreShownAsTheMainWindowShowsThem) {
  EXPECT_EQ(ScheduleDateText({2024, 5, 6, 7, 8, 9}), "2024/05/06");
  EXPECT_EQ(ScheduleTimeText({2024, 5, 6, 7, 8, 9}), "07:08:09");
}

}  // namespace
}  // namespace quillmend::application
