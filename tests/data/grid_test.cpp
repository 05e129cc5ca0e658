// The time grid: rows, labels, hours and the minute/row conversions.

#include <gtest/gtest.h>

#include "app/settings.h"
#include "data/time_grid.h"

namespace vt {
namespace {

void installDay(int interval, int start, int end) {
  Settings s;
  s.Schedule_Interval = interval;
  s.Day_Start = start;
  s.Day_End = end;
  installSettings(s);
}

TEST(TimeGrid, OfficeDayInTwentyMinuteRows) {
  installDay(20, 480, 1080);
  const auto rows = TIMEPERIODS(20);
  ASSERT_EQ(rows.size(), 30u);
  struct Row {
    int row;
    const char* label;
    int hour;
  };
  for (const Row& r : {Row{1, "08:00 - 08:20 am", 8}, Row{12, "11:40 - 12:00 pm", 11},
                       Row{13, "12:00 - 12:20 pm", 12}, Row{15, "12:40 - 01:00 pm", 12},
                       Row{30, "05:40 - 06:00 pm", 17}}) {
    SCOPED_TRACE(r.row);
    const TimePeriod& p = rows[static_cast<size_t>(r.row - 1)];
    EXPECT_EQ(p.label, r.label);
    EXPECT_EQ(p.hour, r.hour);
    EXPECT_EQ(p.colors, (ColourPair{9, -2}));
  }
  EXPECT_DOUBLE_EQ(SLOT(480), 1);
  EXPECT_DOUBLE_EQ(SLOT(1060), 30);
  EXPECT_DOUBLE_EQ(SLOT(490), 1.5);
  EXPECT_DOUBLE_EQ(SLOT(1080), 31);
  EXPECT_DOUBLE_EQ(SLOT(460), 0);
  EXPECT_DOUBLE_EQ(SLOT(420), -2);
  EXPECT_EQ(TIMESLOT(0), "12:00 - 12:20 am");
  // Printed row 1 carries the label of the grid's first row.
  EXPECT_EQ(FIRSTAPPOINTMENTSLOT(), 24);
  EXPECT_EQ(TIMESLOT(FIRSTAPPOINTMENTSLOT()), rows[0].label);
}

TEST(TimeGrid, DayRunningPastMidnight) {
  installDay(60, 480, 1560);
  const auto rows = TIMEPERIODS(60);
  ASSERT_EQ(rows.size(), 18u);
  EXPECT_EQ(rows[15].label, "11:00 - 12:00 am");  // 1380: the suffix follows the row's end
  EXPECT_EQ(rows[16].label, "12:00 - 01:00 am");  // 1440
  EXPECT_EQ(rows[16].hour, 24);
  EXPECT_EQ(rows[17].label, "01:00 - 02:00 am");  // 1500
}

TEST(TimeGrid, LastRowIsTheLastThatStartsBeforeTheEnd) {
  installDay(20, 480, 1070);
  auto rows = TIMEPERIODS(20);
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows.back().label, "05:40 - 06:00 pm");

  installDay(30, 1800, 3000);  // nothing starts at 2160 or later
  rows = TIMEPERIODS(30);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows.front().label, "06:00 - 06:30 am");
  EXPECT_EQ(rows.back().label, "11:30 - 12:00 pm");  // ends at noon of the next day
  EXPECT_EQ(rows.back().hour, 35);
}

// 45-minute rows do not divide the hour: labels, hours and slots across noon and midnight.
TEST(TimeGrid, RowsThatDoNotDivideTheHour) {
  struct Row {
    int row;
    const char* label;
    int hour;
  };
  struct Day {
    int start;
    int end;
    size_t rows;
    int firstPeriod;
    std::vector<Row> expected;
  };
  const Day days[] = {
      {450, 1080, 14, 10,
       {{1, "07:30 - 08:15 am", 7}, {6, "11:15 - 12:00 pm", 11}, {7, "12:00 - 12:45 pm", 12},
        {8, "12:45 - 01:30 pm", 12}, {14, "05:15 - 06:00 pm", 17}}},
      {1350, 1600, 6, 30,
       {{1, "10:30 - 11:15 pm", 22}, {2, "11:15 - 12:00 am", 23}, {3, "12:00 - 12:45 am", 24},
        {4, "12:45 - 01:30 am", 24}, {6, "02:15 - 03:00 am", 26}}},
      {2025, 2200, 3, 45, {{1, "09:45 - 10:30 am", 33}, {3, "11:15 - 12:00 pm", 35}}},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.start);
    installDay(45, d.start, d.end);
    const auto rows = TIMEPERIODS(45);
    ASSERT_EQ(rows.size(), d.rows);
    for (const Row& r : d.expected) {
      SCOPED_TRACE(r.row);
      EXPECT_EQ(rows[static_cast<size_t>(r.row - 1)].label, r.label);
      EXPECT_EQ(rows[static_cast<size_t>(r.row - 1)].hour, r.hour);
    }
    EXPECT_EQ(FIRSTAPPOINTMENTSLOT(), d.firstPeriod);
    EXPECT_EQ(TIMESLOT(FIRSTAPPOINTMENTSLOT()), rows.front().label);
    EXPECT_DOUBLE_EQ(SLOT(d.start + 45 * static_cast<int>(d.rows)), static_cast<double>(d.rows) + 1);
    EXPECT_DOUBLE_EQ(SLOT(d.start + 15), 1 + 1.0 / 3);
  }
}

TEST(TimeGrid, GridFromMidnightIsNumberedFromPeriodZero) {
  installDay(15, 0, 120);
  EXPECT_EQ(FIRSTAPPOINTMENTSLOT(), 0);
  EXPECT_EQ(TIMESLOT(FIRSTAPPOINTMENTSLOT()), TIMEPERIODS(15)[0].label);
  installDay(15, 600, 600);  // no row at all
  EXPECT_TRUE(TIMEPERIODS(15).empty());
  EXPECT_EQ(FIRSTAPPOINTMENTSLOT(), 0);
}

TEST(TimeGrid, ClockTexts) {
  installDay(20, 480, 1080);
  struct Case {
    int minutes;
    const char* text;
  };
  for (const Case& c : {Case{0, "12:00"}, Case{59, "12:59"}, Case{60, "01:00"}, Case{719, "11:59"},
                        Case{720, "12:00"}, Case{779, "12:59"}, Case{780, "01:00"},
                        Case{1439, "11:59"}, Case{1440, "12:00"}, Case{1499, "12:59"},
                        Case{1500, "01:00"}, Case{2159, "11:59"}, Case{2160, "12:00"},
                        Case{-20, "11:40"}}) {
    EXPECT_EQ(CLOCKTIME(c.minutes), c.text) << c.minutes;
  }
}

TEST(TimeGrid, ProcessWideTableFollowsTheSettings) {
  installDay(30, 540, 1020);
  buildTimeGrid();
  EXPECT_EQ(LastAppointment(), 16);
  ASSERT_EQ(aTimePeriods().size(), 16u);
  EXPECT_EQ(aTimePeriods().front().label, "09:00 - 09:30 am");
  EXPECT_EQ(aTimePeriods().back().label, "04:30 - 05:00 pm");
}

}  // namespace
}  // namespace vt
