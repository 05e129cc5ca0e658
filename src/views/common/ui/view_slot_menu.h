#pragma once
// What the week's and the group's slot menus share around the one slot-menu builder: the facts of
// a row of one of their columns, and the runner that carries an item out on that column's cell.
// Each view adds what is its own (the moves it offers, its status rule, its find button).

#include <functional>
#include <string>

#include "platform/gui/geometry.h"
#include "views/common/schedule_column.h"
#include "views/common/ui/slot_menu.h"

class QWidget;

namespace vt {

class ColumnWindow;

// The facts of `row` of `column` (null: a free row of nothing) in column `columnNumber` of view
// `view`: the user, the shortcuts preference, today, the owning window's name, the paste buffer's
// label, and the column's day, location, lock state and entry.
SlotMenuFacts columnSlotFacts(int view, int columnNumber, const std::string& owner, const ScheduleColumn* column,
                              int row, int lockStatus, const std::string& pasteLabel);

// How a view carries out its slot menu's items on the cell of one column and row.
struct ColumnSlotRunner {
  int view = 1;
  int column = 0;
  int row = 0;
  QWidget* window = nullptr;                         // owns the summary and the client editor
  std::function<ScheduleColumn*()> data;              // the column, as it is when the item runs
  // Whether an item that acts on the day may still run: the days it acts on are the versions the
  // menu was built on (else the user has been told and nothing may be stored).
  std::function<bool(const std::string& name, const OperationArgs& args)> stillOffered;
  // The entry as the menu was built on it: the information items show and look up this one,
  // whatever the row holds after the day was read again.
  SlotRecord offered;
  std::function<void()> before;                       // before each item (the group puts the cell back)
  std::function<void(const std::string& key)> find;   // the view's find button with the client code
  // The repeat booking and the other operations reached by name; true when it did something.
  std::function<bool(const std::string& name, const OperationArgs& args)> other;
};
// The view's edits by name on its column; the find, summary and client-editor items with the
// view's window; anything else through `other` (by default the operation of that name).
SlotMenuRunner columnSlotRunner(ColumnSlotRunner r);

// The same for column c of a window of columns: the facts of its cursor row (the paste buffer's
// label given), and the runner of an item on its row `row` with the window's view and window. The
// runner keeps the days of column c and of its neighbours as they are now, when the menu is built.
SlotMenuFacts columnSlotFacts(const ColumnWindow& w, int c, const std::string& pasteLabel);
ColumnSlotRunner columnSlotRunner(ColumnWindow& w, int c, int row);
// The move items are offered at all: an entry, a user who may edit, the shortcuts shown, a day not
// locked (where the move rule would clink).
bool offersMoves(const SlotMenuFacts& f);

// A view's slot menu, and how its right press differs.
struct SlotPress {
  // The facts of column c's cursor row, and the runner of the items of a menu on column c, row.
  std::function<SlotMenuFacts(int c)> facts;
  std::function<SlotMenuRunner(int c, int row)> runner;
  // The press clicks at once, and the menu opens without a click of its own.
  bool clickAtPress = false;
  // After the jump to the pressed cell (the group makes the pressed member current).
  std::function<void(int c)> afterJump;
  // Shift on a booked row presses the client-data button only for a user who may edit.
  bool shiftNeedsEditRights = false;
  // The menu opens with its first item preselected, and notes `note` in the event log first.
  const char* note = nullptr;
};
// The slot menu of column c's cursor row.
MenuModel columnSlotMenu(const SlotPress& press, int c);
// SLOTOPTIONS of a right press at `pos` on grid row `clickedRow` (below 1: the cursor's row) of
// column c (0: the time column, which only dings); shift: the Shift key was held. A closed row
// opens no menu; the cursor goes to the nearest row inside the hours.
void columnSlotOptions(ColumnWindow& w, Pos pos, int c, int clickedRow, bool shift, const SlotPress& press);
// Installs `options` as the window's view's "SLOTOPTIONS" (args x, y, row; shift from the keyboard).
void installSlotOptions(int view, std::function<void(Pos pos, int c, int clickedRow, bool shift)> options);

}  // namespace vt
