#pragma once
// The daily view's slot menu: its facts from the daily column and the cursor, and SLOTOPTIONS,
// which places the cursor on the clicked entry and pops the menu up.

#include "platform/gui/geometry.h"
#include "views/common/ui/slot_menu.h"

namespace vt {

// The slot menu facts of a row of the daily column.
SlotMenuFacts dailySlotFacts(int row);
// The daily view's slot menu of a row, with the daily view's operations as its actions.
MenuModel dailySlotMenu(int row);
// The right click on the day grid at pos (from the browse's lower-left corner) on a grid row.
void SLOTOPTIONS(Pos pos, int clickedRow);
// Installs SLOTOPTIONS in the daily operations.
void installSlotOptions();

}  // namespace vt
