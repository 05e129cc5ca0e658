/*
 * Puts the cursor of a browse on a row of a schedule column where it may rest. The two jumps set
 * colPos, move the row, stabilize and only then read cargo and rowPos, because the correction is
 * worked out from where the cursor landed. The row rules return lists of relative moves, which
 * moveAndSettle carries out. Schedule column c is browse column c + 1.
 */
#include "views/common/ui/column_cursor.h"

#include <algorithm>

#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "ui/common/window_helpers.h"
#include "views/common/navigation_rules.h"
#include "views/common/schedule_cursor.h"

namespace vt {

namespace {

// Settles after each move: 2 and -2 taken together would cancel out, while settled singly they
// scroll the page and come back.
void moveAndSettle(Browse* browse, const std::vector<int>& moves) {
  for (int n : moves) {
    browse->moveCursorBy(n);
    browse->stabilize();
  }
}

long lengthAt(const std::vector<SlotRecord>& rows, int row) {
  return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)].length : 0;
}

// Rows an entry covers: 60 at interval 20 gives 3. A remainder is dropped, and an interval of 0
// gives 0 instead of a division by zero.
int entryRows(long length, int interval) { return interval > 0 ? int(std::max(0L, length) / interval) : 0; }

}  // namespace

void settleCursor(const ColumnGrid& grid, int c) {
  Browse* b = grid.browse;
  if (!b) return;
  const int to = restingRow(grid.rows(c), b->cargo, true);
  if (to != b->cargo) moveAndSettle(b, {to - b->cargo});
}

void jumpToCell(const ColumnGrid& grid, int browseColumn, int rowPos) {
  Browse* b = grid.browse;
  if (!b) return;
  b->colPos = std::clamp(browseColumn, 2, std::max(2, b->columnCount()));
  if (rowPos > 0) b->moveCursorBy(rowPos - b->rowPos());
  b->stabilize();
  settleCursor(grid, b->colPos - 1);
  const auto& rows = grid.rows(b->colPos - 1);
  const int m = entryRows(lengthAt(rows, b->cargo), grid.interval);
  if (m > 1 && b->rowPos() + m > b->rowCount()) moveAndSettle(b, {m - 1, -(m - 1)});
  b->viewport()->update();
}

void jumpToEntry(const ColumnGrid& grid, int c, int row) {
  Browse* b = grid.browse;
  if (!b) return;
  b->colPos = std::clamp(c + 1, 2, std::max(2, b->columnCount()));
  b->moveCursorBy(row - b->cargo);
  b->stabilize();
  settleCursor(grid, b->colPos - 1);
  const int rows = entryRows(lengthAt(grid.rows(b->colPos - 1), b->cargo), grid.interval);
  moveAndSettle(b, revealMoves(b->rowPos(), b->rowCount(), rows));
  b->viewport()->update();
}

void officeHours(const ColumnGrid& grid) {
  Browse* b = grid.browse;
  if (!b) return;
  b->stabilize();
  moveAndSettle(b, officeHoursMoves(grid.rows(std::max(1, b->colPos - 1)), b->cargo));
}

bool snapToEntryStart(const ColumnGrid& grid, int event, long mp1) {
  Browse* b = grid.browse;
  if (!b) return true;
  const GridEvent kind = GridEvent(event);
  if (kind == GridEvent::Motion) return true;
  if (b->colPos <= 1) {
    // Out of the time column into the first column, where the row may be closed or inside an entry.
    b->colPos = 2;
    b->stabilize();
    settleCursor(grid, 1);
    return true;
  }
  const Snap snap = snapToStart(grid.rows(b->colPos - 1), b->cargo, LASTMOTION(), kind, int(mp1));
  if (snap.wheel) {
    ISMOUSEWHEEL(ev::kWheel, int(mp1), b);
    return false;
  }
  moveAndSettle(b, snap.moves);
  return snap.handOn;
}

void moveToHourRow(const ColumnGrid& grid, const std::vector<int>& rowHours, int hour) {
  Browse* b = grid.browse;
  if (!b) return;
  const int r = currentHourRow(rowHours, hour, b->cargo);
  if (r == 0) return;
  b->colPos = 2;
  b->moveToBottom();
  // From the last of 40 rows to row 17 is 23 up; coming from below, the page scrolls no further
  // than that row.
  b->moveCursorBy(-(int(rowHours.size()) - r));
  b->stabilize();
  settleCursor(grid, 1);
}

}  // namespace vt
