#pragma once
// What the week view's files share: the state the view keeps for the run (the window and its
// controls, the shown week, one schedule column per working day) and the operations they call on
// each other. Private to the week view.

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/date.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "views/common/auto_refresh_columns.h"
#include "views/common/column_settings.h"
#include "views/common/ui/open_tables.h"
#include "views/common/ui/view_grid.h"
#include "views/common/ui/view_keys.h"
#include "views/common/view_reload.h"

class QLabel;
class QMenuBar;

namespace vt {

class MainWindowFrame;
class PasteBuffer;
struct MenuFacts;
struct MenuModel;
struct SlotMenuFacts;

namespace week {

// The week as the column core and the refresh thread see it: one column per day.
class WeekColumnsView final : public ColumnsView, public RefreshTarget {
 public:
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

  bool isMinimized() override;
  std::vector<ShownColumn> shownColumns() override;
  void beginRefreshPass() override;
  void endRefreshPass() override;
};

// The buttons the week keeps.
struct WeekButtons {
  std::vector<ClickStatic*> list;  // in creation order, without the client-data, find, print and to-do buttons
  ClickStatic* clientData = nullptr;  // 209
  ClickStatic* find = nullptr;        // 216 (FindButton)
  ClickStatic* print = nullptr;       // 211
  ClickStatic* toDo = nullptr;        // 123
  QLabel* title = nullptr;            // the person's name between the buttons
};

struct WeekParts {
  bool firstCall = true;
  MainWindowFrame* window = nullptr;
  QWidget* buttonBar = nullptr;
  QWidget* frame = nullptr;
  QPointer<Browse> browse;
  WeekButtons buttons;
  HeaderStrip headers;
  ScrollMarks scrollMarks;
  int locationLineSize = 0;  // nLocationLineSize
  int dataColWidth = 0;
  int timeColWidth = 0;

  Date weekStart;             // dWeek_Start
  std::vector<Date> days;     // Week_Days
  ColumnSettings settings;    // the office's, with the week's name for clients not on file
  std::vector<std::unique_ptr<ScheduleColumn>> columns;  // Weekly_Data by day column
  std::vector<std::unique_ptr<ColumnOfView>> columnViews;
  std::vector<ViewColumn> viewColumns;
  OpenScheduleStore store;
  OpenClientDirectory clients;
  WeekColumnsView view;
};
WeekParts& parts();

int dayCount();
// The cursor: its day column (1 the first day) and grid row; the column it shows.
int cursorColumn();
int cursorRow();
ScheduleColumn* column(int c);
// The loader's and writer's context of day column c (null outside the week).
const ColumnContext* contextOf(int c);
const SlotRecord& cursorSlot();
CursorFacts cursorFacts();

// The week's operations by their names.
void LOADWEEKLYSCHEDULE(int mode);
void SAVEDAILYSCHEDULE(int c);
int LOCKSTATUS(int c);
void SETLOCATION(int c, int location);
int CLEARCOLUMN(int c, int colour, bool all);
int CLEARCOLUMN(int c);
int LOCATIONOFTHEDAY(Date d);
void SETWEEKWINDOWTITLE();
void SELECTPERSON(int item);
void SELECTLOCATION(ClickStatic* header, int location);
void CHANGELOCATION(ClickStatic* header, Pos pos);
void ALTHEADERACTION(ClickStatic* header, double action);
void JUMPTOCELL(int browseColumn, int rowPos = 0);
void JUMPTOAPPT(int c, int row);
int CLIENTSLOT(const std::string& key, int c);
void CHANGEWEEK(QWidget* button, Pos pos, int step);
void WEEKBUTTONMANAGER(ClickStatic* button, std::string clientCode = "", Date date = Date());
void WEEKRBUTTONMANAGER(ClickStatic* button, Pos pos);
void MOVETOCURRENTHOUR(int hour);
bool SNAP_TO_START(int event, long mp1 = 0);
bool OFFICEHOURS();
// Shows the week of `weekStart` (Week_Days recomputed) and loads it (mode 1).
void showWeek(Date weekStart);

// The week's edits (week_edits.cpp): installed as view 2 of the views' operations.
void installWeekEdits();
// OKTOMOVE(kind) of day column c: 1 to the previous day, 2 one row up, 3 to the next day, 4 one
// row down or longer. A locked day clinks and answers false.
bool OKTOMOVE(int c, int kind);
// MOVEAPPOINTMENTDAY(step): the cursor's entry to the previous (-1) or next (1) day column.
void MOVEAPPOINTMENTDAY(int c, int step);
// The week's own paste buffer, for the whole run.
PasteBuffer& weekPasteBuffer();

// The week's slot menu (week_slot_menu.cpp): the facts of the cursor's cell in day column c, the
// menu model built from them, SLOTOPTIONS of a right press (column 0: the time column; shift: the
// Shift key was held) and its installation as view 2's "SLOTOPTIONS".
SlotMenuFacts weekSlotFacts(int c);
MenuModel weekSlotMenu(int c);
void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift);
void installWeekSlotMenu();

// The set-up of the window (week_window.cpp).
void SETUPWEEKLYVIEW();
void CREATEMENUSYSTEM(QMenuBar* bar);
// The week's Print menu: the shared Print-menu builder with the week's flags.
MenuModel weekPrintMenuModel(const MenuFacts& f);

}  // namespace week
}  // namespace vt
