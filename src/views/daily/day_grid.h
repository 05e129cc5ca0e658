#pragma once
// The day grid of the daily view: the browse `oMainBrowser` over the rows of the time grid, with
// the time column and the appointment column side by side, the header strip above it with the
// location header, and the queries on the cursor row and the day's lock state that the daily
// operations use. The browse reads `aTimePeriods` and the slot records of the daily column at
// paint time; the cursor rules of the column core keep its cursor on an entry's first row and off
// closed rows.

#include <memory>

#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"

class QWidget;

namespace vt {

struct SlotRecord;

// Events the browse reports to the view loop (besides the input events of the GUI layer).
namespace ev {
inline constexpr int kBrowseItemMarked = 1049089;
inline constexpr int kBrowseNavigate = 1049096;
}  // namespace ev

// The appointment column; the whole cursor row (both columns) is highlighted at once.
class XbpDayColumn : public BrowseColumn {
 public:
  XbpDayColumn() { className = "XbpDayColumn"; }
};

// The day browse (also held as oMainBrowser, ui/common/display.h) and the location header; null
// before they are made.
Browse* dayBrowse();
ClickStatic* oLocationHeader();

// The location header's cargo: {location position, location locked, day locked}, read from the
// daily column the day loader and the location operations keep.
struct LocationHeaderCargo {
  int location = 1;
  bool locationLocked = false;
  bool dayLocked = false;
};
LocationHeaderCargo locationHeaderCargo();

std::unique_ptr<BrowseColumn> TIMECOLUMN();
std::unique_ptr<XbpDayColumn> APPTCOLUMN();
// The header strip on the day panel: "Time" and the location header.
void COLUMNHEADERS(QWidget* parent);

// The browse at {8, 10} in the day panel (332 high, 322 with large fonts) with its row source,
// cursor notifications, wheel and right click (SLOTOPTIONS); no columns yet.
Browse* makeDayBrowse(QWidget* panel, bool useLargeFonts);
// Adds the time and appointment columns, attaches the selection (CLICK, EDITMANAGER), shows the
// browse, settles it and gives it the focus.
void addDayColumns();
// Takes the grid down again (tests that build it on a window of their own).
void forgetDayGrid();

// 0 open, + 1 the location is locked, + 2 the day is locked.
int LOCKSTATUS();
// The view loop hands every event that is not a key here first; true when the event goes on to
// its target. For the wheel event mp1 is the wheel's distance; for the browse's navigate event
// mp1 is the navigation code (1 one row down).
bool SNAP_TO_START(int event, long mp1 = 0, long mp2 = 0);
// Moves the cursor off a closed row to the nearest open one; true.
bool OFFICEHOURS();
// Puts the cursor back where it may rest once the rows under it changed (another day shown, the
// day read again): off a closed row, and from inside an entry up to the entry's first row.
void settleDayCursor();
// The cursor row holds a client's appointment; any entry.
bool ISAPPOINTMENT();
bool ISSCHEDULED();

// The slot record at the cursor (an empty record when there is no daily column).
const SlotRecord& cursorSlot();

// The browse's cursor row as the view loop uses it, and its moves (through the row source, so
// cut to the grid).
int dayBrowserRow();
void dayBrowserGoTop();
void dayBrowserGoBottom();
void dayBrowserSkip(int rows);
// Redraws every row from the slot records (a day was loaded).
void dayBrowserRefreshAll();
// SNAP_TO_START for an event of the view loop.
bool SNAP_TO_START(const AppEvent& event);
// Shows the daily column's location in the header caption and ticks it in the Location menu.
void showDailyLocation();

}  // namespace vt
