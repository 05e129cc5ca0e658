// A client booked on a free row of a day whose text is damaged for good, in the daily, week and
// group views as the program runs them (one table over the three): the store refuses it and says
// so with the cure over the day as the office holds it, nothing reaches the files, and the column
// never shows the refused booking, also once the refresh thread has polled. The refresh goes on
// showing what another station stores on the view's other days meanwhile.
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/prefs.h"
#include "app/services.h"
#include "core/date.h"
#include "daily_start.h"
#include "damaged_memo.h"
#include "data/auto_refresh.h"
#include "data/table_trouble.h"
#include "error_boxes.h"
#include "platform/gui/application.h"
#include "platform/gui/browse.h"
#include "platform/tables/work_area.h"
#include "ui/common/display.h"
#include "view_script.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/day_grid.h"
#include "views/group/group_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_rules.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

// The grid runs from 8:00 in rows of 20 minutes: row r starts at minute 480 + 20 (r - 1).
std::string dayWith(const std::string& stamp, int row, const std::string& client) {
  return dayrec::stampToken(stamp) + T + dayrec::locationToken(1) + T + std::to_string(480 + 20 * (row - 1)) + F +
         client + F + "1" + F + "20" + F + F + F + F + F + " " + F + T;
}

const char* kOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n"
    "Group=Front Desk=BERG,DIAZ\r\nTimeOut=1\r\nNormal Office Hours = 8:00 - 17:00\r\n";

const Date kMonday = Date::fromYmd(2024, 3, 4);

// "row:key" of the booked first rows of a column.
std::string shape(const ScheduleColumn* column) {
  if (!column) return "(no column)";
  std::string out;
  for (size_t r = 0; r < column->rows.size(); ++r)
    if (column->rows[r].length > 0) out += (out.empty() ? "" : " ") + std::to_string(r + 1) + ":" + column->rows[r].key;
  return out;
}

// Events handled until `done` holds (20 s at most).
bool handleUntil(EventLoop& loop, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) loop.next(5);
  return done();
}

// One view's part of the table: its entry, its grid, how it shows Anna Berg's damaged Monday, the schedule
// column the appointment editor is opened on (by the editor's column argument), the schedule
// column of the damaged day, and the other day the view shows beside it with the person and date
// it stores (none in the daily view).
struct ViewUnderTest {
  const char* name;
  std::function<void()> enter;  // the view's entry, which runs its loop
  std::function<Browse*()> grid;
  std::function<void()> showMonday;
  std::function<ScheduleColumn*(int editorColumn)> column;
  std::function<int()> damagedColumn;
  std::function<int()> otherColumn;
  const char* otherPerson;
  Date otherDay;
};

struct RefusedBooking : ::testing::Test {
  test::DailyStart start;
  test::ErrorBoxes errors;
  test::AllViewsScript script;
  std::unique_ptr<tables::WorkArea> other;
  std::unique_ptr<ScheduleStore> otherStore;
  std::vector<std::string> editors;
  int stamp = 36000;

  void SetUp() override { guardTableErrors(); }
  void TearDown() override { eventFaultHandler() = nullptr; }
  // The data files' bytes: what a store would change.
  std::string files() const {
    return test::ScratchFolder::read(start.data.path() / "VTLData.DBF") +
           test::ScratchFolder::read(start.data.path() / "VTLData.FPT");
  }
  void storeElsewhere(const char* person, Date day, int row, const std::string& client) {
    ASSERT_EQ(otherStore->storeDay(person, day, dayWith(std::to_string(stamp++) + ".00", row, client), nullptr),
              StoreOutcome::Stored);
  }

  // The booking on a free row of the damaged day, through the edit key and the appointment editor
  // (its answer scripted: the client on that row), refused; then another station's change of the
  // view's other day, and two polls of the refresh thread.
  void bookOnTheDamagedDay(const ViewUnderTest& v, EventLoop& loop) {
    SCOPED_TRACE(v.name);
    onUserPath(v.showMonday);
    Browse* grid = v.grid();
    ASSERT_NE(grid, nullptr);
    ScheduleColumn* damaged = v.column(v.damagedColumn());
    ASSERT_EQ(shape(damaged), "") << "the damaged day shows no entry";
    setDailyOperation("EDITAPPOINTMENT", [this, &v](const OperationArgs& a, std::string*) {
      editors.push_back(a.at(0) + " " + a.at(1) + " " + a.at(2));
      SlotRecord& first = v.column(std::stoi(a.at(1)))->rows.at(size_t(std::stoi(a.at(2)) - 1));
      first.text = " Client, New";
      first.key = "C0000009";
      first.length = 20;
      return true;
    });
    grid->colPos = v.damagedColumn() + 1;  // the time column first
    grid->moveCursorBy(5 - grid->cargo);
    grid->stabilize();
    const std::string before = files();
    // The rows behind the refusal's notice, as it shows.
    std::vector<std::string> behindTheNotice;
    const auto record = commonServices().alertBox;
    commonServices().alertBox = [&](const AlertRequest& r) {
      if (r.text.find("|Cannot Be Read and Was Not Changed.|") != std::string::npos) behindTheNotice.push_back(shape(damaged));
      record(r);
    };
    editors.clear();
    QTest::keyClick(grid, Qt::Key_Return);
    commonServices().alertBox = record;
    EXPECT_EQ(editors.size(), 1u) << "the appointment editor was opened";
    EXPECT_EQ(behindTheNotice, std::vector<std::string>{""}) << "told once, over the day as last read";
    EXPECT_EQ(files(), before) << "nothing stored";
    EXPECT_EQ(shape(damaged), "") << "the refused booking is not shown";

    const uint64_t polls = oAutoRefresher()->reloadsBegun();
    if (v.otherPerson) storeElsewhere(v.otherPerson, v.otherDay, 12, "C0000002");
    EXPECT_TRUE(handleUntil(loop, [&] {
      return oAutoRefresher()->reloadsBegun() >= polls + 2 &&
             (!v.otherPerson || shape(v.column(v.otherColumn())) == "12:C0000002");
    })) << "the other day as stored now: " << (v.otherPerson ? shape(v.column(v.otherColumn())) : "");
    EXPECT_EQ(shape(damaged), "") << "after the refresh";
    EXPECT_EQ(errors.shown, std::vector<std::string>{});
  }
};

TEST_F(RefusedBooking, OnADayThatCannotBeReadLeavesTheGridAsTheOfficeHoldsItInEveryView) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  start.data.write("Vantrel.Ini", kOffice);
  // The set-up makes the tables; its loop is left at once, to come back once the days are stored.
  script.steps.push_back([&](EventLoop&) {
    prefs().nCurrentView = 2;
    return test::nothing();
  });
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  // Anna Berg's Monday is damaged for good; her Tuesday and Carl Diaz's Monday read well.
  other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  otherStore = std::make_unique<ScheduleStore>(*other);
  storeElsewhere("BERG0000", kMonday, 10, "C0000001");
  test::damageMemoOf(*other, other->recNo(), "Schedule");
  storeElsewhere("BERG0000", kMonday + 1, 8, "C0000001");
  storeElsewhere("DIAZ0000", kMonday, 8, "C0000001");

  const auto mondayOfTheWeek = [] { return week::dayColumnOf(week::shownDays(), kMonday); };
  const std::vector<ViewUnderTest> views = {
      {"daily", [] { DAILYSCHEDULE(MainWindow); }, [] { return dayBrowse(); },
       [] {
         currentPosition().Schedule_Date = kMonday;
         loadShownDay();
       },
       [](int) { return dailyColumn(); }, [] { return 1; }, [] { return 0; }, nullptr, {}},
      {"week", [] { WEEKLYSCHEDULE(MainWindow); }, [] { return WeekWindow->findChild<Browse*>("oWeekBrowser"); },
       [] { week::showWeek(week::weekStartOf(kMonday)); }, [](int c) { return week::shownColumn(c); },
       mondayOfTheWeek, [=] { return mondayOfTheWeek() + 1; }, "BERG0000", kMonday + 1},
      {"group", [] { GROUPSCHEDULE(WeekWindow); }, [] { return GroupWindow->findChild<Browse*>("oGroupBrowser"); },
       [] {
         currentPosition().Schedule_Date = kMonday;
         group::reloadGroup(1);
       },
       [](int c) { return group::shownColumn(c); }, [] { return 1; }, [] { return 2; }, "DIAZ0000", kMonday},
  };

  // Each view is entered on a day that reads well (a view whose days cannot be read on entry is
  // not shown), goes to the damaged Monday from there, and is left for the next one.
  for (size_t v = 0; v < views.size(); ++v) {
    script.restart();
    script.steps.push_back([&, v](EventLoop& loop) {
      bookOnTheDamagedDay(views[v], loop);
      prefs().nCurrentView = v + 1 < views.size() ? int(v) + 2 : 1;
      return test::nothing();
    });
    currentPosition().Schedule_Date = kMonday + 14;
    prefs().nCurrentView = int(v) + 1;
    views[v].enter();
    ASSERT_EQ(script.next, 1u) << views[v].name;
  }
}

}  // namespace
}  // namespace vt
