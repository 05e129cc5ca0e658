// Repeat booking: its dates, occupancy, room test and texts, and whole runs on a real schedule table.

#include "search/bulk/repeat_booking.h"

#include "bulk_fixture.h"
#include "damaged_memo.h"

namespace vt::test {
namespace {

const std::string kCrLf = "\r\n";
const char kField = '\xB3';

TEST(RepeatDates, MonthlySeriesKeepsTheWeekdayAndLandsInEachNextMonth) {
  Date d = Date::fromYmd(2009, 1, 5);
  std::vector<std::string> got;
  for (int i = 0; i < 6; ++i) got.push_back(DTOS(d = nextOccurrence(d, 28)));
  EXPECT_EQ(got, (std::vector<std::string>{"20090202", "20090302", "20090406", "20090504", "20090601", "20090706"}));
  // Across a year end and a leap day; the other steps are plain day counts.
  EXPECT_EQ(DTOS(nextOccurrence(Date::fromYmd(2009, 12, 7), 28)), "20100104");
  EXPECT_EQ(DTOS(nextOccurrence(Date::fromYmd(2024, 2, 5), 28)), "20240304");
  EXPECT_EQ(DTOS(nextOccurrence(Date::fromYmd(2009, 1, 31), 7)), "20090207");
  EXPECT_EQ(DTOS(nextOccurrence(Date::fromYmd(2009, 1, 5), 364)), "20100104");
}

TEST(RepeatTexts, SummaryLines) {
  struct Case {
    long added, skipped;
    const char* line;
  };
  for (const Case& c : std::vector<Case>{{4, 0, "* 4 Events were Added Successfully."},
                                         {1, 0, "* 1 Event was Added Successfully."},
                                         {1, 2, "! 1 of 3 Possible Events were added."},
                                         {0, 1, "! 0 of 1 Possible Event was added."},
                                         {1234, 0, "* 1,234 Events were Added Successfully."},
                                         {999, 1, "! 999 of 1,000 Possible Events were added."}})
    EXPECT_EQ(repeatSummary(c.added, c.skipped), c.line) << c.added << "/" << c.skipped;
}

TEST(RepeatTexts, ResultsTextTimeAndDate) {
  EXPECT_EQ(RESULTSTEXT(570, Date::fromYmd(2009, 1, 5)), "9:30am on Mon. Jan  5, 2009" + kCrLf);
  EXPECT_EQ(RESULTSTEXT(780, Date::fromYmd(2009, 12, 24)), "1:00pm on Thu. Dec 24, 2009" + kCrLf);
}

TEST(RepeatTexts, CopyEntryHasSevenFieldsAndTheBareUser) {
  const std::string token = copyEntryToken(540, "SMTH0001", 5, 40, "Bring\xAEx-rays", "Mary");
  EXPECT_EQ(token, std::string("540\xB3SMTH0001\xB3" "5\xB3" "40\xB3" "Bring x-rays\xB3Mary\xB3\xB3\xAE"));
  EXPECT_EQ(std::count(token.begin(), token.end(), kField), 7);
}

TEST(RepeatTexts, CopyGoesAfterTheStoredDayWithANewStamp) {
  const std::string copy = "600\xB3K\xB3\xB3\xAE";
  const std::string fresh = "   10.00";
  // Empty or blank: the column's location.
  EXPECT_EQ(textWithCopy("", fresh, 3, copy), "\xE7   10.00\xAE\x9C" "3\xAE" + copy);
  EXPECT_EQ(textWithCopy("   ", fresh, 2, copy), "\xE7   10.00\xAE\x9C" "2\xAE" + copy);
  // Only a save stamp goes; trailing blanks too.
  EXPECT_EQ(textWithCopy("\xE7    9.00\xAE\x9C" "1\xAE" "480\xB3X\xB3\xAE  ", fresh, 3, copy),
            "\xE7   10.00\xAE\x9C" "1\xAE" "480\xB3X\xB3\xAE" + copy);
  // A day written without a stamp keeps every byte (the first ten are not a stamp).
  const std::string noStamp = "\x9C" "1\xAE" "480\xB3SMTH0001\xB3\xAE";
  EXPECT_EQ(textWithCopy(noStamp, fresh, 3, copy), "\xE7   10.00\xAE" + noStamp + copy);
}

class RepeatTest : public BulkTest {
 protected:
  RepeatHooks hooks() {
    RepeatHooks h;
    h.confirm = [this](const std::string& q) {
      questions.push_back(q);
      return answer;
    };
    h.stopThreads = [this] {
      ++stops;
      return std::shared_ptr<void>(nullptr, [this](void*) { ++starts; });
    };
    h.showResults = [this](const std::string& r, const std::string& t) {
      results = r;
      title = t;
      startsWhenShown = starts;
    };
    h.clink = [this] { ++clinks; };
    h.pause = [](int) {};
    h.clock = [this] { return clock += 1.0; };
    h.userName = "Mary";
    return h;
  }
  std::vector<std::string> resultLines() const {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < results.size()) {
      size_t end = results.find(kCrLf, at);
      if (end == std::string::npos) end = results.size();
      lines.push_back(results.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  RepeatItem appointment(int row = 4, long length = 40) { return {row, "SMTH0001", 1, length, "Check-up"}; }

  bool answer = true;
  std::vector<std::string> questions;
  int stops = 0, starts = 0, startsWhenShown = -1, clinks = 0;
  std::string results, title;
  double clock = 36000.0;
};

TEST_F(RepeatTest, OneWeekDailyFromAMondayBooksTheWeekdaysAndPassesTheWeekend) {
  ScheduleStore st = store();
  // Mon 5 Jan 2009, "1 Week" daily: Tue 6 .. Sun 11; Saturday and Sunday passed silently.
  EXPECT_TRUE(SCHEDULEFORWARD(st, "JSMITH00", appointment(), jan(5), 2, 1, 6, std::string("1 Week"), hooks()));
  EXPECT_EQ(questions, std::vector<std::string>{"Are You Sure You Want to|Schedule This Appointment|Every Day for 1 Week?"});
  EXPECT_EQ(title, "Schedule a Appointment Every Day for 1 Week");
  const std::vector<std::string> lines = resultLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "* 4 Events were Added Successfully.");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "\xFA Appointment Added at 9:00am on Tue. Jan  6, 2009");
  EXPECT_EQ(lines[5], "\xFA Appointment Added at 9:00am on Fri. Jan  9, 2009");
  EXPECT_EQ(clinks, 0);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(startsWhenShown, 0);  // the threads stay stopped while the results are shown
  EXPECT_EQ(starts, 1);
  // A new day: a stamp, location 1 (whatever the column's location), the copy.
  const std::string text = dayText("JSMITH00", jan(6));
  ASSERT_EQ(text.substr(0, 1), "\xE7");
  EXPECT_EQ(text.substr(10), "\x9C" "1\xAE" + copyEntryToken(540, "SMTH0001", 5, 40, "Check-up", "Mary"));
  EXPECT_EQ(dayText("JSMITH00", jan(10)), "<none>");
  EXPECT_EQ(dayText("JSMITH00", jan(11)), "<none>");
}

TEST_F(RepeatTest, MonthlySeriesWritesEachMonthAndTitlesThePeriod) {
  ScheduleStore st = store();
  EXPECT_TRUE(SCHEDULEFORWARD(st, "JSMITH00", appointment(), jan(5), 1, 28, 6, std::string("6  Months"), hooks()));
  EXPECT_EQ(questions.at(0), "Are You Sure You Want to|Schedule This Appointment|Every Month for 6  Months?");
  EXPECT_EQ(title, "Schedule a Appointment Every Month for 6  Months");
  for (const char* d : {"20090202", "20090302", "20090406", "20090504", "20090601", "20090706"})
    EXPECT_NE(dayText("JSMITH00", STOD(d)).find("SMTH0001"), std::string::npos) << d;
}

TEST_F(RepeatTest, DecliningWritesNothingAndLeavesTheThreads) {
  answer = false;
  ScheduleStore st = store();
  EXPECT_FALSE(SCHEDULEFORWARD(st, "JSMITH00", appointment(), jan(5), 1, 7, 8, std::string("2 Months"), hooks()));
  EXPECT_EQ(questions, std::vector<std::string>{"Are You Sure You Want to|Schedule This Appointment|Every Week for 2 Months?"});
  EXPECT_EQ(stops + starts, 0);
  EXPECT_EQ(schedule().recCount(), 0u);
  EXPECT_TRUE(results.empty());
}

TEST_F(RepeatTest, SingleDateAsksNothingAndNamesTheDateInTheTitle) {
  ScheduleStore st = store();
  RepeatItem lunch{7, "%Break 1", 0, 60, ""};
  EXPECT_TRUE(SCHEDULEFORWARD(st, "JSMITH00", lunch, jan(5), 1, 364, 1, std::nullopt, hooks()));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(title, "Schedule a Lunch on 01/04/2010");
  EXPECT_EQ(resultLines().at(2), "\xFA Lunch Added at 10:00am on Mon. Jan  4, 2010");
}

TEST_F(RepeatTest, RefusedDaysGetTheirLinesAndTheOthersAreWritten) {
  // Tue 6: second of three rows taken (9:20). Wed 7: the day locked. Thu 8: a locked location.
  // Fri 9: an empty stored text gets the column's location. Mon 12: held by another station.
  addDay("JSMITH00", jan(6), day({stamp("    1.00"), location(1), entry(560, "OTHR0001")}));
  addDay("JSMITH00", jan(7), day({stamp("    1.00"), location(1), "\xE1locked!"}));
  addDay("JSMITH00", jan(8), day({stamp("    1.00"), location(2)}));
  addDay("JSMITH00", jan(9), "");
  // While a station holds a record, no station can make a new day, so the days after it exist.
  for (int d = 12; d <= 16; ++d) addDay("JSMITH00", jan(d), day({stamp("    1.00"), location(1)}));
  const std::string heldText = dayText("JSMITH00", jan(12));
  OtherStation other = otherStation();
  ASSERT_TRUE(other.hold("JSMITH00", jan(12)));

  ScheduleStore st = store();
  EXPECT_TRUE(SCHEDULEFORWARD(st, "JSMITH00", appointment(4, 60), jan(5), 3, 1, 13, std::string("2 Weeks"), hooks()));
  const std::vector<std::string> lines = resultLines();
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[0], "! 5 of 9 Possible Events were added.");
  EXPECT_EQ(lines[2], "! Schedule Conflict at 9:20am on Tue. Jan  6, 2009");
  EXPECT_EQ(lines[3], "! Schedule Blocked at 9:00am on Wed. Jan  7, 2009");
  EXPECT_EQ(lines[4], "! Schedule Blocked at 9:00am on Thu. Jan  8, 2009");
  EXPECT_EQ(lines[5], "\xFA Appointment Added at 9:00am on Fri. Jan  9, 2009");
  EXPECT_EQ(lines[6], "! Could Not Lock Schedule on January 12, 2009");
  EXPECT_EQ(clinks, 4);
  EXPECT_EQ(dayText("JSMITH00", jan(12)), heldText);
  EXPECT_EQ(dayText("JSMITH00", jan(9)).substr(10, 3), "\x9C" "3\xAE");
  EXPECT_EQ(dayText("JSMITH00", jan(6)).find("SMTH0001"), std::string::npos);
  EXPECT_NE(dayText("JSMITH00", jan(13)).find("SMTH0001"), std::string::npos);
  // Nothing stays locked: the other station can take any day now.
  other.area->unlock();
  EXPECT_TRUE(other.hold("JSMITH00", jan(9)));
}

// An eight-week series whose third date is a day whose text cannot be read for good: that date is
// named, Repair Databases given as the cure, and every later date is booked.
TEST_F(RepeatTest, ADayThatCannotBeReadIsNamedAndTheSeriesGoesOn) {
  for (int week = 1; week <= 8; ++week) addDay("JSMITH00", jan(5) + 7 * week, day({stamp("    1.00"), location(1)}));
  ASSERT_TRUE(store().seekDay("JSMITH00", jan(26)));
  damageMemoOf(schedule(), schedule().recNo(), "Schedule");
  ScheduleStore st = store();
  EXPECT_TRUE(SCHEDULEFORWARD(st, "JSMITH00", appointment(), jan(5), 1, 7, 8, std::string("2 Months"), hooks()));
  const std::vector<std::string> lines = resultLines();
  ASSERT_EQ(lines.size(), 14u) << results;
  EXPECT_EQ(lines[0], "! 7 of 8 Possible Events were added.");
  EXPECT_EQ(lines[2], "1 Day Was Not Read: Its Text Is Damaged.");
  EXPECT_EQ(lines[3], "Repair Databases (File, Database Maintenance)");
  EXPECT_EQ(lines[4], "Leaves Out What Cannot Be Read.");
  EXPECT_EQ(lines[6], "\xFA Appointment Added at 9:00am on Mon. Jan 12, 2009");
  EXPECT_EQ(lines[8], "! Cannot Be Read: January 26, 2009, John Smith");
  EXPECT_EQ(lines[13], "\xFA Appointment Added at 9:00am on Mon. Mar  2, 2009");
  EXPECT_EQ(title, "Schedule a Appointment Every Week for 2 Months");
  EXPECT_TRUE(alerts.empty());
  for (int week : {1, 2, 4, 5, 6, 7, 8})
    EXPECT_NE(dayText("JSMITH00", jan(5) + 7 * week).find("SMTH0001"), std::string::npos) << week;
  EXPECT_EQ(starts, 1);
}

TEST_F(RepeatTest, EveryEntryTakesItsRowsAlsoTheSameClientTwiceInARow) {
  // SMTH0001 at 9:00 and again at 9:20: the second entry's row is taken too.
  addDay("JSMITH00", jan(6), day({stamp("    1.00"), location(1), entry(540, "SMTH0001"), entry(560, "SMTH0001")}));
  ScheduleStore st = store();
  EXPECT_FALSE(SCHEDULEFORWARD(st, "JSMITH00", {5, "%Task 005", 0, 20, "Call"}, jan(5), 1, 1, 1, std::nullopt, hooks()));
  EXPECT_EQ(resultLines().at(2), "! Schedule Conflict at 9:20am on Tue. Jan  6, 2009");
}

TEST_F(RepeatTest, ABookingStoredElsewhereBeforeTheLockIsNotBookedOver) {
  addDay("JSMITH00", jan(6), day({stamp("    1.00"), location(1)}));
  RepeatHooks h = hooks();
  // The clock is read between the first look at the day and its lock: another station books the
  // same row just then.
  bool booked = false;
  h.clock = [&] {
    if (!booked) {
      booked = true;
      OtherStation other = otherStation();
      EXPECT_TRUE(other.hold("JSMITH00", jan(6)));
      other.area->put("Schedule", tables::Value(day({stamp("    2.00"), location(1), entry(540, "OTHR0001", 40)})));
      other.area->unlock();
    }
    return clock += 1.0;
  };
  ScheduleStore st = store();
  EXPECT_FALSE(SCHEDULEFORWARD(st, "JSMITH00", appointment(), jan(5), 1, 1, 1, std::nullopt, h));
  EXPECT_EQ(resultLines().at(2), "! Schedule Conflict at 9:00am on Tue. Jan  6, 2009");
  EXPECT_EQ(dayText("JSMITH00", jan(6)), day({stamp("    2.00"), location(1), entry(540, "OTHR0001", 40)}));
}

TEST_F(RepeatTest, OccupancyAndRoom) {
  // Entries mark their rows (an entry starting before the grid marks nothing); the lock token and
  // a locked location block the whole day.
  std::vector<std::string> occ = dayOccupancy(day({stamp("    1.00"), location(1), entry(500, "A", 40), entry(400, "B")}));
  ASSERT_EQ(occ.size(), 30u);
  EXPECT_EQ(occ[0], " ");
  EXPECT_EQ(occ[1], "A");
  EXPECT_EQ(occ[2], "A");
  EXPECT_EQ(occ[3], " ");
  EXPECT_TRUE(dayOccupancy(day({location(1), "\xE1locked!"})).empty());
  EXPECT_TRUE(dayOccupancy(day({location(2)})).empty());

  std::string refusal;
  std::vector<std::string> free(30, " ");
  EXPECT_TRUE(BLOCKISOPEN(jan(5), 1, 3, free, refusal));
  // Office hours end at 17:00 (row 28); the grid at row 30.
  EXPECT_FALSE(BLOCKISOPEN(jan(5), 27, 3, free, refusal));
  EXPECT_EQ(refusal, "! Office Closed at 5:00pm on Mon. Jan  5, 2009" + kCrLf);
  EXPECT_FALSE(BLOCKISOPEN(jan(5), 30, 2, free, refusal));
  EXPECT_EQ(refusal, "! Office Closed at 5:40pm on Mon. Jan  5, 2009" + kCrLf);
  s.aOfficeHours[1] = {600, 1020};  // Monday opens at 10:00
  apply();
  EXPECT_FALSE(BLOCKISOPEN(jan(5), 1, 1, free, refusal));
  EXPECT_EQ(refusal, "! Office Closed at 8:00am on Mon. Jan  5, 2009" + kCrLf);
}

}  // namespace
}  // namespace vt::test
