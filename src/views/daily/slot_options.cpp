// SLOTOPTIONS: the daily view's slot menu on a right click of the day grid.

#include "views/daily/slot_options.h"

#include "app/prefs.h"
#include "app/settings.h"
#include "platform/gui/browse.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/daily/daily_edits.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"

#include <algorithm>
#include <cstdlib>

namespace vt {

namespace {

// A missing argument and text that is no number both give 0.
int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

// The names listed here call their functions directly and win over an operation installed under
// the same name. Other names go to view 1's operations if one is installed there, else to the
// daily operations.
void runNamed(const std::string& name, const OperationArgs& args) {
  if (name == "CLEARAPPOINTMENT") return CLEARAPPOINTMENT();
  if (name == "MOVEAPPOINTMENTUP") return MOVEAPPOINTMENTUP();
  if (name == "MOVEAPPOINTMENTDOWN") return MOVEAPPOINTMENTDOWN();
  if (name == "STRETCHAPPOINTMENT") return STRETCHAPPOINTMENT();
  if (name == "COMPRESSAPPOINTMENT") return COMPRESSAPPOINTMENT();
  if (name == "CUTANDPASTE") return CUTANDPASTE(argInt(args, 0));
  if (name == "EDITMANAGER") return EDITMANAGER();
  // The client code is the second argument; with fewer than two, an empty one is passed.
  if (name == "BUTTONMANAGER") return BUTTONMANAGER(mainButtons().FindButton, args.size() > 1 ? args[1] : "");
  if (hasViewOperation(name, 1)) {
    runViewOperation(name, 1, 1, args);
    return;
  }
  runDailyOperation(name, args);
}

// The daily view's runner of a menu built on `offered`, the day as the menu was built on it, and
// `slot`, the entry it was built on.
SlotMenuRunner runnerFor(const OfferedDay& offered, const SlotRecord& slot) {
  // Both are captured as copies, since the action runs later, when the row may have been reloaded
  // or the column may be gone. For the same reason the column and the context are fetched anew
  // inside.
  return [offered, slot](bool click, const std::string& name, const OperationArgs& args) {
    if (click) CLICK();
    ScheduleColumn* column = dailyColumn();
    const ColumnContext* context = dailyContext();
    if (!column || !context) return;
    // An action on the day is dropped when the day no longer matches the one the menu was built
    // on; the click has already sounded by then.
    if (actsOnTheDay(name) && !stillOffered(offered, *column, *context)) return;
    // The summary shows the entry the menu was built on, whatever the row holds now.
    if (name == "DISPLAYCLIENTSUMMARY") return displaySlotSummary(MainWindow, slot);
    runNamed(name, args);
  };
}

}  // namespace

// Fills the facts in stages: settings and today's date first, then the column's, then the row's.
// Without a column or with a row out of range it stops early, and the key stays empty as on a free
// row.
SlotMenuFacts dailySlotFacts(int row) {
  SlotMenuFacts f;
  ScheduleColumn* column = dailyColumn();
  const Settings& s = settings();
  f.settings = &s;
  f.viewOnly = s.IsViewOnly;
  f.showShortcuts = prefs().Show_ShortCuts;
  f.today = Date::today();
  f.row = row;
  if (!column) return f;
  f.date = column->date;
  f.location = column->location;
  f.lockStatus = columnLockStatus(*column);
  if (row < 1 || row > static_cast<int>(column->rows.size())) return f;
  const SlotRecord& slot = column->rows[static_cast<size_t>(row - 1)];
  f.key = slot.key;
  f.length = slot.length;
  f.statusCode = slot.statusCode;
  f.closed = slot.closed;
  // OKTOMOVE gets a direction but no row, so the cursor should already be on this row, as
  // SLOTOPTIONS arranges.
  f.mayMoveUp = OKTOMOVE(1);
  f.mayMoveDown = OKTOMOVE(2);
  cutAndPaste(0, &f.pasteLabel);
  return f;
}

MenuModel dailySlotMenu(int row) {
  const ScheduleColumn* column = dailyColumn();
  // Stands in for a row out of range. It is static because slot is a reference, and runnerFor
  // copies whichever record it gets.
  static const SlotRecord none;
  const SlotRecord& slot =
      column && row >= 1 && row <= static_cast<int>(column->rows.size()) ? column->rows[size_t(row - 1)] : none;
  return slotMenuModel(dailySlotFacts(row), runnerFor(column ? OfferedDay(*column) : OfferedDay(), slot));
}

void SLOTOPTIONS(Pos pos, int clickedRow) {
  Browse* browse = dayBrowse();
  ScheduleColumn* column = dailyColumn();
  if (!browse || !column) return;
  // The time column only clinks.
  if (browse->columnAt(pos.x) <= 0) return void(CLINK());
  if (clickedRow < 1 || clickedRow > static_cast<int>(column->rows.size())) return;
  // The cursor goes to the entry's first row, and the whole entry is brought into view.
  int first = clickedRow;
  // A negative length is the distance back to the entry's first row: -2 on row 7 leads to row 5.
  long length = column->rows[static_cast<size_t>(first - 1)].length;
  if (length < 0) first = std::max(1, first + static_cast<int>(length));
  // The skip is relative to the cursor. The browse is stabilized before the row and its position
  // on screen are read again.
  dayBrowserSkip(first - dayBrowserRow());
  browse->stabilize();
  int row = dayBrowserRow();
  int n = dailyContext() && dailyContext()->settings ? entryRowCount(*column, *dailyContext()->settings, row) : 0;
  // With the cursor at position 18 of 20 and an entry of 4 rows, the end lies below the screen:
  // the cursor goes down 3 rows, which scrolls the end in, and then back up 3.
  if (n > 1 && browse->rowPos() + n > browse->rowCount()) {
    dayBrowserSkip(n - 1);
    browse->stabilize();
    dayBrowserSkip(1 - n);
    browse->stabilize();
  }
  const SlotRecord& slot = column->rows[static_cast<size_t>(row - 1)];
  if (slot.closed) {
    OFFICEHOURS();
    return;
  }
  // In view-only mode Shift is ignored and the menu is built as usual.
  if (!settings().IsViewOnly && !slot.isFree() && ISSHIFTKEY()) {
    CLICK();
    return DISPLAYCLIENTSUMMARY(MainWindow, slot);
  }
  // Built only now, because its facts rely on the cursor having reached the entry.
  MenuModel model = dailySlotMenu(row);
  if (model.items.empty()) return;
  Menu menu;
  fillMenu(menu, model);
  menu.popUp(browse, pos, 1);
}

void installSlotOptions() {
  setViewOperation("SLOTOPTIONS", 1, [](const OperationArgs& a, std::string*) {
    // A missing row reads as 0, which SLOTOPTIONS turns away.
    SLOTOPTIONS({argInt(a, 0), argInt(a, 1)}, argInt(a, 2));
    return true;
  });
}

}  // namespace vt
