#pragma once
// What the week's and the group's slot menus share around the one slot-menu builder: the facts of
// a row of one of their columns, and the runner that carries an item out on that column's cell.
// Each view adds what is its own (the moves it offers, its status rule, its find button).

#include <functional>
#include <string>

#include "views/common/ui/slot_menu.h"

class QWidget;

namespace vt {

struct ScheduleColumn;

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
  std::function<void()> before;                       // before each item (the group puts the cell back)
  std::function<void(const std::string& key)> find;   // the view's find button with the client code
  // The repeat booking and the other operations reached by name; true when it did something.
  std::function<bool(const std::string& name, const OperationArgs& args)> other;
};
// The view's edits by name on its column; the find, summary and client-editor items with the
// view's window; anything else through `other` (by default the operation of that name).
SlotMenuRunner columnSlotRunner(ColumnSlotRunner r);

}  // namespace vt
