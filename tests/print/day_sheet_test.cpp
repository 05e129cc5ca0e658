// The day sheet and the day summary laid out on the recording surface, and their print runs.
#include "print/day_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services.h"
#include "print/print_job.h"
#include "print/report_fonts.h"
#include "print_fixture.h"
#include "sheet_fixture.h"

namespace vt {
namespace {

using test::book;
using test::ruleYs;
using test::yOf;

constexpr int kY0 = 2730 - 50;  // the recording surface's top (element 6) less 50

struct Laid {
  std::shared_ptr<RecordingSurface> rs = std::make_shared<RecordingSurface>();
};

Laid laySheet(const ScheduleColumn& c, const Settings& s, const test::Clients& clients, bool summary = false) {
  Laid out;
  installSettings(s);  // the logo and the date format
  int last = 0;
  EXPECT_FALSE(NOAPPOINTMENTSSCHEDULED(c, last, s));
  const FontTable fonts = LOADFONTS(*out.rs);
  const DayPrintFacts f = test::dayFacts(static_cast<int>(c.rows.size()));
  if (summary) layDailySummary(*out.rs, fonts, c, last, f, s, clients.lookup());
  else layDailySchedule(*out.rs, fonts, c, last, f, s, clients.lookup());
  return out;
}

test::Clients someClients() {
  test::Clients clients;
  clients.add(test::fullClient());
  ClientRecord bare;
  bare.clientId = "BARE0001";
  bare.firstName = "Bea";
  bare.lastName = "Bare";
  clients.add(bare);
  return clients;
}

// A day with every kind of row: free rows, a bare appointment, a task with a description, a full
// appointment, a break, a client not on file, two breaks of one kind side by side, a last task.
ScheduleColumn everyKindOfRow() {
  ScheduleColumn c = test::emptyDay(22);
  book(c, 2, 1, "BARE0001", "*Bare, Bea");
  book(c, 4, 3, "%Task001", " Order supplies", "Order supplies\xF7\xF7" "Call the dealer before noon");
  book(c, 8, 3, "SMTH0001", " Smith, John", "Bring the X-rays", "ANN\x92" "12/01/09", 2);
  c.rows[7].statusBy = "BOB";
  book(c, 11, 3, "%Break01", " Lunch");
  book(c, 14, 1, "ZZZZ9999", "* ZZZZ9999 *");
  book(c, 16, 2, "%Break02", " Staff Meeting");
  book(c, 18, 2, "%Break02", " Staff Meeting");  // the same kind right after: a second break
  book(c, 20, 1, "%Task002", " Call back", "Call back");
  return c;
}

TEST(DaySheet, EveryKindOfRowAsTheGoldenFileHasIt) {
  Settings s = test::sheetSettings();
  s.Show_Client_Codes = true;
  s.Show_Confirmations = true;
  const Laid laid = laySheet(everyKindOfRow(), s, someClients());
  test::expectGolden(*laid.rs, "day_sheet");
  const std::vector<std::string> texts = laid.rs->texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Staff Meeting"), 4);  // left and right, twice
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Client Code:     -"), texts.end());  // not on file: the hyphen
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Client Code: SMTH-0001"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "* Unknown *"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "10:40"), texts.end());  // rows after the last
}

TEST(DaySheet, RowHeights) {
  const Settings s = test::sheetSettings();
  ScheduleColumn c = test::emptyDay(6);
  book(c, 1, 1, "BARE0001", "*Bare, Bea");
  book(c, 3, 3, "%Task001", " Order supplies", "Order supplies");
  book(c, 6, 1, "BARE0001", "*Bare, Bea");
  const Laid laid = laySheet(c, s, someClients());
  const int first = yOf(*laid.rs, "08:00");
  EXPECT_EQ(first, kY0 - 457);
  // A bare appointment: booked-by line 94 below its time line, its rule 119, the next row 169.
  EXPECT_EQ(yOf(*laid.rs, "Booked By ANN on 12/01/09"), first - 94);
  const int free = yOf(*laid.rs, "08:20");
  EXPECT_EQ(free, first - 169);
  // A free row takes 100; a task of three slots draws its rule 75 below its line, the next row 125.
  const int task = yOf(*laid.rs, "08:40");
  EXPECT_EQ(task, free - 100);
  EXPECT_EQ(yOf(*laid.rs, "09:40"), task - 125);
  const std::vector<int> rules = ruleYs(*laid.rs);
  for (int y : {first - 119, free - 50, task - 75})
    EXPECT_NE(std::find(rules.begin(), rules.end(), y), rules.end()) << y;
}

TEST(DaySheet, ANewPageBeforeARowBelow250AndRulesOnlyAbove200) {
  Settings s = test::sheetSettings();
  s.nTopMarginOffset = 73;  // puts the 20th free row on y 250 exactly
  ScheduleColumn c = test::emptyDay(25);
  book(c, 25, 1, "BARE0001", "*Bare, Bea");
  const Laid laid = laySheet(c, s, someClients());
  const int y0 = kY0 - 73;
  EXPECT_EQ(yOf(*laid.rs, "08:00"), y0 - 457);
  EXPECT_EQ(yOf(*laid.rs, "02:20"), 250);        // row 20, still on page 1
  EXPECT_EQ(yOf(*laid.rs, "02:40"), y0 - 450);   // row 21 begins page 2
  const std::vector<int> rules = ruleYs(*laid.rs);
  EXPECT_EQ(std::find(rules.begin(), rules.end(), 200), rules.end());
  EXPECT_NE(std::find(rules.begin(), rules.end(), 300), rules.end());
  const std::vector<std::string> texts = laid.rs->texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "December 20, 2009, Page 2"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Daily Schedule for Ann Lee"), texts.end());
  const auto& operations = laid.rs->operations();
  EXPECT_EQ(std::count(operations.begin(), operations.end(), "page"), 1);
}

TEST(DaySheet, AnEntryThatWouldReachBelowTheFooterBeginsANewPage) {
  Settings s = test::sheetSettings();
  s.nTopMarginOffset = 23;  // the 20th row starts on y 300
  ScheduleColumn c = test::emptyDay(20);
  book(c, 20, 1, "SMTH0001", " Smith, John", "Bring the X-rays");
  const Laid laid = laySheet(c, s, someClients());
  EXPECT_EQ(yOf(*laid.rs, "02:00"), 400);
  EXPECT_EQ(yOf(*laid.rs, "02:20"), kY0 - 23 - 450);
  for (const test::Op& op : test::ops(*laid.rs)) {
    if (op.kind != "text") continue;
    EXPECT_GE(op.n.at(1), 75 - 40) << op.text;  // only the footer goes below its rule
  }
}

TEST(DaySheet, EmptyDayTest) {
  struct Case {
    bool shortSheets;
    std::vector<std::string> keys;  // one per row
    bool empty;
    int last;
  };
  const Case cases[] = {
      {false, {"", "", ""}, true, 0},
      {true, {"", "%Break01", ""}, true, 0},
      {false, {"", "%Break01", ""}, false, 2},
      {true, {"%Task001", "%Break01", ""}, false, 1},
      {true, {"SMTH0001", "", "%Break01"}, false, 1},
  };
  for (const Case& k : cases) {
    Settings s;
    s.ShortSheets = k.shortSheets;
    ScheduleColumn c = test::emptyDay(3);
    for (size_t i = 0; i < k.keys.size(); ++i) c.rows[i].key = k.keys[i];
    int last = 0;
    EXPECT_EQ(NOAPPOINTMENTSSCHEDULED(c, last, s), k.empty);
    EXPECT_EQ(last, k.last);
  }
}

TEST(DaySheet, ShortSheetsLeaveOutFreeRowsAndBreaks) {
  Settings s = test::sheetSettings();
  s.ShortSheets = true;
  ScheduleColumn c = test::emptyDay(8);
  book(c, 2, 1, "BARE0001", "*Bare, Bea");
  book(c, 3, 3, "%Break01", " Lunch");
  book(c, 6, 1, "BARE0001", "*Bare, Bea");
  book(c, 7, 2, "%Break02", " Staff Meeting");
  const Laid laid = laySheet(c, s, someClients());
  const std::vector<std::string> texts = laid.rs->texts();
  for (const char* gone : {"08:00", "08:40", "Lunch", "Staff Meeting", "09:00"})
    EXPECT_EQ(std::find(texts.begin(), texts.end(), gone), texts.end()) << gone;
  // The second appointment follows the first directly.
  EXPECT_EQ(yOf(*laid.rs, "09:40"), yOf(*laid.rs, "08:20") - 169);
}

TEST(DaySummary, EveryKindOfRowAsTheGoldenFileHasIt) {
  const Laid laid = laySheet(everyKindOfRow(), test::sheetSettings(), someClients(), true);
  test::expectGolden(*laid.rs, "day_summary");
  const std::vector<std::string> texts = laid.rs->texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Staff Meeting"), 1) << "one line for one key side by side";
}

TEST(DaySummary, RowsRulesAndFirstLines) {
  const Settings s = test::sheetSettings();
  ScheduleColumn c = test::emptyDay(40);
  book(c, 40, 1, "BARE0001", "*Bare, Bea");
  const Laid laid = laySheet(c, s, someClients(), true);
  std::vector<int> page1;
  for (const test::Op& op : test::ops(*laid.rs)) {
    if (op.kind == "page") break;
    if (op.kind == "text" && op.n.at(0) == 64 + 25) page1.push_back(op.n.at(1));
  }
  ASSERT_GE(page1.size(), 12u);
  EXPECT_EQ(page1[0], kY0 - 467);
  // 54 apart, 27 more after every fifth row of the page.
  for (size_t i = 1; i < page1.size(); ++i)
    EXPECT_EQ(page1[i - 1] - page1[i], i % 5 == 0 ? 81 : 54) << i;
  EXPECT_EQ(yOf(*laid.rs, "08:00"), kY0 - 467);
  const std::vector<int> rules = ruleYs(*laid.rs);
  EXPECT_NE(std::find(rules.begin(), rules.end(), page1[4] - 27), rules.end());
  EXPECT_NE(std::find(rules.begin(), rules.end(), page1[9] - 27), rules.end());
  // Page 2 begins 460 below its top.
  const auto& operations = laid.rs->operations();
  const auto pageOp = std::find(operations.begin(), operations.end(), "page");
  ASSERT_NE(pageOp, operations.end());
  bool found = false;
  for (auto it = pageOp; it != operations.end() && !found; ++it) {
    const test::Op op = test::parseOp(*it);
    if (op.kind == "text" && op.n.at(0) == 64 + 25 && op.text.size() == 5) {
      EXPECT_EQ(op.n.at(1), kY0 - 460);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST(DaySummary, TwelveRowsHaveRulesAfterTheFifthAndTenthAndNoneAfterTheLast) {
  const Settings s = test::sheetSettings();
  ScheduleColumn c = test::emptyDay(12);
  book(c, 12, 1, "BARE0001", "*Bare, Bea");
  const Laid laid = laySheet(c, s, someClients(), true);
  std::vector<int> rows;
  for (const test::Op& op : test::ops(*laid.rs))
    if (op.kind == "text" && op.n.at(0) == 64 + 25) rows.push_back(op.n.at(1));
  ASSERT_EQ(rows.size(), 12u);
  std::vector<int> rules;
  for (int y : ruleYs(*laid.rs))
    if (y < rows[0] && y > 75) rules.push_back(y);
  EXPECT_EQ(rules, (std::vector<int>{rows[4] - 27, rows[9] - 27}));
}

TEST(DaySummary, OneTelephoneCellElseHomeElseWorkNeverFax) {
  struct Case {
    std::string cell, home, work, fax;
    std::string shown;
  };
  const Case cases[] = {
      {"6175550103", "6175550101", "6175550102", "6175550104", "(617) 555-0103 (Cell)"},
      {"", "6175550101", "6175550102", "6175550104", "(617) 555-0101 (Home)"},
      {"", "", "6175550102", "6175550104", "(617) 555-0102 (Work)"},
      {"", "", "", "6175550104", ""},
  };
  for (const Case& k : cases) {
    const Settings s = test::sheetSettings();
    ClientRecord client = test::fullClient();
    client.cellPhone = k.cell;
    client.dayPhone = k.home;
    client.busPhone = k.work;
    client.fax = k.fax;
    test::Clients clients;
    clients.add(client);
    ScheduleColumn c = test::emptyDay(1);
    book(c, 1, 1, "SMTH0001", " Smith, John");
    const Laid laid = laySheet(c, s, clients, true);
    std::vector<std::string> phones;
    for (const test::Op& op : test::ops(*laid.rs))
      if (op.kind == "text" && op.text.find("(617)") != std::string::npos) phones.push_back(op.text);
    EXPECT_EQ(phones, k.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.shown});
  }
}

TEST(DaySummary, AdjacentItemsOfOneKeyMakeOneLine) {
  const Settings s = test::sheetSettings();
  ScheduleColumn c = test::emptyDay(9);
  book(c, 1, 1, "SMTH0001", " Smith, John");
  book(c, 2, 1, "SMTH0001", " Smith, John");  // booked twice side by side: one line
  book(c, 4, 1, "SMTH0001", " Smith, John");  // after a free row: a line of its own
  book(c, 5, 1, "%Break01", " Lunch");
  book(c, 6, 1, "%Break01", " Lunch");
  book(c, 8, 2, "%Break01", " Lunch");
  const Laid laid = laySheet(c, s, someClients(), true);
  const std::vector<std::string> texts = laid.rs->texts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Smith, John"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Lunch"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "08:20"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "08:40"), 2);  // a free row: the time at both margins
}

class DayPrintRun : public test::PrintFixture {
 protected:
  void SetUp() override {
    test::PrintFixture::SetUp();
    installSettings(test::sheetSettings());
    currentPosition().Person_Name = "Ann Lee";
    currentPosition().Schedule_Date = Date::fromYmd(2009, 12, 21);
    printSeams().openSurface = [this](bool, bool) {
      surfaces_.push_back(std::make_shared<RecordingSurface>());
      return surfaces_.back();
    };
    printClientLookup() = someClientsLookup_.lookup();
  }
  void TearDown() override {
    resetPrintClientLookup();
    test::PrintFixture::TearDown();
  }
  test::Clients someClientsLookup_ = someClients();
  std::vector<std::shared_ptr<RecordingSurface>> surfaces_;
};

TEST_F(DayPrintRun, AnEmptyDayIsToldAndNoJobStarts) {
  Settings s = test::sheetSettings();
  s.ShortSheets = true;
  installSettings(s);
  ScheduleColumn c = test::emptyDay(4);
  book(c, 2, 2, "%Break01", " Lunch");
  PRINTDAILYSCHEDULE(1, c);
  PRINTDAILYSUMMARY(1, c);
  EXPECT_TRUE(surfaces_.empty());
  EXPECT_EQ(alerts_, (std::vector<std::string>(
                         2, "No Appointments Scheduled for|Ann Lee on|Monday,  December 21, 2009")));
}

TEST_F(DayPrintRun, ADayPrintsAndDings) {
  ScheduleColumn c = test::emptyDay(4);
  book(c, 2, 1, "SMTH0001", " Smith, John");
  PRINTDAILYSCHEDULE(1, c);
  ASSERT_EQ(surfaces_.size(), 1u);
  EXPECT_EQ(surfaces_[0]->operations().back(), "end");
  const std::vector<std::string> texts = surfaces_[0]->texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Monday,  December 21, 2009: Main Office"), texts.end());
  EXPECT_EQ(sound_->played().back(), "Ding.Wav");
}

TEST_F(DayPrintRun, NoDingWhenTheJobFails) {
  printSeams().openSurface = [this](bool, bool) {
    surfaces_.push_back(std::make_shared<RecordingSurface>());
    surfaces_.back()->failOnEnd("The printer went away");
    return surfaces_.back();
  };
  ScheduleColumn c = test::emptyDay(4);
  book(c, 2, 1, "SMTH0001", " Smith, John");
  PRINTDAILYSUMMARY(1, c);
  ASSERT_EQ(surfaces_.size(), 1u);
  const auto& played = sound_->played();
  EXPECT_EQ(std::find(played.begin(), played.end(), "Ding.Wav"), played.end());
}

}  // namespace
}  // namespace vt
