// The schedule views' one-entry edits on a cell: the column core's edits with the refusals, the
// questions, the editors and the store around them.

#include "views/common/ui/slot_edits.h"

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "ui/common/busy_indicators.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/day_record.h"
#include "views/common/day_run.h"
#include "views/common/ui/daily_later.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace vt {

namespace {

void play(EditCue cue) {
  switch (cue) {
    case EditCue::Clink: CLINK(); break;
    case EditCue::Ding: DING(); break;
    case EditCue::Whistle: WHISTLE(); break;
    case EditCue::Click: CLICK(); break;
    case EditCue::None: break;
  }
}

void redraw(const EditCell& c) {
  if (c.redraw) c.redraw();
}

// Stores the cell's day; redraws when stored (a refused store has shown the day as stored already).
bool store(const EditCell& c) {
  bool stored = saveColumn(*c.column, *c.context) == StoreOutcome::Stored;
  if (stored) redraw(c);
  return stored;
}

void pauseRefresh(const EditCell& c) {
  if (c.context->view) c.context->view->pauseRefresh();
}
void resumeRefresh(const EditCell& c) {
  if (c.context->view) c.context->view->resumeRefresh();
}

// A question with the refresh paused, so that the day cannot change under it.
bool askWhilePaused(const EditCell& c, const std::string& text) {
  pauseRefresh(c);
  bool yes = ISCONFIRMED(c.parent, text);
  resumeRefresh(c);
  return yes;
}

// Opens an editor by name on the row with the refresh paused; true when the user saved.
bool runEditor(const EditCell& c, const char* name) {
  OperationArgs args{c.parentName, std::to_string(c.editorColumn), std::to_string(c.row)};
  if (std::string_view(name) == "EDITAPPOINTMENT" && !c.personName.empty()) args.push_back(c.personName);
  pauseRefresh(c);
  bool saved = runDailyOperation(name, args);
  resumeRefresh(c);
  return saved;
}

// A paste books the client the copied row showed only while that client still holds its code
// under the name shown: another station may have deleted it since, and the next client of the same
// name prefix taken its code. Otherwise the user is told over the view and nothing is pasted.
bool pastesShownClient(const EditCell& c, const PasteBuffer& buffer) {
  std::vector<const ScheduleColumn*> lookIn = c.shown;
  lookIn.push_back(c.column);
  const SlotRecord source = buffer.entry(lookIn);
  if (!c.context->clients || entryBooksShownClient(source, c.settings(), *c.context->clients)) return true;
  alertOverWindow(c.parent, clientChangedText(shownClientName(source, c.settings()).value_or(""), "Nothing Was Pasted."),
                  1004, "Whistle.Wav");
  // The copied row shows its client as on file now: a copy of it pastes that client.
  if (c.reloadShown) c.reloadShown();
  return false;
}

// The availability check when it is on; a refusal shows the day as stored, so that the refused
// entry neither stays shown nor is written by a later store of the day. A check that cannot read
// the day (the error goes on to be told) leaves the entry off the screen as well.
bool availableOrReloaded(const EditCell& c) {
  if (!settings().lVerifyAvailability) return true;
  bool available = false;
  try {
    available = VERIFYAVAILABILITY(c);
  } catch (...) {
    showLastRead(*c.column, *c.context);
    throw;
  }
  if (!available) showAsStored(*c.column, *c.context);
  return available;
}

// An edit never starts inside an entry: there it would book a second entry over the first, or
// change rows on screen that the stored day keeps. The clink, and nothing opened or changed.
bool refusedInsideEntry(const EditCell& c) {
  if (mayStartOnRow(*c.column, c.row)) return false;
  CLINK();
  return true;
}

void insertEntry(const EditCell& c, const char* editor) {
  if (!c || !c.slot() || refusedInsideEntry(c)) return;
  if (!runEditor(c, editor) || !availableOrReloaded(c)) return;
  store(c);
}

dayrec::KeyKind kindOf(const EditCell& c) {
  const SlotRecord* slot = c ? c.slot() : nullptr;
  return slot ? dayrec::keyKind(slot->key) : dayrec::KeyKind::Free;
}

int argInt(const OperationArgs& args, size_t i, int fallback = 0) {
  return i < args.size() ? std::atoi(args[i].c_str()) : fallback;
}

// The cell of a column with the row an argument names (the cursor row when none or 0).
EditCell withRow(EditCell cell, const OperationArgs& args, size_t i) {
  if (int row = argInt(args, i); row > 0) cell.row = row;
  return cell;
}

}  // namespace

SlotRecord* EditCell::slot() const {
  if (!column || row < 1 || row > static_cast<int>(column->rows.size())) return nullptr;
  return &column->rows[static_cast<size_t>(row - 1)];
}

SlotEditHooks& slotEditHooks() {
  static SlotEditHooks hooks;
  return hooks;
}

std::string noClientAppointmentsText(const std::string& clientLabel) {
  return "No " + clientLabel + " Appointments Accepted|for this Day and Location!";
}

bool ISCLAIMED(const EditCell& c) { return c && isClaimedRow(*c.column, c.row); }
bool ISTASK(const EditCell& c) { return kindOf(c) == dayrec::KeyKind::Task; }
bool ISBREAK(const EditCell& c) { return kindOf(c) == dayrec::KeyKind::Break; }

bool clearAppointment(const EditCell& c, bool confirm) {
  if (!c) return false;
  const auto refused = [](EditCue cue) {
    play(cue);
    return false;
  };
  // A view-only user changes nothing, whichever button or key reached here.
  if (settings().IsViewOnly) return refused(EditCue::Clink);
  ScheduleColumn& column = *c.column;
  // A claimed entry stays: clearing or cutting it would lose the claim mark, and a paste of it
  // could be claimed a second time.
  if (isClaimedRow(column, c.row)) return refused(EditCue::Clink);
  const SlotRecord* slot = c.slot();
  if (!slot || slot->isFree()) return refused(EditCue::Ding);
  if (columnLockStatus(column) > 1) return refused(EditCue::Clink);
  if (refusedInsideEntry(c)) return false;
  std::string word = slotTypeWord(slot->key, c.settings());
  if (!ISSHIFTKEY() && confirm && settings().Confirm_Deletes &&
      !askWhilePaused(c, "Are You Sure You Want to|Clear this " + word + "?"))
    return false;
  if (EditCue cue = clearEntry(column, c.row); cue != EditCue::None) return refused(cue);
  return store(c);
}

bool cutAndPaste(const EditCell& c, int mode, std::string* label) {
  if (!c || !c.buffer) return false;
  PasteBuffer& buffer = *c.buffer;
  switch (mode) {
    case 1: {
      if (refusedInsideEntry(c)) break;
      // The entry is taken before the clear empties its row, and becomes the buffer's only once
      // the clear is stored: a clear refused (a locked day, a claim, the day changed at another
      // station) leaves the entry where it stands, and a paste of it would book it twice.
      PasteBuffer cut = buffer;
      if (cut.take(*c.column, c.row) && clearAppointment(c, false)) buffer = cut;
      break;
    }
    case 2:
      if (refusedInsideEntry(c)) break;
      buffer.take(*c.column, c.row);
      CLICK();
      break;
    case 3:
      if (!buffer.holds()) {
        WHISTLE();
        return false;
      }
      if (pasteRefusedByLock(*c.column, buffer)) {
        WHISTLE();
        return c.flags.lockedPasteAnswersTrue;
      }
      if (!pastesShownClient(c, buffer)) return false;
      if (!pasteEntry(*c.column, c.settings(), c.row, buffer, runState().cUserName, c.context->clients, c.shown)) {
        WHISTLE();
        return false;
      }
      store(c);
      break;
    case 99: {
      if (!buffer.holds()) {
        WHISTLE();
        return false;
      }
      const SlotRecord r = buffer.entry(c.shown.empty() ? std::vector<const ScheduleColumn*>{c.column} : c.shown);
      const std::string values[] = {r.text,
                                    r.key,
                                    std::to_string(r.typeIndex),
                                    std::to_string(r.length),
                                    r.notes,
                                    r.bookedBy,
                                    "{" + std::to_string(r.colours.fg) + ", " + std::to_string(r.colours.bg) + "}",
                                    r.closed ? ".T." : ".F.",
                                    r.statusBy,
                                    r.statusCode,
                                    r.customValues};
      for (size_t i = 0; i < std::size(values); ++i) DEBUG(std::to_string(i + 1) + ": " + values[i], "W+/R");
      break;
    }
    default:
      if (buffer.holds() && label) *label = buffer.label(settings().cClientLabel);
      break;
  }
  return buffer.holds();
}

void CHANGEAPPOINTMENTSTATUS(const EditCell& c, std::string_view code) {
  if (!c || !c.slot() || refusedInsideEntry(c)) return;
  setEntryStatus(*c.column, c.settings(), c.row, code, runState().cUserName, c.context->clients);
  // A refused status was not stored: no ding, the day shows what is stored.
  if (store(c)) DING();
}

void SUBMITEZCLAIM(const EditCell& c) {
  const SlotRecord* slot = c ? c.slot() : nullptr;
  if (!slot || refusedInsideEntry(c)) return;
  const std::string code = slot->key;
  // The refresh waits until the claim is through: the day the claim is made on stays the one
  // shown, so that a change another station made meanwhile is found when the day is held.
  pauseRefresh(c);
  std::string line;
  if (!runDailyOperation("SENTTOEZCLAIM", {code, DTOS(c.column->date), slot->notes}, &line)) return resumeRefresh(c);
  // One claim per appointment: the line goes to the billing program while the stored day is held
  // and still the version shown, and the mark is stored with it before the day is let go. A day
  // changed meanwhile hands nothing on; the user submits again on the day as stored.
  markEntryClaimed(*c.column, c.settings(), c.row, runState().cUserName, c.context->clients);
  bool handedOn = false;
  std::string failure;
  const auto handOn = [&] {
    handedOn = runDailyOperation("WRITETOEZCLAIM", {line, code}, &failure);
    return handedOn;
  };
  StoreOutcome outcome;
  try {
    outcome = saveColumnAfter(*c.column, *c.context, handOn,
                              {std::string(kClaimDayChangedText), std::string(kClaimDayLockedText)});
  } catch (...) {
    resumeRefresh(c);
    if (handedOn) alertOverWindow(c.parent, std::string(kClaimNotStoredText));
    throw;
  }
  resumeRefresh(c);
  if (outcome == StoreOutcome::Stored) {
    redraw(c);
    DING();
  } else if (handedOn) {
    alertOverWindow(c.parent, std::string(kClaimNotStoredText));
  } else if (outcome == StoreOutcome::Withheld && !failure.empty()) {
    alertOverWindow(c.parent, failure);
  }
}

bool VERIFYAVAILABILITY(const EditCell& c) {
  const SlotRecord* slot = c ? c.slot() : nullptr;
  if (!slot) return false;
  DEBUG(c.flags.availabilityTrace, "G+/N");
  std::optional<std::string> stored = c.context->store->readDay(c.column->personCode, c.column->date);
  if (rowsStillFree(stored, c.settings(), c.row, entryRowCount(*c.column, c.settings(), c.row), slot->key)) return true;
  if (commonServices().textBox) commonServices().textBox(c.parent, std::string(kTimeTakenText), 3);
  return false;
}

void EDITMANAGER_(const EditCell& c) {
  const SlotRecord* slot = c ? c.slot() : nullptr;
  if (!slot || refusedInsideEntry(c)) return;
  dayrec::KeyKind kind = dayrec::keyKind(slot->key);
  bool free = slot->isFree();
  const Settings& s = settings();
  if (s.IsViewOnly && free) return void(CLINK());
  if (kind == dayrec::KeyKind::Break) return void(CLINK());
  if (c.flags.claimedRefusesEditor && isClaimedRow(*c.column, c.row)) return void(CLINK());
  int lock = columnLockStatus(*c.column);
  if (lock > 1) return ALERTBOX(c.parent, std::string(kNoChangesText));
  if (kind == dayrec::KeyKind::Task || (free && s.DoubleClickTask)) {
    if (!runEditor(c, "EDITATASK")) return;
    if (c.flags.checkAfterTaskEditor && !availableOrReloaded(c)) return;
    store(c);
    return;
  }
  if (lock > 0) return ALERTBOX(c.parent, noClientAppointmentsText(s.cClientLabel));
  if (!runEditor(c, "EDITAPPOINTMENT") || !availableOrReloaded(c)) return;
  store(c);
}

void INSERTAPPOINTMENT(const EditCell& c) { insertEntry(c, "EDITAPPOINTMENT"); }
void INSERTTASK(const EditCell& c) { insertEntry(c, "EDITATASK"); }

namespace {

// A column's view during a store whose refusal is told later: everything goes to the view but a
// refusal, which is kept (a move to another day tells after it has put the entry back on its own
// day; a group task tells every refusal once its run has ended, the members whose days were
// changed or locked at another station in one alert).
class RefusalsKept final : public ColumnView {
 public:
  explicit RefusalsKept(ColumnView& view) : view_(view) {}
  void pauseRefresh() override { view_.pauseRefresh(); }
  void resumeRefresh() override { view_.resumeRefresh(); }
  void setTitle() override { view_.setTitle(); }
  void redraw() override { view_.redraw(); }
  void showLocation() override { view_.showLocation(); }
  void showDayLock(bool locked) override { view_.showDayLock(locked); }
  void cue(Cue cue) override { view_.cue(cue); }
  void trace(const std::string& text, const std::string& colour) override { view_.trace(text, colour); }
  void saveRefused(StoreOutcome outcome, const std::string& text) override {
    refused = true;
    refusal = outcome;
    told = text;
  }
  // The kept refusal told to the view now.
  void tell() {
    if (refused) view_.saveRefused(refusal, told);
  }
  bool refused = false;
  StoreOutcome refusal = StoreOutcome::Stored;
  std::string told;

 private:
  ColumnView& view_;
};

void showPointer(const EditCell& c, int pointer) {
  if (const auto& hook = slotEditHooks().pointer)
    hook(c.parent, pointer);
  else
    SETPOINTER(c.parent, pointer);
}

}  // namespace

namespace {

std::string namesLine(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + boxLiteral(n);
  return list;
}

}  // namespace

std::string groupTaskRefusedText(const std::vector<std::string>& changed, const std::vector<std::string>& beingChanged) {
  std::string text;
  if (!changed.empty())
    text = "The Group Task Was Not Saved for|" + namesLine(changed) +
           "||Their Days Were Changed at Another Station|and Are Shown as Stored.";
  // A day whose record another station kept locked through every try was not changed: it is
  // being changed there, and the task can go in once that station lets it go.
  if (!beingChanged.empty())
    text += (text.empty() ? "" : "||") + std::string("The Group Task Was Not Saved for|") + namesLine(beingChanged) +
            "||Their Days Are Being Changed at Another Station|and Are Shown as Stored: Add the Task for Them Again.";
  return text;
}

std::string groupTaskStoppedText(const std::string& heldFile, const std::vector<std::string>& saved,
                                 const std::vector<std::string>& notSaved) {
  const std::string done = saved.empty() ? "The Group Task Was Not Saved for|" + namesLine(notSaved)
                                         : "The Group Task Was Saved for|" + namesLine(saved) +
                                               "|and Not Saved for|" + namesLine(notSaved);
  return heldElsewhereText(heldFile, done, "Add the Task for Those Not Saved");
}

std::string groupTaskUnreadText(const std::vector<std::string>& saved, const std::vector<std::string>& notSaved,
                                const std::vector<UnreadableDay>& days) {
  const std::string done = saved.empty() ? "The Group Task Was Not Saved for|" + namesLine(notSaved)
                                         : "The Group Task Was Saved for|" + namesLine(saved) +
                                               "|and Not Saved for|" + namesLine(notSaved);
  return done + "||" + unreadableDaysText(days, "Not Changed");
}

void INSERTGROUPTASK(const EditCell& c, const std::vector<EditCell>& members) {
  if (!c || !c.slot() || refusedInsideEntry(c)) return;
  OperationArgs args{c.parentName, std::to_string(c.editorColumn), std::to_string(c.row), "1"};
  pauseRefresh(c);
  const bool saved = runDailyOperation("EDITATASK", args);
  resumeRefresh(c);
  if (!saved) return;
  std::vector<std::string> stored, changed, beingChanged, notSaved, notRead;
  // The members' days whose text cannot be read for good: not changed, named once the run has ended.
  std::vector<UnreadableDay> unread;
  // A run over the members' days: a file another station holds through the whole wait would keep
  // every member's day waiting as long, and a store that failed (its error is told after the run)
  // would fail again, so the members from there on are shown as they were, not saved, and named
  // with the ones saved. It ends before the alert, which runs a loop of its own.
  std::optional<DayRun> run(std::in_place);
  std::exception_ptr failed;
  // The store's own words of any other refusal (no record for a new day, a damaged memo file), told
  // once the run has ended: their boxes run an event loop, in which a refresh would put a member's
  // day as stored over the task not yet saved for it.
  std::vector<std::unique_ptr<RefusalsKept>> toldAfter;
  int step = 0;
  for (const EditCell& m : members) {
    if (!m) continue;
    const std::string name = m.personName.empty() ? m.column->personCode : m.personName;
    if (!run->goesOn() || failed) {
      showLastRead(*m.column, *m.context);
      notSaved.push_back(name);
      continue;
    }
    showPointer(c, 2011 + step++ % 4);
    auto kept = std::make_unique<RefusalsKept>(*m.context->view);
    ColumnContext context = *m.context;
    context.view = kept.get();
    StoreOutcome outcome = StoreOutcome::NoRecord;
    try {
      outcome = saveColumn(*m.column, context);
    } catch (...) {
      failed = std::current_exception();
    }
    if (outcome == StoreOutcome::Stored) {
      stored.push_back(name);
      continue;
    }
    notSaved.push_back(name);
    if (std::vector<UnreadableDay> met = run->unreadableDays(); !met.empty()) {
      notRead.push_back(name);
      unread.insert(unread.end(), met.begin(), met.end());
    } else if (kept->refusal == StoreOutcome::Locked)
      beingChanged.push_back(name);
    else if (kept->refusal == StoreOutcome::Stale)
      changed.push_back(name);
    else if (kept->refused)
      toldAfter.push_back(std::move(kept));
  }
  const std::string heldFile = run->heldFile();
  run.reset();
  redraw(c);
  showPointer(c, kArrowPointer);
  for (const auto& kept : toldAfter) kept->tell();
  std::string told;
  if (!heldFile.empty()) {
    told = groupTaskStoppedText(heldFile, stored, notSaved);
  } else {
    if (!unread.empty()) told = groupTaskUnreadText(stored, notRead, unread);
    const std::string refused = groupTaskRefusedText(changed, beingChanged);
    if (!refused.empty()) told += (told.empty() ? "" : "||") + refused;
  }
  if (!told.empty())
    ALERTBOX(c.parent, told);
  else if (notSaved.empty())
    DING();
  if (failed) std::rethrow_exception(failed);
}

void INSERTBREAK(const EditCell& c, int position) {
  if (!c || (c.slot() && refusedInsideEntry(c))) return;
  bool inserted = false;
  play(insertBreak(*c.column, c.settings(), c.row, position, runState().cUserName, inserted));
  if (inserted && availableOrReloaded(c)) store(c);
}

bool MOVEAPPOINTMENTUP(const EditCell& c) {
  if (!c) return false;
  moveEntryUp(*c.column, c.settings(), c.row);
  if (!store(c)) return false;
  if (c.skip) c.skip(-1);
  return true;
}

bool MOVEAPPOINTMENTDOWN(const EditCell& c) {
  if (!c) return false;
  moveEntryDown(*c.column, c.settings(), c.row);
  if (!store(c)) return false;
  if (c.skip) c.skip(1);
  return true;
}

bool STRETCHAPPOINTMENT(const EditCell& c) {
  if (!c) return false;
  stretchEntry(*c.column, c.settings(), c.row, c.context->clients);
  return store(c);
}

bool COMPRESSAPPOINTMENT(const EditCell& c) {
  if (!c) return false;
  EditCue cue = shortenEntry(*c.column, c.settings(), c.row, c.context->clients);
  if (cue != EditCue::None) {
    play(cue);
    return false;
  }
  return store(c);
}

DayMove MOVEAPPOINTMENTDAY(const EditCell& from, const EditCell& to) {
  if (!from || !to || !from.slot()) return DayMove::NotMoved;
  // The entry's rows as they were, to put back when the destination refuses it.
  const auto first = from.column->rows.begin() + (from.row - 1);
  const int rows = std::min(entryRowCount(*from.column, from.settings(), from.row),
                            static_cast<int>(from.column->rows.end() - first));
  const std::vector<SlotRecord> before(first, first + rows);
  if (!moveEntryToColumn(*from.column, *to.column, from.settings(), from.row)) {
    CLINK();
    return DayMove::NotMoved;
  }
  // The destination first: until it is stored the entry's stored place is its own day. A refusal
  // is told once the entry stands on its own day again, so it never shows on neither.
  RefusalsKept kept(*to.context->view);
  ColumnContext destination = *to.context;
  destination.view = &kept;
  const auto putBack = [&] {
    std::copy(before.begin(), before.end(), from.column->rows.begin() + (from.row - 1));
    redraw(from);
  };
  StoreOutcome arrived = StoreOutcome::Stored;
  try {
    arrived = saveColumn(*to.column, destination);
  } catch (...) {
    // The store failed (its error goes on to be told): the entry stands where it is stored.
    putBack();
    throw;
  }
  if (arrived != StoreOutcome::Stored) {
    putBack();
    kept.tell();
    return DayMove::DestinationRefused;
  }
  if (const auto& pause = slotEditHooks().pause)
    pause(5);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A refused source has been told and shown as stored: the entry stands on both days.
  if (saveColumn(*from.column, *from.context) != StoreOutcome::Stored) {
    redraw(to);
    return DayMove::SourceRefused;
  }
  redraw(from);
  if (to.redraw && to.column != from.column) redraw(to);
  return DayMove::Moved;
}

void installViewEdits(int view, std::function<EditCell(int column)> cellOf) {
  auto cells = std::make_shared<std::function<EditCell(int)>>(std::move(cellOf));
  auto install = [view, cells](const char* name, std::function<bool(const EditCell&, const OperationArgs&, std::string*)> body) {
    setViewOperation(name, view, ViewOperation([cells, body](int column, const OperationArgs& a, std::string* io) {
                       return body((*cells)(column), a, io);
                     }));
  };
  install("EDITMANAGER", [](const EditCell& c, const OperationArgs&, std::string*) {
    EDITMANAGER_(c);
    return true;
  });
  install("CLEARAPPOINTMENT", [](const EditCell& c, const OperationArgs& a, std::string*) {
    clearAppointment(c, a.empty() || a[0] != "0");
    return true;
  });
  install("INSERTAPPOINTMENT", [](const EditCell& c, const OperationArgs&, std::string*) {
    INSERTAPPOINTMENT(c);
    return true;
  });
  install("INSERTTASK", [](const EditCell& c, const OperationArgs&, std::string*) {
    // The group's whole-group task is the group view's own (installed over this one).
    INSERTTASK(c);
    return true;
  });
  install("INSERTBREAK", [](const EditCell& c, const OperationArgs& a, std::string*) {
    INSERTBREAK(c, argInt(a, 0));
    return true;
  });
  install("VERIFYAVAILABILITY", [](const EditCell& c, const OperationArgs& a, std::string*) {
    return VERIFYAVAILABILITY(withRow(c, a, 0));
  });
  install("MOVEAPPOINTMENTUP", [](const EditCell& c, const OperationArgs&, std::string*) {
    return MOVEAPPOINTMENTUP(c);
  });
  install("MOVEAPPOINTMENTDOWN", [](const EditCell& c, const OperationArgs&, std::string*) {
    return MOVEAPPOINTMENTDOWN(c);
  });
  install("STRETCHAPPOINTMENT", [](const EditCell& c, const OperationArgs&, std::string*) {
    STRETCHAPPOINTMENT(c);
    return static_cast<bool>(c);
  });
  install("COMPRESSAPPOINTMENT", [](const EditCell& c, const OperationArgs&, std::string*) {
    return COMPRESSAPPOINTMENT(c);
  });
  install("CUTANDPASTE", [](const EditCell& c, const OperationArgs& a, std::string* label) {
    return cutAndPaste(c, argInt(a, 0), label);
  });
  install("CHANGEAPPOINTMENTSTATUS", [](const EditCell& c, const OperationArgs& a, std::string*) {
    CHANGEAPPOINTMENTSTATUS(withRow(c, a, 0), a.size() > 1 ? std::string_view(a[1]) : std::string_view());
    return true;
  });
  install("SUBMITEZCLAIM", [](const EditCell& c, const OperationArgs& a, std::string*) {
    SUBMITEZCLAIM(withRow(c, a, 0));
    return true;
  });
  install("ISCLAIMED", [](const EditCell& c, const OperationArgs&, std::string*) { return ISCLAIMED(c); });
  install("ISTASK", [](const EditCell& c, const OperationArgs& a, std::string*) { return ISTASK(withRow(c, a, 0)); });
  install("ISBREAK", [](const EditCell& c, const OperationArgs& a, std::string*) { return ISBREAK(withRow(c, a, 0)); });
}

}  // namespace vt
