#pragma once
// The week view, view 2 of the three schedule views: one person's working week, one grid column
// per working day. The main procedure calls WEEKLYSCHEDULE whenever `nCurrentView` is 2; the first
// call builds the window, every call shows the week of `Schedule_Date` and runs the view's event
// loop until another view is chosen, and hands back the cursor's day (`Schedule_Date`) and row
// (`nLastPeriod`).

#include <functional>
#include <vector>

#include "core/date.h"
#include "platform/gui/events.h"
#include "views/common/ui/view_loop.h"

class QWidget;

namespace vt {

class EventLoop;
struct ScheduleColumn;

// WEEKLYSCHEDULE(oLastWindow): returns WeekWindow.
QWidget* WEEKLYSCHEDULE(QWidget* oLastWindow);

// What the loop is given, replaceable by tests: the wait for the next event and the clock's hour.
using WeekViewHooks = ViewLoopHooks;
WeekViewHooks& weekViewHooks();

// The shown week as others reach it (before the first call: nothing).
namespace week {
// Week_Days.
std::vector<Date> shownDays();
// The slot column of day column c (1-based); null outside the week.
ScheduleColumn* shownColumn(int c);
// LOADWEEKLYSCHEDULE(mode) once the window exists; nothing before.
void reloadWeek(int mode);
}  // namespace week

}  // namespace vt
