// GROUPSCHEDULE: entering the group view, its event loop with the key table, and leaving it.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_schedule.h"

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "print/group_sheet.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "views/common/ui/column_window_loop.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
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

// The group's own rows: the jump to another date, the paste buffer on the debug console, the
// find of the cursor's client; no moves to a neighbouring column.
std::optional<bool> ownKey(DailyKey action, const SlotRecord& slot) {
  GroupParts& p = parts();
  switch (action) {
    case DailyKey::MoveLeft:
    case DailyKey::MoveRight: return false;
    case DailyKey::JumpToDate:
      if (!GETSCHEDULEDATE()) return false;
      showGroupName();
      LOADGROUPSCHEDULE(1);
      p.focusBrowse();
      DING();
      return true;
    case DailyKey::DumpPasteBuffer:
      runViewOperationOrRefuse("CUTANDPASTE", 3, p.cursorColumn(), "Cut and Paste", {"99"});
      return true;
    case DailyKey::FindClient: GROUPBUTTONMANAGER(p.buttons.find, slot.key); return true;
    default: return std::nullopt;
  }
}

bool runKey(DailyKey action) { return runColumnKey(parts(), action, {ownKey, moveIf}); }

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
  p.JUMPTOAPPT(target, nLastPeriod);
  runColumnWindow(p, oLastWindow, groupViewHooks(), "group view", runKey);
  nLastPeriod = p.cursorRow();
  makeCursorMemberCurrent(p.cursorColumn());
  UPDATEPERSONMENU();
  return p.window;
}

}  // namespace vt
