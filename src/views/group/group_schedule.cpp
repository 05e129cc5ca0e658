// GROUPSCHEDULE: entering the group view, its event loop with the key table, and leaving it.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_schedule.h"

#include <algorithm>

#include "app/prefs.h"
#include "app/process_events.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "app/user_list.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "print/group_sheet.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/group/group_parts.h"
#include "views/group/group_rules.h"

namespace vt {

namespace group {

namespace {

// A move of the cursor's entry, when the group's rule allows it.
void moveIf(int direction, const char* name, const char* what) {
  if (OKTOMOVE(direction))
    runViewOperationOrRefuse(name, 3, parts().cursorColumn(), what);
  else
    CLINK();
}

// Carries out a key's row; false when the key goes on to its control. The refresh stays paused
// while it runs.
bool runKey(DailyKey action) {
  if (action == DailyKey::None) return false;
  RefreshPaused paused;
  GroupParts& p = parts();
  const int c = parts().cursorColumn();
  const SlotRecord slot = parts().cursorSlot();
  switch (action) {
    case DailyKey::None:
    case DailyKey::MoveLeft:
    case DailyKey::MoveRight: return false;  // not rows of the group's table
    case DailyKey::JumpToDate:
      if (!GETSCHEDULEDATE()) return false;
      showGroupName();
      LOADGROUPSCHEDULE(1);
      if (p.browse) p.browse->setFocus();
      DING();
      return true;
    case DailyKey::PressFind: GROUPBUTTONMANAGER(p.buttons.find); return true;
    case DailyKey::PressClientData: GROUPBUTTONMANAGER(p.buttons.clientData); return true;
    case DailyKey::ActiveUsers:
      if (tables::WorkArea* schedule = dataTables().find(kScheduleAlias)) DISPLAYACTIVEUSERS(*schedule, GroupWindow);
      return true;
    case DailyKey::Help: oHelpSystem().showContents(); return true;
    case DailyKey::Clink: CLINK(); return true;
    case DailyKey::MoveUp: moveIf(2, "MOVEAPPOINTMENTUP", "Move Up"); return true;
    case DailyKey::MoveDown: moveIf(4, "MOVEAPPOINTMENTDOWN", "Move Down"); return true;
    case DailyKey::Stretch: moveIf(4, "STRETCHAPPOINTMENT", "Stretch"); return true;
    case DailyKey::Compress: runViewOperationOrRefuse("COMPRESSAPPOINTMENT", 3, c, "Shorten"); return true;
    case DailyKey::DumpPasteBuffer:
      runViewOperationOrRefuse("CUTANDPASTE", 3, c, "Cut and Paste", {"99"});
      return true;
    case DailyKey::Clear: runViewOperationOrRefuse("CLEARAPPOINTMENT", 3, c, "Clear"); return true;
    case DailyKey::Cut: runViewOperationOrRefuse("CUTANDPASTE", 3, c, "Cut and Paste", {"1"}); return true;
    case DailyKey::Copy: runViewOperationOrRefuse("CUTANDPASTE", 3, c, "Cut and Paste", {"2"}); return true;
    case DailyKey::Paste: runViewOperationOrRefuse("CUTANDPASTE", 3, c, "Cut and Paste", {"3"}); return true;
    case DailyKey::ClipAddress:
      CLICK();
      CLIPADDRESS(slot);
      return true;
    case DailyKey::Summary:
      CLICK();
      displaySlotSummary(GroupWindow, slot);
      return true;
    case DailyKey::Mail:
      CLICK();
      SENDCLIENTMAIL(slot, GroupWindow);
      return true;
    case DailyKey::PrintClient:
      CLICK();
      PRINTCLIENTDATA(slot);
      return true;
    case DailyKey::UpdateClient:
      CLICK();
      UPDATECLIENTDATABASE(GroupWindow, true, slot.key);
      return true;
    case DailyKey::FindClient: GROUPBUTTONMANAGER(p.buttons.find, slot.key); return true;
  }
  return false;
}

void showMarks() {
  GroupParts& p = parts();
  if (p.browse) showScrollMarks(p.scrollMarks, *p.browse, LastAppointment());
}

}  // namespace

ScheduleColumn* shownColumn(int c) { return parts().column(c); }

void reloadGroup(int mode) {
  if (parts().window) LOADGROUPSCHEDULE(mode);
}

ShownGroup shownGroupNow() {
  ShownGroup shown;
  shown.group = prefs().nActiveGroup;
  for (int c = 1; ScheduleColumn* col = parts().column(c); ++c) {
    shown.members.push_back(*col);
    shown.headers.push_back({personOf(c), col->location, col->locationLocked, col->dayLocked});
  }
  return shown;
}

void PDAGROUP() {
  makeCursorMemberCurrent(parts().cursorColumn());
  runDailyOperation("PDAEXPORT");
}

}  // namespace group

GroupViewHooks& groupViewHooks() {
  static GroupViewHooks hooks;
  return hooks;
}

QWidget* GROUPSCHEDULE(QWidget* oLastWindow) {
  using namespace group;
  GroupParts& p = parts();
  Prefs& prefsNow = prefs();
  CurrentPosition& pos = currentPosition();
  // Without a group there is nothing to show: back to the daily view.
  if (settings().aGroupCodes.empty()) {
    CLINK();
    prefsNow.nCurrentView = 1;
    return oLastWindow;
  }
  int target = 1;
  if (p.firstCall) {
    SETUPGROUPVIEW();
  } else {
    // Every return reloads the group; days whose stored version a column shows are not read again.
    LOADGROUPSCHEDULE(1);
    target = FINDGROUP(pos.Person_Code);
  }
  parts().JUMPTOAPPT(target, nLastPeriod);
  p.window->show();
  // After Esc the main procedure hands the group window back to itself: it stays shown.
  if (oLastWindow && oLastWindow != p.window) oLastWindow->hide();
  p.firstCall = false;
  if (p.browse) p.browse->setFocus();
  AUTOREFRESHRESUME();
  noteProcessEvent("group view");

  ViewLoop loop;
  loop.view = 3;
  loop.window = p.window;
  loop.hooks = &groupViewHooks();
  loop.claimedKeys = {ALT("D"), ALT("F"), ALT("I")};
  loop.moveToHour = [](int hour) { parts().MOVETOCURRENTHOUR(hour); };
  loop.cursorFacts = [] { return parts().cursorFacts(); };
  loop.runKey = runKey;
  loop.showMarks = showMarks;
  runViewLoop(loop);

  AUTOREFRESHPAUSE();
  nLastPeriod = parts().cursorRow();
  makeCursorMemberCurrent(parts().cursorColumn());
  UPDATEPERSONMENU();
  return p.window;
}

}  // namespace vt
