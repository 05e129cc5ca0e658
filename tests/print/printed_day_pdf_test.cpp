// The day sheet, day summary and client data sheet printed to PDF from a day the schedule store
// wrote to a real VTLData table, read back with pdftotext.
#include <gtest/gtest.h>

#include <string>

#include "pdf_text.h"
#include "data/time_grid.h"
#include "platform/tables/work_area.h"
#include "print/client_sheet.h"
#include "print/day_sheet.h"
#include "print_fixture.h"
#include "sheet_fixture.h"
#include "views/common/column_loader.h"
#include "views/common/column_settings.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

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

class NamesOnly : public ClientDirectory {
 public:
  bool find(std::string_view id, ClientFacts& out) override {
    if (id != "SMTH0001") return false;
    out.name = "Smith, John";
    return true;
  }
};

std::string entry(long start, const std::string& key, long type, long length, const std::string& notes,
                  const std::string& bookedBy) {
  const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + notes + F +
         bookedBy + F + F + F + " " + F + T;
}

class PrintedDay : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    Settings s = test::sheetSettings();
    s.Day_Start = 480;
    s.Day_End = 1080;
    installSettings(s);
    buildTimeGrid();
    currentPosition().Person_Name = "Ann Lee";
    currentPosition().Schedule_Date = Date::fromYmd(2009, 12, 21);
    clients_.add(test::fullClient());
    printClientLookup() = clients_.lookup();
  }
  void TearDown() override {
    // VT_KEEP_PDF=folder keeps the printed files to look at.
    if (const char* keep = std::getenv("VT_KEEP_PDF")) {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      for (int n = 1; std::filesystem::exists(job(n)); ++n)
        std::filesystem::copy_file(job(n), std::filesystem::path(keep) / (name + "-" + std::to_string(n) + ".pdf"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }

  // Ann Lee's day as the store writes it, read back into a column as the views read it.
  ScheduleColumn storedDay() {
    const auto path = data_.file("VTLData.DBF");
    WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    auto area = WorkArea::open(path, "Schedule");
    ScheduleStore store(*area);
    std::string text = dayrec::stampToken("40168.37") + dayrec::kTokenEnd + dayrec::locationToken(1) +
                       dayrec::kTokenEnd;
    for (int k = 0; k < 6; ++k)
      text += entry(480 + 60 * k, "SMTH0001", 1, 40, "Bring the X-rays", "ANN\x92" "12/01/09");
    text += entry(1080 - 40, "%Task001", 0, 40, "Order supplies\xF7" "Call the dealer", "ANN");
    const Date day = Date::fromYmd(2009, 12, 21);
    EXPECT_EQ(store.storeDay("LEEANN00", day, text, nullptr), StoreOutcome::Stored);

    columnSettings_ = ColumnSettings::from(settings());
    ScheduleColumn column;
    column.personCode = "LEEANN00";
    column.date = day;
    ColumnContext context{&columnSettings_, &store, &view_, &names_, [] { return 0.0; }};
    loadColumn(column, 1, {}, context);
    return column;
  }

  test::Clients clients_;
  ColumnSettings columnSettings_;
  QuietView view_;
  NamesOnly names_;
};

TEST_F(PrintedDay, TheDaySheetOfAStoredDayRunsToTwoPages) {
  const ScheduleColumn column = storedDay();
  ASSERT_EQ(column.rows.size(), 30u);
  ASSERT_EQ(column.rows[0].key, "SMTH0001");
  PRINTDAILYSCHEDULE(1, column);
  EXPECT_EQ(test::pdfPageCount(job(1)), 2);
  const std::string text = test::pdfText(job(1));
  for (const char* shown : {"Daily Schedule for Ann Lee", "Smith, John", "Booked By ANN on 12/01/09", "(Work)",
                            "Boston, MA", "(Note: Bring the X-rays)", "Order supplies", ", Page 2"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

TEST_F(PrintedDay, TheSummaryAndTheClientSheetPrint) {
  const ScheduleColumn column = storedDay();
  PRINTDAILYSUMMARY(1, column);
  PRINTCLIENTDATA("SMTH0001");
  const std::string summary = test::pdfText(job(1));
  for (const char* shown : {"Daily Schedule for Ann Lee", "Smith, John", "Consultation", "(617) 555-0103 (Cell)",
                            "Order supplies", ", Page 1"})
    EXPECT_NE(summary.find(shown), std::string::npos) << shown;
  EXPECT_EQ(test::pdfPageCount(job(1)), 1);
  const std::string sheet = test::pdfText(job(2));
  for (const char* shown : {"John Smith", "Day Phone: (617) 555-0101", "Comments: ", "Prefers mornings.",
                            "Vantrel Appointment Manager: "})
    EXPECT_NE(sheet.find(shown), std::string::npos) << shown;
}

}  // namespace
}  // namespace vt
