#include "views/common/auto_refresh_columns.h"

#include "app/prefs.h"
#include "app/process_events.h"
#include "views/common/schedule_store.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace vt {

namespace {

// How often a reload waiting for the GUI thread looks whether it was called off.
constexpr auto kCancelCheck = std::chrono::milliseconds(20);

// The column still shows exactly what the thread compared the stored day with: not loaded or
// saved since, and not changed in memory either (an operation waiting for an answer in a box
// before it saves).
bool unchangedSince(const ScheduleColumn& now, const ScheduleColumn& then) {
  return now.personCode == then.personCode && now.date == then.date &&
         now.rememberedStamp == then.rememberedStamp &&
         now.shownVersion == then.shownVersion && now.location == then.location &&
         now.locationLocked == then.locationLocked && now.dayLocked == then.dayLocked &&
         now.dayStored == then.dayStored && now.unreadable == then.unreadable && now.rows == then.rows && now.keptBefore == then.keptBefore &&
         now.keptAfter == then.keptAfter;
}

}  // namespace

// The GUI thread's answer to "what do you show": a copy of every shown column.
struct ColumnRefresher::Snapshot {
  struct Day {
    ScheduleColumn* target = nullptr;
    ScheduleColumn copy;
    const ColumnSettings* settings = nullptr;
  };
  std::mutex mutex;
  std::condition_variable ready;
  bool answered = false;
  std::vector<Day> days;
};

// A day read again, for the column it was shown in as it was shown; without `read` the day has no
// record any more, or cannot be read (`unreadable`).
struct ColumnRefresher::Parsed {
  ScheduleColumn* target = nullptr;
  ScheduleColumn shown;
  ScheduleColumn column;
  std::optional<DayReadResult> read;
  std::optional<UnreadableDay> unreadable;
};

ColumnRefresher*& theColumnRefresher() {
  static ColumnRefresher* refresher = nullptr;
  return refresher;
}

ColumnRefresher::ColumnRefresher(Options options)
    : options_(std::move(options)), gui_(std::make_unique<QObject>()) {
  assertGuiThread("ColumnRefresher");
}

ColumnRefresher::~ColumnRefresher() {
  if (theColumnRefresher() == this) theColumnRefresher() = nullptr;
}

void ColumnRefresher::setView(int viewNumber, RefreshTarget* target) {
  assertGuiThread("ColumnRefresher::setView");
  if (viewNumber >= 1 && viewNumber <= 3) views_[viewNumber] = target;
}

void ColumnRefresher::reload(RefreshTables& tables, std::shared_ptr<const RefreshPass> pass) {
  auto snapshot = std::make_shared<Snapshot>();
  QMetaObject::invokeMethod(
      gui_.get(), [this, snapshot, pass] { takeSnapshot(*snapshot, *pass); }, Qt::QueuedConnection);
  {
    std::unique_lock lock(snapshot->mutex);
    while (!snapshot->answered) {
      if (!pass->current()) return;
      snapshot->ready.wait_for(lock, kCancelCheck);
    }
  }

  std::unique_ptr<DayStore> store =
      options_.makeStore ? options_.makeStore(tables.schedule) : std::make_unique<ScheduleStore>(tables.schedule);
  ClientTableDirectory table(tables.clients, options_.clients);
  ClientFactsCache clients(table);  // a client on several of the days is read once per pass
  std::vector<Parsed> parsed;
  std::exception_ptr failed;
  for (Snapshot::Day& day : snapshot->days) {
    if (!pass->current()) return;
    StoredDay stored;
    try {
      stored = store->readShownDay(day.copy.personCode, day.copy.date);
    } catch (...) {
      // A day that cannot be read (its text damaged) stays as shown; the other days are read all
      // the same, and the error goes on once they are put in place.
      if (!failed) failed = std::current_exception();
      continue;
    }
    ++daysRead_;
    // A day shown unreadable that still cannot be read is left as shown, and told no more.
    if (stored.unreadable) {
      if (day.copy.unreadable) continue;
      parsed.push_back({day.target, day.copy, std::move(day.copy), std::nullopt, std::move(stored.unreadable)});
      continue;
    }
    // An unchanged day is not parsed, and a day shown without a record that still has none is left
    // as shown. A day whose record went is shown empty on the GUI thread.
    if (showsStored(day.copy, stored.text)) continue;
    Parsed p{day.target, day.copy, std::move(day.copy), std::nullopt, std::nullopt};
    if (stored.text) {
      p.read = readDayIntoColumn(p.column, *stored.text, *day.settings, &clients);
      ++daysParsed_;
    }
    parsed.push_back(std::move(p));
  }
  if (!parsed.empty()) {
    auto result = std::make_shared<std::vector<Parsed>>(std::move(parsed));
    QMetaObject::invokeMethod(
        gui_.get(), [this, result, pass] { apply(*result, *pass); }, Qt::QueuedConnection);
  }
  // A milestone for whoever watches the program (tests): a pass over the shown days has ended.
  noteProcessEvent("refresh pass " + std::to_string(snapshot->days.size()));
  if (failed) std::rethrow_exception(failed);
}

void ColumnRefresher::takeSnapshot(Snapshot& snapshot, const RefreshPass& pass) {
  assertGuiThread("ColumnRefresher::takeSnapshot");
  std::vector<Snapshot::Day> days;
  int view = prefs().nCurrentView;
  RefreshTarget* target = (view >= 1 && view <= 3) ? views_[view] : nullptr;
  if (pass.current() && target && !target->isMinimized()) {
    for (const ShownColumn& shown : target->shownColumns())
      if (shown.column && shown.context.settings)
        days.push_back({shown.column, *shown.column, shown.context.settings});
  }
  {
    std::lock_guard lock(snapshot.mutex);
    snapshot.days = std::move(days);
    snapshot.answered = true;
  }
  snapshot.ready.notify_all();
}

void ColumnRefresher::apply(std::vector<Parsed>& parsed, const RefreshPass& pass) {
  assertGuiThread("ColumnRefresher::apply");
  if (!pass.current()) return;
  int view = prefs().nCurrentView;
  RefreshTarget* target = (view >= 1 && view <= 3) ? views_[view] : nullptr;
  if (!target) return;
  std::vector<ShownColumn> shown = target->shownColumns();
  target->beginRefreshPass();
  for (Parsed& p : parsed) {
    for (const ShownColumn& s : shown) {
      if (s.column != p.target) continue;
      ScheduleColumn& column = *s.column;
      // Otherwise what the view shows now wins; the next poll reads again.
      if (unchangedSince(column, p.shown)) {
        if (p.unreadable) {
          showUnreadable(column, 2, *p.unreadable, s.context);
        } else if (p.read) {
          column = std::move(p.column);
          showReadDay(column, *p.read, 2, s.context);
        } else {
          showWithoutRecord(column, 2, s.context);
        }
        ++columnsApplied_;
      }
      break;
    }
  }
  target->endRefreshPass();
}

}  // namespace vt
