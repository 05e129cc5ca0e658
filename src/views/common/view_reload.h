#pragma once
// The reload of a view that shows several columns (the week's days, the group's members): every
// column goes through the column loader, but the view is redrawn once, the refresh's CRICKET plays
// once and the title is set once, whatever number of columns changed. Each column reaches the view
// through a ColumnView of its own that tells the view which column it speaks for.

#include "views/common/column_loader.h"

#include <utility>
#include <vector>

namespace vt {

// A view of several columns, as the loader and the writer reach it.
class ColumnsView {
 public:
  virtual ~ColumnsView() = default;
  virtual void pauseRefresh() = 0;   // AUTOREFRESHPAUSE
  virtual void resumeRefresh() = 0;  // AUTOREFRESHRESUME
  virtual void setTitle() = 0;
  virtual void redrawAll() = 0;      // every row of the browse
  // Every row of the browse after days were read into columns (a load, a refresh, a day shown as
  // stored): the rows under the cursor may now belong to another entry, so a view puts its cursor
  // back where it may rest. An edit's own redraw (redrawAll) leaves the cursor to the edit.
  virtual void redrawReadDays() { redrawAll(); }
  // Column c (1-based) shows its location, its day lock.
  virtual void showLocation(int column) = 0;
  virtual void showDayLock(int column, bool locked) = 0;
  virtual void cue(Cue cue) = 0;
  virtual void trace(const std::string& text, const std::string& colour) = 0;
  virtual void saveRefused(int column, StoreOutcome outcome, const std::string& text) = 0;
  // Days the columns' loads found unreadable, not yet told at this station: one notice for all.
  virtual void cannotRead(const std::vector<UnreadableDay>& days) { (void)days; }
};

// The ColumnView of one column of a ColumnsView. Outside a batch it passes everything on (a save
// of the column, an operation on it). Inside a batch (a whole-view reload, a refresh pass) it only
// notes a redraw and a CRICKET and leaves pause, resume and title to the batch.
class ColumnOfView final : public ColumnView {
 public:
  ColumnOfView(ColumnsView& view, int column) : view_(view), column_(column) {}

  void pauseRefresh() override;
  void resumeRefresh() override;
  void setTitle() override;
  void redraw() override;
  void showLocation() override { view_.showLocation(column_); }
  void showDayLock(bool locked) override { view_.showDayLock(column_, locked); }
  void cue(Cue cue) override;
  void trace(const std::string& text, const std::string& colour) override { view_.trace(text, colour); }
  void saveRefused(StoreOutcome outcome, const std::string& text) override {
    view_.saveRefused(column_, outcome, text);
  }
  void cannotRead(const std::vector<UnreadableDay>& days) override;

  void beginBatch() { batch_ = true, redrawn_ = false, cricket_ = false; }
  // The unreadable days the batch held back, for the view to tell once with the other columns'.
  std::vector<UnreadableDay> takeUnreadable() { return std::exchange(unreadable_, {}); }
  void endBatch() { batch_ = false; }
  bool redrawn() const { return redrawn_; }
  bool cricket() const { return cricket_; }

 private:
  ColumnsView& view_;
  int column_;
  bool batch_ = false;
  bool redrawn_ = false;
  bool cricket_ = false;
  std::vector<UnreadableDay> unreadable_;
};

// One column of the view: its data, the context its loader uses (whose view is its ColumnOfView).
struct ViewColumn {
  ScheduleColumn* column = nullptr;
  ColumnOfView* view = nullptr;
  ColumnContext context;
};

// The whole view's reload (the week's LOADWEEKLYSCHEDULE, the group's LOADGROUPSCHEDULE), modes as
// loadColumn's: pauses the refresh unless mode 2, sets the title for modes below 2 and mode 4,
// loads every column, redraws once when any column changed, plays CRICKET once in mode 2 when any
// changed, and in mode 3 DING when none changed (the days' own CLINK and DING play as they come).
// The days found unreadable and not told yet are told in one notice once the columns are drawn.
// Returns the number of columns that changed.
int reloadColumns(const std::vector<ViewColumn>& columns, int mode, ColumnsView& view);

// The end of a refresh pass that put `applied` columns of the view in place: the columns' views
// held their redraw and CRICKET back; the view is redrawn once and CRICKET plays once.
void beginRefreshBatch(const std::vector<ViewColumn>& columns);
void endRefreshBatch(const std::vector<ViewColumn>& columns, ColumnsView& view);

}  // namespace vt
