/*
 * Turns cursor motion over a column's rows into clamped steps and into follow-up moves that bring
 * the cursor to a row where it may rest. SKIPPER moves the row number and records the direction
 * process-wide; snapToStart is given a direction and an event and gets its target from
 * officeHoursMoves or restingRow. Moves are relative and meant to be applied in order; rowAfter
 * tells where they end.
 */
#include "views/common/schedule_cursor.h"

#include "data/time_grid.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace vt {

namespace {

std::atomic<int> gLastMotion{-1};

bool isClosed(const std::vector<SlotRecord>& rows, int row) { return rows[size_t(row - 1)].closed; }
long lengthOf(const std::vector<SlotRecord>& rows, int row) { return rows[size_t(row - 1)].length; }

}  // namespace

// Without an argument this only reads the shared value, which starts at -1, a direction
// snapToStart takes as upward.
int LASTMOTION(std::optional<int> motion) {
  if (motion) gLastMotion = *motion;
  return gLastMotion;
}

int SKIPPER(int n, int& cargo) { return SKIPPER(n, cargo, LastAppointment()); }

int SKIPPER(int n, int& cargo, int last) {
  int done = n;
  if (cargo + n < 1) done = 1 - cargo;
  else if (cargo + n > last) done = last - cargo;
  cargo += done;
  // Only a single step down is recorded as 1; longer jumps and a blocked step (done is 0) count as
  // upward.
  LASTMOTION(std::abs(done) == 1 ? done : -1);
  return done;
}

std::vector<PresParam> PRESPARAM(int kind, int rowHeight) {
  using P = PresParam;
  // Only kind 3 uses rowHeight; kinds 1 and 2 fix it at 16, and other kinds set just a font.
  switch (kind) {
    case 1:
      return {P{pp::kFont, 0, kNationalFont}, P{pp::kRowHeight, 16, {}}, P{pp::kDataFg, 9, {}},
              P{pp::kDataBg, -2, {}}, P{pp::kHiliteFg, 3, {}}, P{pp::kHiliteBg, -2, {}},
              P{pp::kWidth, 100, {}}, P{110, 5, {}}, P{113, 2, {}}, P{114, 18, {}}, P{115, 18, {}}};
    case 2:
      return {P{pp::kFont, 0, kNationalFont}, P{pp::kRowHeight, 16, {}}, P{pp::kWidth, 279, {}},
              P{110, 4, {}}, P{pp::kDataFg, 9, {}}, P{pp::kDataBg, 0, {}}, P{pp::kFont, 0, "7.ArialBld"},
              P{113, 2, {}}, P{114, 18, {}}, P{pp::kHiliteFg, 0, {}}, P{pp::kHiliteBg, 3, {}},
              P{115, 34, {}}};
    case 3:
      return {P{pp::kFont, 0, kNationalFont}, P{111, 8, {}}, P{pp::kRowHeight, rowHeight, {}},
              P{pp::kWidth, 240, {}}, P{110, 4, {}}, P{pp::kDataFg, 1, {}}, P{pp::kDataBg, 0, {}},
              P{pp::kFont, 0, kNationalFont2}, P{113, 0, {}}, P{114, 18, {}}, P{pp::kHiliteFg, 0, {}},
              P{pp::kHiliteBg, 3, {}}, P{115, 32, {}}};
    default:
      return {P{pp::kFont, 0, kNationalFont}};
  }
}

// Clamping after each move makes the order matter: from row 9 of 10, moves 3 and -3 end on row 7,
// not 9.
int rowAfter(int cargo, const std::vector<int>& moves, int last) {
  for (int n : moves) {
    if (cargo + n < 1) cargo = 1;
    else if (cargo + n > last) cargo = last;
    else cargo += n;
  }
  return cargo;
}

int restingRow(const std::vector<SlotRecord>& rows, int row, bool up) {
  const int last = static_cast<int>(rows.size());
  if (row < 1 || row > last) return row;
  if (const long length = lengthOf(rows, row); length < 0) {
    if (up) {
      // The k-th row of an entry holds 1 - k, so row 7 with length -2 leads straight to first row
      // 5.
      row = std::max(1, row + static_cast<int>(length));
    } else {
      while (row < last && lengthOf(rows, row) < 0) ++row;
    }
  }
  if (!isClosed(rows, row)) return row;
  int open = 0;
  // An open row above wins over one below; the search goes down only when nothing above is open,
  // as before the day's first open row.
  for (int r = row; r >= 1 && open == 0; --r)
    if (!isClosed(rows, r)) open = r;
  for (int r = row; r <= last && open == 0; ++r)
    if (!isClosed(rows, r)) open = r;
  if (open == 0) return row;
  // Rows of an entry are never closed, so its first row is open too.
  if (const long length = lengthOf(rows, open); length < 0) open = std::max(1, open + static_cast<int>(length));
  return open;
}

std::vector<int> officeHoursMoves(const std::vector<SlotRecord>& rows, int cargo) {
  const int last = static_cast<int>(rows.size());
  if (cargo < 1 || cargo > last || !isClosed(rows, cargo)) return {};
  const int to = restingRow(rows, cargo, true);
  if (to == cargo) return {};
  return {to - cargo};
}

Snap snapToStart(const std::vector<SlotRecord>& rows, int cargo, int lastMotion, GridEvent event,
                 int navigateCode) {
  Snap snap;
  const int last = static_cast<int>(rows.size());
  bool up = lastMotion < 0;
  int r = cargo;
  if (r > last || r < 1) {
    snap.handOn = false;
    return snap;
  }
  if (isClosed(rows, r)) {
    snap.moves = officeHoursMoves(rows, r);
    return snap;
  }
  if (event == GridEvent::Keyboard || event == GridEvent::Motion) return snap;

  // On the first row of an entry in rows 5 to 7, the step to 6 and the walk down to a free, open
  // row 8 give moves 1 and 2.
  if (event == GridEvent::Navigate && navigateCode == kNavigateDown && lengthOf(rows, r) > 0) {
    up = false;
    snap.moves.push_back(1);
    r = rowAfter(r, {1}, last);
    snap.handOn = false;  // the browse must not move again
  }
  else if (event == GridEvent::ItemMarked) {
    up = true;
  }
  else if (event == GridEvent::Wheel) {
    snap.wheel = true;
    snap.handOn = false;
    return snap;
  }

  // To a row where the cursor may rest, in the direction of the motion; a move down past the day's
  // last entry into the closing hours comes back to that entry's first row.
  if (const int to = restingRow(rows, r, up); to != r) snap.moves.push_back(to - r);
  return snap;
}

// Continuation rows carry their entry's key, so they count too; a key holding '%' does not.
bool isAppointmentRow(const SlotRecord& row) {
  return !row.key.empty() && row.key.find('%') == std::string::npos;
}

bool isScheduledRow(const SlotRecord& row) { return !row.key.empty(); }

}  // namespace vt
