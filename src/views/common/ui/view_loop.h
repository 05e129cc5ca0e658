#pragma once
// The event loop a schedule view runs while it is the current view: the events of its window until
// another view is chosen or Esc is pressed, the view's key table over each key, a move to the
// current hour whenever the office keeps its stations in step and no event came for a while, and
// the view's marks kept up to date after each event.

#include <functional>
#include <vector>

#include "platform/gui/events.h"
#include "views/common/ui/view_keys.h"

class QWidget;

namespace vt {

class EventLoop;

// What a view's loop is given, replaceable by tests: the wait for the next event and the hour of
// the clock. Defaults: the event loop's own wait, the wall clock.
struct ViewLoopHooks {
  std::function<AppEvent(EventLoop& loop, int timeoutHundredths)> nextEvent;
  std::function<int()> clockHour;
};

// The wait and the clock through the hooks, or the defaults where a hook is not set.
AppEvent nextViewEvent(const ViewLoopHooks& hooks, EventLoop& loop, int timeoutHundredths);
int viewClockHour(const ViewLoopHooks& hooks);

// The key table's flags of view 1 (daily), 2 (week) or 3 (group) from the settings.
KeyTableFlags keyTableFlagsOf(int view);

struct ViewLoop {
  int view = 1;  // runs while nCurrentView is this
  QWidget* window = nullptr;
  const ViewLoopHooks* hooks = nullptr;
  // The view's own Alt keys, taken before the menu titles' (Alt+F finds, not the File menu). An
  // administrator's Alt+U is added.
  std::vector<long> claimedKeys;
  std::function<void(int hour)> moveToHour;
  std::function<CursorFacts()> cursorFacts;
  // Carries out a key's row; false when the key goes on to its control.
  std::function<bool(DailyKey action)> runKey;
  // The view's marks, after a quiet spell and after each event; may be empty.
  std::function<void()> showMarks;
};

// Runs the view's events until nCurrentView changes or Esc is pressed.
void runViewLoop(const ViewLoop& v);

}  // namespace vt
