// The cursor rules of the schedule browses, without a display.
#include <gtest/gtest.h>

#include "views/common/schedule_cursor.h"

namespace vt {
namespace {

// Rows 1..n free and open; helpers mark entries and closed rows.
std::vector<SlotRecord> grid(int n) { return std::vector<SlotRecord>(size_t(n)); }

void book(std::vector<SlotRecord>& rows, int first, int count, const std::string& key = "SMTH0001") {
  for (int k = 1; k <= count; ++k) {
    SlotRecord& r = rows[size_t(first + k - 2)];
    r.key = key;
    r.length = k == 1 ? 20L * count : 1 - k;
  }
}

void close(std::vector<SlotRecord>& rows, int from, int to) {
  for (int r = from; r <= to; ++r) rows[size_t(r - 1)].closed = true;
}

int landing(const std::vector<SlotRecord>& rows, int cargo, int lastMotion, GridEvent e, int code = 0) {
  return rowAfter(cargo, snapToStart(rows, cargo, lastMotion, e, code).moves, int(rows.size()));
}

TEST(Skipper, CutsToTheGridAndRecordsOnlySingleRowMoves) {
  struct Case {
    int from, n, done, cargo, motion;
  } cases[] = {
      {28, 5, 2, 30, -1},  // past the end: cut, and a multi-row skip counts as upward
      {1, -1, 0, 1, -1},   // nothing moved
      {1, 1, 1, 2, 1},     // one row down
      {5, -1, -1, 4, -1},  // one row up
      {3, 20, 20, 23, -1}, // a page
  };
  for (const Case& c : cases) {
    int cargo = c.from;
    LASTMOTION(99);
    EXPECT_EQ(SKIPPER(c.n, cargo, 30), c.done) << c.from << " by " << c.n;
    EXPECT_EQ(cargo, c.cargo);
    EXPECT_EQ(LASTMOTION(), c.motion);
  }
}

TEST(SnapToStart, DownOnAnEntrysFirstRowMovesPastTheEntryInOneGo) {
  auto rows = grid(30);
  book(rows, 5, 3);
  book(rows, 10, 1);
  Snap s = snapToStart(rows, 5, 1, GridEvent::Navigate, kNavigateDown);
  EXPECT_FALSE(s.handOn);  // the browse must not move a second time
  EXPECT_EQ(rowAfter(5, s.moves, 30), 8);
  // A one-row entry: exactly one row.
  EXPECT_EQ(landing(rows, 10, 1, GridEvent::Navigate, kNavigateDown), 11);
  // Down on a free row is left to the browse.
  Snap free = snapToStart(rows, 2, 1, GridEvent::Navigate, kNavigateDown);
  EXPECT_TRUE(free.handOn);
  EXPECT_TRUE(free.moves.empty());
}

TEST(SnapToStart, LandingOnAContinuationEndsOnTheFirstRow) {
  auto rows = grid(30);
  book(rows, 5, 3);
  // A click or a page move comes to rest on row 7: back to row 5, whatever moved before.
  EXPECT_EQ(landing(rows, 7, 1, GridEvent::ItemMarked), 5);
  EXPECT_EQ(landing(rows, 6, -1, GridEvent::ItemMarked), 5);
  // Another event finding the cursor on a continuation follows the last motion.
  EXPECT_EQ(landing(rows, 6, -1, GridEvent::Other), 5);
  EXPECT_EQ(landing(rows, 6, 1, GridEvent::Other), 8);
  // Keys and pointer motion pass untouched.
  EXPECT_TRUE(snapToStart(rows, 6, 1, GridEvent::Keyboard).moves.empty());
  EXPECT_TRUE(snapToStart(rows, 6, 1, GridEvent::Motion).moves.empty());
}

TEST(SnapToStart, DownwardSearchStopsAtTheLastRow) {
  auto rows = grid(10);
  book(rows, 7, 4);  // rows 7-10: continuations to the end
  EXPECT_EQ(landing(rows, 8, 1, GridEvent::Other), 10);
}

TEST(SnapToStart, WheelAndRowsBeyondTheDay) {
  auto rows = grid(30);
  Snap wheel = snapToStart(rows, 3, 1, GridEvent::Wheel);
  EXPECT_TRUE(wheel.wheel);
  EXPECT_FALSE(wheel.handOn);
  Snap beyond = snapToStart(grid(5), 9, 1, GridEvent::Other);
  EXPECT_FALSE(beyond.handOn);
}

TEST(OfficeHours, ClosedRowsMoveToTheNearestOpenRowUpFirst) {
  auto rows = grid(20);
  close(rows, 1, 3);    // before opening
  close(rows, 17, 20);  // after closing
  EXPECT_EQ(rowAfter(2, officeHoursMoves(rows, 2), 20), 4);
  EXPECT_EQ(rowAfter(19, officeHoursMoves(rows, 19), 20), 16);
  EXPECT_TRUE(officeHoursMoves(rows, 10).empty());
  // A closed cursor row is left for the nearest open one by any event, which then goes on.
  Snap s = snapToStart(rows, 18, 1, GridEvent::Keyboard);
  EXPECT_TRUE(s.handOn);
  EXPECT_EQ(rowAfter(18, s.moves, 20), 16);
  auto allClosed = grid(4);
  close(allClosed, 1, 4);
  EXPECT_TRUE(officeHoursMoves(allClosed, 2).empty());
}

// A day of 42 rows: an appointment on rows 2-9, a task on rows 32-33 ending at closing time, rows
// 34-42 closed. Wherever a key, a click or a jump leaves the cursor, it comes to rest on a free
// row or an entry's first row, never inside an entry and never on a closed row.
TEST(SnapToStart, TheCursorNeverRestsInsideAnEntryNorOnAClosedRow) {
  auto rows = grid(42);
  book(rows, 2, 8);
  book(rows, 32, 2, "%Task032");
  close(rows, 34, 42);
  struct Case {
    const char* what;
    int cargo, lastMotion;
    GridEvent event;
    int code, expected;
  } cases[] = {
      {"Page Down or End onto a closed row", 42, -1, GridEvent::ItemMarked, 0, 32},
      {"a click on a closed row below the task", 36, -1, GridEvent::ItemMarked, 0, 32},
      {"the first closed row, moving down", 34, 1, GridEvent::Other, 0, 32},
      {"a key finding the cursor on a closed row", 35, 1, GridEvent::Keyboard, 0, 32},
      {"Down on the task's first row, the closing hours after it", 32, 1, GridEvent::Navigate, kNavigateDown, 32},
      {"Page Up into the appointment", 5, -1, GridEvent::ItemMarked, 0, 2},
      {"a click on the task's second row", 33, -1, GridEvent::ItemMarked, 0, 32},
      {"Down on the appointment's first row", 2, 1, GridEvent::Navigate, kNavigateDown, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(landing(rows, c.cargo, c.lastMotion, c.event, c.code), c.expected) << c.what;
  EXPECT_EQ(rowAfter(36, officeHoursMoves(rows, 36), 42), 32) << "OFFICEHOURS of the slot menus too";
  EXPECT_EQ(restingRow(rows, 6, true), 2);
  EXPECT_EQ(restingRow(rows, 6, false), 10);
  EXPECT_EQ(restingRow(rows, 33, false), 32) << "down past the task is closed: back to its first row";
  EXPECT_EQ(restingRow(rows, 20, true), 20);
  // Closed before opening with an entry at the opening hour: down to the entry's first row.
  auto morning = grid(10);
  close(morning, 1, 3);
  book(morning, 4, 3);
  EXPECT_EQ(restingRow(morning, 2, true), 4);
}

TEST(RowQueries, AppointmentAndScheduled) {
  auto rows = grid(6);
  book(rows, 1, 2);
  book(rows, 4, 1, "%Task004");
  EXPECT_TRUE(isAppointmentRow(rows[0]));
  EXPECT_TRUE(isScheduledRow(rows[1]));  // a continuation carries the key
  EXPECT_TRUE(isAppointmentRow(rows[1]));
  EXPECT_FALSE(isAppointmentRow(rows[3]));
  EXPECT_TRUE(isScheduledRow(rows[3]));
  EXPECT_FALSE(isScheduledRow(rows[2]));
}

TEST(PresParam, ListsByKind) {
  auto rowHeight = [](const std::vector<PresParam>& list) {
    for (const PresParam& p : list)
      if (p.code == pp::kRowHeight) return p.number;
    return -1L;
  };
  EXPECT_EQ(rowHeight(PRESPARAM(3)), 11);
  EXPECT_EQ(rowHeight(PRESPARAM(3, 13)), 13);
  EXPECT_EQ(rowHeight(PRESPARAM(1)), 16);
  auto other = PRESPARAM(4);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].code, pp::kFont);
  // The appointment column's later font entry is the one that counts.
  auto appt = PRESPARAM(2);
  EXPECT_EQ(appt.size(), 12u);
  EXPECT_EQ(appt[6], (PresParam{pp::kFont, 0, "7.ArialBld"}));
  EXPECT_EQ(PRESPARAM(1).size(), 11u);
  EXPECT_EQ(PRESPARAM(3).size(), 13u);
}

}  // namespace
}  // namespace vt

#include "app/settings.h"
#include "data/lookups.h"

namespace vt {
namespace {

// The column's look-ups and the process-wide ones are one implementation: they agree everywhere,
// outside the lists too.
TEST(CodedLists, ColumnLookUpsAnswerAsTheProcessWideOnes) {
  Settings s;
  s.aLocationList = {{5, "Main", 1, false}, {7, "Annex", 4, true}};
  s.aApptTypeList = {{3, "Exam", 5, 40, 0, ""}, {9, "Call", 0, 20, 0, ""}};
  s.aDayBreaks = {{"Lunch", 60, 3}};
  s.aPersonList = {{"Ann", "ANN00000", "", 7}};
  installSettings(s);
  const ColumnSettings c = ColumnSettings::from(settings());
  for (int p = -1; p <= 4; ++p) {
    EXPECT_EQ(c.locationCode(p), LOCATIONCODE(p)) << p;
    EXPECT_EQ(c.locationLocked(p), LOCATIONLOCKED(p)) << p;
    EXPECT_EQ(c.apptTypeName(p), APPTTYPENAME(p)) << p;
    EXPECT_EQ(c.apptTypeColor(p), APPTTYPECOLOR(p)) << p;
    EXPECT_EQ(c.apptTypeCode(p), APPTTYPECODE(p)) << p;
    EXPECT_EQ(c.breakLabel(p), BREAKLABEL(p)) << p;
    EXPECT_EQ(c.breakColors(p), BREAKCOLORS(p)) << p;
  }
  for (const char* key : {"%Break01", "%Break02", "%Break", "%Break00"})
    EXPECT_EQ(c.breakLabel(ColumnSettings::breakPosition(key)), BREAKLABEL(std::string_view(key))) << key;
  EXPECT_EQ(c.locationDefault("ANN00000"), LOCATIONDEFAULT("ANN00000"));
  EXPECT_EQ(c.locationDefault("ANN00000"), 2);
  EXPECT_EQ(c.locationItem(7), LOCATIONITEM(7));
  EXPECT_EQ(c.apptTypeItem(4), APPTTYPEITEM(4));
}

}  // namespace
}  // namespace vt
