// Where the cursor comes to rest in the daily, week and group views as the program runs them, one
// table over the three: Page Down, Page Up, End, Down and clicks into a task that ends at closing
// time, onto closed rows and on a locked day, and the day and week steps, date jumps, reloads and
// group switches that show a day whose entry covers the cursor row. The cursor always ends on a
// free row or an entry's first row, never inside an entry and never on a closed row.
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "view_script.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/tables/work_area.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/day_grid.h"
#include "views/group/group_parts.h"
#include "views/group/group_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_rules.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

// The grid runs from 6:00 to 20:00 in rows of 20 minutes: row r starts at minute 360 + 20 (r - 1).
// Thursday and Friday close at 17:00 (row 34); rows 34 to 42 are closed on those days.
long startOf(int row) { return 360 + 20L * (row - 1); }
std::string entry(int row, const std::string& key, long length) {
  return std::to_string(startOf(row)) + F + key + F + (key[0] == '%' ? "0" : "1") + F + std::to_string(length) + F +
         (key[0] == '%' ? "Call back" : "") + F + F + F + F + " " + F + T;
}
std::string dayText(const std::string& stamp, const std::string& entries, bool locked = false) {
  return dayrec::stampToken(stamp) + T + dayrec::locationToken(1) + T + (locked ? dayrec::lockToken() + T : "") +
         entries;
}
// An appointment over rows 2 to 9, and the 40-minute task on rows 32 and 33 that ends at closing.
const std::string kMorning = entry(2, "C0000001", 160);
const std::string kLastTask = entry(32, "%Task032", 40);

const char* kOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nPerson=Eva Fox;FOX\r\n"
    "Person=Gus Gray;GRAY\r\nGroup=Partners=BERG,DIAZ\r\nGroup=Back Office=FOX,GRAY\r\nTimeOut=1\r\n"
    "Normal Office Hours = 6:00 - 20:00\r\nThursday Office Hours = 6:00 - 17:00\r\n"
    "Friday Office Hours = 6:00 - 17:00\r\n";

using test::keyEvent;
using test::nothing;

// The cursor put on a row as the program puts it, without the rules (as a reload leaves it).
void put(Browse* grid, int row) {
  grid->moveCursorBy(row - grid->cargo);
  grid->stabilize();
}
// A left click on grid row `row` of browse column `column` (1 the time column).
void click(Browse* grid, int column, int row) {
  const QPoint at(grid->columnViewportPosition(column - 1) + 5, grid->rowViewportPosition(row - 1) + 5);
  ASSERT_GE(at.y(), 0) << "row " << row << " is on the page";
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// One view's part of the table: its grid, the browse column of the cursor's day, and how it shows a
// day (`closing` Friday, `locked` Thursday).
struct ViewUnderTest {
  const char* name;
  std::function<Browse*()> grid;
  std::function<void(Date)> show;
  std::function<int()> column;
};

struct Case {
  const char* what;
  Date day;
  std::function<void(Browse*, int column)> act;
  int expected;
};

// The grid made 20 rows high, as the daily view's is, so that a page lands where the cases want.
void twentyRows(Browse* grid) {
  const int frame = grid->height() - grid->viewport()->height();
  grid->resize(grid->width(), frame + 20 * grid->verticalHeader()->defaultSectionSize());
  ASSERT_EQ(grid->rowCount(), 20);
}

void runTable(const ViewUnderTest& v, const std::vector<Case>& cases) {
  twentyRows(v.grid());
  for (const Case& c : cases) {
    v.show(c.day);
    Browse* grid = v.grid();
    ASSERT_NE(grid, nullptr) << v.name;
    c.act(grid, v.column());
    EXPECT_EQ(grid->cargo, c.expected) << v.name << ": " << c.what;
  }
}

TEST(CursorRest, TheDayWeekAndGroupViewsNeverLeaveTheCursorInsideAnEntryOrOnAClosedRow) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  test::AllViewsScript script;
  const Date monday = Date::fromYmd(2024, 3, 4);
  const Date thursday = monday + 3, friday = monday + 4;
  const Date jumpDate = Date::fromYmd(2024, 3, 20);  // a Wednesday two weeks on

  // The set-up makes the tables; its loop is left at once, to come back once the days are stored.
  script.steps.push_back([&](EventLoop&) {
    prefs().nCurrentView = 2;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  int stamp = 36000;
  auto storeDay = [&](const char* person, Date d, const std::string& entries, bool locked = false) {
    const std::string text = dayText(std::to_string(stamp++) + ".00", entries, locked);
    ASSERT_EQ(store.storeDay(person, d, text, nullptr), StoreOutcome::Stored) << person << " " << DTOC(d);
  };
  for (const char* person : {"BERG0000", "DIAZ0000"}) {
    storeDay(person, monday + 1, kMorning);                // Tuesday: the cursor row of Monday is covered
    storeDay(person, thursday, kLastTask, true);           // Thursday: locked, the task ends at closing
    storeDay(person, friday, kMorning + kLastTask);        // Friday: both
    storeDay(person, monday + 7, kMorning);                // Monday of the next week
    storeDay(person, jumpDate, kMorning);                  // the date jumped to
  }
  storeDay("GRAY0000", monday, kMorning);                  // the other group's second member

  // Keys and clicks that end inside the task, below it on closed rows, and on the locked day.
  auto pageUp = [](Browse* g, int) {
    const int page = g->rowCount();
    const int from = std::min(31, page + 5);
    ASSERT_TRUE(from - page >= 3 && from - page <= 9) << "a page of " << page << " rows lands inside the appointment";
    put(g, from);
    QTest::keyClick(g, Qt::Key_PageUp);
  };
  const std::vector<Case> keysAndClicks = {
      {"Page Down onto the closed rows", friday, [](Browse* g, int) { put(g, 20); QTest::keyClick(g, Qt::Key_PageDown); }, 32},
      {"Page Up into the appointment", friday, pageUp, 2},
      {"End", friday, [](Browse* g, int) { put(g, 20); QTest::keyClick(g, Qt::Key_End); }, 32},
      {"Down on the task's first row", friday, [](Browse* g, int) { put(g, 32); QTest::keyClick(g, Qt::Key_Down); }, 32},
      {"a click on a closed row", friday, [](Browse* g, int c) { put(g, 42); put(g, 31); click(g, c, 36); }, 32},
      {"a click on the task's second row", friday, [](Browse* g, int c) { put(g, 20); click(g, c, 33); }, 32},
      {"End on the locked day", thursday, [](Browse* g, int) { put(g, 20); QTest::keyClick(g, Qt::Key_End); }, 32},
      {"Page Down on the locked day", thursday, [](Browse* g, int) { put(g, 20); QTest::keyClick(g, Qt::Key_PageDown); }, 32},
  };

  // ---- The daily view ----
  auto jumpTo = [](Date d) {
    setDailyOperation("GETSCHEDULEDATE", [d](const OperationArgs&, std::string*) {
      currentPosition().Schedule_Date = d;
      return true;
    });
  };
  const ViewUnderTest daily{"daily", [] { return dayBrowse(); },
                            [](Date d) {
                              currentPosition().Schedule_Date = d;
                              loadShownDay();
                            },
                            [] { return 2; }};
  script.restart();
  script.steps.push_back([&](EventLoop&) {
    EXPECT_EQ(currentPosition().Person_Code, "BERG0000");
    runTable(daily, keysAndClicks);
    // A day step onto Tuesday, whose appointment covers the cursor row.
    daily.show(monday);
    put(dayBrowse(), 5);
    SKIPADAY(1);
    EXPECT_EQ(currentPosition().Schedule_Date, monday + 1);
    EXPECT_EQ(dayBrowse()->cargo, 2) << "daily: a day step";
    daily.show(monday);
    put(dayBrowse(), 5);
    jumpTo(jumpDate);
    return keyEvent(ALT("D"), dayBrowse());
  });
  script.steps.push_back([&](EventLoop&) {
    EXPECT_EQ(currentPosition().Schedule_Date, jumpDate);
    EXPECT_EQ(dailyColumn()->date, jumpDate) << "the day jumped to is shown";
    EXPECT_EQ(dailyColumn()->rows[1].key, "C0000001");
    EXPECT_EQ(dayBrowse()->cargo, 2) << "daily: Alt+D";
    currentPosition().Schedule_Date = monday;
    oFileSystemMenu()->action(2)->trigger();  // "Weekly View"
    return nothing();
  });
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(MainWindow);
  ASSERT_EQ(prefs().nCurrentView, 2);

  // ---- The week view ----
  Browse* weekGrid = nullptr;
  const ViewUnderTest weekView{"week", [&] { return weekGrid; },
                               [&](Date d) {
                                 week::showWeek(week::weekStartOf(d));
                                 weekGrid->colPos = week::dayColumnOf(week::shownDays(), d) + 1;
                                 weekGrid->stabilize();
                               },
                               [&] { return weekGrid->colPos; }};
  script.restart();
  script.steps.push_back([&](EventLoop&) {
    weekGrid = WeekWindow->findChild<Browse*>("oWeekBrowser");
    EXPECT_NE(weekGrid, nullptr);
    if (!weekGrid) return nothing();
    runTable(weekView, keysAndClicks);
    auto button = [](int id) { return WeekWindow->findChild<ClickStatic*>(QStringLiteral("button%1").arg(id)); };
    // The next week, whose Monday's appointment covers the cursor row.
    weekView.show(monday);
    put(weekGrid, 5);
    QTest::mouseClick(button(208), Qt::LeftButton);
    EXPECT_EQ(week::shownDays().front(), monday + 7);
    EXPECT_EQ(weekGrid->cargo, 2) << "week: the next week";
    // Right, into Tuesday's column at a row its appointment covers.
    weekView.show(monday);
    put(weekGrid, 5);
    QTest::keyClick(weekGrid, Qt::Key_Right);
    EXPECT_EQ(weekGrid->colPos, 3);
    EXPECT_EQ(weekGrid->cargo, 2) << "week: Right into the next day";
    // Another station books Monday over the cursor row; the reload button reads it.
    weekView.show(monday);
    put(weekGrid, 5);
    storeDay("BERG0000", monday, kMorning);
    week::reloadWeek(3);
    EXPECT_EQ(week::shownColumn(1)->rows[1].key, "C0000001");
    EXPECT_EQ(weekGrid->cargo, 2) << "week: a reload";
    storeDay("BERG0000", monday, "");
    week::reloadWeek(3);
    put(weekGrid, 5);
    jumpTo(jumpDate);
    return keyEvent(ALT("D"), weekGrid);
  });
  script.steps.push_back([&](EventLoop&) {
    EXPECT_EQ(week::shownDays().front(), jumpDate - 2);
    EXPECT_EQ(weekGrid->colPos, 4) << "Wednesday";
    EXPECT_EQ(weekGrid->cargo, 2) << "week: Alt+D";
    currentPosition().Schedule_Date = monday;
    prefs().nCurrentView = 3;
    return nothing();
  });
  WEEKLYSCHEDULE(MainWindow);
  ASSERT_EQ(prefs().nCurrentView, 3);

  // ---- The group view: Carl Diaz's column ----
  Browse* groupGrid = nullptr;
  const ViewUnderTest groupView{"group", [&] { return groupGrid; },
                                [&](Date d) {
                                  currentPosition().Schedule_Date = d;
                                  group::LOADGROUPSCHEDULE(1);
                                  groupGrid->colPos = 3;
                                  groupGrid->stabilize();
                                },
                                [] { return 3; }};
  script.restart();
  script.steps.push_back([&](EventLoop&) {
    groupGrid = GroupWindow->findChild<Browse*>("oGroupBrowser");
    EXPECT_NE(groupGrid, nullptr);
    if (!groupGrid) return nothing();
    runTable(groupView, keysAndClicks);
    auto button = [](int id) { return GroupWindow->findChild<ClickStatic*>(QStringLiteral("button%1").arg(id)); };
    // Next Day from Carl Diaz's free 9:00 row: Tuesday's appointment covers it.
    groupView.show(monday);
    put(groupGrid, 5);
    QTest::mouseClick(button(208), Qt::LeftButton);
    EXPECT_EQ(currentPosition().Schedule_Date, monday + 1);
    EXPECT_EQ(groupGrid->colPos, 3);
    EXPECT_EQ(groupGrid->cargo, 2) << "group: the next day";
    // The other group, whose second member's Monday is covered there.
    groupView.show(monday);
    put(groupGrid, 5);
    group::SELECTGROUP(2);
    EXPECT_EQ(group::shownColumn(2)->personCode, "GRAY0000");
    EXPECT_EQ(groupGrid->cargo, 2) << "group: a group switch";
    group::SELECTGROUP(1);
    groupView.show(monday);
    put(groupGrid, 5);
    jumpTo(jumpDate);
    return keyEvent(ALT("D"), groupGrid);
  });
  script.steps.push_back([&](EventLoop&) {
    EXPECT_EQ(currentPosition().Schedule_Date, jumpDate);
    EXPECT_EQ(groupGrid->colPos, 3);
    EXPECT_EQ(groupGrid->cargo, 2) << "group: Alt+D";
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(WeekWindow);
}

}  // namespace
}  // namespace vt
