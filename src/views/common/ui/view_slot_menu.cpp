// The week's and the group's slot-menu facts and runner.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/view_slot_menu.h"

#include <cstdlib>

#include "app/prefs.h"
#include "app/process_events.h"
#include "app/settings.h"
#include "platform/gui/menu.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/schedule_column.h"
#include "views/common/ui/column_window.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {

namespace {

// The view's own edits of the cell; the repeat booking and the mail are the program's.
bool isColumnEdit(const std::string& name) {
  return actsOnTheDay(name) && name != "SCHEDULEFORWARD" && name != "REQUESTEMAILCONFIRM";
}

}  // namespace

SlotMenuFacts columnSlotFacts(int view, int columnNumber, const std::string& owner, const ScheduleColumn* column,
                              int row, int lockStatus, const std::string& pasteLabel) {
  const Settings& s = settings();
  SlotMenuFacts f;
  f.settings = &s;
  f.viewOnly = s.IsViewOnly;
  f.showShortcuts = prefs().Show_ShortCuts;
  f.today = Date::today();
  f.view = view;
  f.column = columnNumber;
  f.owner = owner;
  f.row = row;
  f.pasteLabel = pasteLabel;
  if (!column) return f;
  f.date = column->date;
  f.location = column->location;
  f.lockStatus = lockStatus;
  if (row < 1 || row > int(column->rows.size())) return f;
  const SlotRecord& slot = column->rows[size_t(row - 1)];
  f.key = slot.key;
  f.length = slot.length;
  f.statusCode = slot.statusCode;
  f.closed = slot.closed;
  return f;
}

SlotMenuRunner columnSlotRunner(ColumnSlotRunner r) {
  return [r = std::move(r)](bool click, const std::string& name, const OperationArgs& args) {
    if (click) CLICK();
    const ScheduleColumn* column = r.data ? r.data() : nullptr;
    if (!column) return;
    if (actsOnTheDay(name) && r.stillOffered && !r.stillOffered(name, args)) return;
    if (r.before) r.before();
    const SlotRecord& slot = r.offered;
    if (isColumnEdit(name)) {
      runViewOperationOrRefuse(name, r.view, r.column, name.c_str(), args);
    } else if (name == "BUTTONMANAGER") {
      if (r.find) r.find(slot.key);
    } else if (name == "DISPLAYCLIENTSUMMARY") {
      displaySlotSummary(r.window, slot);
    } else if (name == "UPDATECLIENTDATABASE") {
      UPDATECLIENTDATABASE(r.window, true, slot.key);
    } else if (r.other) {
      r.other(name, args);
    } else {
      runDailyOperation(name, args);
    }
  };
}

SlotMenuFacts columnSlotFacts(const ColumnWindow& w, int c, const std::string& pasteLabel) {
  const ScheduleColumn* col = w.column(c);
  return columnSlotFacts(w.viewNumber, c, w.windowName, col, w.cursorRow(), col ? w.LOCKSTATUS(c) : 0, pasteLabel);
}

ColumnSlotRunner columnSlotRunner(ColumnWindow& w, int c, int row) {
  ColumnSlotRunner r;
  r.view = w.viewNumber;
  r.column = c;
  r.row = row;
  r.window = w.window;
  r.data = [&w, c] { return w.column(c); };
  // The days the menu is offered on: its column's, and those a day move may go to.
  std::vector<std::pair<int, OfferedDay>> days;
  for (int d : {c - 1, c, c + 1})
    if (const ScheduleColumn* col = w.column(d)) days.emplace_back(d, OfferedDay(*col));
  r.stillOffered = [&w, c, days](const std::string& name, const OperationArgs& args) {
    auto offeredIn = [&w, &days](int d) {
      ScheduleColumn* col = w.column(d);
      const ColumnContext* context = w.contextOf(d);
      for (const auto& [n, offered] : days)
        if (n == d && col && context) return stillOffered(offered, *col, *context);
      return true;
    };
    if (!offeredIn(c)) return false;
    return name != "MOVEAPPOINTMENTDAY" || offeredIn(c + (!args.empty() && args[0] == "-1" ? -1 : 1));
  };
  if (const ScheduleColumn* col = w.column(c); col && row >= 1 && row <= int(col->rows.size()))
    r.offered = col->rows[size_t(row - 1)];
  return r;
}

bool offersMoves(const SlotMenuFacts& f) {
  return !f.viewOnly && !f.key.empty() && f.lockStatus < 2 && f.showShortcuts;
}

MenuModel columnSlotMenu(const SlotPress& press, int c) {
  const SlotMenuFacts f = press.facts(c);
  return slotMenuModel(f, press.runner(c, f.row));
}

void columnSlotOptions(ColumnWindow& w, Pos pos, int c, int clickedRow, bool shift, const SlotPress& press) {
  Browse* b = w.browse;
  if (!b) return;
  // The time column only dings; the cursor stays.
  if (c < 1 || !w.column(c)) return void(DING());
  if (press.clickAtPress) CLICK();
  b->colPos = c + 1;
  if (clickedRow >= 1) b->moveCursorBy(clickedRow - b->cargo);
  // A closed row opens no menu; the jump puts the cursor on the nearest row inside the hours.
  const bool closed = w.cursorSlot().closed;
  w.JUMPTOCELL(c + 1);
  if (press.afterJump) press.afterJump(c);
  if (closed) return;
  const SlotRecord& slot = w.cursorSlot();
  if (shift && !slot.isFree() && !(press.shiftNeedsEditRights && settings().IsViewOnly))
    return w.pressButton(w.buttons.clientData);
  MenuModel model = columnSlotMenu(press, c);
  if (model.items.empty()) return;
  if (press.clickAtPress) model.clickOnOpen = false;  // the press has clicked already
  Menu menu;
  fillMenu(menu, model);
  if (!press.note) return void(menu.popUp(b, pos, 1));
  noteProcessEvent(press.note);
  menu.popUpPreselected(b, pos, 1);
}

void installSlotOptions(int view, std::function<void(Pos pos, int c, int clickedRow, bool shift)> options) {
  auto arg = [](const OperationArgs& args, size_t i) { return i < args.size() ? std::atoi(args[i].c_str()) : 0; };
  setViewOperation("SLOTOPTIONS", view,
                   ViewOperation([options = std::move(options), arg](int c, const OperationArgs& a, std::string*) {
                     options({arg(a, 0), arg(a, 1)}, c, arg(a, 2), ISSHIFTKEY());
                     return true;
                   }));
}

}  // namespace vt
