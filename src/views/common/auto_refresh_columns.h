#pragma once
// The reload of the schedule views by the auto-refresh thread.
//
// A poll asks the GUI thread which columns the visible view shows (nothing while its window is
// minimized) and takes a copy of each. On its own table handles the thread then reads every shown
// day: a day whose stored save stamp is the one the column last read or wrote costs one seek and
// one memo read and is left alone; any other day is parsed into the copy, with the client names
// looked up on the thread's own client table. A day the column showed from its record that has no
// record any more (cleared, purged or deleted since) is shown empty, as a first load shows a day
// without one; a day shown without a record that still has none is left alone. The columns go back
// to the GUI thread with a queued call, which puts them in place through the loader's mode 2
// (location, lock, redraw, CRICKET), unless a pause, stop or start came in between, or the column
// has since been loaded, saved or changed by the view itself: then the result is dropped, and the
// next poll reads again.
// A day whose text cannot be read for good is shown so (showUnreadable), as a load shows it, and told
// once; one shown so already is left alone. Any other error of a day's read leaves that day as
// shown and keeps no other day from being put in place; it then ends the poll, to be told as a
// failing poll is.
//
// Only the GUI thread ever touches a view or its slot records. A view that keeps a change of a
// column unsaved beyond the handling of one event keeps the refresh paused until it has saved, or
// the next poll shows the stored day in its place.

#include "data/auto_refresh.h"
#include "views/common/client_table_directory.h"
#include "views/common/column_loader.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vt {

// A column the view shows, with the context its loader uses.
struct ShownColumn {
  ScheduleColumn* column = nullptr;
  ColumnContext context;
};

// A schedule view as the refresh sees it. Called on the GUI thread only.
class RefreshTarget {
 public:
  virtual ~RefreshTarget() = default;
  virtual bool isMinimized() = 0;
  virtual std::vector<ShownColumn> shownColumns() = 0;
  // Around the columns one pass puts in place: a view of several columns redraws and plays the
  // CRICKET once at the end (view_reload.h).
  virtual void beginRefreshPass() {}
  virtual void endRefreshPass() {}
};

class ColumnRefresher final : public RefreshReloader {
 public:
  struct Options {
    // How client names are laid out (the same as the views' own directory).
    ClientTableDirectory::Options clients;
    // The day store on the thread's schedule table; the store of the schedule table when not set
    // (tests wrap it to count or slow the reads).
    std::function<std::unique_ptr<DayStore>(tables::WorkArea& schedule)> makeStore;
  };

  // Created on the GUI thread, which the results are handed to.
  explicit ColumnRefresher(Options options);
  ~ColumnRefresher() override;

  // The views register themselves by number (1 daily, 2 week, 3 group); the poll reloads the
  // one `nCurrentView` names. GUI thread.
  void setView(int viewNumber, RefreshTarget* target);

  void reload(RefreshTables& tables, std::shared_ptr<const RefreshPass> pass) override;

  // What the thread has done so far (a day found without its record is applied, not parsed).
  std::uint64_t daysRead() const { return daysRead_; }
  std::uint64_t daysParsed() const { return daysParsed_; }
  std::uint64_t columnsApplied() const { return columnsApplied_; }

 private:
  struct Snapshot;
  struct Parsed;
  void takeSnapshot(Snapshot& snapshot, const RefreshPass& pass);
  void apply(std::vector<Parsed>& parsed, const RefreshPass& pass);

  Options options_;
  std::unique_ptr<QObject> gui_;  // lives on the GUI thread; queued calls go to it
  RefreshTarget* views_[4] = {};
  std::atomic<std::uint64_t> daysRead_{0};
  std::atomic<std::uint64_t> daysParsed_{0};
  std::atomic<std::uint64_t> columnsApplied_{0};
};

// The refresher the views register with (null while automatic refresh is off).
ColumnRefresher*& theColumnRefresher();

}  // namespace vt
