#pragma once
// The daily view, view 1 of the three schedule views: its entry DAILYSCHEDULE, which the main
// procedure calls whenever `nCurrentView` is 1, the one-time set-up that runs the rest of the
// start on its first call, and the main window's use of the views' key table (view_keys.h).
//
// On the first call the set-up reads the settings, builds the main window, opens the tables, joins
// the logged-in user list, starts the background threads and loads the day; the window is shown
// only when the daily view is the current view (a restored week or group view is the first window
// the user sees). Later calls bring the day up to date (mode 1 when the date or the person changed
// meanwhile, with the cursor walked to `nLastPeriod`, else mode 4). The view then lets the refresh
// thread work while its event loop runs and pauses it again when the user chooses another view.

#include <functional>
#include <string>

#include "platform/gui/events.h"
#include "views/common/ui/view_keys.h"
#include "views/common/ui/view_loop.h"

class QWidget;

namespace vt {

class EventLoop;

// DAILYSCHEDULE(oLastWindow): returns MainWindow.
QWidget* DAILYSCHEDULE(QWidget* oLastWindow);

// The alert shown on the first start in a folder without a client table.
std::string notConfiguredText(const std::string& shortName);

// MOVETOCURRENTHOUR with the clock's hour: the cursor goes to the first row of that hour, which
// becomes the top row of the page; nothing moves when no row has that hour.
void moveToHour(int hour);

// What the view's loop is given, replaceable by tests: the wait for the next event and the hour of
// the clock. Defaults: the event loop's own wait, the wall clock.
using DailyViewHooks = ViewLoopHooks;
DailyViewHooks& dailyViewHooks();

}  // namespace vt
