#include "views/group/group_schedule.h"

#include "ui/common/display.h"
#include "ui/common/stand_in_view.h"

namespace vt {

QWidget* GROUPSCHEDULE(QWidget* oLastWindow) {
  return showStandInView(GroupWindow, "GroupWindow", "Group View", oLastWindow);
}

}  // namespace vt
