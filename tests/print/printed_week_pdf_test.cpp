// The week and group sheets printed to PDF through the operation the week view reaches by name, from five days
// the schedule store wrote to a real VTLData table, read back with pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "damaged_memo.h"
#include "data/time_grid.h"
#include "pdf_text.h"
#include "platform/tables/work_area.h"
#include "print/day_sheet.h"
#include "print/group_sheet.h"
#include "print/week_sheet.h"
#include "print_fixture.h"
#include "sheet_fixture.h"
#include "views/common/column_loader.h"
#include "views/common/column_settings.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_prints.h"

namespace vt {
namespace {

using tables::WorkArea;

class QuietView : public ColumnView {
 public:
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {}
  void showLocation() override {}
  void showDayLock(bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(StoreOutcome, const std::string&) override {}
};

class NoNames : public ClientDirectory {
 public:
  bool find(std::string_view, ClientFacts&) override { return false; }
};

std::string entry(long start, const std::string& key, long type, long length, const std::string& notes) {
  const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + notes + F +
         "ANN\x92" "12/01/09" + F + F + F + " " + F + T;
}

class PrintedWeek : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    Settings s = test::sheetSettings();
    s.Day_Start = 480;
    s.Day_End = 1080;
    s.aLocationList = {Location{1, "Main Office", 1, false}, Location{2, "North Clinic", 2, false}};
    installSettings(s);
    buildTimeGrid();
    currentPosition().Person_Name = "Ann Lee";
    currentPosition().Schedule_Date = Date::fromYmd(2009, 12, 23);
    clients_.add(test::fullClient());
    ClientRecord mary;
    mary.clientId = "JONS0002";
    mary.firstName = "Mary";
    mary.lastName = "Jones";
    mary.dayPhone = "6175550111";
    clients_.add(mary);
    printClientLookup() = clients_.lookup();
  }
  void TearDown() override {
    // VT_KEEP_PDF=folder keeps the printed files to look at.
    if (const char* keep = std::getenv("VT_KEEP_PDF"))
      for (int n = 1; std::filesystem::exists(job(n)); ++n)
        std::filesystem::copy_file(job(n), std::filesystem::path(keep) / ("week-" + std::to_string(n) + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing);
    shownWeekColumns() = nullptr;
    shownGroup() = nullptr;
    clearDailyOperations();
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }

  // A day head as the store writes it: the save stamp, the location, the day's lock.
  static std::string head(long location, bool locked) {
    const std::string T(1, dayrec::kTokenEnd);
    return dayrec::stampToken("40168.37") + T + dayrec::locationToken(location) + T +
           (locked ? dayrec::lockToken() + T : std::string());
  }

  // Days written by the schedule store to a real VTLData table, read back into columns as the views
  // read them.
  struct StoredDay {
    std::string person;
    Date day;
    std::string text;
  };
  SheetColumns storedColumns(const std::vector<StoredDay>& days) {
    const auto path = data_.file("VTLData.DBF");
    if (!std::filesystem::exists(path))
      WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    auto area = WorkArea::open(path, "Schedule");
    ScheduleStore store(*area);
    columnSettings_ = ColumnSettings::from(settings());
    SheetColumns out;
    for (const StoredDay& d : days) {
      EXPECT_EQ(store.storeDay(d.person, d.day, d.text, nullptr), StoreOutcome::Stored);
      ScheduleColumn column;
      column.personCode = d.person;
      column.date = d.day;
      ColumnContext context{&columnSettings_, &store, &view_, &names_, [] { return 0.0; }};
      loadColumn(column, 1, {}, context);
      out.push_back(std::move(column));
    }
    return out;
  }

  // Ann Lee's working week.
  SheetColumns storedWeek() {
    const std::string days[5] = {
        head(1, false) + entry(480, "SMTH0001", 1, 60, "Bring the X-rays") + entry(600, "JONS0002", 2, 40, ""),
        head(1, false) + entry(600, "%Task001", 0, 40, "Order supplies\xF7" "Call the dealer before noon") +
            entry(720, "%Break01", 0, 60, ""),
        head(1, true) + entry(480, "SMTH0001", 1, 40, "Not printed: the day is locked"),
        head(1, false) + entry(840, "SMTH0001", 2, 80, "Runs on to the next page"),
        head(2, false) + entry(540, "JONS0002", 1, 20, "") + entry(720, "%Break02", 0, 40, ""),
    };
    std::vector<StoredDay> week;
    for (int d = 0; d < 5; ++d) week.push_back({"LEEANN00", Date::fromYmd(2009, 12, 21) + d, days[d]});
    return storedColumns(week);
  }

  // Tears a stored day's text for good and loads its column again, as a view shows it then.
  void tear(ScheduleColumn& column) {
    auto area = WorkArea::open(data_.file("VTLData.DBF"), "Torn");
    ScheduleStore store(*area);
    ASSERT_TRUE(store.seekDay(column.personCode, column.date));
    test::damageMemoOf(*area, area->recNo(), "Schedule");
    ColumnContext context{&columnSettings_, &store, &view_, &names_, [] { return 0.0; }};
    loadColumn(column, 1, {}, context);
    ASSERT_TRUE(column.unreadable);
  }

  test::Clients clients_;
  ColumnSettings columnSettings_;
  QuietView view_;
  NoNames names_;
};

TEST_F(PrintedWeek, TheShownWeekPrintsOnTwoLandscapePagesThroughItsOperation) {
  const SheetColumns week = storedWeek();
  ASSERT_EQ(week[0].rows.size(), 30u);
  ASSERT_EQ(week[0].rows[0].key, "SMTH0001");
  ASSERT_TRUE(week[2].dayLocked);
  installDailyPrints();
  EXPECT_FALSE(runDailyOperation("PRINTWEEKLYSCHEDULE", {"Weekly_Data", "aColumnHeaders"}))
      << "nothing to print before the week view gives its week";
  shownWeekColumns() = [&] { return week; };
  EXPECT_TRUE(runDailyOperation("PRINTWEEKLYSCHEDULE", {"Weekly_Data", "aColumnHeaders"}));

  ASSERT_EQ(test::pdfPageCount(job(1)), 2);
  const std::string text = test::pdfText(job(1));
  for (const char* shown :
       {"Schedule of Ann Lee for the Week Beginning December 20, 2009", "Smith, John", "Jones, Mary", "(B)", "(H)",
        "Consultation", "Order supplies", "Lunch", "Staff Meeting", "Main Office", "North Clinic", "Monday",
        "12/25/09", "08:00 - 08:20 am", "Page 1 of 2", "Page 2 of 2", "Bring the X-rays"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  EXPECT_EQ(text.find("Not printed"), std::string::npos);
  // The appointment from row 19 runs over page 1's end (its mark) and goes on at the top of page 2
  // under the carried-over mark and its name.
  const size_t page2 = text.find('\f');
  ASSERT_NE(page2, std::string::npos);
  const size_t runsOver = text.find("\u25BC");
  EXPECT_LT(runsOver, page2);
  EXPECT_NE(text.find("\u25B2 Smith, John", page2), std::string::npos);
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

// The shown day of a group of five (landscape) and of three (portrait) through the operation the
// group view reaches by name.
TEST_F(PrintedWeek, TheGroupsShownDayPrintsThroughItsOperation) {
  Settings s = settings();
  s.aPersonList = {Person{"Ann Lee", "LEEANN00", "", 1}, Person{"Bob Stone", "STONEB00", "", 1},
                   Person{"Carla Diaz", "DIAZCA00", "", 1}, Person{"Dan Ortiz", "ORTIZD00", "", 1},
                   Person{"Eve Park", "PARKEV00", "", 1}};
  s.aGroupLabels = {"Front Desk", ""};
  installSettings(s);
  const Date day = Date::fromYmd(2009, 12, 23);
  const SheetColumns members = storedColumns({
      {"LEEANN00", day,
       head(1, false) + entry(480, "SMTH0001", 1, 60, "Bring the X-rays") +
           entry(840, "JONS0002", 2, 80, "Runs on to the next page")},
      {"STONEB00", day,
       head(1, false) + entry(600, "%Task001", 0, 40, "Order supplies\xF7" "Call the dealer before noon") +
           entry(720, "%Break01", 0, 60, "")},
      {"DIAZCA00", day, head(1, true) + entry(480, "SMTH0001", 1, 40, "Not printed: the day is locked")},
      {"ORTIZD00", day, head(2, false) + entry(540, "JONS0002", 1, 20, "")},
      {"PARKEV00", day, head(1, false) + entry(1000, "SMTH0001", 2, 60, "")},
  });
  ASSERT_TRUE(members[2].dayLocked);
  ASSERT_EQ(members[3].location, 2);
  auto shown = [&](int group, int n) {
    ShownGroup g{group, SheetColumns(members.begin(), members.begin() + n), {}};
    for (int j = 0; j < n; ++j)
      g.headers.push_back({j + 1, members[static_cast<size_t>(j)].location, false,
                           members[static_cast<size_t>(j)].dayLocked});
    return g;
  };
  installDailyPrints();
  EXPECT_FALSE(runDailyOperation("PRINTGROUPSCHEDULE", {"nActiveGroup", "Group_Data", "aGroupColumnHeaders"}))
      << "nothing to print before the group view gives its group";
  shownGroup() = [&] { return shown(1, 5); };
  EXPECT_TRUE(runDailyOperation("PRINTGROUPSCHEDULE", {"nActiveGroup", "Group_Data", "aGroupColumnHeaders"}));
  shownGroup() = [&] { return shown(2, 3); };
  EXPECT_TRUE(runDailyOperation("PRINTGROUPSCHEDULE", {"nActiveGroup", "Group_Data", "aGroupColumnHeaders"}));

  ASSERT_EQ(test::pdfPageCount(job(1)), 2);
  const std::string five = test::pdfText(job(1));
  for (const char* shownText :
       {"Front Desk Schedule for Wednesday,", "December 23, 2009", "Ann Lee", "Bob Stone", "Carla Diaz", "Dan Ortiz",
        "Eve Park", "(Main Office)", "(North Clinic)", "Smith, John", "Jones, Mary", "Consultation", "Order supplies",
        "Lunch", "Page 1 of 2", "Page 2 of 2", "Bring the X-rays"})
    EXPECT_NE(five.find(shownText), std::string::npos) << shownText;
  EXPECT_EQ(five.find("Not printed"), std::string::npos);
  const size_t page2 = five.find('\f');
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(five.find("\u25BC"), page2);
  EXPECT_NE(five.find("\u25B2 Jones, Mary", page2), std::string::npos);

  ASSERT_EQ(test::pdfPageCount(job(2)), 2);
  const std::string three = test::pdfText(job(2));
  for (const char* shownText :
       {"Professional Group 2 Schedule for Wednesday,", "Ann Lee", "Carla Diaz", "(Main Office)", "Smith, John",
        "Page 1 of 2"})
    EXPECT_NE(three.find(shownText), std::string::npos) << shownText;
  EXPECT_EQ(three.find("Eve Park"), std::string::npos);
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

// A day that cannot be read (its text torn for good) in the week and in the group: the sheets print
// every other day with its entries, the torn day's place says it cannot be read, and each print
// names the day once.
TEST_F(PrintedWeek, ADayThatCannotBeReadIsMarkedOnTheSheetAndNamedOncePerPrint) {
  Settings s = settings();
  s.aPersonList = {Person{"Ann Lee", "LEEANN00", "", 1}, Person{"Bob Stone", "STONEB00", "", 1}};
  installSettings(s);
  SheetColumns week = storedWeek();
  tear(week[1]);  // Tuesday: the task "Order supplies" and the lunch
  installDailyPrints();
  shownWeekColumns() = [&] { return week; };
  EXPECT_TRUE(runDailyOperation("PRINTWEEKLYSCHEDULE", {"Weekly_Data", "aColumnHeaders"}));

  const Date day = Date::fromYmd(2009, 12, 23);
  SheetColumns members = storedColumns({
      {"LEEANN00", day, head(1, false) + entry(480, "SMTH0001", 1, 60, "Bring the X-rays")},
      {"STONEB00", day, head(1, false) + entry(600, "JONS0002", 2, 40, "")},
  });
  tear(members[0]);
  shownGroup() = [&] { return ShownGroup{1, members, {{1, 1, false, false}, {2, 1, false, false}}}; };
  EXPECT_TRUE(runDailyOperation("PRINTGROUPSCHEDULE", {"nActiveGroup", "Group_Data", "aGroupColumnHeaders"}));

  struct Sheet {
    int job;
    std::vector<const char*> printed;
    std::vector<const char*> left;
    std::string named;
  };
  for (const Sheet& sheet : {Sheet{1, {"Smith, John", "Jones, Mary", "Bring the X-rays", "12/22/09", "North Clinic"},
                                   {"Order supplies"}, "The Schedule of Ann Lee on 12/22/09"},
                             Sheet{2, {"Jones, Mary", "Ann Lee", "Bob Stone"}, {"Bring the X-rays"},
                                   "The Schedule of Ann Lee on 12/23/09"}}) {
    SCOPED_TRACE(sheet.job);
    ASSERT_TRUE(std::filesystem::exists(job(sheet.job)));
    const std::string text = test::pdfText(job(sheet.job));
    EXPECT_NE(text.find("Cannot Be Read"), std::string::npos) << text;
    for (const char* shown : sheet.printed) EXPECT_NE(text.find(shown), std::string::npos) << shown;
    for (const char* gone : sheet.left) EXPECT_EQ(text.find(gone), std::string::npos) << gone;
  }
  ASSERT_EQ(alerts_.size(), 2u) << "once per print";
  EXPECT_EQ(alerts_[0],
            "The Schedule of Ann Lee on 12/22/09|Cannot Be Read and Was Not Printed.||Repair Databases (File, "
            "Database Maintenance)|Leaves Out What Cannot Be Read.");
  EXPECT_NE(alerts_[1].find("The Schedule of Ann Lee on 12/23/09|Cannot Be Read and Was Not Printed."),
            std::string::npos)
      << alerts_[1];

  // The day sheet of the torn day alone has nothing else to print: it is named, and no job starts.
  PRINTDAILYSCHEDULE(1, week[1]);
  EXPECT_FALSE(std::filesystem::exists(job(3)));
  ASSERT_EQ(alerts_.size(), 3u);
  EXPECT_EQ(alerts_[2], alerts_[0]);
}

}  // namespace
}  // namespace vt
