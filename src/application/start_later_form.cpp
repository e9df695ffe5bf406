/*
 * Keeps each row's date valid while its spinners turn. A change of year or month recomputes the
 * month's length, cuts the day to it and sets the maximum against which the next day change wraps.
 */
#include "application/start_later_form.h"

#include <algorithm>

namespace quillmend::application {

StartLaterForm::StartLaterForm(const DateTime& now) {
  // Year and month go before the day, because SpinDay wraps against the day_maximum they set.
  for (int row = kStartRow; row <= kStopRow; ++row) {
    SpinYear(row, now.year);
    SpinMonth(row, now.month);
    SpinDay(row, now.day);
    // Written directly, since SetTime on the stop row would also choose the stop time.
    At(row).hour = now.hour;
    At(row).minute = now.minute;
    At(row).second = now.second;
  }
  stop_set_ = false;
}

void StartLaterForm::SpinYear(int row, int value) {
  Row& r = At(row);
  r.year = std::clamp(value, kFirstYear, kLastYear);
  // Going from 29 February 2024 to 2025 makes the day 28 and the maximum 29.
  const int days = DaysInMonth(r.year, r.month);
  if (r.day > days) r.day = days;
  r.day_maximum = days + 1;
  r.day_text = std::to_string(r.day);
  r.year_text = std::to_string(r.year);
}

void StartLaterForm::SpinMonth(int row, int value) {
  Row& r = At(row);
  r.month = value <= 0 ? 12 : value >= 13 ? 1 : value;
  const int days = DaysInMonth(r.year, r.month);
  if (r.day > days) {
    r.day = days;
    r.day_text = std::to_string(r.day);
  }
  r.day_maximum = days + 1;
  r.month_text = std::to_string(r.month);
}

void StartLaterForm::SpinDay(int row, int value) {
  Row& r = At(row);
  // In April the maximum is 31, so 0 gives 30 and 31 gives 1.
  r.day = value <= 0 ? r.day_maximum - 1 : value >= r.day_maximum ? 1 : value;
  r.day_text = std::to_string(r.day);
}

void StartLaterForm::SetTime(int row, int hour, int minute, int second) {
  Row& r = At(row);
  r.hour = std::clamp(hour, 0, 23);
  r.minute = std::clamp(minute, 0, 59);
  r.second = std::clamp(second, 0, 59);
  if (row == kStopRow) stop_set_ = true;
}

StartLaterChoice StartLaterForm::Choice() const {
  auto at = [](const Row& r) { return DateTime{r.year, r.month, r.day, r.hour, r.minute, r.second}; };
  StartLaterChoice c;
  c.start = at(rows_[kStartRow]);
  c.stop_set = stop_set_;
  // Filled in even when no stop time is chosen, so stop_set must be read first.
  c.stop = at(rows_[kStopRow]);
  return c;
}

std::string ScheduleDateText(const DateTime& t) { return FormatDateTime(t, "yyyy/mm/dd"); }

std::string ScheduleTimeText(const DateTime& t) { return FormatDateTime(t, "hh:mm:ss"); }

}  // namespace quillmend::application
