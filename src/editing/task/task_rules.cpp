/*
 * Holds the rules for turning a task into slot records and back into texts, without touching a
 * window. A task fills a run of rows under one key: the first row carries its length in minutes
 * and its notes, the following ones count down from -1. saveTaskRows writes that run and relies on
 * the negative lengths to find rows left over from a longer one; lengthCount and firstTakenCell
 * look at the rows beforehand to see what is available.
 */
#include "editing/task/task_rules.h"

#include <cstdio>

#include "core/xstring.h"
#include "data/time_grid.h"
#include "text/format.h"
#include "text/normalise.h"
#include "views/common/column_edit.h"
#include "views/common/day_record.h"

namespace vt {

std::string TASKLENGTHTEXT(int slots, int interval) {
  long minutes = static_cast<long>(slots) * interval;
  const long hours = minutes / 60;
  minutes -= hours * 60;
  char twoWide[24];
  // Minutes are padded to two places, so 13 rows of 5 give 65 minutes and "1 Hour,  5 Minutes"
  // with two blanks after the comma.
  std::snprintf(twoWide, sizeof twoWide, "%2ld", minutes);
  if (hours == 0) return std::string(twoWide) + " Minutes";
  const std::string h = std::to_string(hours) + " Hour" + PLURAL(static_cast<double>(hours));
  if (minutes == 0) return h;
  return h + ", " + twoWide + " Minutes";
}

namespace task {

std::string taskKey(int row) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", row);
  return std::string("%Task") + buf;
}

TaskText splitNotes(std::string_view notes) {
  const size_t p = notes.find(dayrec::kTaskSeparator);
  if (p == std::string_view::npos) return {std::string(notes), {}};
  return {std::string(notes.substr(0, p)), std::string(notes.substr(p + 1))};
}

std::string editorTitle(int row, int interval, int dayStart, int view, bool group, std::string_view weekday) {
  std::string title = "  Schedule a ";
  if (group) title += "Group ";
  title += "Task ";
  if (view == 2) title += "on " + std::string(weekday) + " ";
  // Minutes since midnight: a day start of 480 and row 5 of 15 minutes give 540, in the morning. A
  // grid running past midnight reaches 1440, which is "am" again.
  const int start = dayStart + (row - 1) * interval;
  return title + "at " + CLOCKTIME(start) + ((start < 720 || start >= 1440) ? "am" : "pm");
}

int lengthCount(const ScheduleColumn& column, int row, std::string_view key) {
  int count = 0;
  for (int r = row; r >= 1 && r <= static_cast<int>(column.rows.size()); ++r) {
    const SlotRecord& slot = column.rows[static_cast<size_t>(r - 1)];
    if (!slot.key.empty() && slot.key != key) break;
    ++count;
  }
  // At least 1, even when the first row is taken or outside the grid, so the length list is never
  // empty.
  return std::max(count, 1);
}

SlotRecord freeSlot() {
  SlotRecord s;
  s.text = " ";
  s.typeIndex = 1;
  s.colours = {1, 0};
  return s;
}

bool saveTaskRows(ScheduleColumn& column, const ColumnSettings& s, const TaskEntry& entry) {
  const std::string description = dayrec::cleanEntryText(AllTrim(entry.description), dayrec::EntryText::TaskTitle);
  if (description.empty()) return false;
  const int interval = std::max(1, s.interval);
  // 45 minutes in 15-minute rows give n = 3 and the lengths 45, -1, -2; less than one row still
  // takes one.
  const int n = std::max<long>(1, entry.minutes / interval);
  const int last = static_cast<int>(column.rows.size());
  int r = entry.row;
  for (int i = 1; i <= n && r <= last; ++i, ++r) {
    SlotRecord& slot = column.rows[static_cast<size_t>(r - 1)];
    slot.text = SLOTBREAKTEXT(i, n, description, entry.minutes, s);
    slot.key = entry.key;
    slot.typeIndex = 0;
    if (i == 1) {
      slot.length = entry.minutes;
      slot.notes = dayrec::taskNotes(description, MEMOTRIM(entry.comments));
      slot.bookedBy = entry.userName;
    } else {
      slot.length = 1 - i;
      slot.notes.assign(1, ' ');
      slot.bookedBy.assign(1, ' ');
    }
  }
  // r stands just after the new block. Cutting a task from 60 to 30 minutes leaves the old -2 and
  // -3 here, and both rows are freed; the first length of 0 or more ends the run.
  for (; r <= last && column.rows[static_cast<size_t>(r - 1)].length < 0; ++r) {
    // Keep the row's office hours: a freed row outside them stays closed.
    const bool closed = column.rows[static_cast<size_t>(r - 1)].closed;
    column.rows[static_cast<size_t>(r - 1)] = freeSlot();
    column.rows[static_cast<size_t>(r - 1)].closed = closed;
  }
  return true;
}

std::optional<Cell> firstTakenCell(const std::vector<const ScheduleColumn*>& members, int row, int slots) {
  // Rows are the outer loop, so the earliest row wins over the lowest member: member 1 taken in
  // row 6 and member 3 in row 5 give {3, 5}. Missing columns and rows outside a grid are passed
  // over.
  for (int r = row; r < row + slots; ++r)
    for (size_t m = 0; m < members.size(); ++m) {
      const ScheduleColumn* c = members[m];
      if (!c || r < 1 || r > static_cast<int>(c->rows.size())) continue;
      // A locked day takes no change at all: the whole group's task would be half written.
      if (r == row && c->dayLocked) return Cell{static_cast<int>(m) + 1, r};
      if (!c->rows[static_cast<size_t>(r - 1)].isFree()) return Cell{static_cast<int>(m) + 1, r};
    }
  return std::nullopt;
}

}  // namespace task
}  // namespace vt
