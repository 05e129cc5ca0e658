#include "views/common/ui/view_loop.h"

#include <QTime>

#include "app/prefs.h"
#include "app/settings.h"
#include "data/table_trouble.h"
#include "platform/gui/keys.h"
#include "ui/common/folder_mount_notice.h"
#include "ui/common/window_helpers.h"

namespace vt {

AppEvent nextViewEvent(const ViewLoopHooks& hooks, EventLoop& loop, int timeoutHundredths) {
  return hooks.nextEvent ? hooks.nextEvent(loop, timeoutHundredths) : loop.next(timeoutHundredths);
}

int viewClockHour(const ViewLoopHooks& hooks) {
  return hooks.clockHour ? hooks.clockHour() : QTime::currentTime().hour();
}

KeyTableFlags keyTableFlagsOf(int view) {
  const Settings& s = settings();
  return {s.IsSystemAdmin, s.IsViewOnly, s.aEMailField.pictureSet, s.Schedule_Interval, view};
}

void runViewLoop(const ViewLoop& v) {
  static const ViewLoopHooks none;
  const ViewLoopHooks& hooks = v.hooks ? *v.hooks : none;
  Prefs& prefsNow = prefs();
  // Stations kept in step wake every 15 seconds to follow the clock.
  const int limit = settings().lSynchronize ? 1500 : 0;
  auto marks = [&v] {
    if (v.showMarks) v.showMarks();
  };

  // The first window of the station shows: what the start has to say over it comes first.
  tellDataFolderMount(v.window);
  EventLoop loop(v.window);
  std::vector<long> claimed = v.claimedKeys;
  if (settings().IsSystemAdmin) claimed.push_back(ALT("U"));
  loop.claimKeys(claimed);
  marks();
  // One event: false when it leaves the loop.
  const auto handleOne = [&] {
    AppEvent event = nextViewEvent(hooks, loop, limit);
    if (event.number == ev::kNone) {
      if (limit > 0 && v.moveToHour) v.moveToHour(viewClockHour(hooks));
      marks();
      return true;
    }
    // Escape leaves the loop; the main procedure calls the view again at once, which reloads it.
    if (isEscape(event)) return false;
    if (event.number == ev::kKeyboard) {
      const DailyKey action = dailyKeyAction(int(event.mp1), v.cursorFacts(), keyTableFlagsOf(v.view));
      if (!v.runKey(action)) EventLoop::handle(event);
      // The keys that press a button come back with the next event.
      if (action == DailyKey::PressFind || action == DailyKey::PressClientData) return true;
    } else {
      EventLoop::handle(event);
    }
    if (event.number != ev::kClose) marks();
    return true;
  };
  while (prefsNow.nCurrentView == v.view) {
    // What the event started and the tables refused (a damaged index, a file that cannot be read)
    // is told to the user and ends there, with its windows closed; the view goes on.
    bool goOn = true;
    onUserPath([&] { goOn = handleOne(); });
    if (!goOn) break;
  }
}

}  // namespace vt
