// The task editor's rules: length wording, the rows a task is written into and frees, the length
// list over a column, titles, and the group check, on columns built here.

#include <gtest/gtest.h>

#include "editing/task/task_rules.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

ColumnSettings fifteen(bool durations = true) {
  ColumnSettings s;
  s.interval = 15;
  s.dayStart = 480;
  s.rowCount = 12;
  s.showDurations = durations;
  return s;
}

ScheduleColumn freeColumn(int rows = 12) {
  ScheduleColumn c;
  c.rows.resize(static_cast<size_t>(rows));
  return c;
}

TEST(TaskLengthText, WordsSlotsOfTheInterval) {
  struct Case {
    int slots, interval;
    const char* text;
  } cases[] = {
      {1, 15, "15 Minutes"}, {3, 15, "45 Minutes"},         {4, 15, "1 Hour"},   {5, 15, "1 Hour, 15 Minutes"},
      {8, 15, "2 Hours"},    {10, 15, "2 Hours, 30 Minutes"}, {1, 60, "1 Hour"}, {2, 60, "2 Hours"},
      {1, 5, " 5 Minutes"},  {13, 5, "1 Hour,  5 Minutes"},
  };
  for (const Case& c : cases) EXPECT_EQ(TASKLENGTHTEXT(c.slots, c.interval), c.text) << c.slots << "x" << c.interval;
}

TEST(SaveTaskRows, WritesTheBlockAndFreesWhatAShorterTaskGivesUp) {
  ScheduleColumn c = freeColumn();
  const ColumnSettings s = fifteen();
  c.rows[9].closed = true;  // closed rows take a task like free ones
  ASSERT_TRUE(task::saveTaskRows(c, s, {7, task::taskKey(7), "Desc", "Call back\n", 60, "Tess"}));
  EXPECT_EQ(c.rows[6].text, " Desc");
  EXPECT_EQ(c.rows[7].text, " ");
  EXPECT_EQ(c.rows[8].text, " ");
  EXPECT_EQ(c.rows[9].text, " 1:00");
  EXPECT_TRUE(c.rows[9].closed);
  EXPECT_EQ(c.rows[6].key, "%Task007");
  EXPECT_EQ(c.rows[9].key, "%Task007");
  EXPECT_EQ(c.rows[6].typeIndex, 0);
  EXPECT_EQ(c.rows[6].length, 60);
  EXPECT_EQ(c.rows[8].length, -2);
  EXPECT_EQ(c.rows[6].notes, std::string("Desc\xF7") + "Call back");
  EXPECT_EQ(c.rows[6].bookedBy, "Tess");
  EXPECT_EQ(c.rows[7].notes, " ");
  EXPECT_EQ(c.rows[7].bookedBy, " ");

  ScheduleColumn off = freeColumn();
  ASSERT_TRUE(task::saveTaskRows(off, fifteen(false), {7, "%Task007", "Desc", "", 60, "Tess"}));
  EXPECT_EQ(off.rows[9].text, " ");
  ScheduleColumn short45 = freeColumn();
  ASSERT_TRUE(task::saveTaskRows(short45, s, {7, "%Task007", "Desc", "", 45, "Tess"}));
  EXPECT_EQ(short45.rows[8].text, " ");

  // Five rows shortened to two: rows 3 to 5 are freed, the next entry is left alone.
  ScheduleColumn five = freeColumn();
  ASSERT_TRUE(task::saveTaskRows(five, s, {1, "%Task001", "Long", "", 75, "Tess"}));
  five.rows[5].key = "%Task006";
  five.rows[5].length = 15;
  ASSERT_TRUE(task::saveTaskRows(five, s, {1, "%Task001", "Long", "", 30, "Tess"}));
  EXPECT_EQ(five.rows[1].length, -1);
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(five.rows[size_t(r - 1)], task::freeSlot()) << r;
  EXPECT_EQ(five.rows[5].key, "%Task006");

  // Separators typed into the description cannot split the notes; blanks only are refused.
  ScheduleColumn typed = freeColumn();
  ASSERT_TRUE(task::saveTaskRows(typed, s, {2, "%Task002", "A\xF7" "B", "x\xF7y", 15, "Tess"}));
  EXPECT_EQ(task::splitNotes(typed.rows[1].notes).description, "A B");
  EXPECT_EQ(task::splitNotes(typed.rows[1].notes).comments, "x\xF7y");
  EXPECT_FALSE(task::saveTaskRows(typed, s, {3, "%Task003", "   ", "", 15, "Tess"}));
  EXPECT_TRUE(typed.rows[2].isFree());

  // The grid's end cuts the block.
  ScheduleColumn end = freeColumn(4);
  ASSERT_TRUE(task::saveTaskRows(end, s, {3, "%Task003", "End", "", 60, "Tess"}));
  EXPECT_EQ(end.rows[3].length, -1);
}

TEST(TaskLengthList, CountsFreeAndOwnRowsDownToTheNextEntry) {
  ScheduleColumn c = freeColumn();
  c.rows[4].key = "ANNLEE00";  // an appointment on row 5
  c.rows[4].length = 15;
  EXPECT_EQ(task::lengthCount(c, 4, "%Task004"), 1);
  EXPECT_EQ(task::lengthCount(c, 12, "%Task012"), 1);  // the last row
  c.rows[1].closed = true;
  EXPECT_EQ(task::lengthCount(c, 1, "%Task001"), 4);  // closed rows count as free

  // A three-slot task followed by two free rows and then an appointment: five lengths.
  const ColumnSettings s = fifteen();
  ScheduleColumn t = freeColumn();
  ASSERT_TRUE(task::saveTaskRows(t, s, {2, "%Task002", "Desc", "", 45, "Tess"}));
  t.rows[6].key = "SMITH000";
  EXPECT_EQ(task::lengthCount(t, 2, "%Task002"), 5);
}

TEST(TaskEditorTitle, RowStartWithLeadingZeroAndTheDayPart) {
  EXPECT_EQ(task::editorTitle(7, 15, 480, 1, false), "  Schedule a Task at 09:30am");
  EXPECT_EQ(task::editorTitle(7, 15, 480, 3, true), "  Schedule a Group Task at 09:30am");
  EXPECT_EQ(task::editorTitle(7, 15, 480, 2, false, "Tuesday"), "  Schedule a Task on Tuesday at 09:30am");
  EXPECT_EQ(task::editorTitle(16, 15, 480, 1, false), "  Schedule a Task at 11:45am");
  EXPECT_EQ(task::editorTitle(17, 15, 480, 1, false), "  Schedule a Task at 12:00pm");
  EXPECT_EQ(task::editorTitle(2, 60, 1380, 1, false), "  Schedule a Task at 12:00am");  // after midnight
}

TEST(GroupCheck, FindsTheFirstTakenCellRowByRow) {
  ScheduleColumn a = freeColumn(), b = freeColumn(), c = freeColumn();
  EXPECT_FALSE(task::firstTakenCell({&a, &b, &c}, 3, 3).has_value());
  c.rows[3].key = "%Break004";
  b.rows[4].key = "SMITH000";
  EXPECT_EQ(task::firstTakenCell({&a, &b, &c}, 3, 3), (task::Cell{3, 4}));
  EXPECT_FALSE(task::firstTakenCell({&a, &b, &c}, 1, 3).has_value());
  // A member whose day is locked takes no change: the task is refused there, on its first row.
  b.dayLocked = true;
  EXPECT_EQ(task::firstTakenCell({&a, &b, &c}, 1, 3), (task::Cell{2, 1}));
  EXPECT_EQ(task::firstTakenCell({&a, &b, &c}, 3, 3), (task::Cell{2, 3}));
}

}  // namespace
}  // namespace vt::test
