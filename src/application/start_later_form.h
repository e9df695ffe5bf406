// The start-later dialog's logic, apart from any window: two rows of date
// spinners (start and stop) with their wrap-around and day limits, two
// times of day, and the choice between working until finished and a stop
// time. A front end shows it and posts Choice() when OK is clicked.
#pragma once

#include <array>
#include <string>

#include "application/clock.h"

namespace quillmend::application {

// A schedule as the dialog's OK gives it.
struct StartLaterChoice {
  DateTime start;
  bool stop_set = false;  // "Stop work at:" was chosen
  DateTime stop;
};

class StartLaterForm {
 public:
  static constexpr int kStartRow = 0;
  static constexpr int kStopRow = 1;
  static constexpr int kFirstYear = 2005;
  static constexpr int kLastYear = 2050;

  struct Row {
    int year = kFirstYear;
    int month = 1;
    int day = 1;
    int day_maximum = 32;  // the day spinner's maximum: days of the month + 1
    std::string year_text, month_text, day_text;
    int hour = 0, minute = 0, second = 0;  // the row's time picker
  };

  // Both rows on the date and time of `now`; "Perform corrections until
  // finished" chosen.
  explicit StartLaterForm(const DateTime& now);

  // The spinners' change handlers. A year outside 2005..2050 is held at the
  // nearer end; month 0 reads as 12 and 13 as 1; day 0 as the month's last
  // day and the maximum as 1. A day beyond a new month's days is cut to them.
  void SpinYear(int row, int value);
  void SpinMonth(int row, int value);
  void SpinDay(int row, int value);
  // A row's time of day; a change to the stop time chooses "Stop work at:".
  void SetTime(int row, int hour, int minute, int second);

  void ChooseUntilFinished() { stop_set_ = false; }
  void ChooseStopTime() { stop_set_ = true; }
  bool StopTimeChosen() const { return stop_set_; }

  const Row& RowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  StartLaterChoice Choice() const;

 private:
  Row& At(int row) { return rows_[static_cast<std::size_t>(row)]; }
  std::array<Row, 2> rows_;
  bool stop_set_ = false;
};

// The date as the main window shows a schedule: year "/" month "/" day, two
// digits each after the year; the time as "hh:mm:ss".
std::string ScheduleDateText(const DateTime& t);
std::string ScheduleTimeText(const DateTime& t);

}  // namespace quillmend::application
