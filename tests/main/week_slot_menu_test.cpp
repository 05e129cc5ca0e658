// The week's slot menu as the program runs it: the real main window switched to the week view, a
// right press on the time column, on a closed row, with Shift, and on booked and free cells; the
// pop-up shows the model's entries; its items insert, move and repeat on the pressed day, which an
// independent dBase reader (python3-dbf) reads back.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "gui_driver.h"
#include "main/startup.h"
#include "menu_race.h"
#include "view_script.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "run_command.h"
#include "ui/common/display.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/slot_menu.h"
#include "views/daily/daily_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

using V = std::vector<std::string>;
const std::string kDot(1, '\xFA');

AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

Browse* grid() { return week::parts().browse; }

void cursorTo(int c, int r) {
  grid()->colPos = c + 1;
  grid()->moveCursorBy(r - grid()->cargo);
  grid()->stabilize();
}

// Anna Berg's stored day as python3-dbf reads it: "row:key/length" of its entries.
std::string storedDay(const test::ScratchFolder& data, Date date) {
  data.write("peer.py",
             "import dbf,sys\n"
             "t=dbf.Table(sys.argv[1],codepage='cp437'); t.open()\n"
             "for r in t:\n"
             "  if dbf.is_deleted(r) or r.acctid.strip()!='BERG0000' or r.apptdate.strip()!=sys.argv[2]: continue\n"
             "  s=r.schedule.encode('cp437') if isinstance(r.schedule,str) else r.schedule\n"
             "  sys.stdout.buffer.write(s+b'\\x02')\n");
  const std::string out = test::runCommand("/usr/bin/python3 '" + (data.path() / "peer.py").string() + "' '" +
                                           (data.path() / "VTLData.DBF").string() + "' " + DTOS(date));
  if (out.empty()) return "(none)";
  std::string shown;
  for (const dayrec::DayEntry& e : dayrec::parseDayRecord(out.substr(0, out.find('\x02'))).entries)
    shown += (shown.empty() ? "" : " ") + std::to_string((e.start - 480) / 20 + 1) + ":" + e.key + "/" +
             std::to_string(e.length);
  return shown;
}

QWidget* shownWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

const MenuItemModel* item(const MenuModel& m, const std::string& caption) {
  const MenuItemModel* i = m.item(caption);
  EXPECT_NE(i, nullptr) << caption;
  return i;
}

TEST(WeekSlotMenu, RightPressesAndItemsActOnThePressedDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "Location=Main Office;1\r\nBreak=Lunch;60;3\r\nNormalOfficeHours=08:00-18:00\r\n"
                                  "FridayOfficeHours=09:00-12:00\r\n");
  const Date monday = Date::fromYmd(2024, 3, 4);
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;
  dailyViewHooks().nextEvent = weekViewHooks().nextEvent = [&](EventLoop& loop, int) {
    if (next >= steps.size()) {
      ADD_FAILURE() << "the loop waited once more than scripted";
      prefs().nCurrentView = prefs().nCurrentView == 2 ? 1 : 2;
      return nothing();
    }
    return steps[next++](loop);
  };
  V questions, shownEntries;
  steps.push_back([&](EventLoop&) {
    oFileSystemMenu()->action(2)->trigger();
    return nothing();
  });
  installCommonOperations();  // repeat booking and the week's columns for the editors and the search
  DAILYSCHEDULE(nullptr);
  currentPosition().Schedule_Date = monday;

  steps.push_back([&](EventLoop&) -> AppEvent {
    commonServices().isConfirmed = [&](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return true;
    };
    setDailyOperation("EDITAPPOINTMENT", [](const OperationArgs& a, std::string*) {
      auto& rows = week::shownColumn(std::stoi(a.at(1)))->rows;
      const size_t r = size_t(std::stoi(a.at(2)) - 1);
      rows.at(r).key = rows.at(r + 1).key = "C0000001";
      rows.at(r).length = 40;
      rows.at(r + 1).length = -1;
      return true;
    });
    // The time column dings, opens nothing and leaves the cursor.
    cursorTo(2, 6);
    start.sounds->clear();
    week::SLOTOPTIONS({5, 5}, 0, 9, false);
    EXPECT_EQ(start.sounds->played(), (V{"Ding.Wav"}));
    EXPECT_EQ(grid()->colPos, 3);
    EXPECT_EQ(grid()->cargo, 6);
    // A closed row (Friday before 09:00): no menu, the cursor on the first open row.
    week::SLOTOPTIONS({5, 5}, 5, 1, false);
    EXPECT_EQ(grid()->colPos, 6);
    EXPECT_EQ(grid()->cargo, 4);

    // A free row: insert the break; add an appointment; move it right; repeat it weekly.
    cursorTo(1, 5);
    item(week::weekSlotMenu(1), "Insert Lunch")->action();
    EXPECT_EQ(storedDay(start.data, monday), "5:%Break01/60");
    cursorTo(1, 10);
    item(week::weekSlotMenu(1), "Add Appointment\t[Enter]")->action();
    EXPECT_EQ(storedDay(start.data, monday), "5:%Break01/60 10:C0000001/40");
    const MenuModel booked = week::weekSlotMenu(1);
    EXPECT_EQ(booked.item("Move Appointment Left\t[Ctrl" + kDot + "Left]"), nullptr) << "Monday has no day before";
    item(booked, "Move Appointment Right\t[Ctrl" + kDot + "Right]")->action();
    EXPECT_EQ(storedDay(start.data, monday), "5:%Break01/60");
    EXPECT_EQ(storedDay(start.data, monday + 1), "10:C0000001/40");
    EXPECT_EQ(grid()->colPos, 3) << "the cursor follows";
    const MenuModel moved = week::weekSlotMenu(2);
    const MenuItemModel* forward = item(moved, "Schedule Appointment Forward");
    const MenuItemModel* weekly = forward ? forward->sub->item("Weekly") : nullptr;
    if (!weekly) {
      ADD_FAILURE() << "no Weekly submenu";
      prefs().nCurrentView = 1;
      return nothing();
    }
    dailyOperationTrail().clear();
    bool resultsShown = false;
    test::whenReady([] { return shownWindow("RepeatResults") != nullptr; },
                    [&resultsShown] {
                      resultsShown = true;
                      shownWindow("RepeatResults")->findChild<QPushButton*>("oOK")->click();
                    });
    item(*weekly->sub, "1 Month")->action();
    EXPECT_TRUE(resultsShown);
    EXPECT_EQ(dailyOperationTrail().front(), "SCHEDULEFORWARD(10, C0000001, 20240305, 1, 7, 4, 1 Month, 2, 2)");
    EXPECT_EQ(questions.size(), 1u);
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(storedDay(start.data, monday + 1 + 7 * w), "10:C0000001/40") << w;
    EXPECT_EQ(week::shownColumn(2)->rows.at(9).key, "C0000001") << "the shown week as stored";

    // Shift on a booked row goes to the client data (a client not on file: its alert over the
    // week window), no menu.
    start.alerts.clear();
    week::SLOTOPTIONS({5, 5}, 2, 10, true);
    EXPECT_EQ(start.alerts.size(), 1u);
    EXPECT_EQ(start.alerts.empty() ? nullptr : start.alerts[0].owner, WeekWindow.data());

    // The pop-up shows the model's entries.
    cursorTo(2, 10);
    const V expected = week::weekSlotMenu(2).captions();
    test::whenReady([] { return QApplication::activePopupWidget() != nullptr; },
                    [&shownEntries] {
                      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                      for (QAction* a : menu->actions())
                        shownEntries.push_back(a->isSeparator() ? "" : a->text().toStdString());
                      menu->close();
                    });
    week::SLOTOPTIONS({40, 40}, 2, 10, false);
    EXPECT_EQ(shownEntries.size(), expected.size());
    EXPECT_EQ(shownEntries.empty() ? "" : shownEntries[0], expected.empty() ? "?" : expected[0]);
    prefs().nCurrentView = 1;
    return nothing();
  });
  prefs().nCurrentView = 2;
  WEEKLYSCHEDULE(MainWindow);
  EXPECT_EQ(next, steps.size());
  dailyViewHooks() = {};
  weekViewHooks() = {};
}

// Every item of the week's slot menu and of its day header's pop-up, chosen after another station
// booked the rows it would use (or changed its day) and the week read its days again, stores nothing
// and tells the user; chosen with nothing changed in between, it runs (menu_race.h).
TEST(WeekSlotMenu, AnItemChosenAfterTheRefreshShowedAnotherStationsEntryStoresNothing) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "Location=Main Office;1\r\nLocation=Annex;4\r\nBreak=Lunch;60;3\r\n"
                                  "NormalOfficeHours=08:00-18:00\r\n");
  const Date tuesday = Date::fromYmd(2024, 3, 5);
  test::ViewScript<WeekViewHooks> script(weekViewHooks(), 2);
  script.steps.push_back([&](EventLoop&) {
    oFileSystemMenu()->action(2)->trigger();
    return nothing();
  });
  installCommonOperations();
  DAILYSCHEDULE(nullptr);
  currentPosition().Schedule_Date = tuesday;
  auto otherArea = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore station(*otherArea);

  // Rows of 20 minutes from 08:00.
  const std::vector<test::MenuRaceCase> cases =
      test::raceCases([](int row) { return 480 + 20L * (row - 1); }, {.dayMoves = true, .headers = true});
  const std::string T(1, dayrec::kTokenEnd);
  int stamps = 0;
  std::vector<std::string> started;
  test::MenuRace race;
  race.store = [&](int offset, const std::string& entries) {
    const std::string text = dayrec::stampToken(std::to_string(40000 + ++stamps) + ".00") + T +
                             dayrec::locationToken(1) + T + entries;
    EXPECT_EQ(station.storeDay("BERG0000", tuesday + offset, text, nullptr), StoreOutcome::Stored);
  };
  race.show = [] {
    week::parts().reload(1);
    cursorTo(2, 20);
    runViewOperation("CUTANDPASTE", 2, 2, {"2"});  // the copy the paste items offer
    cursorTo(2, 10);
  };
  race.slotMenu = [] { return week::weekSlotMenu(2); };
  race.openHeaderMenu = [] { week::parts().CHANGELOCATION(week::parts().headerOf(2), {5, 5}); };
  race.refresh = [] { week::parts().reload(2); };
  race.stored = [&] {
    std::string days;
    for (int offset : {-1, 0, 1}) days += station.readDay("BERG0000", tuesday + offset).value_or("(none)") + "\n";
    return days;
  };
  test::toldByAlerts(race, start.alerts);
  race.started = &started;

  script.steps.push_back([&](EventLoop&) {
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    test::recordStarts(started, week::shownColumn);
    runMenuRace(race, cases);
    prefs().nCurrentView = 1;
    return nothing();
  });
  prefs().nCurrentView = 2;
  WEEKLYSCHEDULE(MainWindow);
}

}  // namespace
}  // namespace vt
