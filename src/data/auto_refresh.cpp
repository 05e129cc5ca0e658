#include "data/auto_refresh.h"

#include <pthread.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/debug_console.h"
#include "app/error_handler.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "data/data_files.h"
#include "data/process_worker.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

constexpr auto kQuarterSecond = std::chrono::milliseconds(250);

// Opens a table of the data folder on the calling thread's work areas, with its compound index in
// the given order. Without a usable index the table stays in natural order (days are then found
// by a scan, which is slower but right). The table is opened first and its index attached after:
// an index damaged under the running station (found when the thread opens its tables late, or
// afresh after a failed poll) must cost the thread the index, not the table, or no poll would
// ever reload again.
tables::WorkArea* openWithIndex(const char* table, const char* alias, size_t order) {
  if (!OPENDBFFILE(true, "", table, alias, true, false, false)) return nullptr;
  tables::WorkArea& area = dataTables().select(alias);
  try {
    if (tables::openStructuralIndex(area) && area.orderCount() >= order) area.setOrder(order);
  } catch (const tables::TableError& e) {
    // A damaged index is set aside, and told as every thread of the station tells it.
    if (isDamagedIndex(e)) {
      setDamagedIndexAside(area, e);
    } else {
      area.clearIndexes();
      DEBUG(std::string("AutoPoll: no index for ") + table + ": " + e.what(), "R+/N");
    }
  }
  return &area;
}

ProcessWorker<AutoRefresher>& theRefresher() {
  static ProcessWorker<AutoRefresher> refresher;
  return refresher;
}

}  // namespace

// A reload's view of its refresher: current while the epoch it began in lasts.
class AutoRefresher::Pass final : public RefreshPass {
 public:
  Pass(std::shared_ptr<State> state, std::uint64_t epoch) : state_(std::move(state)), epoch_(epoch) {}
  bool current() const override {
    std::lock_guard lock(state_->mutex);
    return state_->active && !state_->suspended && state_->epoch == epoch_;
  }

 private:
  std::shared_ptr<State> state_;
  std::uint64_t epoch_;
};

AutoRefresher::AutoRefresher(std::unique_ptr<RefreshReloader> reloader)
    : reloader_(std::move(reloader)), state_(std::make_shared<State>()) {}

AutoRefresher::~AutoRefresher() {
  Stop();
  join();
}

AutoRefresher& AutoRefresher::Init(bool run) {
  std::lock_guard lock(state_->mutex);
  state_->active = true;
  state_->suspended = !run;
  state_->nStatus = run ? 1 : 2;
  state_->waitCount = settings().Refresh_TimeOut * 4;
  ++state_->epoch;
  return *this;
}

void AutoRefresher::start() {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running && state_->active) return;  // Init has made it running again
  }
  if (thread_.joinable()) thread_.join();  // a thread still on its way out after a stop
  {
    std::lock_guard lock(state_->mutex);
    state_->running = true;
  }
  thread_ = std::thread([this] { Execute(); });
}

void AutoRefresher::Suspend() {
  {
    std::lock_guard lock(state_->mutex);
    state_->suspended = true;
    state_->nStatus = 2;
    ++state_->epoch;
  }
  state_->changed.notify_all();
}

void AutoRefresher::Resume() {
  std::lock_guard lock(state_->mutex);
  state_->suspended = false;
  state_->nStatus = 1;
}

void AutoRefresher::Stop() {
  {
    std::lock_guard lock(state_->mutex);
    state_->active = false;
    state_->suspended = true;
    ++state_->epoch;
  }
  state_->changed.notify_all();
}

void AutoRefresher::waitForReload() {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return !state_->reloading; });
}

void AutoRefresher::join() {
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(state_->mutex);
  // An ended thread is ended, whatever a pause or resume since has made of its status.
  if (!state_->running) state_->nStatus = 0;
}

int AutoRefresher::Status() const {
  std::lock_guard lock(state_->mutex);
  return state_->nStatus;
}

int AutoRefresher::WaitCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->waitCount;
}

bool AutoRefresher::Active() const {
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

bool AutoRefresher::Suspended() const {
  std::lock_guard lock(state_->mutex);
  return state_->suspended;
}

bool AutoRefresher::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

std::uint64_t AutoRefresher::reloadsBegun() const {
  std::lock_guard lock(state_->mutex);
  return state_->reloadsBegun;
}

void AutoRefresher::trace(const std::string& what, const char* colour) {
  if (!runState().Debugging) return;
  DEBUG(what + currentTimeText() + " in View " + std::to_string(prefs().nCurrentView.load()), colour);
}

void AutoRefresher::Execute() {
  // Named so that the thread is recognised in a process listing or a debugger.
  pthread_setname_np(pthread_self(), "AutoRefresher");
  trace("AutoPoll Started at ", "G+/N");
  failing_ = false;
  closeTables();
  openTables();
  Wait();
  while (Active()) {
    poll();
    Wait();
  }
  closeTables();
  trace("AutoPoll Terminated at ", "R+/N");
  {
    std::lock_guard lock(state_->mutex);
    state_->nStatus = 0;
    state_->running = false;
  }
  state_->changed.notify_all();
}

void AutoRefresher::Wait() {
  std::unique_lock lock(state_->mutex);
  for (int i = 0; i < state_->waitCount && state_->active; ++i)
    state_->changed.wait_for(lock, kQuarterSecond, [this] { return !state_->active; });
}

void AutoRefresher::poll() {
  if (Suspended()) {
    trace("AutoPoll Suspended at ", "BR+/N");
    return;
  }
  trace("AutoPoll at ", "BG+/N");
  if (settings().CheckFileTime && !SETTIMESTAMP()) return;
  if (!schedule_ && !openTables()) return;

  std::shared_ptr<Pass> pass;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->active || state_->suspended) return;
    state_->reloading = true;
    ++state_->reloadsBegun;
    pass = std::make_shared<Pass>(state_, state_->epoch);
  }
  try {
    RefreshTables tables{*clients_, *schedule_};
    reloader_->reload(tables, pass);
    // Only a poll that ran to its end tells the tables are readable again: one called off by a
    // pause (the error box itself may pause the refresh) may have read nothing at all.
    if (pass->current()) failing_ = false;
  } catch (const std::exception& e) {
    // The tables are opened afresh at the next poll; the view keeps what it shows.
    if (runState().Debugging) DEBUG(std::string("AutoPoll Failed: ") + e.what(), "R+/N");
    if (!failing_) reportFailure(std::current_exception());
    failing_ = true;
    closeTables();
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->reloading = false;
  }
  state_->changed.notify_all();
}

void AutoRefresher::reportFailure(std::exception_ptr failure) {
  ErrorRecord record;
  try {
    std::rethrow_exception(failure);
  } catch (const tables::TableError& e) {
    // The tables' own trouble is told in the office's words; the next poll tries again.
    reportTableTrouble(e);
    return;
  } catch (const RuntimeError& e) {
    record = e.record();
  } catch (const std::exception& e) {
    record.subSystem = "C++";
    record.subCode = 0;
    record.description = e.what();
    record.canDefault = true;
    record = RuntimeError(record).record();
  }
  if (silentAnswer(record)) return;  // settled without a word; the next poll tries again
  // The next poll tries again, whatever the answer.
  record.canRetry = true;
  record.canDefault = true;
  // The box belongs to the GUI thread, and the thread does not wait for the answer: the GUI
  // thread may itself be waiting in a pause or stop for this poll to end.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    STANDARDEH(record);
    return;
  }
  QMetaObject::invokeMethod(app, [record]() mutable { STANDARDEH(record); }, Qt::QueuedConnection);
}

bool AutoRefresher::openTables() {
  closeTables();
  clients_ = openWithIndex(kClientTable, kClientAlias, 2);
  schedule_ = openWithIndex(kScheduleTable, kScheduleAlias, 1);
  if (clients_ && schedule_) return true;
  closeTables();
  return false;
}

void AutoRefresher::closeTables() {
  dataTables().closeAll();
  clients_ = nullptr;
  schedule_ = nullptr;
}

AutoRefresher* createAutoRefresher(std::unique_ptr<RefreshReloader> reloader) {
  const auto make = [&] {
    auto r = std::make_unique<AutoRefresher>(std::move(reloader));
    r->Init(false);
    return r;
  };
  return theRefresher().create(settings().lIsAutoRefresh, make, quitHooks().autoRefreshStop, AUTOREFRESHSTOP);
}

AutoRefresher* oAutoRefresher() { return theRefresher().get(); }

void destroyAutoRefresher() { theRefresher().destroy(); }

void AUTOREFRESHSTOP() {
  AutoRefresher* r = oAutoRefresher();
  if (!r || r->Status() <= 0) return;
  r->Stop();
  r->join();
}

void AUTOREFRESHSTART() {
  AutoRefresher* r = oAutoRefresher();
  if (!r) return;
  r->Init(true);
  r->start();
}

void AUTOREFRESHPAUSE() {
  AutoRefresher* r = oAutoRefresher();
  if (!r) return;
  if (r->Status() < 2) {
    r->Suspend();
    DEBUG("AutoPoll Paused");
  }
  r->waitForReload();
}

void AUTOREFRESHRESUME() {
  AutoRefresher* r = oAutoRefresher();
  if (!r) return;
  if (r->Status() != 1) {
    r->Resume();
    DEBUG("AutoPoll Resumed");
  }
}

int AUTOREFRESHSTATUS() {
  AutoRefresher* r = oAutoRefresher();
  return r ? r->Status() : -1;
}

bool SETTIMESTAMP() { return tables::existsAnyCase(dataFolder() / "VTLData.DBF"); }

void assertGuiThread(const char* where) {
#ifndef NDEBUG
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) {
    std::fprintf(stderr, "%s was called off the GUI thread\n", where);
    std::abort();
  }
#else
  (void)where;
#endif
}

}  // namespace vt
