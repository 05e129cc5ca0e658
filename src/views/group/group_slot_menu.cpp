// SLOTOPTIONS: the group's slot menu on a right press in the member grid. The menu is the views'
// one slot-menu builder with the group's facts (the pressed member's column, its day's lock state
// and location, the group's paste buffer, the task for the whole group); its items run the group's
// operations on the member's cell captured when the menu was built.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

#include "app/run_context.h"
#include "app/settings.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/view_slot_menu.h"

namespace vt::group {

namespace {

// The runner of a menu built on member column c at grid row `row`: every item acts on that cell
// and that member, wherever the cursor went in between. Repeat booking copies into later days of
// the member (the shown day is not among them), so the group is not reloaded; the removal dialog
// takes the member of the cursor's column, which is this one.
SlotMenuRunner runnerFor(int c, int row) {
  ColumnSlotRunner r = columnSlotRunner(parts(), c, row);
  r.before = [c, row] {
    if (parts().cursorColumn() != c || parts().cursorRow() != row) parts().JUMPTOAPPT(c, row);
    makeCursorMemberCurrent(c);
  };
  r.find = [](const std::string& key) { GROUPBUTTONMANAGER(parts().buttons.find, key); };
  return columnSlotRunner(std::move(r));
}

SlotMenuFacts groupSlotFacts(int c) {
  SlotMenuFacts f = columnSlotFacts(parts(), c, groupPasteBuffer().label(settings().cClientLabel));
  f.date = currentPosition().Schedule_Date;
  f.addAppointmentShortcut = false;
  f.groupTask = true;
  // The move rule only where its items may be offered: on a locked day it would clink.
  if (parts().column(c) && offersMoves(f) && c == parts().cursorColumn()) {
    f.mayMoveUp = OKTOMOVE(2);
    f.mayMoveDown = OKTOMOVE(4);
  }
  return f;
}

// The pressed member becomes the current person, by name as well as by code, so that the repeat
// booking, titles and printouts name the person whose day it is. Shift on a booked row presses the
// client-data button for a user who may edit.
SlotPress slotPress() {
  return {.facts = groupSlotFacts,
          .runner = runnerFor,
          .clickAtPress = true,
          .afterJump = makeCursorMemberCurrent,
          .shiftNeedsEditRights = true,
          .note = "group slot menu"};
}

}  // namespace

MenuModel groupSlotMenu(int c) { return columnSlotMenu(slotPress(), c); }

void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift) {
  columnSlotOptions(parts(), pos, c, clickedRow, shift, slotPress());
}

}  // namespace vt::group
