// The start-later dialog's OK: a waiting start, and a stop time.
#include "application/quillmend.h"

namespace quillmend::application {

void Quillmend::ApplyStartLater(int index, const StartLaterChoice& choice) {
  if (index != 1) return;
  // A schedule that would stop before it starts is refused whole, and the
  // program stays as it was, so that the operator can give it again.
  if (choice.stop_set && choice.start > choice.stop) {
    front_end_.MessageBox("Quillmend", "The ending date/time must be later than the starting date/time");
    return;
  }
  if (RefusedToStart()) return;
  if (!ProductionMode()) CopyQueuesToTemp();
  start_time_ = choice.start;
  run_state_ = State::kWaitingToStart;
  SetStatus("WAITING TO START", StatusColour::kGreen);
  front_end_.ShowHeading("", "Will start at " + ScheduleDateText(choice.start) + " " + ScheduleTimeText(choice.start));
  stop_time_set_ = choice.stop_set;
  if (choice.stop_set) stop_time_ = choice.stop;
  MenuState menus = menus_;
  menus.later_caption = kCaptionPause;
  SetMenus(menus);
  StartTimer();
}

}  // namespace quillmend::application
