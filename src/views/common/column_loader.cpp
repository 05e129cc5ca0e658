#include "views/common/column_loader.h"

#include "views/common/day_record.h"

#include "core/xstring.h"
#include "platform/tables/table_error.h"

#include <chrono>
#include <set>
#include <utility>
#include <cmath>
#include <ctime>

namespace vt {

namespace {

double now(const ColumnContext& c) { return c.clock ? c.clock() : wallClockSeconds(); }

// A day shown with no stored version of its own (no record, or one that cannot be read): the
// person's default location, no day lock, and a stamp that any record stored later for this day
// will differ from.
void showWithoutVersion(ScheduleColumn& column, const ColumnContext& c, bool unreadable) {
  setColumnLocation(column, *c.settings, -1, true);
  c.view->showLocation();
  c.view->showDayLock(false);
  column.rememberedStamp = dayrec::formatStamp(now(c));
  column.shownVersion.clear();
  // An unreadable day has its record: a save may only replace it (and the store refuses that).
  column.dayStored = unreadable;
  column.unreadable = unreadable;
  column.keptBefore.clear();
  column.keptAfter.clear();
}

// A day with no record: every row free.
void showMissingDay(ScheduleColumn& column, const ColumnContext& c) {
  showWithoutVersion(column, c, false);
  clearColumn(column, *c.settings, column.columnColor());
  c.view->redraw();
}

// Lays a stored day's text out in the column (loadColumn once the day is read).
void layOutDay(ScheduleColumn& column, int mode, const std::string& text, const ColumnContext& c) {
  ColumnView& view = *c.view;
  if (mode != 2) view.pauseRefresh();
  if (mode < 5 && isUnchanged(column, text)) {
    if (mode == 3) view.cue(Cue::Clink);
    if (mode != 2) view.resumeRefresh();
    return;
  }
  if (mode == 0 || mode == 1 || mode == 4) view.setTitle();

  try {
    DayReadResult read = readDayIntoColumn(column, text, *c.settings, c.clients);
    showReadDay(column, read, mode, c);
  } catch (...) {
    // Laying the day out failed part way (a client's name that could not be read): no half-laid
    // day stays on the screen.
    showMissingDay(column, c);
    if (mode != 2) view.resumeRefresh();
    throw;
  }
  if (mode != 2) view.resumeRefresh();
}

// The entry as stored: its start as written and its length in whole rows.
std::string badSlotTrace(const ScheduleColumn& column, const BadSlot& bad, int interval) {
  const long rows = interval > 0 ? bad.length / interval : 0;
  return "Bad Slot! " + std::to_string(bad.position) + " " + DTOC(column.date) + " " +
         bad.start + " " + std::to_string(rows) + " " + bad.key;
}

}  // namespace

void showLastRead(ScheduleColumn& column, const ColumnContext& c) {
  // A day shown unreadable has no version to lay out; its rows offer nothing to change.
  if (column.unreadable)
    c.view->redraw();
  else if (column.dayStored)
    layOutDay(column, 5, std::string(column.shownVersion), c);
  else
    showMissingDay(column, c);
}

namespace {

// showAsStored; without `tell` a day found unreadable counts as told: the refusal the caller tells
// names it already.
void showStored(ScheduleColumn& column, const ColumnContext& c, bool tell) {
  StoredDay day;
  try {
    day = c.store->readShownDay(column.personCode, column.date);
  } catch (...) {
    // The rows may hold a change that was not stored: they are laid out again from the version
    // the column last read, which needs no read.
    showLastRead(column, c);
    throw;
  }
  if (day.unreadable)
    showUnreadable(column, 5, *day.unreadable, c, tell);
  else if (day.text)
    layOutDay(column, 5, *day.text, c);
  else
    showMissingDay(column, c);
}

}  // namespace

void showAsStored(ScheduleColumn& column, const ColumnContext& c) { showStored(column, c, true); }

double wallClockSeconds() {
  auto nowPoint = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(nowPoint);
  std::tm local{};
  localtime_r(&t, &local);
  auto sinceSecond = nowPoint - std::chrono::system_clock::from_time_t(t);
  double fraction = std::chrono::duration<double>(sinceSecond).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void loadColumn(ScheduleColumn& column, int mode, std::string_view stamp, const ColumnContext& c) {
  if (mode < 0) {
    // The text stored with it is not known here: the next save finds the day changed, tells the
    // user and shows it as stored rather than risk writing over another station's version.
    column.rememberedStamp = std::string(stamp);
    return;
  }
  StoredDay day;
  try {
    day = c.store->readShownDay(column.personCode, column.date);
  } catch (...) {
    // The day could not be read (the error goes on to be told). A column that was to show another
    // day keeps none of the last one's rows: it shows the day as if it had no record, and a save
    // of it is refused as long as the stored day holds anything.
    if (mode == 0 || mode == 1 || mode == 4) showMissingDay(column, c);
    throw;
  }
  if (day.unreadable)
    showUnreadable(column, mode, *day.unreadable, c);
  else if (day.text)
    layOutDay(column, mode, *day.text, c);
  else
    showWithoutRecord(column, mode, c);
}

namespace {

// The days told unreadable at this station (person code and date), until a load reads them whole.
// The GUI thread's alone, as the views.
std::set<std::pair<std::string, Date>>& toldUnreadable() {
  static std::set<std::pair<std::string, Date>> told;
  return told;
}

// Grey rows, dark red text (the palette's 15 and 10): not the white of closed hours, not a free day.
constexpr ColourPair kUnreadableColours{10, 15};

}  // namespace

void showUnreadable(ScheduleColumn& column, int mode, const UnreadableDay& day, const ColumnContext& c, bool tell) {
  ColumnView& view = *c.view;
  // A refresh, or the manual one, over the day shown so already changes nothing on the screen.
  const bool shown = column.unreadable && (mode == 2 || mode == 3);
  if (!shown) {
    if (mode == 0 || mode == 1 || mode == 4) view.setTitle();
    showWithoutVersion(column, c, true);
    column.rows.assign(static_cast<size_t>(c.settings->rowCount), SlotRecord{});
    for (SlotRecord& row : column.rows) {
      row.text = " " + std::string(kCannotBeReadText);
      row.colours = kUnreadableColours;
      row.closed = true;  // nothing is offered on it, nor booked into it
    }
    view.redraw();
    if (mode == 2) view.cue(Cue::Cricket);
  }
  if (mode == 3) view.cue(shown ? Cue::Clink : Cue::Ding);
  if (toldUnreadable().emplace(day.personCode, day.date).second && tell) view.cannotRead({day});
}

void showWithoutRecord(ScheduleColumn& column, int mode, const ColumnContext& c) {
  const bool drawn = mode <= 1 || !showsStored(column, std::nullopt);
  if (drawn) showMissingDay(column, c);
  if (mode == 2 && drawn) c.view->cue(Cue::Cricket);
  if (mode == 3) c.view->cue(Cue::Ding);
}

void showReadDay(const ScheduleColumn& column, const DayReadResult& read, int mode, const ColumnContext& c) {
  ColumnView& view = *c.view;
  // A day told unreadable and read whole now (mended) is told again if it tears again.
  if (!toldUnreadable().empty()) toldUnreadable().erase({Trim(column.personCode), column.date});
  if (read.locationRead) view.showLocation();
  view.showDayLock(column.dayLocked);
  for (const BadSlot& bad : read.badSlots) {
    view.trace(badSlotTrace(column, bad, c.settings->interval), "R+/N");
    view.cue(Cue::Clink);
  }
  if (mode >= 1) view.redraw();
  if (mode == 2 && read.tokens > 0) view.cue(Cue::Cricket);
}

namespace {

// The packed column handed to the store as the column's state asks.
StoreOutcome store(const ScheduleColumn& column, const ColumnContext& c, const std::string& text,
                   const std::function<bool()>* handOn) {
  if (handOn)
    // What goes with the change belongs to a day that is stored: one without a record was
    // retired or never made, and nothing is handed on for it.
    return column.dayStored
               ? c.store->replaceDayAfter(column.personCode, column.date, text, column.shownVersion, *handOn)
               : StoreOutcome::Stale;
  return column.dayStored ? c.store->replaceDay(column.personCode, column.date, text, column.shownVersion)
                          : c.store->storeDay(column.personCode, column.date, text, &column.shownVersion);
}

StoreOutcome save(ScheduleColumn& column, const ColumnContext& c, const std::function<bool()>* handOn,
                  const RefusalTexts& refusals) {
  ColumnView& view = *c.view;
  view.pauseRefresh();
  std::string stamp = dayrec::formatStamp(now(c));
  // A new version never carries the stamp of the one it replaces, so a station still showing that
  // one sees the day as changed by its stamp too.
  if (column.dayStored && stamp == column.rememberedStamp) stamp = dayrec::stampAfter(stamp);
  std::string text = packColumn(column, *c.settings, stamp);
  StoreOutcome outcome;
  try {
    outcome = store(column, c, text, handOn);
  } catch (...) {
    // The store failed (the error goes on to be told): the change is not shown as saved.
    view.resumeRefresh();
    try {
      showAsStored(column, c);
    } catch (...) {
      // Shown as last read; the store's error is the one told.
    }
    throw;
  }
  if (outcome == StoreOutcome::Stored) {
    column.rememberedStamp = stamp;
    column.shownVersion = std::move(text);
    column.dayStored = true;
  }
  view.resumeRefresh();
  if (outcome == StoreOutcome::Stored) return outcome;

  // The day as stored is on the screen before the notice: the rows behind it are the ones the
  // notice speaks of, not the change that was refused.
  try {
    if (outcome == StoreOutcome::Held)
      showLastRead(column, c);
    else
      showStored(column, c, outcome != StoreOutcome::NoRecord);
  } catch (const tables::TableError& e) {
    // The day cannot be read either (its text damaged for good, as the store that refused it
    // found): it is shown as last read. The refusal is what the user is told, once; the next
    // load of the day tells what reading it meets.
    view.trace(std::string("Day Not Shown as Stored: ") + e.what(), "R+/N");
  }
  std::string told = c.store->takeRefusal();
  if (outcome == StoreOutcome::Stale) told = refusals.stale;
  if (outcome == StoreOutcome::Locked) told = refusals.locked;
  if (!told.empty()) view.saveRefused(outcome, told);
  return outcome;
}

}  // namespace

StoreOutcome saveColumn(ScheduleColumn& column, const ColumnContext& c) { return save(column, c, nullptr, {}); }

StoreOutcome saveColumnAfter(ScheduleColumn& column, const ColumnContext& c, const std::function<bool()>& handOn,
                             const RefusalTexts& refusals) {
  return save(column, c, &handOn, refusals);
}

bool stillOffered(const OfferedDay& offered, ScheduleColumn& column, const ColumnContext& c) {
  if (offered.shownIn(column)) return true;
  showAsStored(column, c);
  c.view->saveRefused(StoreOutcome::Stale, std::string(kDayChangedElsewhereText));
  return false;
}

}  // namespace vt
