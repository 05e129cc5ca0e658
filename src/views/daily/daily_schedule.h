#pragma once
// The daily view, view 1 of the three schedule views: its entry DAILYSCHEDULE, which the main
// procedure calls whenever `nCurrentView` is 1, the one-time set-up that runs the rest of the
// start on its first call, and the key table of the main window.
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

class QWidget;

namespace vt {

class EventLoop;

// DAILYSCHEDULE(oLastWindow): returns MainWindow.
QWidget* DAILYSCHEDULE(QWidget* oLastWindow);

// The alert shown on the first start in a folder without a client table.
std::string notConfiguredText(const std::string& shortName);

// What the key table does with a key.
enum class DailyKey {
  None,  // no row takes it: the key goes to the control it was addressed to
  PressFind,
  JumpToDate,
  ActiveUsers,
  Help,
  Clear,
  MoveUp,      // when the entry may move up, else clink
  Clink,
  Compress,
  MoveDown,    // when the entry may move down, else clink
  Stretch,     // when the entry may grow, else clink
  Cut,
  Copy,
  Paste,
  ClipAddress,
  Summary,
  Mail,
  PrintClient,
  UpdateClient,
  FindClient,
};

// The cursor row as the key table tests it.
struct CursorFacts {
  bool scheduled = false;    // the row holds an entry (its key is not empty)
  bool appointment = false;  // ... a client's appointment (no "%" in the key)
  bool claimed = false;      // its status is "kept and submitted as a claim"
  long length = 0;           // its length in minutes (on an entry's first row)
};

// The user's rights and the settings the key table reads.
struct KeyTableFlags {
  bool isSystemAdmin = false;
  bool isViewOnly = false;
  bool emailCustomPicture = false;  // the client's e-mail column has a picture of its own
  int interval = 20;                // Schedule_Interval
};

// The main window's key table: the first row whose key and condition hold. Alt+D's own
// condition (the jump-to-date dialog) is the caller's: when the dialog gives no new date the key
// goes on as JumpToDate's fall-through, to the control.
DailyKey dailyKeyAction(int key, const CursorFacts& cursor, const KeyTableFlags& flags);

// MOVETOCURRENTHOUR with the clock's hour: the cursor goes to the first row of that hour, which
// becomes the top row of the page; nothing moves when no row has that hour.
void moveToHour(int hour);

// What the view's loop is given, replaceable by tests: the wait for the next event and the hour of
// the clock. Defaults: the event loop's own wait, the wall clock.
struct DailyViewHooks {
  std::function<AppEvent(EventLoop& loop, int timeoutHundredths)> nextEvent;
  std::function<int()> clockHour;
};
DailyViewHooks& dailyViewHooks();

}  // namespace vt
