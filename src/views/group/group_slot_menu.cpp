// SLOTOPTIONS: the group's slot menu on a right press in the member grid. The menu is the views'
// one slot-menu builder with the group's facts (the pressed member's column, its day's lock state
// and location, the group's paste buffer, the task for the whole group); its items run the group's
// operations on the member's cell captured when the menu was built.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

#include <cstdlib>

#include "app/prefs.h"
#include "app/process_events.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_menu.h"
#include "views/common/ui/view_slot_menu.h"

namespace vt::group {

namespace {

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

// The runner of a menu built on member column c at grid row `row`: every item acts on that cell
// and that member, wherever the cursor went in between. Repeat booking copies into later days of
// the member (the shown day is not among them), so the group is not reloaded; the removal dialog
// takes the member of the cursor's column, which is this one.
SlotMenuRunner runnerFor(int c, int row) {
  ColumnSlotRunner r;
  r.view = 3;
  r.column = c;
  r.row = row;
  r.window = GroupWindow;
  r.data = [c] { return parts().column(c); };
  r.before = [c, row] {
    if (parts().cursorColumn() != c || parts().cursorRow() != row) parts().JUMPTOAPPT(c, row);
    makeCursorMemberCurrent(c);
  };
  r.find = [](const std::string& key) { GROUPBUTTONMANAGER(parts().buttons.find, key); };
  return columnSlotRunner(std::move(r));
}

}  // namespace

SlotMenuFacts groupSlotFacts(int c) {
  const ScheduleColumn* col = parts().column(c);
  SlotMenuFacts f = columnSlotFacts(3, c, "GroupWindow", col, parts().cursorRow(), col ? parts().LOCKSTATUS(c) : 0,
                                    groupPasteBuffer().label(settings().cClientLabel));
  f.date = currentPosition().Schedule_Date;
  f.addAppointmentShortcut = false;
  f.groupTask = true;
  // The move rule only where its items may be offered: on a locked day it would clink.
  if (col && !f.viewOnly && !f.key.empty() && f.lockStatus < 2 && f.showShortcuts && c == parts().cursorColumn()) {
    f.mayMoveUp = OKTOMOVE(2);
    f.mayMoveDown = OKTOMOVE(4);
  }
  return f;
}

MenuModel groupSlotMenu(int c) {
  const SlotMenuFacts f = groupSlotFacts(c);
  return slotMenuModel(f, runnerFor(c, f.row));
}

void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift) {
  GroupParts& p = parts();
  Browse* b = p.browse;
  if (!b) return;
  // The time column only dings; the cursor stays.
  if (c < 1 || !parts().column(c)) return void(DING());
  CLICK();
  b->colPos = c + 1;
  if (clickedRow >= 1) b->moveCursorBy(clickedRow - b->cargo);
  // A closed row opens no menu; the jump puts the cursor on the nearest row inside the hours.
  const bool closed = parts().cursorSlot().closed;
  parts().JUMPTOCELL(c + 1);
  // The member becomes the current person, by name as well as by code, so that the repeat
  // booking, titles and printouts name the person whose day it is.
  makeCursorMemberCurrent(c);
  if (closed) return;
  const SlotRecord& slot = parts().cursorSlot();
  // Shift on a booked row of a user who may edit presses the client-data button.
  if (shift && !settings().IsViewOnly && !slot.isFree()) return GROUPBUTTONMANAGER(p.buttons.clientData);
  const MenuModel model = groupSlotMenu(c);
  if (model.items.empty()) return;
  Menu menu;
  MenuModel shown = model;
  shown.clickOnOpen = false;  // the press has clicked already
  fillMenu(menu, shown);
  noteProcessEvent("group slot menu");
  menu.popUpPreselected(b, pos, 1);
}

void installGroupSlotMenu() {
  setViewOperation("SLOTOPTIONS", 3, ViewOperation([](int c, const OperationArgs& a, std::string*) {
                     SLOTOPTIONS({argInt(a, 0), argInt(a, 1)}, c, argInt(a, 2), ISSHIFTKEY());
                     return true;
                   }));
}

}  // namespace vt::group
