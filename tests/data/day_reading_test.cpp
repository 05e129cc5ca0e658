// A day whose text cannot be read for good touches only itself: every reader of days passes it,
// goes on over the others and has it named.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/day_scan.h"
#include "damaged_memo.h"
#include "data_fixture.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class TornDay : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    s.lSystemLog = true;
    s.aPersonList = {{"Anna Berg", "ANN", "", 1}, {"Carl Diaz", "CARL", "", 1}};
    apply();
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));
    // Five days in date order; the third (Carl's on the 3rd) is torn.
    for (const auto& [person, date] : std::vector<std::pair<std::string, std::string>>{
             {"ANN", "20240102"}, {"CARL", "20240102"}, {"CARL", "20240103"}, {"ANN", "20240104"}, {"CARL", "20240105"}}) {
      WorkArea& days = dataTables().select(kScheduleAlias);
      ASSERT_TRUE(days.appendBlank());
      days.put("AcctID", Value(person));
      days.put("ApptDate", Value(date));
      days.put("Schedule", Value("text of " + person + " " + date));
      days.unlock();
    }
    damageMemoOf(dataTables().select(kScheduleAlias), 3, "Schedule");
  }

  // The days a walk from the 1st visits, as "person date".
  std::vector<std::string> walk() {
    std::vector<std::string> seen;
    ScheduleDayScan days(dataTables().select(kScheduleAlias));
    days.daysFrom(CTOD("01/01/2024"), [&](Date d, std::string_view person, std::string_view text) {
      seen.push_back(std::string(person) + " " + DTOS(d));
      EXPECT_EQ(text, "text of " + seen.back());
      return true;
    });
    return seen;
  }
};

TEST_F(TornDay, AWalkPassesTheDayItCannotReadAndTheReadingNamesIt) {
  DayReading reading;
  EXPECT_EQ(walk(), (std::vector<std::string>{"ANN 20240102", "CARL 20240102", "ANN 20240104", "CARL 20240105"}));
  ASSERT_EQ(reading.days().size(), 1u);
  EXPECT_EQ(reading.days()[0].personCode, "CARL");
  EXPECT_EQ(reading.days()[0].date, STOD("20240103"));
  EXPECT_EQ(unreadableDaysText(reading.days()),
            "The Schedule of Carl Diaz on " + DTOC(STOD("20240103")) +
                "|Cannot Be Read and Was Passed Over.||Repair Databases (File, Database Maintenance)|"
                "Leaves Out What Cannot Be Read.");
  // A second walk of the same action names it once; the system log names it once in the process.
  walk();
  EXPECT_EQ(reading.days().size(), 1u);
  const std::string log = ScratchFolder::read(folder.file("Vantrel.Log"));
  const size_t first = log.find("The schedule of Carl Diaz on");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("The schedule of Carl Diaz on", first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("Repair Databases"), std::string::npos) << log;
}

TEST_F(TornDay, AWalkWithoutTheIndexPassesItToo) {
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  schedule.setIndexesAside("damaged for the test");
  DayReading reading;
  EXPECT_EQ(walk(), (std::vector<std::string>{"ANN 20240102", "CARL 20240102", "ANN 20240104", "CARL 20240105"}));
  EXPECT_EQ(reading.days().size(), 1u);
}

TEST_F(TornDay, APassOverTheTableInMemoOrderPassesItAndReadsTheOthers) {
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  DayReading reading;
  tables::SequentialScan pass(schedule.table());
  const int field = schedule.fieldIndex("Schedule");
  pass.inMemoOrder(field);
  int read = 0;
  while (pass.next())
    if (dayText(pass, field)) ++read;
  EXPECT_EQ(read, 4);
  ASSERT_EQ(reading.days().size(), 1u);
  EXPECT_EQ(reading.days()[0].personCode, "CARL");
}

TEST_F(TornDay, WithoutAReadingTheEngineErrorGoesOn) {
  try {
    walk();
    FAIL() << "the torn day was passed without a reading under way";
  } catch (const tables::TableError& e) {
    EXPECT_EQ(e.code(), tables::TableErrc::CorruptMemo);
  }
}

// An inner reading hands on what it was not asked for; what it handed to its caller stays there.
TEST_F(TornDay, AnInnerReadingHandsOnWhatItDidNotTell) {
  DayReading outer;
  {
    DayReading told;
    walk();
    EXPECT_EQ(told.take().size(), 1u);
  }
  EXPECT_TRUE(outer.whole());
  {
    DayReading untold;
    walk();
  }
  EXPECT_EQ(outer.days().size(), 1u);
}

// A start that finds the schedule's index file gone builds it anew; the day it cannot read is kept
// for Repair Databases (it is not an incomplete record to drop) and every day has its key again.
TEST_F(TornDay, TheIndexBuiltAnewAtAStartKeepsTheDayItCannotRead) {
  dataTables().closeAll();
  std::filesystem::remove(folder.file("VTLData.CDX"));
  ASSERT_TRUE(OPENSYSTEMDATAFILES());
  EXPECT_TRUE(std::filesystem::exists(folder.file("VTLData.CDX")));
  WorkArea& schedule = dataTables().select(kScheduleAlias);
  schedule.goTo(3);
  EXPECT_FALSE(schedule.deleted());
  DayReading reading;
  EXPECT_EQ(walk(), (std::vector<std::string>{"ANN 20240102", "CARL 20240102", "ANN 20240104", "CARL 20240105"}));
  EXPECT_EQ(reading.days().size(), 1u);
}

TEST(UnreadableDaysText, NamesTheFirstFewAndCountsTheRest) {
  Settings s;
  s.aPersonList = {{"Anna Berg", "ANN", "", 1}};
  installSettings(s);
  std::vector<UnreadableDay> days;
  for (int d = 1; d <= 6; ++d) days.push_back({"ANN", STOD("2024010" + std::to_string(d)), ""});
  const std::string text = unreadableDaysText(days, "Not Searched");
  EXPECT_NE(text.find("The Schedule of Anna Berg on " + DTOC(STOD("20240104"))), std::string::npos) << text;
  EXPECT_EQ(text.find(DTOC(STOD("20240105"))), std::string::npos) << text;
  EXPECT_NE(text.find("|and 2 Other Days (the System Log Names Them)|Cannot Be Read and Were Not Searched."),
            std::string::npos)
      << text;
  EXPECT_TRUE(unreadableDaysText({}).empty());
}

}  // namespace
}  // namespace vt::test
