// The daily view as the program runs it: its set-up in a scratch office, its loop driven by a
// scripted event source, its buttons, its key table.
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "gui_driver.h"
#include "view_script.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/tables/work_area.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_schedule.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/widgets.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/date_jump.h"
#include "views/common/navigation_rules.h"
#include "views/daily/daily_edits.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/month_calendar.h"
#include "text/dates.h"

namespace vt {
namespace {

TEST(DailyKeys, TheKeyTableTakesTheFirstRowWhoseKeyAndConditionHold) {
  const CursorFacts free{};
  const CursorFacts task{true, false, false, 40};
  const CursorFacts appt{true, true, false, 40};
  const CursorFacts oneSlot{true, true, false, 20};
  const CursorFacts claimed{true, true, true, 60};
  const KeyTableFlags user{};
  KeyTableFlags admin;
  admin.isSystemAdmin = true;
  KeyTableFlags viewOnly;
  viewOnly.isViewOnly = true;
  KeyTableFlags customMail;
  customMail.emailCustomPicture = true;
  const int altUp = key::kAlt + key::kUp, altDown = key::kAlt + key::kDown;

  struct Case {
    const char* name;
    int key;
    CursorFacts cursor;
    KeyTableFlags flags;
    DailyKey expected;
  };
  const Case cases[] = {
      {"Alt+F presses find", ALT("F"), free, user, DailyKey::PressFind},
      {"Alt+D jumps to a date", ALT("D"), free, viewOnly, DailyKey::JumpToDate},
      {"Alt+U for an administrator", ALT("U"), free, admin, DailyKey::ActiveUsers},
      {"Alt+U by another user does nothing of its own", ALT("U"), free, user, DailyKey::None},
      {"F1 for a view-only user", key::kF1, free, viewOnly, DailyKey::Help},
      {"view-only Delete reaches no operation", key::kDelete, appt, viewOnly, DailyKey::None},
      {"view-only Ctrl+X reaches no operation", CTRL("X"), appt, viewOnly, DailyKey::None},
      {"view-only Ctrl+V reaches no operation", CTRL("V"), free, viewOnly, DailyKey::None},
      {"Delete on an entry", key::kDelete, task, user, DailyKey::Clear},
      {"Delete on a claimed entry does not clear", key::kDelete, claimed, user, DailyKey::None},
      {"Delete on a free row", key::kDelete, free, user, DailyKey::None},
      {"Ctrl+Up moves up (its own test decides)", key::kCtrl + key::kUp, claimed, user, DailyKey::MoveUp},
      {"Alt+Up on a claimed entry clinks", altUp, claimed, user, DailyKey::Clink},
      {"Alt+Down on a claimed entry clinks", altDown, claimed, user, DailyKey::Clink},
      {"Alt+Up on a one-slot entry clinks", altUp, oneSlot, user, DailyKey::Clink},
      {"Alt+Up on a longer entry shortens it", altUp, appt, user, DailyKey::Compress},
      {"Ctrl+Down moves down", key::kCtrl + key::kDown, appt, user, DailyKey::MoveDown},
      {"Alt+Down stretches", altDown, appt, user, DailyKey::Stretch},
      {"Ctrl+X cuts an entry", CTRL("X"), task, user, DailyKey::Cut},
      {"Ctrl+X on a free row", CTRL("X"), free, user, DailyKey::None},
      {"Ctrl+C copies", CTRL("C"), task, user, DailyKey::Copy},
      {"Ctrl+V pastes onto a free row", CTRL("V"), free, user, DailyKey::Paste},
      {"Ctrl+V on a booked row", CTRL("V"), task, user, DailyKey::None},
      {"Ctrl+B on an appointment", CTRL("B"), appt, user, DailyKey::ClipAddress},
      {"Ctrl+B on a task", CTRL("B"), task, user, DailyKey::None},
      {"Ctrl+D on any entry", CTRL("D"), task, user, DailyKey::Summary},
      {"Ctrl+E mails the client", CTRL("E"), appt, user, DailyKey::Mail},
      {"Ctrl+E with a custom e-mail picture", CTRL("E"), appt, customMail, DailyKey::None},
      {"Ctrl+P prints the client", CTRL("P"), appt, user, DailyKey::PrintClient},
      {"Ctrl+U updates the client", CTRL("U"), appt, user, DailyKey::UpdateClient},
      {"Ctrl+F finds the client's appointments", CTRL("F"), appt, user, DailyKey::FindClient},
      {"Ctrl+F on a task goes to the control", CTRL("F"), task, user, DailyKey::None},
      {"a plain letter goes to the control", 'a', appt, user, DailyKey::None},
  };
  for (const Case& c : cases) EXPECT_EQ(dailyKeyAction(c.key, c.cursor, c.flags), c.expected) << c.name;
}

TEST(DailyKeys, TheNotConfiguredAlertText) {
  const std::string line(35, '\xC4');
  EXPECT_EQ(notConfiguredText("Acme"), "Acme Must Be Configured.|" + line +
                                           "|You Will Now Be Directed to the System Configuration Procedure.|" +
                                           line + "|Modify the Example to Configure|Your Own Office Environment.");
}

// The loop's events, one script step per wait: each step looks at the view and may end the loop.
using ScriptedEvents = test::DailyScript;

AppEvent idle(EventLoop&) { return AppEvent{}; }
// Another view chosen (as a menu item or button does it): an event, not a quiet spell.
AppEvent leave(EventLoop&) {
  prefs().nCurrentView = 2;
  AppEvent chosen;
  chosen.number = ev::kActivate;
  return chosen;
}

// The strip's buttons by id, with their frames' x positions.
std::map<int, int> buttonPlaces() {
  const MainButtons& b = mainButtons();
  std::map<int, int> places;
  for (ClickStatic* button : {b.EditButton, b.EraseButton, b.TodayButton, b.ClientButton, b.WeekButton,
                              b.GroupButton, b.FindButton, b.PrintButton[0], b.ToDoButton[0], b.ConfigButton,
                              b.ExitButton})
    if (button) places[static_cast<int>(button->cargo)] = currentPos(button->parentWidget()).x;
  return places;
}

TEST(DailyView, AnAdministratorsFirstStartRunsTheViewAndItsRefreshAndComesBackByMode1Or4) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n"
                   "ShowToDo\r\nSynchronize\r\nTimeOut=1\r\nNormal Office Hours = 8:00 - 18:00\r\n");
  ScriptedEvents events;
  dailyViewHooks().clockHour = [] { return 10; };
  const Date today = Date::today();

  // A day another station saves while the view runs.
  const std::string day = dayrec::stampToken("45296.37") + std::string(1, dayrec::kTokenEnd) +
                          dayrec::locationToken(1) + std::string(1, dayrec::kTokenEnd) + "600" + '\xB3' +
                          "C0000001" + '\xB3' + "1" + '\xB3' + "40" + '\xB3' + '\xB3' + '\xB3' + '\xB3' + '\xB3' +
                          " " + '\xB3' + std::string(1, dayrec::kTokenEnd);
  int rowAfterIdle = 0;
  int rowAfterDown = 0;
  events.steps = {
      idle,  // fifteen quiet seconds: the cursor goes to the current hour
      [&](EventLoop& loop) {
        rowAfterIdle = dayBrowserRow();
        auto schedule = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
        EXPECT_EQ(ScheduleStore(*schedule).storeDay("BERG0000", today, day, nullptr), StoreOutcome::Stored);
        // The refresh thread shows it within its time-out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (dailyColumn()->rows[6].key != "C0000001" && std::chrono::steady_clock::now() < until)
          loop.next(5);
        // The grid shows the entry on its rows; Down on its first row moves past it.
        Browse* grid = dayBrowse();
        EXPECT_EQ(grid->column(2)->data(7), "* C0000001 *");
        const SlotRecord& first = dailyColumn()->rows[6];
        EXPECT_EQ(grid->column(2)->colors(7), (std::pair<long, long>{first.colours.fg, first.colours.bg}));
        EXPECT_NE(first.colours.bg, 0) << "an appointment has a colour of its own";
        EXPECT_EQ(grid->cargo, 7);
        QTest::keyClick(grid, Qt::Key_Down);
        rowAfterDown = grid->cargo;
        return leave(loop);
      },
  };

  QWidget* window = DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_EQ(window, MainWindow.data());
  EXPECT_TRUE(MainWindow->isVisible());

  // The empty folder made the tables and asks for the configuration once.
  ASSERT_EQ(start.alerts.size(), 1u);
  EXPECT_EQ(start.alerts[0].text, notConfiguredText("Vantrel"));
  EXPECT_EQ(start.alerts[0].bitmap, 1888);
  EXPECT_EQ(start.alerts[0].wave, "Whistle.Wav");
  EXPECT_EQ(start.alerts[0].owner, MainWindow.data());
  EXPECT_FALSE(Not_Configured()) << "the user has been sent to the settings editor";
  EXPECT_EQ(MainWindow->windowTitle().toStdString(), "  Vantrel Appointment Manager: Appointments for Anna Berg");

  EXPECT_EQ(events.timeouts, (std::vector<int>{1500, 1500}));
  EXPECT_EQ(rowAfterIdle, 7) << "10:00 is the seventh row of a day from 8:00 in 20 minutes";
  EXPECT_EQ(dailyColumn()->rows[6].key, "C0000001");
  EXPECT_EQ(dailyColumn()->rows[6].text, "* C0000001 *");
  EXPECT_EQ(dailyColumn()->rows[7].length, -1) << "the second row of the entry";
  EXPECT_EQ(rowAfterDown, 9) << "past the entry's second row";
  EXPECT_EQ(nLastPeriod, 9);
  EXPECT_EQ(AUTOREFRESHSTATUS(), 2) << "paused once the view is left";

  QWidget* dayPanel = MainWindow->findChild<QWidget*>("DayPanel");
  ASSERT_NE(dayPanel, nullptr);
  // The panel stands 8 pixels above the window's lower edge, below the menu bar and the strip.
  EXPECT_EQ(dayPanel->mapTo(MainWindow, QPoint(0, dayPanel->height())).y(), MainWindow->height() - 8);
  QWidget* strip = MainWindow->findChild<QWidget*>("MainButtonBar");
  ASSERT_NE(strip, nullptr);
  EXPECT_LT(strip->mapTo(MainWindow, QPoint(0, strip->height())).y(), dayPanel->mapTo(MainWindow, QPoint(0, 0)).y());
  EXPECT_GE(strip->mapTo(MainWindow, QPoint(0, 0)).y(), MainWindow->findChild<QMenuBar*>()->height());
  // The buttons from the left with their ids, the quit button at the right end, the name label
  // between them (an administrator, no groups, the to-do list on).
  QWidget* bar = MainWindow->findChild<QWidget*>("MainButtonBar");
  ASSERT_NE(bar, nullptr);
  const int w = currentSize(bar).w;
  const std::map<int, int> expected{{101, 3},   {102, 42},  {103, 81},  {105, 120}, {107, 159}, {116, 198},
                                    {109, 237}, {123, 276}, {110, 315}, {108, w - 40}};
  EXPECT_EQ(buttonPlaces(), expected);
  QLabel* label = mainButtons().nameLabel;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(currentPos(label), (Pos{355, 2}));
  EXPECT_EQ(currentSize(label), (Size{w - 398, 32}));
  EXPECT_EQ(label->text(), "Anna Berg");

  // Alt+U shows the logged-in users to an administrator; the refresh waits while the list is open.
  int statusWhileOpen = -1;
  std::string listed;
  events.steps.push_back([&](EventLoop&) {
    test::whenModal([&](QWidget* box) {
      statusWhileOpen = AUTOREFRESHSTATUS();
      for (QListWidget* list : box->findChildren<QListWidget*>())
        for (int i = 0; i < list->count(); ++i) listed += list->item(i)->text().toStdString() + "|";
      box->close();
    });
    AppEvent key;
    key.number = ev::kKeyboard;
    key.mp1 = ALT("U");
    key.target = dayBrowse();
    return key;
  });
  events.steps.push_back(leave);
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(MainWindow);
  EXPECT_EQ(statusWhileOpen, 2);
  EXPECT_NE(listed.find("Tester"), std::string::npos) << listed;

  // Back from another view on the same day: mode 4, the cursor stays.
  QWidget other;
  other.show();
  events.steps.push_back([&](EventLoop& loop) {
    EXPECT_EQ(dayBrowserRow(), 9);
    return leave(loop);
  });
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(&other);
  EXPECT_FALSE(other.isVisible());
  EXPECT_TRUE(MainWindow->isVisible());

  // Back with another date: mode 1, the cursor walked to the row the other view left.
  currentPosition().Schedule_Date = today + 1;
  nLastPeriod = 3;
  events.steps.push_back([&](EventLoop& loop) {
    EXPECT_EQ(dayBrowserRow(), 3);
    EXPECT_EQ(dailyColumn()->date, today + 1);
    EXPECT_TRUE(dailyColumn()->rows[6].key.empty());
    return leave(loop);
  });
  prefs().nCurrentView = 1;
  DAILYSCHEDULE(MainWindow);
  EXPECT_EQ(start.alerts.size(), 1u) << "the configuration prompt comes once";

  // The close box asks the quit question; "No" keeps the window.
  MainWindow->close();
  ASSERT_EQ(start.questions.size(), 1u);
  EXPECT_EQ(start.questions[0].text, "Are You Sure You Want To Quit?");
  EXPECT_TRUE(MainWindow->isVisible());
}

// Alt+D with a typed date shows that day: the grid holds its entries, the header names it, the
// calendar marks it, and the next day step and the next save go on from it.
TEST(DailyView, AltDLoadsAndShowsTheTypedDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n");
  installDateJump();
  ScriptedEvents events;
  const Date today = Date::today();
  const Date typed = today + 3;
  const std::string record = dayrec::stampToken("45296.37") + std::string(1, dayrec::kTokenEnd) +
                             dayrec::locationToken(1) + std::string(1, dayrec::kTokenEnd) + "600" + '\xB3' +
                             "C0000001" + '\xB3' + "1" + '\xB3' + "40" + '\xB3' + '\xB3' + '\xB3' + '\xB3' + '\xB3' +
                             " " + '\xB3' + std::string(1, dayrec::kTokenEnd);
  std::string headerShown, selectedCell;
  Date loaded, stepped, steppedLoaded;
  events.steps = {
      [&](EventLoop&) {
        auto schedule = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
        EXPECT_EQ(ScheduleStore(*schedule).storeDay("BERG0000", typed, record, nullptr), StoreOutcome::Stored);
        // The date as a user types it: month, day and a two-digit year, then Enter.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d%02d%02d", typed.month(), typed.day(), typed.year() % 100);
        test::whenModal([text = std::string(digits)](QWidget* dialog) {
          std::vector<std::function<void()>> steps;
          for (char c : text) steps.push_back([dialog, c] { test::pressKey(dialog, c); });
          steps.push_back([dialog] { test::pressKey(dialog, key::kEnter); });
          test::inSteps([] { return true; }, steps);
        });
        AppEvent key;
        key.number = ev::kKeyboard;
        key.mp1 = ALT("D");
        key.target = dayBrowse();
        return key;
      },
      [&](EventLoop& loop) {
        loaded = dailyColumn()->date;
        headerShown = staticText(oLocationHeader());
        const MonthSheet& sheet = monthCalendar().sheet;
        if (sheet.selected > 0) selectedCell = DTOC(sheet.cells[size_t(sheet.selected - 1)].date);
        EXPECT_EQ(dailyColumn()->rows[6].key, "C0000001");
        EXPECT_EQ(dayBrowse()->column(2)->data(7), "* C0000001 *");
        SKIPADAY(1);  // "Move +1 Day"
        stepped = currentPosition().Schedule_Date;
        steppedLoaded = dailyColumn()->date;
        return leave(loop);
      },
  };
  DAILYSCHEDULE(nullptr);
  EXPECT_EQ(loaded, typed);
  EXPECT_EQ(headerShown.rfind(DATETOWORDS(typed, true), 0), 0u) << headerShown;
  EXPECT_EQ(selectedCell, DTOC(typed));
  EXPECT_EQ(stepped, stepWorkingDay(typed, 1, settings().Working_Days));
  EXPECT_EQ(steppedLoaded, stepped);
}

// Another station stored the day after this one read it: the break inserted here is not stored,
// and the notice stands over the day view's own window (another station's may stand beside it).
TEST(DailyView, ADayChangedAtAnotherStationIsToldOverTheViewsOwnWindow) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "Location=Main Office;1\r\nBreak=Lunch;60;3\r\nWorkDays=YYYYYYY\r\n"
                                  "NormalOfficeHours=08:00-18:00\r\nTimeOut=0\r\n");
  ScriptedEvents events;
  const Date today = Date::today();
  const std::string T(1, dayrec::kTokenEnd);
  const std::string theirs = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "600" + '\xB3' +
                             "C0000001" + '\xB3' + "1" + '\xB3' + "40" + '\xB3' + '\xB3' + '\xB3' + '\xB3' + '\xB3' +
                             " " + '\xB3' + T;
  std::string stored;
  events.steps = {
      [&](EventLoop& loop) {
        auto schedule = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
        EXPECT_EQ(ScheduleStore(*schedule).storeDay("BERG0000", today, theirs, nullptr), StoreOutcome::Stored);
        start.alerts.clear();
        INSERTBREAK(1);  // the slot menu's first break
        return idle(loop);
      },
      [&](EventLoop& loop) {
        auto schedule = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
        stored = ScheduleStore(*schedule).readDay("BERG0000", today).value_or("(none)");
        return leave(loop);
      },
  };
  DAILYSCHEDULE(nullptr);
  ASSERT_EQ(start.alerts.size(), 1u);
  EXPECT_EQ(start.alerts[0].text.rfind("This Day Was Changed at Another Station!", 0), 0u) << start.alerts[0].text;
  EXPECT_EQ(start.alerts[0].owner, MainWindow.data());
  EXPECT_TRUE(start.alerts[0].overOwner);
  EXPECT_EQ(stored, theirs) << "the other station's day stands";
}

TEST(DailyView, AViewOnlyUserWithLargeFontsAndGroups) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start({"LARGEFONTS"});
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nViewOnly=&Administrator&\r\n"
                   "Person=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nGroup=Partners=BERG,DIAZ\r\n");
  start.data.write("UserData/Tester.CFG", "Vantrel Preferences 1\r\nRestore_View N 2\r\n");
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_TRUE(UseLargeFonts);
  ASSERT_NE(oLocationMenu(), nullptr);
  EXPECT_FALSE(oLocationMenu()->qmenu()->isEnabled());

  QWidget* panel = MainWindow->findChild<QWidget*>("DayPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(currentPos(panel), (Pos{6, 8}));
  EXPECT_EQ(currentSize(panel), (Size{620, 367}));
  ASSERT_NE(oMainBrowser, nullptr);
  // The browse shows whole rows only: its top edge where it was made, its height fitted.
  const int rowHeight = dayBrowse()->verticalHeader()->defaultSectionSize();
  EXPECT_EQ(currentPos(oMainBrowser).y + currentSize(oMainBrowser).h, 10 + 322);
  EXPECT_EQ(currentSize(oMainBrowser).w, 395);
  EXPECT_EQ((currentSize(oMainBrowser).h - 2) % rowHeight, 0);  // whole rows and the two-pixel frame
  EXPECT_GT(currentSize(oMainBrowser).h, 322 - rowHeight);

  // With groups the group button follows the week button.
  const std::map<int, int> places = buttonPlaces();
  EXPECT_EQ(places.at(119), 198);
  EXPECT_EQ(places.at(116), 237);
}

}  // namespace
}  // namespace vt
