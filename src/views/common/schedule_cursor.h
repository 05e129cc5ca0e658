#pragma once
// The row source and cursor rules shared by the schedule browses of the daily, week and group
// views, without widgets: skipping the cursor row within the grid, the last motion the three
// browses share, the presentation lists of schedule and client columns, and the rules that keep a
// cursor on the first row of a booked entry and off closed rows.
//
// The rules are pure: given the column's rows, the cursor row and what happened, they answer the
// cursor moves to make, as signed row counts in order. The view carries each out through its
// browse's own movement, which goes through SKIPPER again and so records the motion as a user's
// move would.

#include "views/common/schedule_column.h"

#include <optional>
#include <string>
#include <vector>

namespace vt {

// LASTMOTION: the rows the last skip of any schedule browse moved when that was exactly one row
// up or down, else -1 (also at start). With a value it first becomes the last motion.
int LASTMOTION(std::optional<int> motion = std::nullopt);

// SKIPPER: moves `cargo` (the browse's current row, 1 to `last`) by n rows, cut to the grid, and
// returns the rows actually moved. `last` defaults to the grid's row count.
int SKIPPER(int n, int& cargo);
int SKIPPER(int n, int& cargo, int last);

// One entry of a browse column's presentation list: a code of the browse column and its value, a
// number or (for the font, 105) a compound font name.
struct PresParam {
  int code = 0;
  long number = 0;
  std::string text;
  friend bool operator==(const PresParam&, const PresParam&) = default;
};

namespace pp {
inline constexpr int kDataFg = 101;
inline constexpr int kDataBg = 102;
inline constexpr int kHiliteFg = 103;
inline constexpr int kHiliteBg = 104;
inline constexpr int kFont = 105;
inline constexpr int kWidth = 106;
inline constexpr int kRowHeight = 107;
}  // namespace pp

// The two fonts that stand for the runtime's national defaults.
inline constexpr const char* kNationalFont = "8.Arial";
inline constexpr const char* kNationalFont2 = "8.Arial";

// PRESPARAM: the presentation list of a browse column of kind 1 (the time column), 2 (the
// appointment column) or 3 (the client column of the client look-ups, with its row height); any
// other kind gives the font entry alone.
std::vector<PresParam> PRESPARAM(int kind, int rowHeight = 11);

// What reached the grid, as SNAP_TO_START tells events apart.
enum class GridEvent {
  Keyboard,
  Motion,
  Navigate,    // the browse is about to move its cursor; the code says how (1: one row down)
  ItemMarked,  // the cursor came to rest on a row
  Wheel,
  Other,       // a click, a close request, anything else
};

inline constexpr int kNavigateDown = 1;

struct Snap {
  bool handOn = true;      // the event goes on to its target
  bool wheel = false;      // a wheel event: the view turns it into an Up or Down key
  std::vector<int> moves;  // the cursor moves to make, in order
};

// SNAP_TO_START over the column's rows. `cargo` is the cursor row, `lastMotion` LASTMOTION().
Snap snapToStart(const std::vector<SlotRecord>& rows, int cargo, int lastMotion, GridEvent event,
                 int navigateCode = 0);

// The row where a cursor standing on `row` may rest: off a continuation row to its entry's first
// row (up) or to the first row after it that is free or starts an entry (down, at most the last
// row); off a closed row to the nearest open row, searching up first, and from there to the first
// row of an entry it lands inside, so that a cursor moved off the closing hours never ends inside
// the day's last entry. A row outside the grid, or a column closed throughout, stays.
int restingRow(const std::vector<SlotRecord>& rows, int row, bool up);

// OFFICEHOURS: the move off a closed cursor row to the nearest row where it may rest (restingRow,
// searching up first); nothing when the row is open or every row is closed.
std::vector<int> officeHoursMoves(const std::vector<SlotRecord>& rows, int cargo);

// The row the cursor stands on after the moves, cut to the grid as SKIPPER cuts them.
int rowAfter(int cargo, const std::vector<int>& moves, int last);

// ISAPPOINTMENT and ISSCHEDULED of one row: a client's entry (key without "%"); any entry.
bool isAppointmentRow(const SlotRecord& row);
bool isScheduledRow(const SlotRecord& row);

}  // namespace vt
