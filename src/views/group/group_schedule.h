#pragma once
// The group view, view 3 of the three schedule views: one day, `Schedule_Date`, of the members of
// the active group side by side, one grid column per member. The main procedure calls
// GROUPSCHEDULE whenever `nCurrentView` is 3; the first call builds the window, every call shows
// the group's day and runs the view's event loop until another view is chosen, and hands back the
// cursor's member as the current person and its row (`nLastPeriod`).

#include <functional>
#include <vector>

#include "platform/gui/events.h"
#include "views/common/ui/view_loop.h"

class QWidget;

namespace vt {

class EventLoop;
struct ScheduleColumn;
struct ShownGroup;

// GROUPSCHEDULE(oLastWindow): returns GroupWindow.
QWidget* GROUPSCHEDULE(QWidget* oLastWindow);

// What the loop is given, replaceable by tests: the wait for the next event and the clock's hour.
struct GroupViewHooks : ViewLoopHooks {
  // How long a right press on the print button shows the printing indicator.
  int printPreviewMs = 6750;
};
GroupViewHooks& groupViewHooks();

// The shown group as others reach it (before the first call: nothing).
namespace group {
// The slot column of member column c (1-based); null outside the active group's members.
ScheduleColumn* shownColumn(int c);
// LOADGROUPSCHEDULE(mode) once the window exists; nothing before.
void reloadGroup(int mode);
// The active group, its member columns and their headers, as the printed group sheet takes them.
ShownGroup shownGroupNow();
// PDAGROUP: the cursor column's member made the current person, by name and code, then the
// calendar export ("PDAEXPORT") of that person; the member stays current.
void PDAGROUP();
}  // namespace group

}  // namespace vt
