#include "views/week/week_rules.h"

#include <gtest/gtest.h>

#include "views/common/navigation_rules.h"

namespace vt::week {
namespace {

Date d(int y, int m, int day) { return Date::fromYmd(y, m, day); }
const std::array<bool, 7> kMondayToFriday{false, true, true, true, true, true, false};

TEST(WeekRules, WorkingDaysOfAWeek) {
  // The day before the Sunday 2024-03-03 gives Monday to Friday after it.
  EXPECT_EQ(WEEKDAYS(d(2024, 3, 2), kMondayToFriday),
            (std::vector<Date>{d(2024, 3, 4), d(2024, 3, 5), d(2024, 3, 6), d(2024, 3, 7), d(2024, 3, 8)}));
  std::array<bool, 7> all{};
  all.fill(true);
  EXPECT_EQ(WEEKDAYS(d(2024, 3, 2), all).front(), d(2024, 3, 3));
  EXPECT_EQ(WEEKDAYS(d(2024, 3, 2), all).back(), d(2024, 3, 9));
  std::array<bool, 7> thursday{false, false, false, false, true, false, false};
  EXPECT_EQ(WEEKDAYS(d(2024, 3, 2), thursday), std::vector<Date>{d(2024, 3, 7)});
}

TEST(WeekRules, SteppingBetweenWeeks) {
  // A Wednesday's week starts the Saturday before its Sunday; a Sunday starts its own week.
  EXPECT_EQ(weekStartOf(d(2024, 3, 6)), d(2024, 3, 2));
  EXPECT_EQ(weekStartOf(d(2024, 3, 3)), d(2024, 3, 2));
  EXPECT_EQ(weekStartOf(d(2024, 3, 9)), d(2024, 3, 2));
  // The prior week from a Wednesday lands on the Wednesday before, in the week before.
  const Date wednesday = d(2024, 3, 6);
  EXPECT_EQ(weekStartOf(wednesday - 7), d(2024, 3, 2) - 7);
  const auto days = WEEKDAYS(weekStartOf(wednesday), kMondayToFriday);
  EXPECT_EQ(dayColumnOf(days, wednesday), 3);
  EXPECT_EQ(dayColumnOf(days, d(2024, 3, 3)), 1);  // a Sunday is not shown: the first column
  // The jump pop-up's Sundays: +7 from 2024-03-02.
  const auto ahead = changeWeekDates(d(2024, 3, 2), 7);
  ASSERT_EQ(ahead.size(), 8u);
  EXPECT_EQ(ahead.front(), d(2024, 3, 10));
  EXPECT_EQ(ahead[2], d(2024, 3, 24));  // the third moves 21 days
  EXPECT_EQ(ahead.back(), d(2024, 4, 28));
  EXPECT_EQ(changeWeekDates(d(2024, 3, 2), -7).front(), d(2024, 2, 25));
}

TEST(WeekRules, Layout) {
  WeekLayout l = weekLayout({1280, 1024}, 5, false, false, false);
  EXPECT_EQ(l.window, (Size{1280, 1024}));
  EXPECT_EQ(l.frame, (Size{1260, 921}));
  EXPECT_EQ(l.grid, (Size{1248, 841}));
  EXPECT_EQ(l.dataColWidth, 226);
  EXPECT_EQ(l.timeColWidth, 102);
  l = weekLayout({1280, 1024}, 5, true, true, false);  // large fonts: a lower frame, wider times
  EXPECT_EQ(l.frame.h, 911);
  EXPECT_EQ(l.dataColWidth, 219);
  EXPECT_EQ(l.timeColWidth, 137);
  l = weekLayout({1280, 1024}, 5, false, false, false);
  fitTimeColumn(l, 5, 120);  // labels that need 120 pixels
  EXPECT_EQ(l.timeColWidth, 122);
  EXPECT_EQ(l.dataColWidth, 222);
  fitTimeColumn(l, 5, 100);  // that fit already
  EXPECT_EQ(l.timeColWidth, 122);
  l = weekLayout({1280, 1024}, 1, false, false, true);  // one day; the console takes 40 %
  EXPECT_EQ(l.windowPos.x, 512);
  EXPECT_EQ(l.window.w, 768);
  EXPECT_EQ(l.dataColWidth, 736 - 116);
}

TEST(WeekRules, TitleCaptionsAndTheHourRow) {
  setDateFormat({DateFormat::Order::MonthFirst, true, '/'});
  EXPECT_EQ(weekTitle("Vantrel", "Ann Smith", d(2024, 3, 4)),
            "  Vantrel:  Schedule of Ann Smith for the Week Beginning March 4, 2024");
  EXPECT_EQ(dayHeaderCaption(d(2024, 3, 4), "Main Office", false, 20), "Monday\r\n03/04/2024");
  EXPECT_EQ(dayHeaderCaption(d(2024, 3, 4), "Main Office", true, 20), "Monday\r\n03/04/2024\r\nMain Office");
  EXPECT_EQ(dayHeaderCaption(d(2024, 3, 4), "North Side Office", true, 12), "Monday\r\n03/04/2024\r\nNorth Side");
  EXPECT_EQ(dayHeaderTip(d(2024, 3, 6)),
            "Right\xFA" "Click to Change Wednesday's Location,|Lock the Day or Print Daily Schedule");
  const std::vector<int> hours{8, 8, 8, 9, 9, 9, 10};
  EXPECT_EQ(currentHourRow(hours, 9, 1), 4);
  EXPECT_EQ(currentHourRow(hours, 9, 4), 0);  // already there
  EXPECT_EQ(currentHourRow(hours, 14, 1), 0);
}

}  // namespace
}  // namespace vt::week
