#include "views/week/weekly_schedule.h"

#include "ui/common/display.h"
#include "ui/common/stand_in_view.h"

namespace vt {

QWidget* WEEKLYSCHEDULE(QWidget* oLastWindow) {
  return showStandInView(WeekWindow, "WeekWindow", "Weekly View", oLastWindow);
}

}  // namespace vt
