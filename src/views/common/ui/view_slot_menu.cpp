// The week's and the group's slot-menu facts and runner.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/view_slot_menu.h"

#include "app/prefs.h"
#include "app/settings.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_column.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {

namespace {

bool isColumnEdit(const std::string& name) {
  for (const char* edit : {"EDITMANAGER", "CLEARAPPOINTMENT", "MOVEAPPOINTMENTUP", "MOVEAPPOINTMENTDOWN",
                           "MOVEAPPOINTMENTDAY", "STRETCHAPPOINTMENT", "COMPRESSAPPOINTMENT", "CUTANDPASTE",
                           "INSERTAPPOINTMENT", "INSERTTASK", "INSERTBREAK", "CHANGEAPPOINTMENTSTATUS",
                           "SUBMITEZCLAIM"})
    if (name == edit) return true;
  return false;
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
    if (r.before) r.before();
    static const SlotRecord none;
    const SlotRecord& slot =
        r.row >= 1 && r.row <= int(column->rows.size()) ? column->rows[size_t(r.row - 1)] : none;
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

}  // namespace vt
