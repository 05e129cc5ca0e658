// SLOTOPTIONS: the week's slot menu on a right press in the week grid. The menu is the views' one
// slot-menu builder with the week's facts (the pressed day's column, date and location, the moves
// to the neighbouring days, the status rule of the week); its items run the week's operations on
// that column.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include <cstdlib>

#include "app/prefs.h"
#include "app/settings.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_menu.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/common/ui/view_slot_menu.h"

namespace vt::week {

namespace {

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

// The runner of a menu of day column c whose entry stands on `row`: the week's operations on that
// column, the client services with the week window as owner.
SlotMenuRunner runnerFor(int c, int row) {
  ColumnSlotRunner r;
  r.view = 2;
  r.column = c;
  r.row = row;
  r.window = WeekWindow;
  r.data = [c] { return parts().column(c); };
  r.find = [c](const std::string& key) {
    const ScheduleColumn* col = parts().column(c);
    WEEKBUTTONMANAGER(parts().buttons.find, key, col ? col->date : Date());
  };
  r.other = [](const std::string& name, const OperationArgs& args) {
    // Copies of a series may fall into the shown week: the days stored anew are read again. A
    // follow-up and the year's copy (no label) do not reload.
    const bool labelled = name == "SCHEDULEFORWARD" && args.size() > 6 && !args[6].empty();
    const bool done = runDailyOperation(name, args);
    if (done && labelled) LOADWEEKLYSCHEDULE(4);
    return done;
  };
  return columnSlotRunner(std::move(r));
}

}  // namespace

SlotMenuFacts weekSlotFacts(int c) {
  const ScheduleColumn* col = parts().column(c);
  SlotMenuFacts f = columnSlotFacts(2, c, "WeekWindow", col, parts().cursorRow(), col ? parts().LOCKSTATUS(c) : 0,
                                    weekPasteBuffer().label(settings().cClientLabel));
  f.statusForEveryAppointment = true;
  // The move rule only where the items may be offered: on a locked day it would clink.
  if (col && !f.viewOnly && !f.key.empty() && f.lockStatus < 2 && f.showShortcuts) {
    f.mayMoveUp = OKTOMOVE(c, 2);
    f.mayMoveDown = OKTOMOVE(c, 4);
    f.mayMoveLeft = OKTOMOVE(c, 1);
    f.mayMoveRight = OKTOMOVE(c, 3);
  }
  return f;
}

MenuModel weekSlotMenu(int c) {
  const SlotMenuFacts f = weekSlotFacts(c);
  return slotMenuModel(f, runnerFor(c, f.row));
}

void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift) {
  WeekParts& p = parts();
  Browse* b = p.browse;
  if (!b) return;
  // The time column only dings; the cursor stays.
  if (c < 1 || !parts().column(c)) return void(DING());
  b->colPos = c + 1;
  b->moveCursorBy(clickedRow - b->cargo);
  // A closed row opens no menu; the jump puts the cursor on the nearest row inside the hours.
  const bool closed = parts().cursorSlot().closed;
  parts().JUMPTOCELL(c + 1);
  if (closed) return;
  const SlotRecord& slot = parts().cursorSlot();
  // Shift on a booked row presses the client-data button, for every user.
  if (shift && !slot.isFree()) return WEEKBUTTONMANAGER(p.buttons.clientData);
  const MenuModel model = weekSlotMenu(c);
  if (model.items.empty()) return;
  Menu menu;
  fillMenu(menu, model);
  menu.popUp(b, pos, 1);
}

void installWeekSlotMenu() {
  setViewOperation("SLOTOPTIONS", 2, ViewOperation([](int c, const OperationArgs& a, std::string*) {
                     SLOTOPTIONS({argInt(a, 0), argInt(a, 1)}, c, argInt(a, 2), ISSHIFTKEY());
                     return true;
                   }));
}

}  // namespace vt::week
