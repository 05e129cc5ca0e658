// The daily view's one-entry edits: the column core's edits on the cursor row, stored at once.

#include "views/daily/daily_edits.h"

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/day_grid.h"
#include "views/daily/slot_options.h"
#include "views/common/ui/slot_summary_window.h"

#include <cstdlib>

namespace vt {

namespace {

struct Shown {
  ScheduleColumn* column = nullptr;
  const ColumnContext* context = nullptr;
  explicit operator bool() const { return column && context && context->settings; }
  const ColumnSettings& s() const { return *context->settings; }
};

Shown shown() { return {dailyColumn(), dailyContext()}; }

void play(EditCue cue) {
  switch (cue) {
    case EditCue::Clink: CLINK(); break;
    case EditCue::Ding: DING(); break;
    case EditCue::Whistle: WHISTLE(); break;
    case EditCue::Click: CLICK(); break;
    case EditCue::None: break;
  }
}

// Stores the day; redraws when stored (a refused store has shown the day as stored already).
bool store() {
  bool stored = SAVEDAILYSCHEDULE() == StoreOutcome::Stored;
  if (stored) dayBrowserRefreshAll();
  return stored;
}

int argInt(const OperationArgs& args, size_t i, int fallback = 0) {
  return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
}

// A question with the refresh paused, so that the day cannot change under it.
bool askWhilePaused(const Shown& d, const std::string& text) {
  if (d.context->view) d.context->view->pauseRefresh();
  bool yes = ISCONFIRMED(MainWindow, text);
  if (d.context->view) d.context->view->resumeRefresh();
  return yes;
}

}  // namespace

PasteBuffer& dailyPasteBuffer() {
  static PasteBuffer buffer;
  return buffer;
}

bool ISCLAIMED() {
  Shown d = shown();
  return d && isClaimedRow(*d.column, dayBrowserRow());
}

void clearAppointment(bool confirm) {
  Shown d = shown();
  if (!d) return;
  int row = dayBrowserRow();
  ScheduleColumn& c = *d.column;
  // A claimed entry stays: clearing or cutting it would lose the claim mark, and a paste of it
  // could be claimed a second time.
  if (isClaimedRow(c, row)) return void(CLINK());
  if (row < 1 || row > static_cast<int>(c.rows.size()) || c.rows[static_cast<size_t>(row - 1)].isFree())
    return void(DING());
  if (columnLockStatus(c) > 1) return void(CLINK());
  std::string word = slotTypeWord(c.rows[static_cast<size_t>(row - 1)].key, d.s());
  if (!ISSHIFTKEY() && confirm && settings().Confirm_Deletes &&
      !askWhilePaused(d, "Are You Sure You Want to|Clear this " + word + "?"))
    return;
  play(clearEntry(c, row));
  store();
}

bool cutAndPaste(int mode, std::string* label) {
  Shown d = shown();
  PasteBuffer& buffer = dailyPasteBuffer();
  if (!d) return buffer.holds();
  int row = dayBrowserRow();
  switch (mode) {
    case 1:
      buffer.take(*d.column, row);
      clearAppointment(false);
      break;
    case 2:
      buffer.take(*d.column, row);
      CLICK();
      break;
    case 3:
      if (!pasteEntry(*d.column, d.s(), row, buffer, runState().cUserName, d.context->clients)) {
        WHISTLE();
        return false;
      }
      store();
      break;
    default:
      if (buffer.holds() && label) *label = buffer.label(settings().cClientLabel);
      break;
  }
  return buffer.holds();
}

void CHANGEAPPOINTMENTSTATUS(int row, std::string_view code) {
  Shown d = shown();
  if (!d) return;
  setEntryStatus(*d.column, d.s(), row, code, runState().cUserName, d.context->clients);
  // A refused status was not stored: no ding, the day shows what is stored.
  if (store()) DING();
}

void SUBMITEZCLAIM(int row) {
  Shown d = shown();
  if (!d || row < 1 || row > static_cast<int>(d.column->rows.size())) return;
  const SlotRecord& slot = d.column->rows[static_cast<size_t>(row - 1)];
  if (d.context->view) d.context->view->pauseRefresh();
  bool submitted = runDailyOperation("SENTTOEZCLAIM", {slot.key, DTOS(d.column->date), slot.notes});
  if (d.context->view) d.context->view->resumeRefresh();
  if (!submitted) return;
  markEntryClaimed(*d.column, d.s(), row, runState().cUserName, d.context->clients);
  if (store())
    DING();
  else
    ALERTBOX(MainWindow, std::string(kClaimNotStoredText));
}

namespace {

// Opens an editor by name on the row with the refresh paused; true when the user saved.
bool runEditor(const Shown& d, const char* name, int row) {
  if (d.context->view) d.context->view->pauseRefresh();
  bool saved = runDailyOperation(name, {"MainWindow", "0", std::to_string(row)});
  if (d.context->view) d.context->view->resumeRefresh();
  return saved;
}

// The availability check when it is on; a refusal shows the day as stored.
bool availableOrReloaded(int row) {
  if (!settings().lVerifyAvailability || VERIFYAVAILABILITY(row)) return true;
  LOADDAILYSCHEDULE(5);
  return false;
}

void insertEntry(const char* editor) {
  Shown d = shown();
  if (!d) return;
  int row = dayBrowserRow();
  if (!runEditor(d, editor, row) || !availableOrReloaded(row)) return;
  store();
}

}  // namespace

bool VERIFYAVAILABILITY(int row) {
  Shown d = shown();
  if (!d || row < 1 || row > static_cast<int>(d.column->rows.size())) return false;
  const SlotRecord& slot = d.column->rows[static_cast<size_t>(row - 1)];
  DEBUG("Verifying Daily Slot Availability", "G+/N");
  std::optional<std::string> stored = d.context->store->readDay(d.column->personCode, d.column->date);
  if (rowsStillFree(stored, d.s(), row, entryRowCount(*d.column, d.s(), row), slot.key)) return true;
  if (commonServices().textBox) commonServices().textBox(MainWindow, std::string(kTimeTakenText), 3);
  return false;
}

void EDITMANAGER_() {
  Shown d = shown();
  if (!d) return;
  int row = dayBrowserRow();
  if (row < 1 || row > static_cast<int>(d.column->rows.size())) return;
  const SlotRecord& slot = d.column->rows[static_cast<size_t>(row - 1)];
  dayrec::KeyKind kind = dayrec::keyKind(slot.key);
  const Settings& s = settings();
  if (s.IsViewOnly && slot.isFree()) return void(CLINK());
  if (kind == dayrec::KeyKind::Break) return void(CLINK());
  int lock = columnLockStatus(*d.column);
  if (lock > 1) return ALERTBOX(MainWindow, std::string(kNoChangesText));
  if (kind == dayrec::KeyKind::Task || (slot.isFree() && s.DoubleClickTask)) {
    if (runEditor(d, "EDITATASK", row)) store();
    return;
  }
  if (lock > 0) return ALERTBOX(MainWindow, noClientAppointmentsText(s.cClientLabel));
  if (!runEditor(d, "EDITAPPOINTMENT", row) || !availableOrReloaded(row)) return;
  store();
}

void INSERTAPPOINTMENT() { insertEntry("EDITAPPOINTMENT"); }
void INSERTTASK() { insertEntry("EDITATASK"); }

void INSERTBREAK(int position) {
  Shown d = shown();
  if (!d) return;
  bool inserted = false;
  play(insertBreak(*d.column, d.s(), dayBrowserRow(), position, runState().cUserName, inserted));
  if (inserted) store();
}

std::string noClientAppointmentsText(const std::string& clientLabel) {
  return "No " + clientLabel + " Appointments Accepted|for this Day and Location!";
}

void installDailyEdits() {
  setViewOperation("EDITMANAGER", 1, [](const OperationArgs&, std::string*) {
    EDITMANAGER_();
    return true;
  });
  setViewOperation("INSERTAPPOINTMENT", 1, [](const OperationArgs&, std::string*) {
    INSERTAPPOINTMENT();
    return true;
  });
  setViewOperation("INSERTTASK", 1, [](const OperationArgs&, std::string*) {
    INSERTTASK();
    return true;
  });
  setViewOperation("INSERTBREAK", 1, [](const OperationArgs& a, std::string*) {
    INSERTBREAK(argInt(a, 0));
    return true;
  });
  setViewOperation("VERIFYAVAILABILITY", 1, [](const OperationArgs& a, std::string*) {
    return VERIFYAVAILABILITY(argInt(a, 0));
  });
  setViewOperation("OKTOMOVE", 1, [](const OperationArgs& a, std::string*) {
    Shown d = shown();
    return d && mayMoveEntry(*d.column, d.s(), dayBrowserRow(), argInt(a, 0));
  });
  setViewOperation("MOVEAPPOINTMENTUP", 1, [](const OperationArgs&, std::string*) {
    Shown d = shown();
    if (!d) return false;
    moveEntryUp(*d.column, d.s(), dayBrowserRow());
    if (store()) dayBrowserSkip(-1);
    return true;
  });
  setViewOperation("MOVEAPPOINTMENTDOWN", 1, [](const OperationArgs&, std::string*) {
    Shown d = shown();
    if (!d) return false;
    moveEntryDown(*d.column, d.s(), dayBrowserRow());
    if (store()) dayBrowserSkip(1);
    return true;
  });
  setViewOperation("STRETCHAPPOINTMENT", 1, [](const OperationArgs&, std::string*) {
    Shown d = shown();
    if (!d) return false;
    stretchEntry(*d.column, d.s(), dayBrowserRow(), d.context->clients);
    store();
    return true;
  });
  setViewOperation("COMPRESSAPPOINTMENT", 1, [](const OperationArgs&, std::string*) {
    Shown d = shown();
    if (!d) return false;
    EditCue cue = shortenEntry(*d.column, d.s(), dayBrowserRow(), d.context->clients);
    if (cue != EditCue::None) {
      play(cue);
      return false;
    }
    store();
    return true;
  });
  setViewOperation("CUTANDPASTE", 1, [](const OperationArgs& a, std::string* label) {
    return cutAndPaste(argInt(a, 0), label);
  });
  setViewOperation("CLEARAPPOINTMENT", 1, [](const OperationArgs& a, std::string*) {
    clearAppointment(a.empty() || a[0] != "0");
    return true;
  });
  setViewOperation("CHANGEAPPOINTMENTSTATUS", 1, [](const OperationArgs& a, std::string*) {
    CHANGEAPPOINTMENTSTATUS(argInt(a, 0), a.size() > 1 ? std::string_view(a[1]) : std::string_view());
    return true;
  });
  setViewOperation("SUBMITEZCLAIM", 1, [](const OperationArgs& a, std::string*) {
    SUBMITEZCLAIM(argInt(a, 0));
    return true;
  });
  setViewOperation("ISCLAIMED", 1, [](const OperationArgs&, std::string*) { return ISCLAIMED(); });
  setDailyOperation("DISPLAYCLIENTSUMMARY", [](const OperationArgs&, std::string*) {
    displaySlotSummary(MainWindow, cursorSlot());
    return true;
  });
  installSlotOptions();
}

}  // namespace vt
