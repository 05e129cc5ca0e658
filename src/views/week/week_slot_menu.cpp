// SLOTOPTIONS: the week's slot menu on a right press in the week grid. The menu is the views' one
// slot-menu builder with the week's facts (the pressed day's column, date and location, the moves
// to the neighbouring days, the status rule of the week); its items run the week's operations on
// that column.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include "app/settings.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/view_slot_menu.h"

namespace vt::week {

namespace {

// The runner of a menu of day column c whose entry stands on `row`: the week's operations on that
// column, the client services with the week window as owner.
SlotMenuRunner runnerFor(int c, int row) {
  ColumnSlotRunner r = columnSlotRunner(parts(), c, row);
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

SlotMenuFacts weekSlotFacts(int c) {
  SlotMenuFacts f = columnSlotFacts(parts(), c, weekPasteBuffer().label(settings().cClientLabel));
  f.statusForEveryAppointment = true;
  // The move rule only where the items may be offered: on a locked day it would clink.
  if (parts().column(c) && offersMoves(f)) {
    f.mayMoveUp = OKTOMOVE(c, 2);
    f.mayMoveDown = OKTOMOVE(c, 4);
    f.mayMoveLeft = OKTOMOVE(c, 1);
    f.mayMoveRight = OKTOMOVE(c, 3);
  }
  return f;
}

// Shift on a booked row presses the client-data button, for every user.
SlotPress slotPress() {
  SlotPress press;
  press.facts = weekSlotFacts;
  press.runner = runnerFor;
  return press;
}

}  // namespace

MenuModel weekSlotMenu(int c) { return columnSlotMenu(slotPress(), c); }

void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift) {
  columnSlotOptions(parts(), pos, c, clickedRow, shift, slotPress());
}

}  // namespace vt::week
