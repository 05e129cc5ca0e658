// The week view as the program runs it: chosen from the daily view's File menu in a scratch office
// with stored days, its loop driven by a scripted event source, its buttons, headers and menus, a
// day stored by another station, and the way back to the daily view.
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "view_script.h"
#include "data/auto_refresh.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/tables/work_area.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_schedule.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

std::string dayText(const std::string& stamp, long location, const std::string& entries = "") {
  return dayrec::stampToken(stamp) + T + dayrec::locationToken(location) + T + entries;
}
std::string entry(long start, const std::string& key, long length) {
  return std::to_string(start) + F + key + F + "1" + F + std::to_string(length) + F + F + F + F + F + " " + F + T;
}

size_t crickets(const RecordingSoundOutput& sounds) {
  const auto played = sounds.played();
  return size_t(std::count(played.begin(), played.end(), std::string("Cricket.Wav")));
}

using test::keyEvent;
using test::nothing;
// The daily and the week loop's events, one script step per wait.
struct Script : test::ViewScript<WeekViewHooks> {
  Script() : ViewScript(weekViewHooks(), 2) {}
};

Browse* weekGrid() { return WeekWindow ? WeekWindow->findChild<Browse*>("oWeekBrowser") : nullptr; }
ClickStatic* weekButton(int id) {
  return WeekWindow ? WeekWindow->findChild<ClickStatic*>(QStringLiteral("button%1").arg(id)) : nullptr;
}
std::string header(int c) {
  auto* h = WeekWindow->findChild<QLabel*>(QStringLiteral("oColumnHeader%1").arg(c));
  return h ? h->text().toStdString() : "(none)";
}

TEST(WeekView, ChosenFromTheFileMenuItShowsStepsAndHandsTheDayBack) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nPerson=Eva Fox;FOX\r\n"
                   "Location=Main Office;1\r\nLocation=Annex;4\r\nTimeOut=1\r\n");
  Script script;
  const Date sunday = Date::fromYmd(2024, 3, 3);
  auto other = std::shared_ptr<tables::WorkArea>();

  // The daily view chooses the week from its File menu.
  script.steps.push_back([&](EventLoop&) {
    Menu* file = oFileSystemMenu();
    EXPECT_EQ(file->itemCaption(2), "Weekly View");
    file->action(2)->trigger();
    EXPECT_EQ(prefs().nCurrentView, 2);
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  // Stored days of the shown week: Monday with a client not on file, Wednesday at the Annex,
  // Friday at a location the settings no longer have.
  other = std::shared_ptr<tables::WorkArea>(tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {}).release());
  ScheduleStore store(*other);
  ASSERT_EQ(store.storeDay("BERG0000", sunday + 1, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("BERG0000", sunday + 3, dayText("36001.00", 2), nullptr), StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("BERG0000", sunday + 5, dayText("36002.00", 77), nullptr), StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("DIAZ0000", sunday + 2, dayText("36003.00", 1, entry(480, "C0000002", 20)), nullptr),
            StoreOutcome::Stored);
  currentPosition().Schedule_Date = sunday;
  nLastPeriod = 4;

  std::map<int, int> places;
  int firstColumn = 0;
  std::string title;
  script.steps.push_back([&](EventLoop&) {
    EXPECT_TRUE(WeekWindow->isVisible());
    EXPECT_FALSE(MainWindow->isVisible());
    Browse* grid = weekGrid();
    EXPECT_EQ(grid->columnCount(), 6) << "the time column and five days";
    firstColumn = grid->colPos;
    title = WeekWindow->windowTitle().toStdString();
    for (int id : {201, 202, 204, 209, 205, 219, 206, 207, 208, 216, 211, 123, 210, 299})
      if (ClickStatic* b = weekButton(id)) places[id] = currentPos(b->parentWidget()).x;
    EXPECT_EQ(header(1), "Monday\r\n03/04/24\r\nMain Office");
    EXPECT_EQ(header(3), "Wednesday\r\n03/06/24\r\nAnnex");
    EXPECT_EQ(header(5), "Friday\r\n03/08/24\r\nMain Office") << "an unknown location shows the first";
    EXPECT_EQ(grid->column(2)->data(7), " Unknown Client #C0000001");
    return nothing();
  });
  // The next and the prior week, then Alt+D to a date of another week.
  script.steps.push_back([&](EventLoop&) {
    QTest::mouseClick(weekButton(208), Qt::LeftButton);
    EXPECT_EQ(week::shownDays().front(), sunday + 8);
    EXPECT_EQ(currentPosition().Schedule_Date, sunday + 7);
    QTest::mouseClick(weekButton(206), Qt::LeftButton);
    EXPECT_EQ(week::shownDays().front(), sunday + 1);
    setDailyOperation("GETSCHEDULEDATE", [](const OperationArgs&, std::string*) {
      currentPosition().Schedule_Date = Date::fromYmd(2024, 3, 20);
      return true;
    });
    return keyEvent(ALT("D"), weekGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    EXPECT_EQ(week::shownDays().front(), Date::fromYmd(2024, 3, 18));
    EXPECT_EQ(weekGrid()->colPos, 4) << "Wednesday's column";
    QTest::mouseClick(weekButton(206), Qt::LeftButton);
    QTest::mouseClick(weekButton(206), Qt::LeftButton);
    // Another person from the person menu.
    oPersonMenu()->action(2)->trigger();
    EXPECT_EQ(currentPosition().Person_Code, "DIAZ0000");
    EXPECT_EQ(week::shownColumn(2)->rows[0].text, " Unknown Client #C0000002");
    oPersonMenu()->action(1)->trigger();
    return nothing();
  });
  // Another station stores Thursday: the refresh shows it within its time-out, with one cricket.
  size_t newCrickets = 0;
  script.steps.push_back([&](EventLoop& loop) {
    const size_t before = crickets(*start.sounds);
    EXPECT_EQ(store.storeDay("BERG0000", sunday + 4, dayText("40000.00", 1, entry(520, "C0000003", 20)), nullptr),
              StoreOutcome::Stored);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (week::shownColumn(4)->rows[2].key != "C0000003" && std::chrono::steady_clock::now() < until) loop.next(5);
    EXPECT_EQ(week::shownColumn(4)->rows[2].key, "C0000003");
    newCrickets = crickets(*start.sounds) - before;
    // The cursor to Wednesday's 9:00, then back to the daily view by its button.
    weekGrid()->colPos = 4;
    weekGrid()->moveCursorBy(4 - weekGrid()->cargo);
    QTest::mouseClick(weekButton(205), Qt::LeftButton);
    EXPECT_EQ(prefs().nCurrentView, 1);
    return nothing();
  });
  prefs().nCurrentView = 2;
  QWidget* shown = WEEKLYSCHEDULE(MainWindow);
  EXPECT_EQ(shown, WeekWindow.data());
  EXPECT_EQ(firstColumn, 2) << "a Sunday starts in the first day column";
  EXPECT_EQ(title, "  Vantrel Appointment Manager:  Schedule of Anna Berg for the Week Beginning March 4, 2024");
  // Without groups there is no 219 and the buttons close ranks; the administrator's 210 comes last.
  EXPECT_EQ(places.count(219), 0u);
  EXPECT_EQ(places[210], 393);
  EXPECT_EQ(places[201], 3);
  EXPECT_EQ(places[205], 159);
  EXPECT_EQ(places[206], 198);
  EXPECT_EQ(places[211], 354);
  EXPECT_EQ(newCrickets, 1u);
  EXPECT_EQ(currentPosition().Schedule_Date, sunday + 3) << "the cursor column's day";
  EXPECT_EQ(nLastPeriod, 4);
}

}  // namespace
}  // namespace vt
