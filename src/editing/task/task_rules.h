#pragma once
// The task editor's rules without a window: the task's key and title, the length list over the
// rows of a column, the wording of a length, and the writing of a task into the rows of a schedule
// column (with the freeing of the rows a shortened task gives up).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "views/common/schedule_column.h"

namespace vt {

// TASKLENGTHTEXT: the wording of `slots` rows of `interval` minutes ("45 Minutes", "1 Hour",
// "2 Hours, 30 Minutes").
std::string TASKLENGTHTEXT(int slots, int interval);

namespace task {

// "%Task" and the row in three digits.
std::string taskKey(int row);

// A task's notes split at the first 247: the description before it, the comments after it.
struct TaskText {
  std::string description;
  std::string comments;
};
TaskText splitNotes(std::string_view notes);

// "  Schedule a [Group ]Task [on <weekday> ]at hh:mmam": the row's start with its leading zero.
std::string editorTitle(int row, int interval, int dayStart, int view, bool group, std::string_view weekday = {});

// How many lengths the length list offers from `row` down: rows that are free (closed ones too)
// or already the task's own, up to the first other entry or the end of the grid.
int lengthCount(const ScheduleColumn& column, int row, std::string_view key);

// The task as the editor saves it.
struct TaskEntry {
  int row = 1;
  std::string key;
  std::string description;  // as typed
  std::string comments;     // as typed
  long minutes = 0;         // whole rows
  std::string userName;
};

// SAVETASKDATA on one column: false (nothing written) when the description is empty or blanks.
// Row 1 of the block holds the text, the key, type 0, the length, the notes (description, 247,
// comments) and the user; rows 2 to n the continuation length 1 - i with blank notes and
// booked-by; the block is cut at the grid's end. The continuation rows of a formerly longer task
// after the block become free.
bool saveTaskRows(ScheduleColumn& column, const ColumnSettings& s, const TaskEntry& entry);

// A free slot record as a shortened task leaves it.
SlotRecord freeSlot();

// The first cell {member column 1-based, row} of rows row .. row + slots - 1 that holds an entry
// in any of the member columns, or the first row of a member whose day is locked; nothing when all
// are free.
struct Cell {
  int column = 0;
  int row = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};
std::optional<Cell> firstTakenCell(const std::vector<const ScheduleColumn*>& members, int row, int slots);

}  // namespace task
}  // namespace vt
