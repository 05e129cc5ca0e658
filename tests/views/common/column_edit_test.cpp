#include "views/common/column_edit.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace vt {
namespace {

using test::entry;
using test::header;

const std::string kClaim(1, dayrec::kClaimedStatus);

struct EditTest : test::ColumnFixture {
  static long at(int row) { return 480 + (row - 1) * 20; }
  void load(const std::string& entries, bool dayLocked = false, long location = 1) {
    readDayIntoColumn(column, header("45296.37", location, dayLocked) + entries, s, &clients);
  }
  // "key/length" of rows from..to, "." for a free row.
  std::string shape(int from, int to) {
    std::string out;
    for (int r = from; r <= to; ++r) {
      if (!out.empty()) out += ' ';
      out += row(r).isFree() ? "." : row(r).key + "/" + std::to_string(row(r).length);
    }
    return out;
  }
  // The column read back from what a save would store.
  ScheduleColumn stored() {
    ScheduleColumn again = column;
    readDayIntoColumn(again, packColumn(column, s, "45300.00"), s, &clients);
    return again;
  }
};

TEST_F(EditTest, MayMoveFollowsLocksClaimsAndNeighbours) {
  struct Case {
    const char* what;
    std::string entries;
    bool dayLocked;
    long location;  // 101 is a locked location
    int row;
    int direction;
    bool expected;
    bool locationLockRefusesClients = true;  // false: the week's and group's rule
  };
  std::string appt5 = entry(at(5), "SMTH0001", 1, 40);
  std::vector<Case> cases = {
      {"open day, free row, direction 0", "", false, 1, 3, 0, true},
      {"locked day, direction 0", appt5, true, 1, 5, 0, false},
      {"free row cannot move", "", false, 1, 3, 1, false},
      {"appointment up over a free row", appt5, false, 1, 5, 1, true},
      {"appointment down over a free row", appt5, false, 1, 5, 2, true},
      {"row 1 cannot move up", entry(at(1), "SMTH0001", 1, 20), false, 1, 1, 1, false},
      {"last row of the grid cannot move down", entry(at(29), "SMTH0001", 1, 40), false, 1, 29, 2, false},
      {"booked row above blocks", appt5 + entry(at(4), "DOEJ0001", 1, 20), false, 1, 5, 1, false},
      {"booked row after the entry blocks", appt5 + entry(at(7), "DOEJ0001", 1, 20), false, 1, 5, 2, false},
      {"claimed appointment never moves", entry(at(5), "SMTH0001", 1, 40, "", "", "ann", kClaim), false, 1, 5, 2, false},
      {"locked location holds appointments", appt5, false, 101, 5, 2, false},
      {"locked location lets a task move", entry(at(5), "%Task005", 0, 20, "Call"), false, 101, 5, 1, true},
      {"locked location lets a break move", entry(at(5), "%Break 1", 0, 60), false, 101, 5, 2, true},
      {"locked day holds tasks", entry(at(5), "%Task005", 0, 20, "Call"), true, 1, 5, 1, false},
      {"unknown direction", appt5, false, 1, 5, 3, false},
      {"week: appointment on its locked location moves up", appt5, false, 101, 5, 1, true, false},
      {"week: ... and grows", appt5, false, 101, 5, 2, true, false},
      {"week: ... but not into a booked row", appt5 + entry(at(7), "DOEJ0001", 1, 20), false, 101, 5, 2, false, false},
      {"week: a locked day still holds it", appt5, true, 101, 5, 1, false, false},
  };
  for (const Case& c : cases) {
    load(c.entries, c.dayLocked, c.location);
    EXPECT_EQ(mayMoveEntry(column, s, c.row, c.direction, c.locationLockRefusesClients), c.expected) << c.what;
  }
  // Rows outside office hours are closed: a Saturday entry at opening cannot move up.
  column.date = test::saturday();
  load(entry(540, "SMTH0001", 1, 20));
  EXPECT_TRUE(row(3).closed);
  EXPECT_FALSE(mayMoveEntry(column, s, 4, 1));
  EXPECT_TRUE(mayMoveEntry(column, s, 4, 2));
}

TEST_F(EditTest, MovedTaskTakesTheKeyOfItsNewFirstRowAndEveryFieldTravels) {
  load(entry(at(10), "%Task010", 0, 60, "Call\xF7" "back", "ann", "bob", " 7", "x"));
  EXPECT_EQ(moveEntryUp(column, s, 10), 9);
  EXPECT_EQ(shape(9, 12), "%Task009/60 %Task009/-1 %Task009/-2 .");
  EXPECT_EQ(row(9).notes, "Call\xF7" "back");
  EXPECT_EQ(row(9).statusCode, " 7");
  EXPECT_EQ(moveEntryDown(column, s, 9), 10);
  EXPECT_EQ(shape(9, 12), ". %Task010/60 %Task010/-1 %Task010/-2");

  load(entry(at(5), "SMTH0001", 2, 40, "notes", "ann", "bob", "K"));
  EXPECT_EQ(moveEntryDown(column, s, 5), 6);
  EXPECT_EQ(shape(5, 8), ". SMTH0001/40 SMTH0001/-1 .");
  ScheduleColumn back = stored();
  EXPECT_EQ(back.rows[5].key, "SMTH0001");
  EXPECT_EQ(back.rows[5].statusBy, "bob");
  EXPECT_EQ(back.rows[5].bookedBy, "ann");
  EXPECT_EQ(back.rows[5].typeIndex, 2);
}

TEST_F(EditTest, EntriesMoveToTheSameRowsOfAnotherColumnWhenThatDayTakesThem) {
  ScheduleColumn other;
  other.personCode = "SMITH000";
  other.date = test::monday() + 1;
  auto loadOther = [&](const std::string& entries, bool dayLocked = false, long location = 1) {
    readDayIntoColumn(other, header("45296.40", location, dayLocked) + entries, s, &clients);
  };
  struct Case {
    const char* what;
    std::string source;
    std::string target;
    bool targetDayLocked;
    long targetLocation;  // 101 is a locked location
    bool expected;
  };
  const std::string appt = entry(at(12), "SMTH0001", 1, 60);
  const std::string task = entry(at(12), "%Task012", 0, 60, "Call");
  const std::vector<Case> cases = {
      {"appointment to a free day", appt, "", false, 1, true},
      {"appointment to a locked location", appt, "", false, 101, false},
      {"task to a locked location", task, "", false, 101, true},
      {"task to a locked day", task, "", true, 1, false},
      {"a booked third row refuses", appt, entry(at(14), "DOEJ0001", 1, 20), false, 1, false},
      {"a free row does not move", "", "", false, 1, false},
      {"a claimed entry does not move", entry(at(12), "SMTH0001", 1, 60, "", "", "ann", kClaim), "", false, 1, false},
  };
  for (const Case& c : cases) {
    load(c.source);
    loadOther(c.target, c.targetDayLocked, c.targetLocation);
    EXPECT_EQ(mayMoveEntryToColumn(column, other, s, 12), c.expected) << c.what;
  }
  // A Saturday's rows before 09:00 are closed: an entry at 08:20 cannot go there.
  load(entry(at(2), "SMTH0001", 1, 20));
  other.date = test::saturday();
  loadOther("");
  EXPECT_FALSE(mayMoveEntryToColumn(column, other, s, 2));
  EXPECT_FALSE(moveEntryToColumn(column, other, s, 2));
  EXPECT_EQ(shape(2, 2), "SMTH0001/20") << "a refused move changes nothing";

  // A three-row task keeps its key and every field; the rows it left are free records.
  other.date = test::monday() + 1;
  load(task);
  loadOther("");
  ASSERT_TRUE(moveEntryToColumn(column, other, s, 12));
  EXPECT_EQ(shape(12, 14), ". . .");
  EXPECT_TRUE(row(12) == SlotRecord{}) << "a vacated row is a free record";
  std::swap(column, other);
  EXPECT_EQ(shape(11, 15), ". %Task012/60 %Task012/-1 %Task012/-2 .");
  EXPECT_EQ(row(12).notes, "Call");
  // The same task moved up or down takes the key of its new first row.
  loadOther("");
  load(task);
  moveEntryUp(column, s, 12);
  EXPECT_EQ(shape(11, 13), "%Task011/60 %Task011/-1 %Task011/-2");
  load(task);
  moveEntryDown(column, s, 12);
  EXPECT_EQ(shape(13, 15), "%Task013/60 %Task013/-1 %Task013/-2");
  // Breaks keep theirs.
  load(entry(at(12), "%Break01", 0, 60));
  moveEntryUp(column, s, 12);
  EXPECT_EQ(shape(11, 14), "%Break01/60 %Break01/-1 %Break01/-2 .");
}

TEST_F(EditTest, StretchAndShortenKeepTheTagOnTheLastRow) {
  s.showApptTags = true;
  load(entry(at(5), "SMTH0001", 1, 20));
  stretchEntry(column, s, 5, &clients);
  EXPECT_EQ(shape(5, 7), "SMTH0001/40 SMTH0001/-1 .");
  EXPECT_EQ(row(6).text, DURATION("SMTH0001", 40, "", 1, s, &clients.clients["SMTH0001"]));
  EXPECT_EQ(row(6).text, stored().rows[5].text) << "the text a reload shows";

  load(entry(at(5), "SMTH0001", 1, 60, "", "", "ann", "K"));
  ColourPair colours = row(5).colours;
  stretchEntry(column, s, 5, &clients);
  EXPECT_EQ(shape(5, 9), "SMTH0001/80 SMTH0001/-1 SMTH0001/-2 SMTH0001/-3 .");
  EXPECT_EQ(row(7).text, " ");
  EXPECT_EQ(row(8).statusCode, "K");
  EXPECT_EQ(row(8).colours, colours);
  EXPECT_EQ(row(8).text, stored().rows[7].text);

  // 15-minute rows: a 45-minute entry loses its third row.
  s.interval = 15;
  s.rowCount = ColumnSettings::rowsFor(15, 480, 1080);
  load(entry(510, "SMTH0001", 1, 45));
  EXPECT_EQ(shortenEntry(column, s, 3, &clients), EditCue::None);
  EXPECT_EQ(shape(3, 5), "SMTH0001/30 SMTH0001/-1 .");
  EXPECT_EQ(row(4).text, DURATION("SMTH0001", 30, "", 1, s, &clients.clients["SMTH0001"]));
  EXPECT_EQ(shortenEntry(column, s, 3, &clients), EditCue::None);
  EXPECT_EQ(shape(3, 4), "SMTH0001/15 .");
  EXPECT_EQ(shortenEntry(column, s, 3, &clients), EditCue::Clink);
  EXPECT_EQ(shape(3, 4), "SMTH0001/15 .");
  // A locked day takes no shortening, from the keyboard either.
  s.interval = 20;
  s.rowCount = ColumnSettings::rowsFor(20, 480, 1080);
  load(entry(at(5), "SMTH0001", 1, 40), true);
  EXPECT_EQ(shortenEntry(column, s, 5, &clients), EditCue::Clink);
  EXPECT_EQ(shape(5, 6), "SMTH0001/40 SMTH0001/-1");
}

TEST_F(EditTest, ClearFreesOneEntryAndAnswersFreeRowsAndLockedDays) {
  load(entry(at(5), "SMTH0001", 1, 40) + entry(at(7), "DOEJ0001", 1, 40));
  EXPECT_EQ(clearEntry(column, 5), EditCue::None);
  EXPECT_EQ(shape(5, 9), ". . DOEJ0001/40 DOEJ0001/-1 .");
  EXPECT_EQ(clearEntry(column, 5), EditCue::Ding);
  column.locationLocked = true;
  EXPECT_EQ(clearEntry(column, 7), EditCue::None) << "a locked location does not stop a clear";
  load(entry(at(5), "SMTH0001", 1, 40), true);
  EXPECT_EQ(clearEntry(column, 5), EditCue::Clink);
  EXPECT_EQ(shape(5, 6), "SMTH0001/40 SMTH0001/-1");
}

// A row inside an entry is no place to start: nothing is inserted, pasted, cleared, taken, moved or
// marked there, and what a save stores is the day as it was, one entry over its own rows.
TEST_F(EditTest, NothingStartsOnARowInsideAnEntry) {
  const std::string day = entry(at(5), "%Task005", 0, 40, "Call") + entry(at(8), "SMTH0001", 1, 60);
  load(day);
  const std::string before = packColumn(column, s, "45300.00");
  const std::string shapeBefore = shape(5, 11);
  PasteBuffer buffer;
  ScheduleColumn other = column;
  ASSERT_TRUE(buffer.take(other, 8));
  bool inserted = true;
  for (int covered : {6, 9, 10}) {
    SCOPED_TRACE(covered);
    EXPECT_FALSE(mayStartOnRow(column, covered));
    EXPECT_EQ(insertBreak(column, s, covered, 2, "carl", inserted), EditCue::Whistle);
    EXPECT_FALSE(inserted);
    EXPECT_FALSE(pasteEntry(column, s, covered, buffer, "carl", &clients));
    EXPECT_EQ(clearEntry(column, covered), EditCue::Clink) << "no row is freed on screen that the day keeps";
    PasteBuffer taken;
    EXPECT_FALSE(taken.take(column, covered));
    EXPECT_FALSE(taken.holds());
    for (int direction : {1, 2}) EXPECT_FALSE(mayMoveEntry(column, s, covered, direction));
    setEntryStatus(column, s, covered, "K", "carl", &clients);
    markEntryClaimed(column, s, covered, "carl", &clients);
    EXPECT_EQ(shape(5, 11), shapeBefore);
    EXPECT_EQ(packColumn(column, s, "45300.00"), before);
  }
  // The first rows and the free rows take them as before.
  for (int start : {5, 8, 7, 11}) EXPECT_TRUE(mayStartOnRow(column, start)) << start;
  EXPECT_FALSE(mayStartOnRow(column, 0));
  EXPECT_FALSE(mayStartOnRow(column, 31));
  EXPECT_TRUE(buffer.take(column, 5));
  EXPECT_EQ(buffer.kind(), 2);
}

TEST_F(EditTest, SlotTypeWords) {
  EXPECT_EQ(slotTypeWord("SMTH0001", s), "Appointment");
  EXPECT_EQ(slotTypeWord("%Task011", s), "Task");
  EXPECT_EQ(slotTypeWord("%Break 2", s), "Coffee");
  EXPECT_EQ(slotTypeWord("%Break 9", s), "* Unknown Break");
}

TEST_F(EditTest, PasteBufferSharesTheRecordUntilItLeavesTheDay) {
  PasteBuffer buffer;
  std::string label = "unchanged";
  EXPECT_FALSE(buffer.holds());
  EXPECT_FALSE(pasteEntry(column, s, 1, buffer, "carl", &clients));

  load(entry(at(5), "SMTH0001", 1, 40, "notes", "ann", "bob", "K", "c1"));
  buffer.take(column, 5);
  EXPECT_EQ(buffer.label("Client"), "Appointment");
  // Copy, lengthen the original, paste: the lengthened entry.
  stretchEntry(column, s, 5, &clients);
  moveEntryUp(column, s, 5);
  ASSERT_TRUE(pasteEntry(column, s, 12, buffer, "carl", &clients));
  EXPECT_EQ(shape(12, 15), "SMTH0001/60 SMTH0001/-1 SMTH0001/-2 .");
  EXPECT_EQ(row(12).bookedBy, "carl");
  EXPECT_EQ(row(12).statusCode, "");
  EXPECT_EQ(row(12).statusBy, "");
  EXPECT_EQ(row(12).notes, "notes");
  EXPECT_EQ(row(12).customValues, "c1");
  EXPECT_EQ(row(4).statusCode, "K") << "the original keeps its status";
  // The buffer still holds it: paste again; targets beyond the grid, booked or closed refuse.
  EXPECT_TRUE(pasteEntry(column, s, 20, buffer, "carl", &clients));
  EXPECT_FALSE(pasteEntry(column, s, 29, buffer, "carl", &clients));
  EXPECT_FALSE(pasteEntry(column, s, 13, buffer, "carl", &clients));
  EXPECT_EQ(shape(12, 15), "SMTH0001/60 SMTH0001/-1 SMTH0001/-2 .");

  // Cut: the buffer keeps the state it had; lengthening the row that took its place changes nothing.
  buffer.take(column, 4);
  clearEntry(column, 4);
  EXPECT_EQ(buffer.entry(column).length, 60);
  // A day read again detaches the buffer too.
  load(entry(at(5), "SMTH0001", 1, 20));
  buffer.take(column, 5);
  load(entry(at(5), "SMTH0001", 1, 20));
  stretchEntry(column, s, 5, &clients);
  EXPECT_EQ(buffer.entry(column).length, 20);
}

TEST_F(EditTest, PastedTasksTakeTheirRowsKeyAndLocksRefuseAppointments) {
  PasteBuffer buffer;
  load(entry(at(3), "%Task003", 0, 40, "Call") + entry(at(8), "SMTH0001", 1, 20) + entry(at(10), "%Break 2", 0, 20));
  buffer.take(column, 3);
  EXPECT_EQ(buffer.kind(), 2);
  EXPECT_EQ(buffer.label("Patient"), "Non\xFAPatient Task");
  ASSERT_TRUE(pasteEntry(column, s, 20, buffer, "carl", &clients));
  ASSERT_TRUE(pasteEntry(column, s, 24, buffer, "carl", &clients));
  EXPECT_EQ(shape(20, 25), "%Task020/40 %Task020/-1 . . %Task024/40 %Task024/-1");
  ScheduleColumn back = stored();
  EXPECT_EQ(back.rows[19].key, "%Task020") << "both pasted tasks survive a save";
  EXPECT_EQ(back.rows[23].key, "%Task024");

  column.locationLocked = true;
  EXPECT_TRUE(pasteEntry(column, s, 15, buffer, "carl", &clients)) << "tasks go into a locked location";
  buffer.take(column, 8);
  EXPECT_FALSE(pasteEntry(column, s, 17, buffer, "carl", &clients));
  buffer.take(column, 10);
  EXPECT_TRUE(pasteEntry(column, s, 17, buffer, "carl", &clients));
  EXPECT_EQ(row(17).key, "%Break 2");
  column.dayLocked = true;
  EXPECT_FALSE(pasteEntry(column, s, 27, buffer, "carl", &clients));
}

TEST_F(EditTest, StatusesSetTheMarkTheTagAndTheUser) {
  s.showConfirmations = true;
  s.showApptTags = true;
  s.showApptType = false;
  load(entry(at(5), "SMTH0001", 1, 60));
  EXPECT_EQ(row(5).text, "*Smith, John");
  setEntryStatus(column, s, 5, "K", "ann", &clients);
  EXPECT_EQ(row(5).text, " Smith, John");
  EXPECT_EQ(row(5).colours, stored().rows[4].colours) << "no longer in the unconfirmed colour";
  EXPECT_EQ(row(5).statusBy, "ann");
  EXPECT_EQ(row(5).statusCode, "K");
  setEntryStatus(column, s, 5, " 7", "ann", &clients);
  EXPECT_EQ(row(7).text, stored().rows[6].text);
  EXPECT_NE(row(7).text.find("Rescheduled"), std::string::npos);
  EXPECT_EQ(stored().rows[4].statusCode, " 7");
  setEntryStatus(column, s, 5, " ", "ann", &clients);
  EXPECT_EQ(row(5).text, "*Smith, John");
  EXPECT_EQ(row(5).statusBy, " ");
  EXPECT_EQ(row(5).statusCode, " ");

  markEntryClaimed(column, s, 5, "bob", &clients);
  EXPECT_TRUE(isClaimedRow(column, 5));
  // Shown as a reload shows it: the claim is a status like the others, no mark of its own.
  EXPECT_EQ(row(5).text, " Smith, John");
  EXPECT_EQ(row(5).text, stored().rows[4].text);
  for (int r : {5, 6, 7}) EXPECT_EQ(row(r).colours, stored().rows[size_t(r - 1)].colours) << r;
  EXPECT_EQ(row(5).statusBy, "bob");
  EXPECT_TRUE(stored().rows[4].statusCode == kClaim);
  EXPECT_FALSE(mayMoveEntry(column, s, 5, 1));
  EXPECT_FALSE(mayMoveEntry(column, s, 5, 2));
}

TEST_F(EditTest, WithoutConfirmationsOnlyTheTagChanges) {
  s.showApptTags = true;
  s.showApptType = false;
  load(entry(at(5), "SMTH0001", 1, 20) + entry(at(8), "DOEJ0001", 1, 60));
  std::string text = row(5).text;
  setEntryStatus(column, s, 5, "K", "ann", &clients);
  EXPECT_EQ(row(5).text, text);
  EXPECT_TRUE(row(6).isFree()) << "a one-row entry has no tag row";
  setEntryStatus(column, s, 8, " 3", "ann", &clients);
  EXPECT_NE(row(10).text.find("No Show"), std::string::npos);
}

}  // namespace
}  // namespace vt
