#pragma once
// The auto-refresh thread: every `Refresh_TimeOut` seconds it reloads the schedule view on screen,
// so that another station's changes appear without any action of the user.
//
// The thread has its own handles of the client and schedule tables (a work area belongs to one
// thread, and its locks conflict with the GUI thread's handles as another station's would). A table
// error during a poll is told to the user on the GUI thread as every path of the program tells it
// (data/table_trouble.h; once for a run of failing polls, and an index found damaged only when no
// thread has told it yet); the thread does not wait for the box, opens its tables afresh and tries
// again at the next poll. Any other failure goes to the error handler the same way. What a poll reloads is a RefreshReloader's business; the reloader of the schedule
// views reads and parses the shown days here and hands the result to the GUI thread, which alone
// changes a view.
//
// The GUI thread steers the thread with the control operations below. A pause or stop returns only
// when no reload is in progress, and from then on no reload starts (and no result of an earlier
// one is applied) until a resume or start: every pause, stop and start opens a new epoch, and a
// reload belongs to the epoch it began in.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vt::tables {
class WorkArea;
}

namespace vt {

// The refresh thread's own open tables: `Clients` in order 2 (tag Name) and `Schedule` in
// order 1 (tag ByAcct), when their index file could be attached.
struct RefreshTables {
  tables::WorkArea& clients;
  tables::WorkArea& schedule;
};

// One reload as the reloader sees it.
class RefreshPass {
 public:
  virtual ~RefreshPass() = default;
  // True while no pause, stop or start has come since the reload began (any thread). The reload
  // gives up when it turns false, and its result is applied on the GUI thread only while it holds.
  virtual bool current() const = 0;
};

class RefreshReloader {
 public:
  virtual ~RefreshReloader() = default;
  // Reloads the visible view; runs on the refresh thread. The pass may be kept beyond the call
  // (until the result is applied); it stays valid after the refresher is gone, then never current.
  virtual void reload(RefreshTables& tables, std::shared_ptr<const RefreshPass> pass) = 0;
};

class AutoRefresher {
 public:
  explicit AutoRefresher(std::unique_ptr<RefreshReloader> reloader);
  ~AutoRefresher();  // stops the thread and waits for it
  AutoRefresher(const AutoRefresher&) = delete;
  AutoRefresher& operator=(const AutoRefresher&) = delete;

  // Re-initialises the object: running when run is true, suspended otherwise; `WaitCount` from
  // `Refresh_TimeOut`. Returns the object.
  AutoRefresher& Init(bool run = false);
  // Starts the thread unless it already runs (then Init alone made it running again).
  void start();
  void Suspend();
  void Resume();
  // Asks the thread to end; it notices at once while it waits, else after the reload under way.
  void Stop();
  // Waits until no reload is in progress.
  void waitForReload();
  // Waits until the thread has ended (at once when it has); the status is then 0.
  void join();
  // 0 ended, 1 running, 2 suspended.
  int Status() const;

  int WaitCount() const;
  bool Active() const;
  bool Suspended() const;
  // True while the thread exists and has not finished its body.
  bool running() const;
  // The number of reloads begun so far.
  std::uint64_t reloadsBegun() const;

 private:
  class Pass;
  // What the two threads share, kept apart so that a pass may outlive the refresher.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int waitCount = 0;
    int nStatus = 0;
    bool active = false;
    bool suspended = true;
    bool reloading = false;
    bool running = false;  // the thread exists and has not finished its body
    std::uint64_t epoch = 0;
    std::uint64_t reloadsBegun = 0;
  };

  // The thread body.
  void Execute();
  // Sleeps `WaitCount` quarter seconds, returning as soon as the thread is asked to end.
  void Wait();
  void poll();
  // Tells the user of a poll's failure on the GUI thread.
  void reportFailure(std::exception_ptr failure);
  bool openTables();
  void closeTables();
  void trace(const std::string& what, const char* colour);

  std::unique_ptr<RefreshReloader> reloader_;
  std::shared_ptr<State> state_;
  std::thread thread_;
  // The thread's own work areas (null until opened).
  tables::WorkArea* clients_ = nullptr;
  tables::WorkArea* schedule_ = nullptr;
  // The last poll failed (the thread's own): a run of failures is reported once, so a table that
  // stays unreadable does not raise a box at every poll.
  bool failing_ = false;
};

// The process's refresher: created once at start when `lIsAutoRefresh` is on, suspended, with its
// thread started. Returns it (null when automatic refresh is off).
AutoRefresher* createAutoRefresher(std::unique_ptr<RefreshReloader> reloader);
// The refresher, or null when none exists.
AutoRefresher* oAutoRefresher();
// Stops and removes the refresher (the end of the program; tests that start over).
void destroyAutoRefresher();

// The control operations; each does nothing when no refresher exists.
void AUTOREFRESHSTOP();
void AUTOREFRESHSTART();
void AUTOREFRESHPAUSE();
void AUTOREFRESHRESUME();

// Keeps the refresh paused for its lifetime (a view's key operation, whose dialogs hold the cursor
// cell a reload would replace under them).
class RefreshPaused {
 public:
  RefreshPaused() { AUTOREFRESHPAUSE(); }
  ~RefreshPaused() { AUTOREFRESHRESUME(); }
  RefreshPaused(const RefreshPaused&) = delete;
  RefreshPaused& operator=(const RefreshPaused&) = delete;
};
// The status; -1 when no refresher exists.
int AUTOREFRESHSTATUS();
// True when the schedule table's file is found in the data folder. With `CheckFileTime` on, polls
// reload nothing while it is not (the folder is gone, or a maintenance job has moved the file).
bool SETTIMESTAMP();

// Aborts with a message when called off the GUI thread, in builds with assertions; code that
// changes a view or its slot records calls it first.
void assertGuiThread(const char* where);

}  // namespace vt
