#include "text/dates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using vt::Date;

// Installs a date format for one test and puts the previous one back.
class FormatScope {
 public:
  explicit FormatScope(const vt::DateFormat& f) : saved_(vt::dateFormat()), savedEpoch_(vt::dateEpoch()) {
    vt::setDateFormat(f);
    vt::setDateEpoch(1931);
  }
  ~FormatScope() {
    vt::setDateFormat(saved_);
    vt::setDateEpoch(savedEpoch_);
  }

 private:
  vt::DateFormat saved_;
  int savedEpoch_;
};

TEST(DateToWords, Table) {
  const struct {
    Date d;
    bool dayName;
    const char* out;
  } cases[] = {
      {Date::fromYmd(2009, 12, 21), false, "December 21, 2009"},
      {Date::fromYmd(2009, 12, 21), true, "Monday,  December 21, 2009"},
      {Date::fromYmd(2010, 3, 5), false, "March 5, 2010"},
      {Date::fromYmd(2010, 3, 5), true, "Friday,  March 5, 2010"},
      {Date::fromYmd(999, 1, 1), false, "January 1,  999"},  // the year right-aligned in five
      {Date(), true, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::DATETOWORDS(c.d, c.dayName), c.out) << c.out;
  EXPECT_EQ(vt::DATETOWORDS(), vt::DATETOWORDS(Date::today()));
}

TEST(AmPm, Table) {
  const struct {
    const char* time;
    const char* out;
  } cases[] = {
      {"00:30:00", "12:30am"},  // midnight's hour on the 12-hour clock
      {"01:00:00", "1:00am"},
      {"11:59:59", "11:59am"},
      {"12:00:00", "12:00pm"},
      {"13:05:00", "1:05pm"},
      {"23:15:00", "11:15pm"},
      {"09:07", "9:07am"},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::AMPM(c.time), c.out) << c.time;
  const std::string now = vt::AMPM();
  ASSERT_GE(now.size(), 6u);
  EXPECT_TRUE(now.ends_with("am") || now.ends_with("pm")) << now;
  EXPECT_EQ(now[now.size() - 5], ':') << now;
}

TEST(NumToDate, Table_MonthFirstAndDayFirst) {
  const struct {
    int m, d, y;
    Date out;
  } cases[] = {
      {12, 25, 2009, Date::fromYmd(2009, 12, 25)},
      {2, 30, 2010, Date()},  // no such day
      {2, 29, 2011, Date()},
      {2, 29, 2012, Date::fromYmd(2012, 2, 29)},
      {12, 1, 2010, Date::fromYmd(2010, 12, 1)},
      {13, 1, 2010, Date()},
      {0, 1, 2010, Date()},
      {-1, 5, 2010, Date()},
      {12, 25, 9, Date::fromYmd(2009, 12, 25)},  // a short year falls into the epoch
      {12, 25, 45, Date::fromYmd(1945, 12, 25)},
  };
  for (const auto& format : {vt::DateFormat::american(), vt::DateFormat::dayFirst(),
                             vt::DateFormat{vt::DateFormat::Order::YearFirst, true, '.'}}) {
    FormatScope scope(format);
    for (const auto& c : cases)
      EXPECT_EQ(vt::NUMTODATE(c.m, c.d, c.y), c.out)
          << c.m << "/" << c.d << "/" << c.y << " order " << static_cast<int>(format.order);
  }
}

TEST(DateField, Table) {
  FormatScope scope(vt::DateFormat::american());
  EXPECT_EQ(vt::DATEFIELD(Date()), "");
  EXPECT_EQ(vt::DATEFIELD(Date(), "none"), "none");
  EXPECT_EQ(vt::DATEFIELD(Date::fromYmd(2009, 12, 25)), "12/25/09");
  vt::setDateFormat(vt::DateFormat::dayFirst());
  EXPECT_EQ(vt::DATEFIELD(Date::fromYmd(2009, 12, 25), "none"), "25/12/2009");
}

TEST(SetCentury, ReportsAndSwitches) {
  FormatScope scope(vt::DateFormat::american());
  EXPECT_FALSE(vt::SETCENTURY());
  EXPECT_FALSE(vt::dateFormat().century);  // asking changes nothing
  EXPECT_FALSE(vt::SETCENTURY(true));
  EXPECT_TRUE(vt::dateFormat().century);
  EXPECT_EQ(vt::DATEFIELD(Date::fromYmd(2009, 12, 25)), "12/25/2009");
  EXPECT_TRUE(vt::SETCENTURY(false));
  EXPECT_EQ(vt::DATEFIELD(Date::fromYmd(2009, 12, 25)), "12/25/09");
}

TEST(SetCentury, WorkerThreadsSeeOneFormatOrTheOtherWhileItIsSwitched) {
  FormatScope scope(vt::DateFormat::american());
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread reader([&] {
    const Date d = Date::fromYmd(2009, 12, 25);
    while (!stop.load()) {
      const std::string s = vt::DATEFIELD(d);
      if (s != "12/25/09" && s != "12/25/2009") ++wrong;
      if (vt::NUMTODATE(12, 25, 2009) != d) ++wrong;
    }
  });
  for (int i = 0; i < 20000; ++i) vt::SETCENTURY(i % 2 == 0);
  stop = true;
  reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Monday, Table) {
  const Date wed = Date::fromYmd(2026, 12, 9);  // a Wednesday
  const Date sun = Date::fromYmd(2026, 12, 6);
  const struct {
    Date d;
    int step;
    Date out;
  } cases[] = {
      {wed, -1, sun},                  // the Sunday three days before
      {sun, -1, sun},                  // a Sunday is its own week's start
      {wed, 1, Date::fromYmd(2026, 12, 13)},
      {Date::fromYmd(2026, 12, 12), -1, sun},  // Saturday ends the week
      {wed, 3, Date::fromYmd(2026, 12, 27)},   // Wed, Sat, Tue, Fri, Mon, Thu, Sun
      {wed, 7, Date()},                 // whole weeks never reach a Sunday
      {wed, 0, Date()},
      {sun, 0, sun},
      {Date(), -1, Date()},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::MONDAY(c.d, c.step), c.out) << vt::DTOS(c.d) << " step " << c.step;
  EXPECT_EQ(vt::MONDAY(wed), sun);
}

}  // namespace
