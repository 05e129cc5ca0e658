#pragma once
// The cursor of a grid of schedule columns side by side (the group's members): browse column 1 is
// the time column and browse column c + 1 shows schedule column c. The cursor rests only on a free
// row or the first row of an entry, never in the time column nor on a closed row; a jump to an
// entry scrolls the page until the whole entry shows with the cursor on its first row.

#include <functional>
#include <vector>

#include "views/common/schedule_column.h"

namespace vt {

class Browse;

struct ColumnGrid {
  Browse* browse = nullptr;
  // The rows of schedule column c (1-based); an empty list outside the grid's columns.
  std::function<const std::vector<SlotRecord>&(int c)> rows;
  int interval = 20;  // Schedule_Interval
};

// JUMPTOCELL: the cursor to browse column k and line rowPos of the page (0: the line it is on), back
// to the first row of an entry it lands inside, the page scrolled to show the whole entry.
void jumpToCell(const ColumnGrid& grid, int browseColumn, int rowPos = 0);
// JUMPTOAPPT: the cursor to schedule column c and grid row `row`, the page showing the whole entry.
void jumpToEntry(const ColumnGrid& grid, int c, int row);
// OFFICEHOURS: the cursor to the nearest row of its column that is not closed, searching up first
// (and to the first row of an entry it lands inside).
void officeHours(const ColumnGrid& grid);
// The cursor, in schedule column c, put back on a row where it may rest after the rows under it
// changed (a day or week step, a date jump, a group or person switch, a reload): off a closed row,
// and from inside an entry up to the entry's first row.
void settleCursor(const ColumnGrid& grid, int c);
// SNAP_TO_START for an event that is not a key press (GridEvent): out of the time column, off closed
// rows, to the first row of the entry it stands in. True when the event goes on to the browse.
bool snapToEntryStart(const ColumnGrid& grid, int event, long mp1);
// MOVETOCURRENTHOUR: the first row of that hour (hours by row) to the top of the page, the cursor
// in schedule column 1 on it (or where it may rest nearest to it); nothing when no row has the
// hour or the cursor is on that row.
void moveToHourRow(const ColumnGrid& grid, const std::vector<int>& rowHours, int hour);

}  // namespace vt
