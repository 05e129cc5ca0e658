/*
 * Checks dates from three sides: calendar arithmetic, the texts they are written to and read from,
 * and the names of months and weekdays. A date that cannot exist or a text that cannot be read
 * gives the empty date, so that is what the failing cases look for. A DateFormat is either handed
 * to DTOC and CTOD or taken from the process-wide setting, which the one test that changes it puts
 * back. Two-digit years get their century from an epoch passed in by the caller.
 */
#include "core/date.h"

#include <gtest/gtest.h>

using vt::Date;
using vt::DateFormat;

TEST(Date, EmptyDateIsZeroAndStaysEmpty) {
  Date d;
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.dayNumber(), 0);
  EXPECT_TRUE(d.addDays(5).isEmpty());
  EXPECT_TRUE(d.addMonths(1).isEmpty());
  // Real weekdays run from 1 to 7, which leaves 0 free for the empty date.
  EXPECT_EQ(d.dow(), 0);
  EXPECT_EQ(vt::DTOS(d), "        ");
  // The blanks keep the width of a filled date: eight characters with a two-digit year, ten with a
  // four-digit one.
  EXPECT_EQ(vt::DTOC(d, DateFormat::american()), "  /  /  ");
  EXPECT_EQ(vt::DTOC(d, DateFormat::dayFirst()), "  /  /    ");
  EXPECT_TRUE(vt::CTOD("  /  /  ", DateFormat::american(), 1931).isEmpty());
  EXPECT_TRUE(Date::fromYmd(2010, 2, 30).isEmpty());
  EXPECT_TRUE(Date::fromYmd(2010, 13, 1).isEmpty());
}

TEST(Date, LeapYears) {
  // 1900 and 2100 divide by 100 but not by 400, so they are common years; 2000 divides by 400 and
  // is a leap year.
  struct Case { int year; bool leap; } cases[] = {{1900, false}, {2000, true}, {2024, true}, {2026, false}, {2100, false}};
  for (auto c : cases) {
    EXPECT_EQ(vt::isLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(Date::fromYmd(c.year, 2, 29).isEmpty(), !c.leap) << c.year;
  }
}

TEST(Date, WeekdayOfKnownDates) {
  // Days count from Sunday as 1 to Saturday as 7. The two days in December 2026 follow each other
  // and show the step from 7 back to 1.
  struct Case { int y, m, d, dow; const char* name; } cases[] = {
      {2009, 12, 21, 2, "Monday"}, {2000, 1, 1, 7, "Saturday"}, {1970, 1, 1, 5, "Thursday"},
      {2026, 12, 12, 7, "Saturday"}, {2026, 12, 13, 1, "Sunday"}, {1900, 1, 1, 2, "Monday"}};
  for (auto c : cases) {
    Date d = Date::fromYmd(c.y, c.m, c.d);
    EXPECT_EQ(d.dow(), c.dow) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(vt::CDOW(d), c.name);
  }
}

TEST(Date, MonthArithmeticClampsToMonthEnd) {
  // The day is kept where the target month has it and cut to that month's last day otherwise:
  // January 31 plus a month is February 28, or 29 in 2024.
  EXPECT_EQ(Date::fromYmd(2026, 1, 31).addMonths(1), Date::fromYmd(2026, 2, 28));
  EXPECT_EQ(Date::fromYmd(2024, 1, 31).addMonths(1), Date::fromYmd(2024, 2, 29));
  EXPECT_EQ(Date::fromYmd(2026, 3, 31).addMonths(-1), Date::fromYmd(2026, 2, 28));
  EXPECT_EQ(Date::fromYmd(2026, 11, 15).addMonths(3), Date::fromYmd(2027, 2, 15));
  // Twelve of the thirteen months lead to January 2025, and the last one crosses the year to
  // December 2024.
  EXPECT_EQ(Date::fromYmd(2026, 1, 15).addMonths(-13), Date::fromYmd(2024, 12, 15));
  EXPECT_EQ(Date::fromYmd(2024, 2, 29).addYears(1), Date::fromYmd(2025, 2, 28));
  EXPECT_EQ(Date::fromYmd(2024, 12, 31).addDays(1), Date::fromYmd(2025, 1, 1));
  EXPECT_EQ(Date::fromYmd(2024, 3, 1) - Date::fromYmd(2024, 2, 1), 29);
  EXPECT_EQ(Date::fromYmd(2024, 2, 10).lastOfMonth(), Date::fromYmd(2024, 2, 29));
  EXPECT_EQ(Date::fromYmd(2024, 2, 10).firstOfMonth(), Date::fromYmd(2024, 2, 1));
}

TEST(Date, DtosRoundTrip) {
  Date d = Date::fromYmd(2009, 12, 21);
  EXPECT_EQ(vt::DTOS(d), "20091221");
  EXPECT_EQ(vt::STOD("20091221"), d);
  // STOD takes eight digits: seven characters, a letter among them or blanks all give the empty
  // date.
  EXPECT_TRUE(vt::STOD("2009122").isEmpty());
  EXPECT_TRUE(vt::STOD("2009x221").isEmpty());
  EXPECT_TRUE(vt::STOD("        ").isEmpty());
  EXPECT_EQ(vt::DTOS(Date::fromYmd(1, 1, 1)), "00010101");
}

TEST(Date, EpochRuleAtItsEdges) {
  // In 2026 the epoch is 1931: two-digit years cover 1931..2030.
  int epoch = vt::defaultDateEpoch(2026);
  EXPECT_EQ(epoch, 1931);
  // With the epoch 1931, a year from 31 up belongs to the 1900s and one below 31 to the 2000s: 31
  // becomes 1931, 30 becomes 2030.
  struct Case { int yy; int year; } cases[] = {{31, 1931}, {30, 2030}, {0, 2000}, {99, 1999}, {32, 1932}, {26, 2026}};
  for (auto c : cases) EXPECT_EQ(vt::expandYear(c.yy, epoch), c.year) << c.yy;
  EXPECT_EQ(vt::CTOD("1/1/31", DateFormat::american(), epoch), Date::fromYmd(1931, 1, 1));
  EXPECT_EQ(vt::CTOD("12/31/30", DateFormat::american(), epoch), Date::fromYmd(2030, 12, 31));
  // An epoch on a century boundary.
  EXPECT_EQ(vt::expandYear(0, 1900), 1900);
  EXPECT_EQ(vt::expandYear(99, 1900), 1999);
}

TEST(Date, BothFormatsBothWays) {
  // The flag in a format asks for four-digit years. The same digits 03/04 are March 4 in one order
  // and April 3 in the other. The year 0987 has four digits, so the epoch leaves it at 987.
  struct Case { DateFormat format; const char* text; int y, m, d; } cases[] = {
      {DateFormat::american(), "12/21/09", 2009, 12, 21},
      {DateFormat::american(), "03/04/26", 2026, 3, 4},
      {DateFormat::dayFirst(), "21/12/2009", 2009, 12, 21},
      {DateFormat::dayFirst(), "03/04/2026", 2026, 4, 3},
      {{DateFormat::Order::YearFirst, true, '-'}, "2009-12-21", 2009, 12, 21},
      {{DateFormat::Order::YearFirst, false, '.'}, "26.03.04", 2026, 3, 4},
      {{DateFormat::Order::DayFirst, true, '.'}, "05.01.0987", 987, 1, 5},
  };
  for (const auto& c : cases) {
    Date d = Date::fromYmd(c.y, c.m, c.d);
    EXPECT_EQ(vt::DTOC(d, c.format), c.text);
    EXPECT_EQ(vt::CTOD(c.text, c.format, 1931), d) << c.text;
  }
  // Typed without leading zeros, with another separator, or impossible.
  EXPECT_EQ(vt::CTOD("3.4.26", DateFormat::american(), 1931), Date::fromYmd(2026, 3, 4));
  EXPECT_EQ(vt::CTOD("3/4/26", DateFormat::dayFirst(), 1931), Date::fromYmd(2026, 4, 3));
  EXPECT_TRUE(vt::CTOD("2/30/10", DateFormat::american(), 1931).isEmpty());
  // A month of 13 is refused, not taken for a day in the other order.
  EXPECT_TRUE(vt::CTOD("13/01/10", DateFormat::american(), 1931).isEmpty());
  EXPECT_TRUE(vt::CTOD("12/21", DateFormat::american(), 1931).isEmpty());
}

TEST(Date, ProcessWideFormat) {
  // The last expectation relies on the saved format being month first with two-digit years, as it
  // is while no earlier test has left another one behind.
  auto saved = vt::dateFormat();
  vt::setDateFormat(DateFormat::dayFirst());
  EXPECT_EQ(vt::DTOC(Date::fromYmd(2026, 12, 1)), "01/12/2026");
  vt::setDateFormat(saved);
  EXPECT_EQ(vt::DTOC(Date::fromYmd(2026, 12, 1)), "12/01/26");
}

TEST(Date, Names) {
  EXPECT_EQ(vt::monthName(1), "January");
  EXPECT_EQ(vt::monthName(12), "December");
  EXPECT_EQ(vt::monthName(0), "");
  EXPECT_EQ(vt::weekdayName(1), "Sunday");
  EXPECT_EQ(vt::weekdayName(8), "");
}
