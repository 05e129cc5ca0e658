// The window core of the week and the group view: their columns, cursor and column operations.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/column_window.h"

#include <algorithm>

#include "app/debug_console.h"
#include "app/settings.h"
#include "data/auto_refresh.h"
#include "print/day_sheet.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "views/common/column_edit.h"
#include "views/common/navigation_rules.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/main_window.h"

namespace vt {

// ---- The window as the column core sees it ----

void ColumnWindowView::pauseRefresh() { AUTOREFRESHPAUSE(); }
void ColumnWindowView::resumeRefresh() { AUTOREFRESHRESUME(); }
void ColumnWindowView::setTitle() { w_.showTitle(); }

void ColumnWindowView::redrawAll() {
  // browse is a QPointer, so it reads as null once the widget has been deleted, and a late redraw
  // does nothing.
  if (Browse* b = w_.browse) b->refreshAll();
}

// The rows under the cursor may now belong to another entry, or lie outside another day's hours.
void ColumnWindowView::redrawReadDays() {
  redrawAll();
  settleCursor(w_.grid(), w_.cursorColumn());
}

void ColumnWindowView::showLocation(int c) { w_.showHeader(c); }

void ColumnWindowView::showDayLock(int, bool) {}  // the header's pop-up reads the column itself

void ColumnWindowView::cue(Cue c) {
  switch (c) {
    case Cue::Clink: CLINK(); break;
    case Cue::Ding: DING(); break;
    case Cue::Cricket: CRICKET(); break;
  }
}

void ColumnWindowView::trace(const std::string& text, const std::string& colour) { DEBUG(text, colour); }

void ColumnWindowView::saveRefused(int, StoreOutcome, const std::string& text) {
  // Over the view's own window, also when it is not maximised.
  alertOverWindow(w_.window, text, 1004, "Whistle.Wav");
}

void ColumnWindowView::cannotRead(const std::vector<UnreadableDay>& days) { tellUnreadableShown(w_.window, days); }

bool ColumnWindowView::isMinimized() { return w_.window && w_.window->isMinimized(); }

std::vector<ShownColumn> ColumnWindowView::shownColumns() {
  std::vector<ShownColumn> shown;
  for (const ViewColumn& c : w_.shownColumns()) shown.push_back({c.column, c.context});
  return shown;
}

// The list is built afresh at the start and at the end of a pass, so each call follows
// columnsInUse as it stands at that moment.
void ColumnWindowView::beginRefreshPass() { beginRefreshBatch(w_.shownColumns()); }
void ColumnWindowView::endRefreshPass() { endRefreshBatch(w_.shownColumns(), *this); }

// ---- Columns and cursor ----

ColumnWindow::ColumnWindow(int number, const std::string& name)
    : viewNumber(number), viewName(name), windowName(name + "Window") {}

std::vector<ViewColumn> ColumnWindow::shownColumns() const {
  // A negative count is taken as 0 and one beyond the columns made is cut to their number: 7 in
  // use with 5 made gives 5.
  const size_t n = std::min(size_t(std::max(0, columnsInUse)), allColumns.size());
  return {allColumns.begin(), allColumns.begin() + long(n)};
}

ScheduleColumn* ColumnWindow::column(int c) const {
  // Columns are counted from 1, so c = 1 is element 0; 0, a negative c or a column not in use
  // gives null. The window keeps ownership, and the pointer stays good when the vector grows,
  // since each column has its own allocation.
  return c >= 1 && c <= columnsInUse && c <= int(columns.size()) ? columns[size_t(c - 1)].get() : nullptr;
}

const std::vector<SlotRecord>& ColumnWindow::rowsOf(int c) const {
  // The result is a reference, so the empty list must outlive the call; hence the static.
  static const std::vector<SlotRecord> none;
  ScheduleColumn* col = column(c);
  return col ? col->rows : none;
}

const ColumnContext* ColumnWindow::contextOf(int c) const {
  // Points into allColumns itself, so unlike the pointer from column() it does not survive
  // makeColumns adding further columns.
  return column(c) && c <= int(allColumns.size()) ? &allColumns[size_t(c - 1)].context : nullptr;
}

ClickStatic* ColumnWindow::headerOf(int c) const {
  // Bounded by the headers made and not by columnsInUse, so the header of a column that is not
  // shown can still be reached.
  return c >= 1 && c <= int(headers.headers.size()) ? headers.headers[size_t(c - 1)] : nullptr;
}

ColumnGrid ColumnWindow::grid() const {
  // The lambda has to spell out its reference return type. Without it the rows would be returned
  // as a copy, and the reference handed on by ColumnGrid::rows would refer to a temporary that is
  // already gone.
  return {browse, [this](int c) -> const std::vector<SlotRecord>& { return rowsOf(c); }, settings.interval};
}

int ColumnWindow::cursorColumn() const {
  const int c = browse ? browse->colPos - 1 : 1;
  // Browse column 4 is schedule column 3. On the time column c is 0 and is raised to 1, and the
  // result is 1 even with no column in use, so callers still have to check column() for null.
  return std::clamp(c, 1, std::max(1, columnsInUse));
}

int ColumnWindow::cursorRow() const { return browse ? browse->cargo : 1; }

const SlotRecord& ColumnWindow::cursorSlot() const {
  // Stands in when the cursor's row lies outside the column's rows, so callers get a valid record
  // to read without a null check.
  static const SlotRecord empty;
  const auto& rows = rowsOf(cursorColumn());
  const int r = cursorRow();
  return r >= 1 && r <= int(rows.size()) ? rows[size_t(r - 1)] : empty;
}

CursorFacts ColumnWindow::cursorFacts() const {
  const SlotRecord& slot = cursorSlot();
  CursorFacts f;
  f.scheduled = isScheduledRow(slot);
  f.appointment = isAppointmentRow(slot);
  f.claimed = slot.statusCode == std::string(1, '\xE8');
  f.length = slot.length;
  f.lockState = LOCKSTATUS(cursorColumn());
  return f;
}

void ColumnWindow::focusBrowse() const {
  if (Browse* b = browse) b->setFocus();
}

void ColumnWindow::makeColumns(int count, const std::function<void(ScheduleColumn& col, int c)>& prepare) {
  for (int c = 1; c <= count; ++c) {
    auto col = std::make_unique<ScheduleColumn>();
    // The rows are in place before prepare runs, so prepare may fill or change them.
    col->rows.assign(size_t(LastAppointment()), SlotRecord{});
    if (prepare) prepare(*col, c);
    auto columnView = std::make_unique<ColumnOfView>(view, c);
    // The context holds the addresses of this window's own members and of the column view, so the
    // window must stay where it is and outlive every context copied from here.
    ColumnContext context{&settings, &store, columnView.get(), &clients, {}};
    allColumns.push_back({col.get(), columnView.get(), context});
    // The raw pointers were taken above, before these moves empty the two unique_ptrs; moving them
    // leaves the objects at the same address.
    columns.push_back(std::move(col));
    columnViews.push_back(std::move(columnView));
  }
}

void ColumnWindow::reload(int mode) { reloadColumns(shownColumns(), mode, view); }

// Column and context are null for a c outside the columns in use. The row is the cursor's,
// whichever column c is. The callbacks hold this window by pointer and look up the browse when
// they run, so the cell must not be used after the window is gone.
EditCell ColumnWindow::editCell(int c) {
  EditCell cell;
  cell.column = column(c);
  cell.context = contextOf(c);
  cell.row = cursorRow();
  cell.parent = window;
  cell.parentName = windowName;
  cell.editorColumn = c;
  for (const ViewColumn& shown : shownColumns()) cell.shown.push_back(shown.column);
  cell.redraw = [this] { view.redrawAll(); };
  cell.reloadShown = [this] { reload(5); };
  cell.skip = [this](int rows) {
    if (Browse* b = browse) {
      b->moveCursorBy(rows);
      b->stabilize();
    }
  };
  return cell;
}

// ---- Column operations ----

void ColumnWindow::SAVEDAILYSCHEDULE(int c) {
  ScheduleColumn* col = column(c);
  if (const ColumnContext* context = contextOf(c); col && context) saveColumn(*col, *context);
}

// 0 also stands for a column that does not exist, so the result alone does not tell that case from
// a column whose status is 0.
int ColumnWindow::LOCKSTATUS(int c) const {
  const ScheduleColumn* col = column(c);
  return col ? columnLockStatus(*col) : 0;
}

void ColumnWindow::SETLOCATION(int c, int location) {
  ScheduleColumn* col = column(c);
  if (!col) return;
  // The column is changed before the header is redrawn. Nothing is stored here: unlike
  // SELECTLOCATION, the caller has to save the day itself.
  setColumnLocation(*col, settings, location, true);
  view.showLocation(c);
}

int ColumnWindow::CLEARCOLUMN(int c, int colour, bool all) {
  ScheduleColumn* col = column(c);
  // A missing column gives 1 and nothing is cleared.
  return col ? clearColumn(*col, settings, colour, all) : 1;
}

int ColumnWindow::CLEARCOLUMN(int c) {
  ScheduleColumn* col = column(c);
  // Clears the whole column in the colour it has now, by way of the three-argument form.
  return col ? CLEARCOLUMN(c, col->columnColor(), true) : 1;
}

// Built anew for each header action. Its functions capture this window and take the column number
// when called, so they see the columns as they are then and not as they were when the view was
// built.
ColumnHeaderView ColumnWindow::headerView() {
  ColumnHeaderView v;
  v.owner = window;
  v.view = &view;
  v.settings = &settings;
  v.column = [this](int c) { return column(c); };
  v.context = [this](int c) { return contextOf(c); };
  v.cursorColumn = [this] { return cursorColumn(); };
  v.clearColumn = [this](int c, int colour, bool all) { return CLEARCOLUMN(c, colour, all); };
  v.save = [this](int c) { SAVEDAILYSCHEDULE(c); };
  v.beforePrint = [this](int c, const ScheduleColumn& col) { makeCurrent(c, col); };
  v.jumpToCell = [this](int browseColumn) { JUMPTOCELL(browseColumn); };
  return v;
}

void ColumnWindow::SELECTLOCATION(ClickStatic* header, int location) {
  selectColumnLocation(headerView(), header, location);
}

// The temporary view lasts until columnHeaderMenu returns. The pop-up's items hold it by
// reference, so they must not run later than that.
void ColumnWindow::CHANGELOCATION(ClickStatic* header, Pos pos) { columnHeaderMenu(headerView(), header, pos); }

void ColumnWindow::ALTHEADERACTION(ClickStatic* header, double action) {
  columnHeaderAction(headerView(), header, action);
}

void ColumnWindow::printCursorDay(const std::string& name) {
  const int c = cursorColumn();
  ScheduleColumn* col = column(c);
  if (!col) return;
  // Has to come before the printing, as it makes this column's day the current one; the header's
  // print action keeps the same order through beforePrint.
  makeCurrent(c, *col);
  // Any other name prints the summary.
  if (name == "PRINTDAILYSCHEDULE")
    PRINTDAILYSCHEDULE(col->location, *col);
  else
    PRINTDAILYSUMMARY(col->location, *col);
}

// ---- The cursor's moves ----

void ColumnWindow::JUMPTOCELL(int browseColumn, int rowPos) { jumpToCell(grid(), browseColumn, rowPos); }

void ColumnWindow::JUMPTOAPPT(int c, int row) { jumpToEntry(grid(), c, row); }

int ColumnWindow::CLIENTSLOT(const std::string& key, int c) const { return clientSlot(rowsOf(c), key); }

void ColumnWindow::OFFICEHOURS() { officeHours(grid()); }

bool ColumnWindow::SNAP_TO_START(int event, long mp1) { return snapToEntryStart(grid(), event, mp1); }

void ColumnWindow::MOVETOCURRENTHOUR(int hour) {
  std::vector<int> hours;
  // One hour per time period, in order, so that element r - 1 belongs to grid row r, as
  // moveToHourRow counts them.
  for (const TimePeriod& t : aTimePeriods()) hours.push_back(t.hour);
  moveToHourRow(grid(), hours, hour);
}

}  // namespace vt
