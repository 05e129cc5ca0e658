#pragma once
// What the group view's files share: the state the view keeps for the run (the window and its
// controls, the active group's members, one schedule column per possible member) and the
// operations they call on each other. Private to the group view.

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
#include "views/common/ui/slot_edits.h"
#include "views/common/ui/view_grid.h"
#include "views/common/ui/view_keys.h"
#include "views/common/view_reload.h"

class QLabel;
class QMenuBar;

namespace vt {

class Menu;
class MainWindowFrame;
struct MenuModel;
struct MenuFacts;
struct SlotMenuFacts;

namespace group {

// The group as the column core and the refresh thread see it: one column per member.
class GroupColumnsView final : public ColumnsView, public RefreshTarget {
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

// The buttons the group keeps.
struct GroupButtons {
  std::vector<ClickStatic*> list;     // aGroupButtons: in creation order, without 209, 216, 211 and 123
  ClickStatic* info = nullptr;        // 209 (oGroupInfoButton)
  ClickStatic* find = nullptr;        // 216 (FindButton)
  ClickStatic* print = nullptr;       // 211
  ClickStatic* toDo = nullptr;        // 123
  QLabel* label = nullptr;            // oGroupNameLabel
};

struct GroupParts {
  bool firstCall = true;
  MainWindowFrame* window = nullptr;
  QWidget* buttonBar = nullptr;
  QWidget* frame = nullptr;
  QPointer<Browse> browse;
  GroupButtons buttons;
  Menu* groupMenu = nullptr;        // oGroupMenu
  HeaderStrip headers;              // aGroupColumnHeaders: nGroupMaximum of them
  ScrollMarks scrollMarks;
  int locationLineSize = 0;         // nLocationLineSize
  int columnWidth = 0;              // nColumnWidth
  int timeColumnWidth = 0;          // nTimeColumnWidth
  int timeBase = 100;               // the time column's base width of the set-up

  int members = 0;                  // member columns in use
  std::vector<int> personNumber;    // aPersonNumber: per member column, the position in aPersonList
  ColumnSettings settings;          // the office's, with the group's name for clients not on file
  // Group_Data: one column per possible member (nGroupMaximum), each with the ColumnView that
  // tells the view which column it speaks for.
  std::vector<std::unique_ptr<ScheduleColumn>> columns;
  std::vector<std::unique_ptr<ColumnOfView>> columnViews;
  std::vector<ViewColumn> allColumns;
  OpenScheduleStore store;
  OpenClientDirectory clients;
  GroupColumnsView view;
};
GroupParts& parts();

// The member columns in use, in order.
std::vector<ViewColumn> memberColumns();
// The cursor: its member column (1 the first) and grid row.
int cursorColumn();
int cursorRow();
ScheduleColumn* column(int c);
const SlotRecord& cursorSlot();
CursorFacts cursorFacts();
// The member of column c as a position in aPersonList (0 when none).
int personOf(int c);

// The group's operations by their names.
void LOADGROUPSCHEDULE(int mode);
void SAVEDAILYSCHEDULE(int c);
int LOCKSTATUS(int c);
int LOCKSTATUS();
void SETLOCATION(int c, int person, int location);
int CLEARCOLUMN(int c, int colour, bool all);
int CLEARCOLUMN(int c);
int COLUMNCOLOR(int c);
std::vector<SlotRecord> DAYSCHEDULE(int c);
std::string GROUPPAGETITLE();
std::string GROUPNAME();
void showGroupName();  // oGroupNameLabel := GROUPNAME()
void SELECTLOCATION(ClickStatic* header, int location);
void CHANGELOCATION(ClickStatic* header, Pos pos);
void ALTHEADERACTION(ClickStatic* header, double action);
void SETCOLUMNHEADER(int c);
void JUMPTOCELL(int browseColumn, int rowPos = 0);
void JUMPTOAPPT(int c, int row);
int CLIENTSLOT(const std::string& key, int c);
Date NEXTWORKDATE(int step);
void GROUPBUTTONMANAGER(ClickStatic* button, std::string clientCode = "");
void GROUPRBUTTONMANAGER(ClickStatic* button, Pos pos);
void MOVETOCURRENTHOUR(int hour);
bool SNAP_TO_START(int event, long mp1 = 0);
bool OFFICEHOURS(bool result = true);
bool OKTOMOVE(int direction);
bool ISAPPOINTMENT();
bool ISSCHEDULED();
bool ISCLAIMED();
int SELECTGROUP(int group);
int FINDGROUP(const std::string& personCode);
// The cursor member made the current person (Person_Name, Person_Code).
void makeCursorMemberCurrent(int c);
// "PRINTGROUPSCHEDULE" with the shown group.
void printGroup();

// The edits (group_edits.cpp): the cell of member column c on the cursor row, the group's paste
// buffer, the task on the cursor cell (for the whole group with the flag), and their installation
// under their names for view 3.
EditCell groupCell(int c);
PasteBuffer& groupPasteBuffer();
void INSERTTASK(int c, bool wholeGroup);
void installGroupEdits();

// The slot menu (group_slot_menu.cpp): the facts of member column c on the cursor row, its model
// with the group's runner, the right press, and its installation as view 3's "SLOTOPTIONS".
SlotMenuFacts groupSlotFacts(int c);
MenuModel groupSlotMenu(int c);
void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift);
void installGroupSlotMenu();

// The set-up of the window (group_window.cpp).
void SETUPGROUPVIEW();
void CREATEMENUSYSTEM(QMenuBar* bar);
// The group's Print menu: the shared Print-menu builder with the group's flags.
MenuModel groupPrintMenuModel(const MenuFacts& f);
// The member columns of the active group put in place: aPersonNumber, headers, loads in mode 0.
void pointColumnsAtMembers(int count);
std::unique_ptr<BrowseColumn> GROUPCOLUMN(int c, int width, bool largeFont);

}  // namespace group
}  // namespace vt
