// The week sheet printed to PDF through the operation the week view reaches by name, from five days
// the schedule store wrote to a real VTLData table, read back with pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "data/time_grid.h"
#include "pdf_text.h"
#include "platform/tables/work_area.h"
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
    clearDailyOperations();
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }

  // Ann Lee's working week as the store writes it, read back into five columns as the views read them.
  SheetColumns storedWeek() {
    const auto path = data_.file("VTLData.DBF");
    WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    auto area = WorkArea::open(path, "Schedule");
    ScheduleStore store(*area);
    const std::string T(1, dayrec::kTokenEnd);
    auto head = [&](long location, bool locked) {
      return dayrec::stampToken("40168.37") + T + dayrec::locationToken(location) + T +
             (locked ? dayrec::lockToken() + T : std::string());
    };
    const std::string days[5] = {
        head(1, false) + entry(480, "SMTH0001", 1, 60, "Bring the X-rays") + entry(600, "JONS0002", 2, 40, ""),
        head(1, false) + entry(600, "%Task001", 0, 40, "Order supplies\xF7" "Call the dealer before noon") +
            entry(720, "%Break01", 0, 60, ""),
        head(1, true) + entry(480, "SMTH0001", 1, 40, "Not printed: the day is locked"),
        head(1, false) + entry(840, "SMTH0001", 2, 80, "Runs on to the next page"),
        head(2, false) + entry(540, "JONS0002", 1, 20, "") + entry(720, "%Break02", 0, 40, ""),
    };
    columnSettings_ = ColumnSettings::from(settings());
    SheetColumns week;
    for (int d = 0; d < 5; ++d) {
      const Date day = Date::fromYmd(2009, 12, 21) + d;
      EXPECT_EQ(store.storeDay("LEEANN00", day, days[d], nullptr), StoreOutcome::Stored);
      ScheduleColumn column;
      column.personCode = "LEEANN00";
      column.date = day;
      ColumnContext context{&columnSettings_, &store, &view_, &names_, [] { return 0.0; }};
      loadColumn(column, 1, {}, context);
      week.push_back(std::move(column));
    }
    return week;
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

}  // namespace
}  // namespace vt
