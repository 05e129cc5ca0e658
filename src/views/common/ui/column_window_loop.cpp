// The keys and the loop of the week and the group window.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/column_window_loop.h"

#include "app/process_events.h"
#include "app/user_list.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/keys.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/column_window.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {

// The view's own rows are asked first and the shared switch second, so a view can replace a shared
// row by answering for it.
bool runColumnKey(ColumnWindow& w, DailyKey action, const ColumnKeys& keys) {
  if (action == DailyKey::None) return false;
  // Made before the cursor is read and kept until whichever return is taken, so no refresh falls
  // between reading the column and slot and carrying out the key.
  RefreshPaused paused;
  const int c = w.cursorColumn();
  const int view = w.viewNumber;
  const SlotRecord slot = w.cursorSlot();
  // Only an empty answer falls through to the shared rows; an answer of false is final too and
  // sends the key on to its control.
  if (keys.own)
    if (const std::optional<bool> answer = keys.own(action, slot)) return *answer;
  switch (action) {
    case DailyKey::PressFind: w.pressButton(w.buttons.find); return true;
    case DailyKey::PressClientData: w.pressButton(w.buttons.clientData); return true;
    case DailyKey::ActiveUsers:
      if (tables::WorkArea* schedule = dataTables().find(kScheduleAlias)) DISPLAYACTIVEUSERS(*schedule, w.window);
      return true;
    case DailyKey::Help: oHelpSystem().showContents(); return true;
    case DailyKey::Clink: CLINK(); return true;
    // These three go through the view's move rule, and Stretch passes 4 like Move Down because it
    // also reaches one row further down. Compress takes no new row and calls its operation
    // directly.
    case DailyKey::MoveUp: keys.move(2, "MOVEAPPOINTMENTUP", "Move Up"); return true;
    case DailyKey::MoveDown: keys.move(4, "MOVEAPPOINTMENTDOWN", "Move Down"); return true;
    case DailyKey::Stretch: keys.move(4, "STRETCHAPPOINTMENT", "Stretch"); return true;
    case DailyKey::Compress: runViewOperationOrRefuse("COMPRESSAPPOINTMENT", view, c, "Shorten"); return true;
    case DailyKey::Clear: runViewOperationOrRefuse("CLEARAPPOINTMENT", view, c, "Clear"); return true;
    // The text argument picks the mode: 1 cuts, 2 copies, 3 pastes. The wrapper in
    // setViewOperation refuses 1 and 3 to a view-only user, while 2 still runs.
    case DailyKey::Cut: runViewOperationOrRefuse("CUTANDPASTE", view, c, "Cut and Paste", {"1"}); return true;
    case DailyKey::Copy: runViewOperationOrRefuse("CUTANDPASTE", view, c, "Cut and Paste", {"2"}); return true;
    case DailyKey::Paste: runViewOperationOrRefuse("CUTANDPASTE", view, c, "Cut and Paste", {"3"}); return true;
    case DailyKey::ClipAddress:
      CLICK();
      CLIPADDRESS(slot);
      return true;
    case DailyKey::Summary:
      CLICK();
      displaySlotSummary(w.window, slot);
      return true;
    case DailyKey::Mail:
      CLICK();
      SENDCLIENTMAIL(slot, w.window);
      return true;
    case DailyKey::PrintClient:
      CLICK();
      PRINTCLIENTDATA(slot);
      return true;
    case DailyKey::UpdateClient:
      CLICK();
      UPDATECLIENTDATABASE(w.window, true, slot.key);
      return true;
    default: return false;  // not a row of the view's table
  }
}

void runColumnWindow(ColumnWindow& w, QWidget* oLastWindow, const ViewLoopHooks& hooks, const char* note,
                     std::function<bool(DailyKey action)> runKey) {
  w.window->show();
  // After Esc the main procedure hands the window back to itself: it stays shown.
  if (oLastWindow && oLastWindow != w.window) oLastWindow->hide();
  w.firstCall = false;
  w.focusBrowse();
  // Pairs with the pause after runViewLoop: the refresh starts once the window is shown and
  // focused, and stops before control returns to the caller.
  AUTOREFRESHRESUME();
  noteProcessEvent(note);

  // The loop borrows `w` and `hooks` by reference and pointer, which holds because runViewLoop
  // returns before this function does.
  ViewLoop loop;
  loop.view = w.viewNumber;
  loop.window = w.window;
  loop.hooks = &hooks;
  loop.claimedKeys = {ALT("D"), ALT("F"), ALT("I")};
  loop.moveToHour = [&w](int hour) { w.MOVETOCURRENTHOUR(hour); };
  loop.cursorFacts = [&w] { return w.cursorFacts(); };
  loop.runKey = std::move(runKey);
  // The browse is tested on each call, so a window without one simply shows no marks.
  loop.showMarks = [&w] {
    if (w.browse) showScrollMarks(w.scrollMarks, *w.browse, LastAppointment());
  };
  runViewLoop(loop);
  AUTOREFRESHPAUSE();
}

}  // namespace vt
