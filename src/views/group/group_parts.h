#pragma once
// What the group view's files share: the state the view keeps for the run (the window and its
// controls, the active group's members, one schedule column per possible member) and the
// operations they call on each other. Private to the group view.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "views/common/ui/column_window.h"

class QMenuBar;

namespace vt {

namespace group {

// The group's window: one column per possible member (nGroupMaximum), the active group's members
// in the first of them (the columns in use). The strip's title field is oGroupNameLabel, its
// client-data button oGroupInfoButton.
struct GroupParts final : ColumnWindow {
  GroupParts() : ColumnWindow(3, "Group") {}

  Menu* groupMenu = nullptr;      // oGroupMenu
  int timeBase = 100;             // the time column's base width of the set-up
  std::vector<int> personNumber;  // aPersonNumber: per member column, the position in aPersonList

  void showTitle() override;  // the window's title: GROUPPAGETITLE
  void showHeader(int c) override;
  // The member of column c made the current person.
  void makeCurrent(int c, const ScheduleColumn& col) override;
};
GroupParts& parts();

// The member of column c as a position in aPersonList (0 when none).
int personOf(int c);
// The name of the member of column c (empty when none).
std::string memberName(int c);

// The group's operations by their names.
void LOADGROUPSCHEDULE(int mode);
int LOCKSTATUS();
void SETLOCATION(int c, int person, int location);
int COLUMNCOLOR(int c);
std::vector<SlotRecord> DAYSCHEDULE(int c);
std::string GROUPPAGETITLE();
std::string GROUPNAME();
void showGroupName();  // oGroupNameLabel := GROUPNAME()
void SETCOLUMNHEADER(int c);
Date NEXTWORKDATE(int step);
void GROUPBUTTONMANAGER(ClickStatic* button, std::string clientCode = "");
void GROUPRBUTTONMANAGER(ClickStatic* button, Pos pos);
bool OKTOMOVE(int direction);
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
MenuModel groupSlotMenu(int c);
void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift);

// The set-up of the window (group_window.cpp), with its button maker.
ClickStatic* MAKEGROUPBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                             std::optional<Size> iconSize = std::nullopt);
void SETUPGROUPVIEW();
// The group's Print menu: the shared Print-menu builder with the group's flags.
MenuModel groupPrintMenuModel(const MenuFacts& f);
// The member columns of the active group put in place: aPersonNumber, headers, loads in mode 0.
void pointColumnsAtMembers(int count);
std::unique_ptr<BrowseColumn> GROUPCOLUMN(int c, int width, bool largeFont);

}  // namespace group
}  // namespace vt
