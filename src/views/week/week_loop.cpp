// WEEKLYSCHEDULE: entering the week view, its event loop with the key table, and leaving it.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_view.h"

#include <algorithm>

#include "app/prefs.h"
#include "app/process_events.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "app/user_list.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"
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

// Carries out a key's row; false when the key goes on to its control. The refresh stays paused
// while it runs.
bool runKey(DailyKey action) {
  if (action == DailyKey::None) return false;
  RefreshPaused paused;
  WeekParts& p = parts();
  const int c = parts().cursorColumn();
  const SlotRecord slot = parts().cursorSlot();
  switch (action) {
    case DailyKey::None:
    case DailyKey::DumpPasteBuffer: return false;  // not a row of the week's table
    case DailyKey::JumpToDate: {
      if (!GETSCHEDULEDATE()) return false;
      const Date date = currentPosition().Schedule_Date;
      if (weekStartOf(date) != p.weekStart) {
        showWeek(weekStartOf(date));
        DING();
      }
      parts().JUMPTOAPPT(dayColumnOf(p.days, date), parts().cursorRow());
      if (p.browse) p.browse->setFocus();
      return true;
    }
    case DailyKey::PressFind: WEEKBUTTONMANAGER(p.buttons.find); return true;
    case DailyKey::ActiveUsers:
      if (tables::WorkArea* schedule = dataTables().find(kScheduleAlias)) DISPLAYACTIVEUSERS(*schedule, WeekWindow);
      return true;
    case DailyKey::PressClientData: WEEKBUTTONMANAGER(p.buttons.clientData); return true;
    case DailyKey::Help: oHelpSystem().showContents(); return true;
    case DailyKey::MoveLeft: moveIf(1, "MOVEAPPOINTMENTDAY", "Move Left", {"-1"}); return true;
    case DailyKey::MoveUp: moveIf(2, "MOVEAPPOINTMENTUP", "Move Up"); return true;
    case DailyKey::MoveRight: moveIf(3, "MOVEAPPOINTMENTDAY", "Move Right", {"1"}); return true;
    case DailyKey::MoveDown: moveIf(4, "MOVEAPPOINTMENTDOWN", "Move Down"); return true;
    case DailyKey::Stretch: moveIf(4, "STRETCHAPPOINTMENT", "Stretch"); return true;
    case DailyKey::Clink: CLINK(); return true;
    case DailyKey::Compress: runViewOperationOrRefuse("COMPRESSAPPOINTMENT", 2, c, "Shorten"); return true;
    case DailyKey::Clear: runViewOperationOrRefuse("CLEARAPPOINTMENT", 2, c, "Clear"); return true;
    case DailyKey::Cut: runViewOperationOrRefuse("CUTANDPASTE", 2, c, "Cut and Paste", {"1"}); return true;
    case DailyKey::Copy: runViewOperationOrRefuse("CUTANDPASTE", 2, c, "Cut and Paste", {"2"}); return true;
    case DailyKey::Paste: runViewOperationOrRefuse("CUTANDPASTE", 2, c, "Cut and Paste", {"3"}); return true;
    case DailyKey::ClipAddress:
      CLICK();
      CLIPADDRESS(slot);
      return true;
    case DailyKey::Summary:
      CLICK();
      displaySlotSummary(WeekWindow, slot);
      return true;
    case DailyKey::Mail:
      CLICK();
      SENDCLIENTMAIL(slot, WeekWindow);
      return true;
    case DailyKey::PrintClient:
      CLICK();
      PRINTCLIENTDATA(slot);
      return true;
    case DailyKey::UpdateClient:
      CLICK();
      UPDATECLIENTDATABASE(WeekWindow, true, slot.key);
      return true;
    case DailyKey::FindClient:
      WEEKBUTTONMANAGER(p.buttons.find, slot.key, p.days.empty() ? Date() : p.days[size_t(c - 1)]);
      return true;
  }
  return false;
}

void showMarks() {
  WeekParts& p = parts();
  if (p.browse) showScrollMarks(p.scrollMarks, *p.browse, LastAppointment());
}

}  // namespace

std::vector<Date> shownDays() { return parts().days; }

ScheduleColumn* shownColumn(int c) { return parts().column(c); }

void reloadWeek(int mode) {
  if (parts().window) LOADWEEKLYSCHEDULE(mode);
}

}  // namespace week

WeekViewHooks& weekViewHooks() {
  static WeekViewHooks hooks;
  return hooks;
}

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
  parts().JUMPTOAPPT(dayColumnOf(p.days, pos.Schedule_Date), nLastPeriod);
  p.window->show();
  // After Esc the main procedure hands the week window back to itself: it stays shown.
  if (oLastWindow && oLastWindow != p.window) oLastWindow->hide();
  p.firstCall = false;
  if (p.browse) p.browse->setFocus();
  AUTOREFRESHRESUME();
  noteProcessEvent("week view");

  ViewLoop loop;
  loop.view = 2;
  loop.window = p.window;
  loop.hooks = &weekViewHooks();
  loop.claimedKeys = {ALT("D"), ALT("F"), ALT("I")};
  loop.moveToHour = [](int hour) { parts().MOVETOCURRENTHOUR(hour); };
  loop.cursorFacts = [] { return parts().cursorFacts(); };
  loop.runKey = runKey;
  loop.showMarks = showMarks;
  runViewLoop(loop);

  AUTOREFRESHPAUSE();
  if (!p.days.empty()) pos.Schedule_Date = p.days[size_t(parts().cursorColumn() - 1)];
  nLastPeriod = parts().cursorRow();
  return p.window;
}

}  // namespace vt
