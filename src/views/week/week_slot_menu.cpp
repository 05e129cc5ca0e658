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

namespace vt::week {

namespace {

int argInt(const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; }

bool isWeekEdit(const std::string& name) {
  for (const char* edit : {"EDITMANAGER", "CLEARAPPOINTMENT", "MOVEAPPOINTMENTUP", "MOVEAPPOINTMENTDOWN",
                           "MOVEAPPOINTMENTDAY", "STRETCHAPPOINTMENT", "COMPRESSAPPOINTMENT", "CUTANDPASTE",
                           "INSERTAPPOINTMENT", "INSERTTASK", "INSERTBREAK", "CHANGEAPPOINTMENTSTATUS",
                           "SUBMITEZCLAIM"})
    if (name == edit) return true;
  return false;
}

// The runner of a menu of day column c whose entry stands on `row`: the week's operations on that
// column, the client services with the week window as owner.
SlotMenuRunner runnerFor(int c, int row, Date date) {
  return [c, row, date](bool click, const std::string& name, const OperationArgs& args) {
    if (click) CLICK();
    WeekParts& p = parts();
    const ScheduleColumn* col = column(c);
    static const SlotRecord none;
    const SlotRecord& slot = col && row >= 1 && row <= int(col->rows.size()) ? col->rows[size_t(row - 1)] : none;
    if (isWeekEdit(name)) {
      runViewOperationOrRefuse(name, 2, c, name.c_str(), args);
    } else if (name == "BUTTONMANAGER") {
      WEEKBUTTONMANAGER(p.buttons.find, slot.key, date);
    } else if (name == "DISPLAYCLIENTSUMMARY") {
      displaySlotSummary(WeekWindow, slot);
    } else if (name == "UPDATECLIENTDATABASE") {
      UPDATECLIENTDATABASE(WeekWindow, true, slot.key);
    } else if (name == "SCHEDULEFORWARD") {
      // Copies of a series may fall into the shown week: the days stored anew are read again. A
      // follow-up and the year's copy (no label) do not reload.
      const bool labelled = args.size() > 6 && !args[6].empty();
      if (runDailyOperation(name, args) && labelled) LOADWEEKLYSCHEDULE(4);
    } else {
      runDailyOperation(name, args);
    }
  };
}

}  // namespace

SlotMenuFacts weekSlotFacts(int c) {
  const Settings& s = settings();
  SlotMenuFacts f;
  f.settings = &s;
  f.viewOnly = s.IsViewOnly;
  f.showShortcuts = prefs().Show_ShortCuts;
  f.today = Date::today();
  f.view = 2;
  f.column = c;
  f.owner = "WeekWindow";
  f.statusForEveryAppointment = true;
  f.row = cursorRow();
  f.pasteLabel = weekPasteBuffer().label(s.cClientLabel);
  const ScheduleColumn* col = column(c);
  if (!col) return f;
  f.date = col->date;
  f.location = col->location;
  f.lockStatus = LOCKSTATUS(c);
  if (f.row < 1 || f.row > int(col->rows.size())) return f;
  const SlotRecord& slot = col->rows[size_t(f.row - 1)];
  f.key = slot.key;
  f.length = slot.length;
  f.statusCode = slot.statusCode;
  f.closed = slot.closed;
  // The move rule only where the items may be offered: on a locked day it would clink.
  if (!f.viewOnly && !slot.isFree() && f.lockStatus < 2 && f.showShortcuts) {
    f.mayMoveUp = OKTOMOVE(c, 2);
    f.mayMoveDown = OKTOMOVE(c, 4);
    f.mayMoveLeft = OKTOMOVE(c, 1);
    f.mayMoveRight = OKTOMOVE(c, 3);
  }
  return f;
}

MenuModel weekSlotMenu(int c) {
  const SlotMenuFacts f = weekSlotFacts(c);
  return slotMenuModel(f, runnerFor(c, f.row, f.date));
}

void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift) {
  WeekParts& p = parts();
  Browse* b = p.browse;
  if (!b) return;
  // The time column only dings; the cursor stays.
  if (c < 1 || !column(c)) return void(DING());
  b->colPos = c + 1;
  b->moveCursorBy(clickedRow - b->cargo);
  JUMPTOCELL(c + 1);
  const SlotRecord& slot = cursorSlot();
  if (slot.closed) {
    OFFICEHOURS();
    return;
  }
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
