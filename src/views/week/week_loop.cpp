// WEEKLYSCHEDULE: entering the week view, its event loop with the key table, and leaving it.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_view.h"

#include "app/run_context.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "views/common/ui/column_window_loop.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/view_loop.h"
#include "views/week/week_parts.h"
#include "views/week/week_rules.h"

namespace vt {

namespace week {

namespace {

// A move of the cursor's entry, when the week's rule allows it.
void moveIf(int kind, const char* name, const char* what, OperationArgs args = {}) {
  const int c = parts().cursorColumn();
  if (runViewOperation("OKTOMOVE", 2, c, {std::to_string(kind)}))
    runViewOperationOrRefuse(name, 2, c, what, args);
  else if (parts().LOCKSTATUS(c) < 2)  // on a locked day the rule has clinked already
    CLINK();
}

// The week's own rows: the jump to another date, the moves to the neighbouring days, the find
// of the cursor's client from its day.
std::optional<bool> ownKey(DailyKey action, const SlotRecord& slot) {
  WeekParts& p = parts();
  switch (action) {
    case DailyKey::JumpToDate: {
      if (!GETSCHEDULEDATE()) return false;
      const Date date = currentPosition().Schedule_Date;
      if (weekStartOf(date) != p.weekStart) {
        showWeek(weekStartOf(date));
        DING();
      }
      p.JUMPTOAPPT(dayColumnOf(p.days, date), p.cursorRow());
      p.focusBrowse();
      return true;
    }
    case DailyKey::MoveLeft: moveIf(1, "MOVEAPPOINTMENTDAY", "Move Left", {"-1"}); return true;
    case DailyKey::MoveRight: moveIf(3, "MOVEAPPOINTMENTDAY", "Move Right", {"1"}); return true;
    case DailyKey::FindClient:
      WEEKBUTTONMANAGER(p.buttons.find, slot.key, p.days.empty() ? Date() : p.days[size_t(p.cursorColumn() - 1)]);
      return true;
    default: return std::nullopt;
  }
}

bool runKey(DailyKey action) {
  const ColumnKeys keys{ownKey, [](int kind, const char* name, const char* what) { moveIf(kind, name, what); }};
  return runColumnKey(parts(), action, keys);
}

}  // namespace

std::vector<Date> shownDays() { return parts().days; }

ScheduleColumn* shownColumn(int c) { return parts().column(c); }

void reloadWeek(int mode) {
  if (parts().window) LOADWEEKLYSCHEDULE(mode);
}

}  // namespace week

QWidget* WEEKLYSCHEDULE(QWidget* oLastWindow) {
  using namespace week;
  WeekParts& p = parts();
  CurrentPosition& pos = currentPosition();
  if (p.firstCall) {
    SETUPWEEKLYVIEW();
  } else {
    // Every return reloads the week; days whose stored version the column shows are not read again.
    showWeek(weekStartOf(pos.Schedule_Date));
  }
  if (Menu* persons = oPersonMenu()) persons->itemSelected = [](int item) { week::SELECTPERSON(item); };
  p.JUMPTOAPPT(dayColumnOf(p.days, pos.Schedule_Date), nLastPeriod);
  runColumnWindow(p, oLastWindow, weekViewHooks(), "week view", runKey);
  if (!p.days.empty()) pos.Schedule_Date = p.days[size_t(p.cursorColumn() - 1)];
  nLastPeriod = p.cursorRow();
  return p.window;
}

WeekViewHooks& weekViewHooks() {
  static WeekViewHooks hooks;
  return hooks;
}

}  // namespace vt
