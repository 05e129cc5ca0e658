#pragma once
// The window core of the schedule views of several columns side by side (the week's days, the
// group's members): the state such a window keeps for the run (the window and its controls, the
// schedule columns with their contexts, the tables they read), the cursor and the columns as the
// view's operations reach them, and the column-level operations both views carry out alike. Each
// view derives its own parts from it and says what is its own: its title, its headers' captions
// and what makes a column's day the current one.

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "views/common/auto_refresh_columns.h"
#include "views/common/column_settings.h"
#include "views/common/ui/column_cursor.h"
#include "views/common/ui/column_header.h"
#include "views/common/ui/open_tables.h"
#include "views/common/ui/slot_edits.h"
#include "views/common/ui/view_grid.h"
#include "views/common/ui/view_keys.h"
#include "views/common/view_reload.h"

class QLabel;

namespace vt {

class ColumnWindow;
class MainWindowFrame;

// The window as the column core and the refresh thread see it: one column per grid column.
class ColumnWindowView final : public ColumnsView, public RefreshTarget {
 public:
  explicit ColumnWindowView(ColumnWindow& window) : w_(window) {}

  void pauseRefresh() override;
  void resumeRefresh() override;
  void setTitle() override;
  void redrawAll() override;
  void redrawReadDays() override;
  void showLocation(int column) override;
  void showDayLock(int column, bool locked) override;
  void cue(Cue cue) override;
  void trace(const std::string& text, const std::string& colour) override;
  void saveRefused(int column, StoreOutcome outcome, const std::string& text) override;
  void cannotRead(const std::vector<UnreadableDay>& days) override;

  bool isMinimized() override;
  std::vector<ShownColumn> shownColumns() override;
  void beginRefreshPass() override;
  void endRefreshPass() override;

 private:
  ColumnWindow& w_;
};

// The buttons of the strip a view keeps apart from the rest.
struct ViewButtons {
  std::vector<ClickStatic*> list;     // in creation order, without the four below
  ClickStatic* clientData = nullptr;  // 209
  ClickStatic* find = nullptr;        // 216 (FindButton)
  ClickStatic* print = nullptr;       // 211
  ClickStatic* toDo = nullptr;        // 123
  QLabel* title = nullptr;            // the text field between the left buttons and the quit button
};

class ColumnWindow {
 public:
  // `viewNumber` 2 (week) or 3 (group); `viewName` "Week" or "Group", which names the window
  // ("WeekWindow" for the editors and searches) and its controls.
  ColumnWindow(int viewNumber, const std::string& viewName);
  virtual ~ColumnWindow() = default;
  ColumnWindow(const ColumnWindow&) = delete;
  ColumnWindow& operator=(const ColumnWindow&) = delete;

  // What each view says for itself.
  virtual void showTitle() = 0;            // the window's title and the strip's title field
  virtual void showHeader(int c) = 0;      // column c's header: its caption and colour
  // Before column c's day is printed (from its header or the Print menu): its day, or its member,
  // made the current one.
  virtual void makeCurrent(int c, const ScheduleColumn& col) = 0;

  const int viewNumber;
  const std::string viewName;
  const std::string windowName;
  bool firstCall = true;
  MainWindowFrame* window = nullptr;
  QWidget* buttonBar = nullptr;
  QWidget* frame = nullptr;
  QPointer<Browse> browse;
  ViewButtons buttons;
  std::function<void(ClickStatic* button)> pressButton;  // the view's button manager
  HeaderStrip headers;
  ScrollMarks scrollMarks;
  int locationLineSize = 0;  // nLocationLineSize
  int columnWidth = 0;
  int timeColumnWidth = 0;

  ColumnSettings settings;  // the office's, with the view's name for clients not on file
  // One schedule column per grid column the window may show, each with the ColumnView that tells
  // the view which column it speaks for; the first `columnsInUse` of them are shown.
  std::vector<std::unique_ptr<ScheduleColumn>> columns;
  std::vector<std::unique_ptr<ColumnOfView>> columnViews;
  std::vector<ViewColumn> allColumns;
  int columnsInUse = 0;
  OpenScheduleStore store;
  OpenClientDirectory clients;
  ColumnWindowView view{*this};

  // The columns in use, in order; schedule column c (1-based, null outside them), its rows, its
  // context and its header.
  std::vector<ViewColumn> shownColumns() const;
  ScheduleColumn* column(int c) const;
  const std::vector<SlotRecord>& rowsOf(int c) const;
  const ColumnContext* contextOf(int c) const;
  ClickStatic* headerOf(int c) const;
  ColumnGrid grid() const;

  // The cursor: its schedule column (1 the first) and grid row, the record under it, its facts
  // for the key table.
  int cursorColumn() const;
  int cursorRow() const;
  const SlotRecord& cursorSlot() const;
  CursorFacts cursorFacts() const;
  void focusBrowse() const;

  // `count` schedule columns made, each with `prepare` run on it before its context is taken.
  void makeColumns(int count, const std::function<void(ScheduleColumn& col, int c)>& prepare);
  // The columns in use loaded again (modes as reloadColumns').
  void reload(int mode);

  // The cell of column c on the cursor row for the views' edits, with what both views give it.
  EditCell editCell(int c);

  // The column operations by their names.
  void SAVEDAILYSCHEDULE(int c);
  int LOCKSTATUS(int c) const;
  void SETLOCATION(int c, int location);
  int CLEARCOLUMN(int c, int colour, bool all);
  int CLEARCOLUMN(int c);
  void SELECTLOCATION(ClickStatic* header, int location);
  void CHANGELOCATION(ClickStatic* header, Pos pos);
  void ALTHEADERACTION(ClickStatic* header, double action);
  // "PRINTDAILYSCHEDULE" or "PRINTDAILYSUMMARY" of the cursor's column, its day made current.
  void printCursorDay(const std::string& name);

  // The cursor's moves by their names.
  void JUMPTOCELL(int browseColumn, int rowPos = 0);
  void JUMPTOAPPT(int c, int row);
  int CLIENTSLOT(const std::string& key, int c) const;
  void OFFICEHOURS();
  bool SNAP_TO_START(int event, long mp1 = 0);
  void MOVETOCURRENTHOUR(int hour);

 private:
  ColumnHeaderView headerView();
};

}  // namespace vt
