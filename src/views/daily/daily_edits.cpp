// The daily view's one-entry edits: the schedule views' edits on the cursor row of the day grid.

#include "views/daily/daily_edits.h"

#include "ui/common/display.h"
#include "views/common/column_edit.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_edits.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/daily/day_grid.h"
#include "views/daily/slot_options.h"

#include <cstdlib>

namespace vt {

namespace {

// The daily view's cell: its one column, on the given row (the cursor row by default).
EditCell dailyCell(int row) {
  EditCell c;
  c.column = dailyColumn();
  c.context = dailyContext();
  c.row = row;
  c.parent = MainWindow;
  c.parentName = "MainWindow";
  c.editorColumn = 0;
  c.buffer = &dailyPasteBuffer();
  c.shown = {c.column};
  c.redraw = dayBrowserRefreshAll;
  c.reloadShown = [] { LOADONEDAYSCHEDULE(5); };
  c.skip = dayBrowserSkip;
  return c;
}

EditCell cursorCell() { return dailyCell(dayBrowserRow()); }

}  // namespace

PasteBuffer& dailyPasteBuffer() {
  static PasteBuffer buffer;
  return buffer;
}

bool ISCLAIMED() { return ISCLAIMED(cursorCell()); }
void clearAppointment(bool confirm) { clearAppointment(cursorCell(), confirm); }
bool cutAndPaste(int mode, std::string* label) { return cutAndPaste(cursorCell(), mode, label); }
void CHANGEAPPOINTMENTSTATUS(int row, std::string_view code) { CHANGEAPPOINTMENTSTATUS(dailyCell(row), code); }
void SUBMITEZCLAIM(int row) { SUBMITEZCLAIM(dailyCell(row)); }
bool VERIFYAVAILABILITY(int row) { return VERIFYAVAILABILITY(dailyCell(row)); }
void EDITMANAGER_() { EDITMANAGER_(cursorCell()); }
void INSERTAPPOINTMENT() { INSERTAPPOINTMENT(cursorCell()); }
void INSERTTASK() { INSERTTASK(cursorCell()); }
void INSERTBREAK(int position) { INSERTBREAK(cursorCell(), position); }

void installDailyEdits() {
  installViewEdits(1, [](int) { return cursorCell(); });
  setViewOperation("OKTOMOVE", 1, [](const OperationArgs& a, std::string*) {
    EditCell c = cursorCell();
    return c && mayMoveEntry(*c.column, c.settings(), c.row, a.empty() ? 0 : std::atoi(a[0].c_str()));
  });
  setDailyOperation("DISPLAYCLIENTSUMMARY", [](const OperationArgs&, std::string*) {
    displaySlotSummary(MainWindow, cursorSlot());
    return true;
  });
  installSlotOptions();
}

}  // namespace vt
