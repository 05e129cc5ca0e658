// A day whose record goes while the daily, week and group view show it, one table over the three
// views as the program runs them, each with another way the record goes: cleared at another
// station (the clearing of a person's days retires it), retired in this station's Browse Schedule
// Data, deleted by another dBase program. The view's next refresh shows the day empty at the
// person's default location, with one cricket; the days shown beside it keep their entries, and a
// later refresh leaves the empty day alone without a sound. The slot menu opened on the day's entry
// before it went acts no more: its "Clear Appointment" tells the user and stores nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>

#include "app/prefs.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "maintenance/raw_browse.h"
#include "core/date.h"
#include "daily_start.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/tables/work_area.h"
#include "menu_race.h"
#include "run_command.h"
#include "search/bulk/clear_appointments.h"
#include "ui/common/display.h"
#include "view_script.h"
#include "views/common/auto_refresh_columns.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/day_grid.h"
#include "views/daily/slot_options.h"
#include "views/group/group_parts.h"
#include "views/group/group_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_rules.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

using test::nothing;

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

// A day at the Annex (location 2) with one appointment at 8:00, the grid's first row.
std::string bookedDay(int stamp, const std::string& client) {
  return dayrec::stampToken(std::to_string(stamp) + ".00") + T + dayrec::locationToken(2) + T + "480" + F + client +
         F + "1" + F + "40" + F + F + F + F + F + " " + F + T;
}

// Anna Berg's default location is the Main Office (1); the Annex is location 2.
const char* kOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG;1\r\nPerson=Carl Diaz;DIAZ\r\n"
    "Group=Partners=BERG,DIAZ\r\nLocation=1=Main Office;1\r\nLocation=2=Annex;4\r\nTimeOut=1\r\n"
    "Normal Office Hours = 8:00 - 18:00\r\n";

size_t crickets(const RecordingSoundOutput& sounds) {
  const auto played = sounds.played();
  return size_t(std::count(played.begin(), played.end(), std::string("Cricket.Wav")));
}

// One view's part of the table: how it shows Monday, how Anna Berg's Monday goes, her Monday as the
// view shows it (with its grid and the grid's column), and a day it shows beside it that stays.
struct ViewUnderTest {
  const char* name;
  int number;                 // prefs' nCurrentView
  std::function<void()> run;  // the view's call, which returns once its loop is left
  std::function<void()> showMonday;
  std::function<void()> removeMonday;
  std::function<ScheduleColumn*()> cleared;
  std::function<Browse*()> grid;
  std::function<int()> gridColumn;
  std::function<ScheduleColumn*()> beside;  // none in the daily view
  std::function<MenuModel()> menuOnTheEntry;
};

TEST(ClearedDay, TheDayWeekAndGroupViewsShowADayWhoseRecordWentEmptyAtTheirNextRefresh) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  test::AllViewsScript script;
  const Date monday = Date::fromYmd(2024, 3, 4);

  // The set-up makes the tables; its loop is left at once, to come back once the table is ready.
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 2;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  // The other station: its own handle of the schedule table, its clearing of a person's days.
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  int stamp = 36000;
  const auto clearedElsewhere = [&] {
    ClearHooks otherStation;
    otherStation.reloadView = [](int) {};  // its own view, not this station's
    otherStation.log = [](const std::string&) {};
    ASSERT_EQ(clearPersonDays(store, "BERG0000", monday, monday, otherStation), 0);
  };
  // This station's Browse Schedule Data: Delete on Anna's Monday, and Yes.
  const auto retiredInTheBrowse = [&] {
    tables::WorkArea& own = dataTables().select(kScheduleAlias);
    ScheduleStore finder(own);
    ASSERT_TRUE(finder.seekDay("BERG0000", monday));
    EXPECT_EQ(retireBrowsedDay(own, own.recNo(), [](const std::string&) { return true; }), BrowseDelete::Retired);
  };
  // Another dBase program deletes the record, its index untouched.
  const auto deletedByAnotherProgram = [&] {
    const std::string command =
        "/usr/bin/python3 -c \"import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_WRITE)\n"
        "gone = [dbf.delete(r) for r in t if r.acctid == 'BERG0000' and r.apptdate == '20240304']\n"
        "print(len(gone))\nt.close()\" '" +
        (start.data.path() / "VTLData.DBF").string() + "' 2>&1";
    EXPECT_EQ(test::runCommand(command), "1\n") << command;
  };

  // Stores Anna's Monday and the days shown beside it, shows Monday, and lets Anna's Monday go
  // while the view runs.
  const auto removeWhileShown = [&](const ViewUnderTest& v, EventLoop& loop) {
    SCOPED_TRACE(v.name);
    for (const auto& [person, day] : {std::pair{"BERG0000", monday}, std::pair{"BERG0000", monday + 1},
                                      std::pair{"DIAZ0000", monday}})
      ASSERT_EQ(store.storeDay(person, day, bookedDay(stamp++, "C0000001"), nullptr), StoreOutcome::Stored);
    v.showMonday();
    ASSERT_EQ(v.cleared()->rows[0].key, "C0000001");
    ASSERT_EQ(v.cleared()->location, 2);
    const std::string booked = v.grid()->column(v.gridColumn())->data(1);
    EXPECT_NE(booked.find("C0000001"), std::string::npos) << booked;

    ASSERT_NE(theColumnRefresher(), nullptr);
    const MenuModel menu = v.menuOnTheEntry();
    const size_t cricketsBefore = crickets(*start.sounds);
    v.removeMonday();
    const uint64_t pollsAtRemoval = oAutoRefresher()->reloadsBegun();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!v.cleared()->rows[0].isFree() && std::chrono::steady_clock::now() < until) loop.next(5);
    ASSERT_TRUE(v.cleared()->rows[0].isFree()) << "the day is still shown";
    EXPECT_LE(oAutoRefresher()->reloadsBegun(), pollsAtRemoval + 1) << "shown by the first poll after";
    EXPECT_EQ(crickets(*start.sounds), cricketsBefore + 1);
    EXPECT_TRUE(std::all_of(v.cleared()->rows.begin(), v.cleared()->rows.end(),
                            [](const SlotRecord& r) { return r.isFree(); }));
    EXPECT_EQ(v.cleared()->location, 1) << "Anna's default location";
    EXPECT_EQ(v.grid()->column(v.gridColumn())->data(1), " ");
    if (v.beside) {
      EXPECT_EQ(v.beside()->rows[0].key, "C0000001") << "a day not cleared";
    }

    // Two more polls: the empty day has still no record, and stays as it is without a sound.
    const uint64_t polls = oAutoRefresher()->reloadsBegun();
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (oAutoRefresher()->reloadsBegun() < polls + 2 && std::chrono::steady_clock::now() < later) loop.next(5);
    EXPECT_GE(oAutoRefresher()->reloadsBegun(), polls + 2);
    EXPECT_EQ(crickets(*start.sounds), cricketsBefore + 1);
    if (v.beside) {
      EXPECT_EQ(v.beside()->rows[0].key, "C0000001");
    }

    // The menu opened before the day went: its item is refused, in words, and the day is not made
    // again.
    const MenuItemModel* clear = test::itemAt(menu, {"Clear Appointment"});
    ASSERT_TRUE(clear && clear->action);
    start.alerts.clear();
    clear->action();
    ASSERT_EQ(start.alerts.size(), 1u);
    EXPECT_EQ(start.alerts[0].text, kDayChangedElsewhereText);
    EXPECT_EQ(store.readDay("BERG0000", monday), std::nullopt);
    EXPECT_TRUE(v.cleared()->rows[0].isFree());
  };
  commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };

  const ViewUnderTest views[] = {
      {"week",
       2,
       [] { WEEKLYSCHEDULE(MainWindow); },
       [&] { week::showWeek(week::weekStartOf(monday)); },
       clearedElsewhere,
       [&] { return week::shownColumn(week::dayColumnOf(week::shownDays(), monday)); },
       [] { return WeekWindow->findChild<Browse*>("oWeekBrowser"); },
       [&] { return week::dayColumnOf(week::shownDays(), monday) + 1; },
       [&] { return week::shownColumn(week::dayColumnOf(week::shownDays(), monday + 1)); },
       [&] {
         const int c = week::dayColumnOf(week::shownDays(), monday);
         week::parts().JUMPTOAPPT(c, 1);
         return week::weekSlotMenu(c);
       }},
      {"group",
       3,
       [] { GROUPSCHEDULE(WeekWindow); },
       [&] {
         currentPosition().Schedule_Date = monday;
         group::LOADGROUPSCHEDULE(1);
       },
       deletedByAnotherProgram,
       [] { return group::shownColumn(1); },
       [] { return GroupWindow->findChild<Browse*>("oGroupBrowser"); },
       [] { return 2; },
       [] { return group::shownColumn(2); },
       [] {
         group::parts().JUMPTOAPPT(1, 1);
         return group::groupSlotMenu(1);
       }},
      {"daily",
       1,
       [] { DAILYSCHEDULE(MainWindow); },
       [&] {
         currentPosition().Person_Code = "BERG0000";
         currentPosition().Schedule_Date = monday;
         loadShownDay();
       },
       retiredInTheBrowse,
       [] { return dailyColumn(); },
       [] { return dayBrowse(); },
       [] { return 2; },
       nullptr,
       [] { return dailySlotMenu(1); }},
  };
  // Each view in turn, its loop left for the next one's.
  for (size_t i = 0; i < std::size(views); ++i) {
    const ViewUnderTest& v = views[i];
    const int next = views[(i + 1) % std::size(views)].number;
    ASSERT_EQ(prefs().nCurrentView, v.number);
    script.restart();
    script.steps.push_back([&, next](EventLoop& loop) {
      removeWhileShown(v, loop);
      prefs().nCurrentView = next;
      return nothing();
    });
    v.run();
  }
}

}  // namespace
}  // namespace vt
