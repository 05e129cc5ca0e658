// The group view as the program runs it: chosen from the daily view's File menu in a scratch office
// with stored days, its loop driven by a scripted event source; the member columns and their
// headers, the cursor rules, the buttons, leaving with a member, coming back to another group, a
// day stored by another station, and the header actions read back by an independent dBase reader.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
#include <thread>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "core/xstring.h"
#include "core/qt_text.h"
#include "daily_start.h"
#include "view_script.h"
#include "editing/task/task_editor.h"
#include "platform/gui/widgets.h"
#include "data/auto_refresh.h"
#include "gui_driver.h"
#include "main/startup.h"
#include "menu_race.h"
#include "pdf_text.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/tables/work_area.h"
#include "print/print_job.h"
#include "run_command.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/auto_refresh_columns.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_schedule.h"
#include "views/group/group_parts.h"
#include "views/group/group_schedule.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

std::string dayText(const std::string& stamp, long location, const std::string& entries = "") {
  return dayrec::stampToken(stamp) + T + dayrec::locationToken(location) + T + entries;
}
std::string entry(long start, const std::string& key, long length, const std::string& status = "",
                  const std::string& statusBy = "", const std::string& notes = "") {
  return std::to_string(start) + F + key + F + "1" + F + std::to_string(length) + F + notes + F + F + statusBy + F +
         status + F + " " + F + T;
}

size_t played(const RecordingSoundOutput& sounds, const std::string& wave) {
  const auto all = sounds.played();
  return size_t(std::count(all.begin(), all.end(), wave));
}

using test::keyEvent;
using test::nothing;
// The daily and the group loop's events, one script step per wait.
struct Script : test::ViewScript<GroupViewHooks> {
  Script() : ViewScript(groupViewHooks(), 3) {}
};

Browse* groupGrid() { return GroupWindow ? GroupWindow->findChild<Browse*>("oGroupBrowser") : nullptr; }
ClickStatic* groupButton(int id) {
  return GroupWindow ? GroupWindow->findChild<ClickStatic*>(QStringLiteral("button%1").arg(id)) : nullptr;
}
std::string header(int c) {
  auto* h = GroupWindow->findChild<QLabel*>(QStringLiteral("oColumnHeader%1").arg(c));
  return h ? h->text().toStdString() : "(none)";
}
std::string labelText() {
  auto* l = GroupWindow->findChild<QLabel*>("oGroupNameLabel");
  return l ? l->text().toStdString() : "(none)";
}
// A left click on the cell of browse column `column` (1 the time column) and grid row `row`.
void clickCell(Browse* grid, int column, int row) {
  const QPoint at(grid->columnViewportPosition(column - 1) + 5, grid->rowViewportPosition(row - 1) + 5);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

const char* kOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nPerson=Eva Fox;FOX\r\n"
    "Person=Gus Gray;GRAY\r\nGroup=Front Desk=BERG,DIAZ,FOX\r\nGroup=FOX,GRAY\r\n"
    "Location=1=Main Office;1\r\nLocation=2=Annex;4\r\nLocation=3=Closed Wing;10;Locked\r\nTimeOut=1\r\n"
    "Normal Office Hours = 8:00 - 17:00\r\n";

TEST(GroupView, ChosenFromTheFileMenuItShowsTheMembersAndHandsTheMemberBack) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  Script script;
  const Date monday = Date::fromYmd(2024, 3, 4);

  script.steps.push_back([&](EventLoop&) {
    Menu* file = oFileSystemMenu();
    EXPECT_EQ(file->itemCaption(3), "Group View");
    file->action(3)->trigger();
    EXPECT_EQ(prefs().nCurrentView, 3);
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  // Member B's day: a two-row appointment of a client not on file at 10:00; the group's third
  // member has a day at the Annex.
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  ASSERT_EQ(store.storeDay("DIAZ0000", monday, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("FOX00000", monday, dayText("36001.00", 2), nullptr), StoreOutcome::Stored);
  currentPosition().Schedule_Date = monday;
  nLastPeriod = 4;

  std::map<int, int> places;
  std::vector<int> labelPlace;
  int firstColumn = 0, firstRow = 0, afterDown = 0, afterTimeClick = 0, afterClosedClick = 0;
  std::string title;
  script.steps.push_back([&](EventLoop&) {
    EXPECT_TRUE(GroupWindow->isVisible());
    EXPECT_FALSE(MainWindow->isVisible());
    Browse* grid = groupGrid();
    EXPECT_EQ(grid->columnCount(), 4) << "the time column and three members";
    firstColumn = grid->colPos;
    firstRow = grid->cargo;
    title = GroupWindow->windowTitle().toStdString();
    for (int id : {201, 202, 204, 209, 205, 207, 206, 220, 208, 216, 211, 123, 210, 299})
      if (ClickStatic* b = groupButton(id)) places[id] = currentPos(b->parentWidget()).x;
    EXPECT_EQ(header(1), "Anna Berg\r\n(Main Office)");
    EXPECT_EQ(header(2), "Carl Diaz\r\n(Main Office)");
    EXPECT_EQ(header(3), "Eva Fox\r\n(Annex)");
    EXPECT_EQ(labelText(), "Front Desk");
    // The group's name between the last left button and the quit button: x, y, height, right end.
    auto* label = GroupWindow->findChild<QLabel*>("oGroupNameLabel");
    const Pos at = currentPos(label);
    const Size size = currentSize(label);
    labelPlace = {at.x, at.y, size.h, at.x + size.w};
    // Member B's stored day, with its text and colours, and the row after it free.
    EXPECT_EQ(grid->column(3)->data(7), " Unknown Client #C0000001");
    const auto colours = grid->column(3)->colors(7);
    const ColourPair stored = group::shownColumn(2)->rows[6].colours;
    EXPECT_EQ(colours, (std::pair<long, long>{stored.fg, stored.bg}));
    EXPECT_NE(colours.second, 0) << "an entry is not drawn as a free row";
    EXPECT_EQ(grid->column(3)->colors(9), (std::pair<long, long>{1, 0}));
    EXPECT_EQ(group::shownColumn(3)->location, 2);
    // Down on the entry's first row lands on the row after it.
    group::parts().JUMPTOAPPT(2, 7);
    return keyEvent(key::kDown, grid);
  });
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = groupGrid();
    afterDown = grid->cargo;
    // A click on the time column lands in member column 1 of that row.
    clickCell(grid, 1, grid->cargo - grid->rowPos() + 2);
    afterTimeClick = grid->colPos;
    // A closed row: the cursor moves to the nearest open one.
    ScheduleColumn* first = group::shownColumn(1);
    first->rows[0].closed = first->rows[1].closed = true;
    grid->moveToTop();
    grid->stabilize();
    group::parts().JUMPTOCELL(2, 1);
    clickCell(grid, 2, 1);
    afterClosedClick = grid->cargo;
    // Leave from member C's column at row 5 by the daily view's button.
    group::parts().JUMPTOAPPT(3, 5);
    QTest::mouseClick(groupButton(205), Qt::LeftButton);
    EXPECT_EQ(prefs().nCurrentView, 1);
    return nothing();
  });
  QWidget* shown = GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(shown, GroupWindow.data());
  EXPECT_EQ(firstColumn, 2) << "the first entry stands in member column 1";
  EXPECT_EQ(firstRow, 4) << "at the row the daily view left";
  EXPECT_EQ(title, "  Vantrel Appointment Manager:  Front Desk Schedule for Monday,  March 4, 2024");
  EXPECT_EQ(places[201], 3);
  EXPECT_EQ(places[202], 42);
  EXPECT_EQ(places[204], 81);
  EXPECT_EQ(places[209], 120);
  EXPECT_EQ(places[205], 159);
  EXPECT_EQ(places[211], 393);
  EXPECT_EQ(places[210], 432) << "the administrator's button after the print button";
  EXPECT_EQ(places.count(123), 0u) << "no to-do list in this office";
  EXPECT_EQ(labelPlace, (std::vector<int>{472, 2, 32, places[299] - 3}));
  EXPECT_EQ(afterDown, 9);
  EXPECT_EQ(afterTimeClick, 2);
  EXPECT_EQ(afterClosedClick, 3);
  EXPECT_EQ(currentPosition().Person_Code, "FOX00000") << "the cursor's member";
  EXPECT_EQ(currentPosition().Person_Name, "Eva Fox");
  EXPECT_EQ(nLastPeriod, 5);
  EXPECT_EQ(prefs().nCurrentPerson, 3) << "the person menu ticks that member";

  // The daily view opens on that member and row; the next entry, with D current, shows group 2.
  int dailyRow = 0;
  script.steps.push_back([&](EventLoop&) {
    dailyRow = oMainBrowser ? static_cast<Browse*>(oMainBrowser.data())->cargo : 0;
    currentPosition().Person_Code = "GRAY0000";
    currentPosition().Person_Name = "Gus Gray";
    prefs().nCurrentView = 3;
    return nothing();
  });
  shown = DAILYSCHEDULE(GroupWindow);
  EXPECT_EQ(dailyRow, 5);

  int columns = 0, cursorColumn = 0, total = 0, totalBefore = 0;
  bool secondTicked = false, firstTicked = true;
  std::string title2, label2;
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = groupGrid();
    columns = grid->columnCount();
    cursorColumn = grid->colPos;
    total = grid->column(1)->width + (columns - 1) * grid->column(2)->width;
    title2 = GroupWindow->windowTitle().toStdString();
    label2 = labelText();
    secondTicked = group::parts().groupMenu->isItemChecked(2);
    firstTicked = group::parts().groupMenu->isItemChecked(1);
    prefs().nCurrentView = 1;
    return nothing();
  });
  totalBefore = groupGrid()->column(1)->width + 3 * groupGrid()->column(2)->width;
  GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(prefs().nActiveGroup, 2);
  EXPECT_EQ(columns, 3) << "the time column and two members";
  EXPECT_EQ(cursorColumn, 3) << "D's column";
  EXPECT_EQ(total, totalBefore) << "the grid keeps its width";
  EXPECT_TRUE(secondTicked);
  EXPECT_FALSE(firstTicked);
  EXPECT_EQ(title2, "  Vantrel Appointment Manager:  Group 2 Schedule for Monday,  March 4, 2024");
  EXPECT_EQ(label2, "Group 2 Schedule");
}

// Runs a python3-dbf reader over the data folder's schedule table; each line it prints is
// "person date=what it found".
std::map<std::string, std::string> peerDays(const test::ScratchFolder& data, const std::string& name,
                                            const std::string& script) {
  data.write(name, script);
  const std::string out = test::runCommand("/usr/bin/python3 '" + (data.path() / name).string() + "' '" +
                                           (data.path() / "VTLData.DBF").string() + "'");
  std::map<std::string, std::string> days;
  size_t begin = 0;
  while (begin < out.size()) {
    size_t end = out.find('\n', begin);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(begin, end - begin);
    if (const size_t eq = line.find('='); eq != std::string::npos) days[line.substr(0, eq)] = line.substr(eq + 1);
    begin = end + 1;
  }
  return days;
}

// Each stored day as python3-dbf reads it: person and date, then the location code, "lock" or "-",
// the number of entries and the save stamp.
std::map<std::string, std::string> storedDays(const test::ScratchFolder& data) {
  const std::string script =
      "import dbf,sys\n"
      "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
      "for r in t:\n"
      " s=r.schedule or ''\n"
      " k=[x for x in s.split('\\u00ab') if x]\n"
      " loc=[i for i,x in enumerate(k) if x.startswith('\\u00a3')]\n"
      " code=k[loc[0]][1:] if loc else '?'\n"
      " nxt=k[loc[0]+1] if loc and loc[0]+1<len(k) else ''\n"
      " lock='lock' if nxt=='\\u00dflocked!' else '-'\n"
      " n=len([x for x in k if '\\u2502' in x])\n"
      " print(r.acctid.strip()+' '+r.apptdate+'='+code+' '+lock+' '+str(n)+' '+k[0][1:])\n";
  return peerDays(data, "read_days.py", script);
}

// The background of the column's open free rows (those not closed and without a key).
std::vector<long> freeBackgrounds(const ScheduleColumn& col) {
  std::vector<long> backgrounds;
  for (const SlotRecord& r : col.rows)
    if (r.key.empty() && !r.closed) backgrounds.push_back(r.colours.bg);
  std::sort(backgrounds.begin(), backgrounds.end());
  backgrounds.erase(std::unique(backgrounds.begin(), backgrounds.end()), backgrounds.end());
  return backgrounds;
}

TEST(GroupView, HeadersLockLocateClearAndPrintAMembersDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  const std::filesystem::path pdf = start.own.path() / "printed.pdf";
  ::setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  Script script;
  const Date monday = Date::fromYmd(2024, 3, 4);
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 3;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  ASSERT_EQ(store.storeDay("DIAZ0000", monday, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  currentPosition().Schedule_Date = monday;

  std::map<std::string, std::string> locked, unlocked, relocated, stale, cleared;
  std::vector<long> lockedFree, unlockedFree, relocatedFree;
  int lockStatus = -1, staleLocation = 0;
  bool movesAtLockedLocation = false, movesOnLockedDay = true;
  size_t staleAlerts = 0;
  std::string printedPerson, printedText;
  const std::string b = "DIAZ0000 20240304";
  script.steps.push_back([&](EventLoop&) {
    ClickStatic* header = group::parts().headers.headers[1];
    group::parts().ALTHEADERACTION(header, 1);
    locked = storedDays(start.data);
    lockedFree = freeBackgrounds(*group::shownColumn(2));
    group::parts().ALTHEADERACTION(header, 1);
    unlocked = storedDays(start.data);
    unlockedFree = freeBackgrounds(*group::shownColumn(2));
    // A locked location: no client appointments, free rows drawn as closed.
    group::parts().JUMPTOCELL(3);
    group::parts().SELECTLOCATION(header, 3);
    relocated = storedDays(start.data);
    relocatedFree = freeBackgrounds(*group::shownColumn(2));
    lockStatus = group::parts().LOCKSTATUS(2);
    // The appointment already on the day moves up there; not once the day is locked.
    group::parts().JUMPTOAPPT(2, 7);
    movesAtLockedLocation = group::OKTOMOVE(2);
    group::shownColumn(2)->dayLocked = true;
    movesOnLockedDay = group::OKTOMOVE(2);
    group::shownColumn(2)->dayLocked = false;
    // Another station stores the day meanwhile: a location chosen now is told and not written.
    EXPECT_EQ(store.storeDay("DIAZ0000", monday, dayText("37000.00", 1, entry(480, "C0000002", 20)), nullptr),
              StoreOutcome::Stored);
    const size_t alertsBefore = start.alerts.size();
    group::parts().SELECTLOCATION(header, 2);
    staleAlerts = start.alerts.size() - alertsBefore;
    stale = storedDays(start.data);
    staleLocation = group::shownColumn(2)->location;
    // The member's day summary, printed from the header; the member becomes current.
    group::parts().ALTHEADERACTION(header, 2.5);
    printedPerson = currentPosition().Person_Code;
    if (std::filesystem::exists(pdf)) printedText = test::pdfText(pdf);
    // "Clear Entire Day", answered "Yes".
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    group::parts().ALTHEADERACTION(header, 1);
    group::parts().ALTHEADERACTION(header, 3);
    cleared = storedDays(start.data);
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  ::unsetenv("VT_PRINT_PDF");

  EXPECT_EQ(locked[b].substr(0, 9), "1 lock 1 ") << "the lock token after the location token";
  EXPECT_EQ(lockedFree, (std::vector<long>{-2}));
  EXPECT_EQ(unlocked[b].substr(0, 6), "1 - 1 ");
  EXPECT_EQ(unlockedFree, (std::vector<long>{0}));
  EXPECT_EQ(relocated[b].substr(0, 6), "3 - 1 ");
  EXPECT_EQ(relocatedFree, (std::vector<long>{-2}));
  EXPECT_EQ(lockStatus, 1);
  EXPECT_TRUE(movesAtLockedLocation);
  EXPECT_FALSE(movesOnLockedDay);
  EXPECT_EQ(staleAlerts, 1u);
  EXPECT_EQ(stale[b], "1 - 1 37000.00") << "nothing written over the other station's day";
  EXPECT_EQ(staleLocation, 1) << "the day shown as stored";
  EXPECT_EQ(cleared[b].substr(0, 6), "1 - 0 ") << "empty and unlocked, at its location";
  EXPECT_EQ(printedPerson, "DIAZ0000");
  EXPECT_NE(printedText.find("Carl Diaz"), std::string::npos) << printedText;
}

TEST(GroupView, AnotherStationsDayShowsWithinTheRefreshTimeOut) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  Script script;
  const Date monday = Date::fromYmd(2024, 3, 4);
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 3;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  currentPosition().Schedule_Date = monday;

  uint64_t parsed = 0, parsedUnchanged = 0;
  size_t crickets = 0, cricketsUnchanged = 0;
  bool shownInTime = false;
  script.steps.push_back([&](EventLoop& loop) {
    ColumnRefresher* refresher = theColumnRefresher();
    EXPECT_NE(refresher, nullptr);
    if (!refresher) {
      prefs().nCurrentView = 1;
      return nothing();
    }
    const uint64_t before = refresher->daysParsed();
    const size_t cricketsBefore = played(*start.sounds, "Cricket.Wav");
    EXPECT_EQ(store.storeDay("FOX00000", monday, dayText("40000.00", 1, entry(520, "C0000003", 20)), nullptr),
              StoreOutcome::Stored);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (group::shownColumn(3)->rows[2].key != "C0000003" && std::chrono::steady_clock::now() < until) loop.next(5);
    shownInTime = group::shownColumn(3)->rows[2].key == "C0000003";
    parsed = refresher->daysParsed() - before;
    crickets = played(*start.sounds, "Cricket.Wav") - cricketsBefore;
    // Two more refresh passes over the unchanged group (each reads the three members' days):
    // nothing parsed, nothing played.
    const uint64_t after = refresher->daysParsed();
    const uint64_t readBefore = refresher->daysRead();
    const size_t cricketsAfter = played(*start.sounds, "Cricket.Wav");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (refresher->daysRead() < readBefore + 6 && std::chrono::steady_clock::now() < limit) loop.next(5);
    EXPECT_GE(refresher->daysRead(), readBefore + 6);
    parsedUnchanged = refresher->daysParsed() - after;
    cricketsUnchanged = played(*start.sounds, "Cricket.Wav") - cricketsAfter;
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  EXPECT_TRUE(shownInTime);
  EXPECT_EQ(parsed, 1u) << "only the changed day is parsed";
  EXPECT_EQ(crickets, 1u);
  EXPECT_EQ(parsedUnchanged, 0u);
  EXPECT_EQ(cricketsUnchanged, 0u);
}

TEST(GroupView, TwentyMembersAndAPersonInNoGroup) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  std::string office = "SystemAdministrator=&Administrator&\r\nGroupMaximum=20\r\n";
  std::string members;
  for (int i = 1; i <= 21; ++i) {
    const std::string code = "P" + std::to_string(100 + i);
    office += "Person=Person " + std::to_string(i) + ";" + code + "\r\n";
    if (i <= 20) members += (members.empty() ? "" : ",") + code;
  }
  office += "Group=All Twenty=" + members + "\r\nGroup=P101,P102\r\nLocation=1=Main Office;1\r\n"
            "Normal Office Hours = 8:00 - 17:00\r\n";
  start.data.write("Vantrel.Ini", office);
  Script script;
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 3;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  currentPosition().Schedule_Date = Date::fromYmd(2024, 3, 4);

  int columns = 0, narrowest = 0, lastHeaderRight = 0, frameWidth = 0;
  bool lastHeaderShown = false;
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = groupGrid();
    columns = grid->columnCount();
    narrowest = grid->column(2)->width;
    ClickStatic* last = group::parts().headers.headers[19];
    lastHeaderShown = last->parentWidget()->isVisible();
    lastHeaderRight = currentPos(last->parentWidget()).x + currentSize(last->parentWidget()).w;
    frameWidth = currentSize(group::parts().frame).w;
    // Every member's column and header answers at the last one too.
    group::parts().JUMPTOCELL(21);
    group::parts().ALTHEADERACTION(last, 1);
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(columns, 21);
  EXPECT_GT(narrowest, 0);
  EXPECT_TRUE(lastHeaderShown);
  EXPECT_LE(lastHeaderRight, frameWidth - 22) << "the last header ends before the spacer";
  EXPECT_TRUE(group::shownColumn(20)->dayLocked);

  // A person in no group: group 1 with its first member, who becomes the current person.
  currentPosition().Person_Code = "P1210000";
  currentPosition().Person_Name = "Person 21";
  prefs().nCurrentView = 3;
  const size_t clinks = played(*start.sounds, "Update.Wav");
  int active = 0;
  script.steps.push_back([&](EventLoop&) {
    active = prefs().nActiveGroup;
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  EXPECT_EQ(active, 1);
  EXPECT_EQ(currentPosition().Person_Code, "P1010000");
  EXPECT_EQ(currentPosition().Person_Name, "Person 1");
  EXPECT_GT(played(*start.sounds, "Update.Wav"), clinks);
}

// The key `code` on member column c's row, as the group's loop takes it.
AppEvent pressOn(int c, int row, int code) {
  group::parts().JUMPTOAPPT(c, row);
  return keyEvent(code, groupGrid());
}

// A scratch office of three members whose daily view goes straight on to the group view.
// The days the tests store are Monday 4 March 2024's, through another station's handle.
struct GroupOffice {
  test::DailyStart start;
  Script script;
  std::unique_ptr<tables::WorkArea> otherArea;
  std::unique_ptr<ScheduleStore> other;
  GroupOffice() {
    start.data.write("Vantrel.Ini", kOffice);
    script.steps.push_back([](EventLoop&) {
      prefs().nCurrentView = 3;
      return nothing();
    });
  }
  // The daily view started (its first wait is the script's first step); the other station's store.
  ScheduleStore& started() {
    DAILYSCHEDULE(nullptr);
    otherArea = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
    other = std::make_unique<ScheduleStore>(*otherArea);
    currentPosition().Schedule_Date = Date::fromYmd(2024, 3, 4);
    return *other;
  }
};

// Each stored day's entries as python3-dbf reads them: "person date" -> "start:key/length ...".
std::map<std::string, std::string> storedEntries(const test::ScratchFolder& data) {
  const std::string script =
      "import dbf,sys\n"
      "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
      "for r in t:\n"
      " s=r.schedule or ''\n"
      " e=[x.split('\\u2502') for x in s.split('\\u00ab') if '\\u2502' in x]\n"
      " print(r.acctid.strip()+' '+r.apptdate+'='+' '.join(f[0]+':'+f[1]+'/'+f[3] for f in e))\n";
  return peerDays(data, "read_entries.py", script);
}

// Member column c's entries as the grid holds them, in the form storedEntries gives.
std::string shownEntries(int c) {
  std::string out;
  const ScheduleColumn* col = group::shownColumn(c);
  for (size_t r = 0; r < col->rows.size(); ++r)
    if (col->rows[r].length > 0)
      out += (out.empty() ? "" : " ") + std::to_string(480 + 20 * long(r)) + ":" + col->rows[r].key + "/" +
             std::to_string(col->rows[r].length);
  return out;
}

// Copy in member A's column, paste into member B's, move down, lengthen, clear: after each key B's
// stored day (read by python3-dbf) holds what the grid shows, A's day is never touched, and another
// station showing B's day (a process of its own, reloading it every `Refresh_TimeOut` second as the
// refresh does) shows each step.
TEST(GroupView, EntriesAreCopiedBetweenMembersMovedLengthenedAndClearedThroughTheKeys) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  GroupOffice office;
  auto& [start, script, otherArea, other] = office;
  ScheduleStore& store = office.started();
  const Date monday = currentPosition().Schedule_Date;
  ASSERT_EQ(store.storeDay("BERG0000", monday, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("DIAZ0000", monday, dayText("36001.00", 1), nullptr), StoreOutcome::Stored);
  settingsForUpdate().Confirm_Deletes = true;

  const std::string a = "BERG0000 20240304", b = "DIAZ0000 20240304";
  std::string aBefore;
  std::vector<std::string> bStored, bShown, aStored;
  std::vector<int> cursorRows;
  // The other station's lines: B's day as it shows it, one line when loaded and one per change seen.
  const std::string watched = (start.own.path() / "watched.txt").string();
  auto watchedLines = [&] {
    std::vector<std::string> lines;
    std::ifstream in(watched);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  auto seenByTheOtherStation = [&](size_t lines) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (watchedLines().size() < lines && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  std::thread station([&] {
    test::runCommand(std::string("'") + VT_REFRESH_STATION + "' '" + start.data.path().string() +
                     "' DIAZ0000 20240304 watch 1 '" + watched + "'");
  });
  seenByTheOtherStation(1);
  std::vector<double> secondsToShow;
  auto record = [&] {
    const auto days = storedEntries(start.data);
    bStored.push_back(days.count(b) ? days.at(b) : "(none)");
    aStored.push_back(days.count(a) ? days.at(a) : "(none)");
    bShown.push_back(shownEntries(2));
    cursorRows.push_back(groupGrid()->cargo);
    const auto stored = std::chrono::steady_clock::now();
    seenByTheOtherStation(bStored.size() + 1);
    secondsToShow.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - stored).count());
  };
  script.steps.push_back([&](EventLoop&) {
    aBefore = storedEntries(start.data)[a];
    return pressOn(1, 7, CTRL("C"));
  });
  script.steps.push_back([&](EventLoop&) {
    return pressOn(2, 13, CTRL("V"));
  });
  script.steps.push_back([&](EventLoop&) {
    record();
    return keyEvent(key::kCtrl + key::kDown, groupGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    record();
    return keyEvent(key::kAlt + key::kDown, groupGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    record();
    commonServices().isConfirmed = [&](const ConfirmRequest& r) {
      start.questions.push_back(r);
      return true;
    };
    return keyEvent(key::kDelete, groupGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    record();
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  std::ofstream(watched + ".stop") << "stop\n";
  station.join();

  EXPECT_EQ(aBefore, "600:C0000001/40");
  ASSERT_EQ(bStored.size(), 4u);
  EXPECT_EQ(bStored, (std::vector<std::string>{"720:C0000001/40", "740:C0000001/40", "740:C0000001/60", ""}));
  EXPECT_EQ(bShown, bStored) << "the grid shows what is stored";
  EXPECT_EQ(cursorRows, (std::vector<int>{13, 14, 14, 14})) << "the cursor follows the moved entry";
  for (const std::string& stored : aStored) EXPECT_EQ(stored, aBefore) << "member A's day untouched";
  ASSERT_EQ(start.questions.size(), 1u);
  EXPECT_EQ(start.questions[0].text, "Are You Sure You Want to|Clear this Appointment?");
  std::vector<std::string> seen = watchedLines();
  EXPECT_EQ(seen, (std::vector<std::string>{"", bStored[0], bStored[1], bStored[2], bStored[3]}))
      << "the other station shows each step";
  // It reloads every second: each step shows at its next reload (a loaded machine given its slack).
  for (double s : secondsToShow) EXPECT_LT(s, 1.0 + 4.0);
}

// Two stations on member B's day: the group view moves an entry while another station, a process of
// its own, clears another one. Whichever store comes second finds the day changed: it is refused,
// told, and the day shown as stored, and the next try is stored. Nothing is lost in silence.
TEST(GroupView, AMoveAndAClearAtAnotherStationOnOneDayAreBothStoredOrTheRefusedOneIsTold) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  GroupOffice office;
  auto& [start, script, otherArea, other] = office;
  ScheduleStore& store = office.started();
  const Date monday = currentPosition().Schedule_Date;
  ASSERT_EQ(store.storeDay("DIAZ0000", monday,
                           dayText("36001.00", 1,
                                   entry(600, "C0000001", 40) + entry(720, "C0000002", 40) + entry(840, "C0000003", 20)),
                           nullptr),
            StoreOutcome::Stored);

  const std::string b = "DIAZ0000 20240304";
  const std::string go = (start.own.path() / "go").string();
  auto station = [&](const std::string& args) {
    return std::string("'") + VT_REFRESH_STATION + "' '" + start.data.path().string() + "' DIAZ0000 20240304 clear " +
           args;
  };
  std::vector<std::string> stored, shown;
  auto record = [&] {
    stored.push_back(storedEntries(start.data)[b]);
    shown.push_back(shownEntries(2));
  };
  std::string first, second;
  int firstStatus = -1, secondStatus = -1;
  bool loaded = false;
  std::vector<std::string> toldAfterMove;
  std::thread worker;

  // The station loads B's day and waits; the group view moves the 10:00 entry down a row.
  script.steps.push_back([&](EventLoop&) {
    worker = std::thread([&] { first = test::runCommand(station("720 '" + go + "'"), &firstStatus); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(go + ".loaded") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loaded = std::filesystem::exists(go + ".loaded");
    return pressOn(2, 7, key::kCtrl + key::kDown);
  });
  // The station clears the 12:00 entry: its store finds the day changed by the move.
  script.steps.push_back([&](EventLoop&) {
    record();
    std::ofstream(go) << "go\n";
    worker.join();
    record();
    // Now the station clears the 14:00 entry while the group view still shows it, and the group
    // view moves the 10:20 entry down again: its store finds the day changed.
    second = test::runCommand(station("840"), &secondStatus);
    start.alerts.clear();
    return pressOn(2, 8, key::kCtrl + key::kDown);
  });
  script.steps.push_back([&](EventLoop&) {
    for (const AlertRequest& a : start.alerts) toldAfterMove.push_back(a.text);
    record();
    return keyEvent(key::kCtrl + key::kDown, groupGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    record();
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  if (worker.joinable()) worker.join();

  EXPECT_TRUE(loaded);
  EXPECT_EQ(first, "refused: " + std::string(kDayChangedElsewhereText) + "\nstored\n") << "told, reloaded, cleared again";
  EXPECT_EQ(firstStatus, 0);
  EXPECT_EQ(second, "stored\n");
  EXPECT_EQ(toldAfterMove, (std::vector<std::string>{std::string(kDayChangedElsewhereText)}));
  EXPECT_EQ(stored, (std::vector<std::string>{"620:C0000001/40 720:C0000002/40 840:C0000003/20",
                                              "620:C0000001/40 840:C0000003/20", "620:C0000001/40",
                                              "640:C0000001/40"}));
  EXPECT_EQ(shown[2], stored[2]) << "the refused move's column shown as stored";
  EXPECT_EQ(shown[3], stored[3]);
}

// ---- The slot menu, the find, the Print menu and the calendar export of the group ----

const char* kMenuOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nPerson=Eva Fox;FOX\r\n"
    "Person=Gus Gray;GRAY\r\nPerson=Hal Hill;HILL\r\nPerson=Ivy Ink;INK\r\nGroup=Front Desk=BERG,DIAZ,FOX\r\n"
    "Group=FOX,GRAY\r\nGroup=Back Room=GRAY,HILL\r\nLocation=1=Main Office;1\r\nBreak=Lunch;60;3\r\n"
    "Normal Office Hours = 8:00 - 17:00\r\n";

QWidget* shownWindow(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

// Records the entries of the next pop-up menu and closes it.
void recordNextPopUp(std::vector<std::string>& entries) {
  test::whenReady([] { return QApplication::activePopupWidget() != nullptr; },
                  [&entries] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    for (QAction* a : menu->actions()) entries.push_back(a->isSeparator() ? "" : a->text().toStdString());
                    menu->close();
                  });
}

const MenuItemModel* itemOf(const MenuModel& m, const std::string& caption) {
  const MenuItemModel* i = m.item(caption);
  EXPECT_NE(i, nullptr) << caption;
  return i;
}

// The daily view started in the menu office with the group view chosen next, the named
// operations installed, Monday 4 March 2024 shown, and these days stored by a second station.
std::unique_ptr<tables::WorkArea> startGroupOffice(test::DailyStart& start, Script& script,
                                                   const std::map<std::string, std::string>& days) {
  start.data.write("Vantrel.Ini", kMenuOffice);
  script.steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 3;
    return nothing();
  });
  installCommonOperations();
  DAILYSCHEDULE(nullptr);
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  const Date monday = Date::fromYmd(2024, 3, 4);
  for (const auto& [person, text] : days)
    EXPECT_EQ(store.storeDay(person, monday, text, nullptr), StoreOutcome::Stored) << person;
  currentPosition().Schedule_Date = monday;
  return other;
}

// Right presses on the member grid: the time column, a closed row, an entry's second row, Shift;
// the items insert a break into member B's day and repeat it weekly, and an item chosen after the
// cursor moved acts on the member and row it was built for.
TEST(GroupView, SlotMenuActsOnThePressedMembersDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  Script script;
  const Date monday = Date::fromYmd(2024, 3, 4);
  auto other = startGroupOffice(start, script,
                                {{"BERG0000", dayText("36000.00", 1, entry(700, "C0000002", 20))},
                                 {"DIAZ0000", dayText("36001.00", 1, entry(600, "C0000001", 60))}});
  settingsForUpdate().Confirm_Deletes = true;
  const std::string a = "BERG0000 20240304", b = "DIAZ0000 20240304";

  std::vector<std::string> sounds, popUp, expected, weekly;
  int timeRow = 0, timeColumn = 0, closedRow = 0, secondRowCargo = 0;
  std::string personAfterDismiss, nameAfterDismiss, bWithBreak, bCleared, aAfter, trail;
  std::vector<AlertRequest> shiftAlerts, clientAlerts;
  bool resultsShown = false;
  script.steps.push_back([&](EventLoop&) {
    Browse* grid = groupGrid();
    group::parts().JUMPTOAPPT(1, 6);
    start.sounds->clear();
    dailyOperationTrail().clear();
    group::SLOTOPTIONS({5, 5}, 0, 9, false);
    sounds = start.sounds->played();
    timeRow = grid->cargo;
    timeColumn = grid->colPos;
    // A closed row: the cursor on the nearest open row, no menu.
    ScheduleColumn* first = group::shownColumn(1);
    first->rows[0].closed = first->rows[1].closed = true;
    group::SLOTOPTIONS({5, 5}, 1, 1, false);
    closedRow = grid->cargo;
    // The second row of B's three-row entry: the entry's menu, dismissed; B is the current person.
    currentPosition().Person_Code = "BERG0000";
    currentPosition().Person_Name = "Anna Berg";
    group::parts().JUMPTOAPPT(2, 7);
    expected = group::groupSlotMenu(2).captions();
    group::parts().JUMPTOAPPT(1, 3);
    recordNextPopUp(popUp);
    group::SLOTOPTIONS({40, 40}, 2, 8, false);
    secondRowCargo = grid->cargo;
    personAfterDismiss = currentPosition().Person_Code;
    nameAfterDismiss = currentPosition().Person_Name;
    // Shift on a booked row: the client data of a client not on file, no menu.
    start.alerts.clear();
    group::SLOTOPTIONS({40, 40}, 2, 7, true);
    shiftAlerts = start.alerts;
    // A client item on a client not on file answers with the alert.
    start.alerts.clear();
    itemOf(group::groupSlotMenu(2), "Print Client Information\t[Ctrl\xFAP]")->action();
    clientAlerts = start.alerts;

    // A free row of B: Insert Lunch; then its forward submenu, Weekly, 1 Month (its question
    // answered yes).
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    group::parts().JUMPTOAPPT(2, 13);
    itemOf(group::groupSlotMenu(2), "Insert Lunch")->action();
    bWithBreak = storedEntries(start.data)[b];
    const MenuModel lunch = group::groupSlotMenu(2);
    const MenuItemModel* forward = itemOf(lunch, "Schedule Lunch Forward");
    const MenuItemModel* week = forward ? forward->sub->item("Weekly") : nullptr;
    if (week) {
      test::whenReady([] { return shownWindow("RepeatResults") != nullptr; },
                      [&resultsShown] {
                        resultsShown = true;
                        shownWindow("RepeatResults")->findChild<QPushButton*>("oOK")->click();
                      });
      dailyOperationTrail().clear();
      itemOf(*week->sub, "1 Month")->action();
      trail = dailyOperationTrail().empty() ? "" : dailyOperationTrail().front();
      const auto days = storedEntries(start.data);
      for (int w = 1; w <= 5; ++w) {
        const std::string key = "DIAZ0000 " + DTOS(monday + 7 * w);
        weekly.push_back(days.count(key) ? days.at(key) : "(none)");
      }
    }
    // The lunch's Clear chosen after the cursor went to member A: B's lunch is cleared.
    group::parts().JUMPTOAPPT(1, 3);
    itemOf(lunch, "Clear Lunch\t[Delete]")->action();
    const auto days = storedEntries(start.data);
    bCleared = days.at(b);
    aAfter = days.at(a);
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);

  EXPECT_EQ(sounds, (std::vector<std::string>{"Ding.Wav"})) << "the time column only dings";
  EXPECT_EQ(timeColumn, 2);
  EXPECT_EQ(timeRow, 6) << "and the cursor stays";
  EXPECT_EQ(closedRow, 3);
  EXPECT_EQ(secondRowCargo, 7) << "the entry's first row";
  std::vector<std::string> expectedShown;
  for (const std::string& caption : expected) expectedShown.push_back(toQt(caption).toStdString());
  EXPECT_EQ(popUp, expectedShown);
  EXPECT_EQ(popUp.empty() ? "" : popUp[0], "Edit Appointment\t[Enter]");
  EXPECT_EQ(personAfterDismiss, "DIAZ0000");
  EXPECT_EQ(nameAfterDismiss, "Carl Diaz") << "the name goes with the code";
  ASSERT_EQ(shiftAlerts.size(), 1u);
  EXPECT_EQ(shiftAlerts[0].owner, GroupWindow.data());
  ASSERT_EQ(clientAlerts.size(), 1u);
  EXPECT_EQ(clientAlerts[0].text, "Can't Locate Record for Client #C0000001");
  EXPECT_EQ(bWithBreak, "600:C0000001/60 720:%Break01/60");
  EXPECT_TRUE(resultsShown) << ::testing::PrintToString(start.alerts.empty() ? "" : start.alerts.back().text);
  EXPECT_EQ(trail, "SCHEDULEFORWARD(13, %Break01, 20240304, 1, 7, 4, 1 Month, 3, 2)");
  EXPECT_EQ(weekly, (std::vector<std::string>{"720:%Break01/60", "720:%Break01/60", "720:%Break01/60",
                                              "720:%Break01/60", "(none)"}));
  EXPECT_EQ(bCleared, "600:C0000001/60");
  EXPECT_EQ(aAfter, "700:C0000002/20") << "member A's day untouched";
  EXPECT_EQ(currentPosition().Person_Code, "DIAZ0000");
}

// Find from the group: a hit in a group of its own switches to it; a hit on a person in no group
// whistles and changes nothing; a hit on the shown day reloads nothing; no matching row: row 1.
TEST(GroupView, FindJumpsToTheGroupShowingTheHitsPerson) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  Script script;
  const Date monday = Date::fromYmd(2024, 3, 4), tuesday = monday + 1;
  auto other = startGroupOffice(start, script, {});
  ScheduleStore store(*other);
  ASSERT_EQ(store.storeDay("HILL0000", tuesday,
                           dayText("36000.00", 1, entry(640, "C0000009", 20) + entry(700, "C0000002", 20)), nullptr),
            StoreOutcome::Stored);
  struct Hit {
    Date date;
    std::string code, name, client;
  } hit;
  setDailyOperation("FINDAPPOINTMENTS", [&hit](const OperationArgs&, std::string* client) {
    if (hit.code.empty()) return false;  // the search closed without a jump
    CurrentPosition& pos = currentPosition();
    pos.Schedule_Date = hit.date;
    pos.Person_Code = hit.code;
    pos.Person_Name = hit.name;
    if (client) *client = hit.client;
    return true;
  });
  struct Seen {
    int group, colPos, row;
    Date date;
    std::string code, name, label;
    size_t whistles, dings;
  };
  std::vector<Seen> seen;
  std::string hillBefore, hillAfterFind, hillAfterReload;
  auto find = [&](Hit h) {
    hit = h;
    start.sounds->clear();
    group::GROUPBUTTONMANAGER(group::parts().buttons.find, "");
    const CurrentPosition& pos = currentPosition();
    seen.push_back({prefs().nActiveGroup, groupGrid()->colPos, groupGrid()->cargo, pos.Schedule_Date, pos.Person_Code,
                    pos.Person_Name, labelText(), played(*start.sounds, "Whistle.Wav"),
                    played(*start.sounds, "Ding.Wav")});
  };
  auto hillKeys = [] {
    std::string keys;
    for (const SlotRecord& r : group::shownColumn(2)->rows)
      if (r.length > 0) keys += r.key + " ";
    return keys;
  };
  script.steps.push_back([&](EventLoop&) {
    currentPosition().Person_Code = "BERG0000";
    currentPosition().Person_Name = "Anna Berg";
    find({tuesday, "HILL0000", "Hal Hill", "C0000002"});
    find({tuesday + 7, "INK00000", "Ivy Ink", "C0000002"});
    find({});
    // Another station changes Hal Hill's shown day; a hit on the shown day does not read it.
    RefreshPaused paused;
    hillBefore = hillKeys();
    EXPECT_EQ(store.storeDay("HILL0000", tuesday, dayText("36002.00", 1, entry(800, "C0000003", 20)), nullptr),
              StoreOutcome::Stored);
    find({tuesday, "GRAY0000", "Gus Gray", "C0000002"});
    hillAfterFind = hillKeys();
    group::LOADGROUPSCHEDULE(1);
    hillAfterReload = hillKeys();
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);

  ASSERT_EQ(seen.size(), 4u);
  // Group 3 made active, its day loaded, the cursor on the client's first entry in Hal's column.
  EXPECT_EQ(seen[0].group, 3);
  EXPECT_EQ(seen[0].label, "Back Room");
  EXPECT_EQ(seen[0].colPos, 3);
  EXPECT_EQ(seen[0].row, 12);
  EXPECT_EQ(seen[0].date, tuesday);
  EXPECT_EQ(seen[0].dings, 1u);
  // In no group: a whistle; date, person and view as they were.
  EXPECT_EQ(seen[1].whistles, 1u);
  EXPECT_EQ(seen[1].date, tuesday);
  EXPECT_EQ(seen[1].code, "HILL0000");
  EXPECT_EQ(seen[1].name, "Hal Hill");
  EXPECT_EQ(seen[1].group, 3);
  EXPECT_EQ(seen[1].colPos, 3);
  EXPECT_EQ(seen[1].row, 12);
  // A search closed without a jump changes nothing and makes no sound of its own.
  EXPECT_EQ(std::tie(seen[2].group, seen[2].colPos, seen[2].row, seen[2].date, seen[2].code),
            std::tie(seen[1].group, seen[1].colPos, seen[1].row, seen[1].date, seen[1].code));
  EXPECT_EQ(seen[2].whistles + seen[2].dings, 0u);
  // The shown day: nothing read again; Gus Gray's column without the client: row 1.
  EXPECT_EQ(seen[3].colPos, 2);
  EXPECT_EQ(seen[3].row, 1);
  EXPECT_EQ(hillBefore, "C0000009 C0000002 ");
  EXPECT_EQ(hillAfterFind, hillBefore);
  EXPECT_EQ(hillAfterReload, "C0000003 ") << "the change was there to be read";
}

// The group's Print menu by the settings; its day sheet of the cursor's member; the calendar
// export of that member from the File menu; the print button's right press on a timer.
TEST(GroupView, PrintMenuCalendarExportAndPrintingPreview) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  const std::filesystem::path pdf = start.own.path() / "printed.pdf";
  ::setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  Script script;
  auto other = startGroupOffice(start, script,
                                {{"BERG0000", dayText("36000.00", 1, entry(700, "C0000002", 20))},
                                 {"FOX00000", dayText("36001.00", 1, entry(600, "C0000001", 40))}});

  using V = std::vector<std::string>;
  std::map<std::string, V> menus;
  std::string sheet, calendar, personAfterPrint, nameAfterPrint, personAfterExport;
  bool previewShown = false, previewHidden = false, restarted = false;
  script.steps.push_back([&](EventLoop&) {
    Settings s = settings();
    MenuFacts f = MenuFacts::current();
    f.settings = &s;
    f.today = Date::fromYmd(2024, 12, 9);
    s.cClientLabel = "Patient";
    s.PrintBirthdayReminders = true;
    s.IsSystemAdmin = true;
    menus["admin"] = group::groupPrintMenuModel(f).captions();
    s.IsSystemAdmin = false;
    menus["user"] = group::groupPrintMenuModel(f).captions();
    s.IsSystemAdmin = true;
    s.aEMailField.pictureSet = true;
    menus["picture"] = group::groupPrintMenuModel(f).captions();

    // The day sheet of the cursor's member (Eva Fox), who stays current.
    group::parts().JUMPTOAPPT(3, 7);
    group::groupPrintMenuModel(MenuFacts::current()).item("Print Daily Schedule")->action();
    sheet = test::pdfText(pdf);
    personAfterPrint = currentPosition().Person_Code;
    nameAfterPrint = currentPosition().Person_Name;

    // The File menu's calendar export in the group view: the cursor's member (Anna Berg).
    settingsForUpdate().lPDAExport = true;
    const std::filesystem::path vcs = start.own.path() / "member.VCS";
    saveFileDialogAnswer() = [vcs](const SaveFileRequest&) { return std::optional<std::filesystem::path>(vcs); };
    test::whenModal([](QWidget* box) { test::clickButton(box, "~Start"); });
    group::parts().JUMPTOAPPT(1, 12);
    dataExchangeMenuModel(MenuFacts::current()).item("Export Schedule Events to VCal File")->action();
    calendar = test::ScratchFolder::read(vcs);
    personAfterExport = currentPosition().Person_Code;
    saveFileDialogAnswer() = {};

    // The print button's right press: the indicator on a timer that a second press restarts.
    ClickStatic* print = group::parts().buttons.print;
    group::GROUPRBUTTONMANAGER(print, {5, 5});
    auto* timer = GroupWindow->findChild<QTimer*>("oPrintPreviewTimer");
    previewShown = printingIndicator().frame && printingIndicator().frame->isVisible() && timer && timer->isActive();
    groupViewHooks().printPreviewMs = 30;
    group::GROUPRBUTTONMANAGER(print, {5, 5});
    restarted = timer && timer->isActive() && timer->interval() == 30;
    for (int i = 0; i < 500 && printingIndicator().frame && printingIndicator().frame->isVisible(); ++i)
      test::pump(10);
    previewHidden = !printingIndicator().frame || !printingIndicator().frame->isVisible();
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
  ::unsetenv("VT_PRINT_PDF");

  const std::string mail = "Send E\xFAMail Reminders";
  const V head{"Print Group Schedule", "Print Daily Schedule", "Print Daily Summary", "Print Patient Information", "",
               "Print Mailing Labels (All Patients)", "Print Mailing Labels (One Patient)", "Print Postcard Reminders"};
  auto with = [&head](V tail) {
    V all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  EXPECT_EQ(menus["admin"], with({mail, "Broadcast a Message to Patients", "Generate Appointment Mail Merge File",
                                  "Generate January Birthday File"}));
  EXPECT_EQ(menus["user"], with({mail, "Generate Appointment Mail Merge File", "Generate January Birthday File"}));
  EXPECT_EQ(menus["picture"], with({"Generate Appointment Mail Merge File", "Generate January Birthday File"}))
      << "a custom e-mail picture takes both e-mail items, for administrators too";
  EXPECT_NE(sheet.find("Eva Fox"), std::string::npos) << sheet;
  EXPECT_EQ(sheet.find("Anna Berg"), std::string::npos) << sheet;
  EXPECT_EQ(personAfterPrint, "FOX00000");
  EXPECT_EQ(nameAfterPrint, "Eva Fox");
  EXPECT_NE(calendar.find("DTSTART:20240304T114000"), std::string::npos) << calendar;
  EXPECT_EQ(calendar.find("DTSTART:20240304T100000"), std::string::npos) << "not Eva Fox's entry\n" << calendar;
  EXPECT_EQ(personAfterExport, "BERG0000");
  EXPECT_TRUE(previewShown);
  EXPECT_TRUE(restarted);
  EXPECT_TRUE(previewHidden);
  groupViewHooks() = {};
}

// A task for the whole group from member B's cursor cell, through the task editor on the group
// window: from member A, rows taken in members B and C whistle, put the cursor on B's entry and
// write nothing;
// then the editor's group title, every member's stored day (python3-dbf) holds the task on the
// same rows, the grid shows it, one ding. Under a real display with VT_SCREENSHOT_DIR set, the
// editor over the group window is saved as a picture.
TEST(GroupView, AGroupTaskFromTheEditorIsStoredInEveryMembersDay) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  GroupOffice office;
  auto& [start, script, otherArea, other] = office;
  installCommonOperations();  // the editors and the group's columns for them
  ScheduleStore& store = office.started();
  const Date monday = currentPosition().Schedule_Date;
  ASSERT_EQ(store.storeDay("BERG0000", monday, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  for (const char* member : {"DIAZ0000", "FOX00000"})
    ASSERT_EQ(store.storeDay(member, monday, dayText("36000.00", 1, entry(740, "C0000002", 20)), nullptr),
              StoreOutcome::Stored);
  prefs().Play_Sounds = true;

  std::string title;
  std::vector<std::string> shown;
  size_t dings = 0, whistles = 0;
  std::map<std::string, std::string> beforeTaken, afterTaken;
  std::pair<int, int> cursorAfterTaken;
  script.steps.push_back([&](EventLoop&) {
    // Forty minutes from 12:00 in member A's column meet B's and C's entries at 12:20.
    beforeTaken = storedEntries(start.data);
    group::parts().JUMPTOAPPT(1, 13);
    test::inSteps([] { return openTaskEditor() && openTaskEditor()->oTaskWindow->isVisible(); },
                  {[&] {
                     for (char ch : std::string("Staff meeting")) test::pressKey(openTaskEditor()->oTaskWindow, ch);
                     test::pressKey(openTaskEditor()->oTaskWindow, key::kTab);
                   },
                   [&] { test::pressKey(openTaskEditor()->oTaskWindow, key::kDown); },
                   [&] { test::pressKey(openTaskEditor()->oTaskWindow, ALT("S")); }});
    const size_t whistlesBefore = played(*start.sounds, "Whistle.Wav");
    runViewOperation("INSERTTASK", 3, 1, {"1"});
    whistles = played(*start.sounds, "Whistle.Wav") - whistlesBefore;
    cursorAfterTaken = {groupGrid()->colPos, groupGrid()->cargo};
    afterTaken = storedEntries(start.data);
    group::parts().JUMPTOAPPT(2, 13);
    test::inSteps([] { return openTaskEditor() && openTaskEditor()->oTaskWindow->isVisible(); },
                  {[&] {
                     title = openTaskEditor()->oTaskWindow->title();
                     for (char ch : std::string("Staff meeting")) test::pressKey(openTaskEditor()->oTaskWindow, ch);
                   },
                   [&] {
                     if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {
                       test::pump(300);
                       std::system(("import -window root " + std::string(dir) + "/group_task_editor.png").c_str());
                     }
                     test::pressKey(openTaskEditor()->oTaskWindow, ALT("S"));
                   }});
    const size_t before = played(*start.sounds, "Ding.Wav");
    runViewOperation("INSERTTASK", 3, 2, {"1"});
    dings = played(*start.sounds, "Ding.Wav") - before;
    for (int c = 1; c <= 3; ++c) shown.push_back(groupGrid()->column(c + 1)->data(13));
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR")) {  // the cursor on the stored task
      test::pump(300);
      std::system(("import -window root " + std::string(dir) + "/group_task_stored.png").c_str());
    }
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);

  EXPECT_EQ(whistles, 1u);
  EXPECT_EQ(cursorAfterTaken, (std::pair<int, int>{3, 14})) << "member B's entry (browse column 3), row 14";
  EXPECT_EQ(afterTaken, beforeTaken) << "nothing written";
  EXPECT_EQ(title.substr(0, 26), "  Schedule a Group Task at");
  EXPECT_EQ(dings, 1u);
  const auto days = storedEntries(start.data);
  EXPECT_EQ(days.at("BERG0000 20240304"), "600:C0000001/40 720:%Task013/20");
  EXPECT_EQ(days.at("DIAZ0000 20240304"), "720:%Task013/20 740:C0000002/20");
  EXPECT_EQ(days.at("FOX00000 20240304"), "720:%Task013/20 740:C0000002/20");
  for (const std::string& cell : shown) EXPECT_NE(cell.find("Staff Meeting"), std::string::npos) << cell;
}

// What the group's keys and its Clear button leave alone, and the locked day's mends: on member
// B's claimed entry Delete, Ctrl+X, the Clear button, the moves and lengthen/shorten change
// nothing stored, while its copy pasted into member A is a fresh booking with no status; on member
// C's locked day Alt+Up clinks and a cut leaves the entry. An entry whose notes
// hold the record's separators (bytes 174 and 179) and byte 247 is pasted into B stored cleaned,
// and B's day reads back with its entries.
TEST(GroupView, ClaimedEntriesAndLockedDaysWithstandTheKeysAndSeparatorsAreStoredCleaned) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  GroupOffice office;
  auto& [start, script, otherArea, other] = office;
  ScheduleStore& store = office.started();
  const Date monday = currentPosition().Schedule_Date;
  const std::string claimed(1, dayrec::kClaimedStatus);
  ASSERT_EQ(store.storeDay("DIAZ0000", monday, dayText("36001.00", 1, entry(600, "C0000001", 40, claimed, "bob")),
                           nullptr),
            StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("FOX00000", monday,
                           dayrec::stampToken("36002.00") + T + dayrec::locationToken(1) + T + dayrec::lockToken() + T +
                               entry(640, "C0000002", 20),
                           nullptr),
            StoreOutcome::Stored);
  settingsForUpdate().Confirm_Deletes = false;
  prefs().Play_Sounds = true;
  const std::string a = "BERG0000 20240304", b = "DIAZ0000 20240304", c = "FOX00000 20240304";

  struct Case {
    const char* what;
    int column, row;
    int key;        // 0: the Clear button
  };
  const std::vector<Case> onTheClaim = {
      {"Delete", 2, 7, key::kDelete},          {"Ctrl+X", 2, 7, CTRL("X")},
      {"the Clear button", 2, 7, 0},           {"Ctrl+Up", 2, 7, key::kCtrl + key::kUp},
      {"Ctrl+Down", 2, 7, key::kCtrl + key::kDown}, {"Alt+Down", 2, 7, key::kAlt + key::kDown},
      {"Alt+Up", 2, 8, key::kAlt + key::kUp},
  };
  std::map<std::string, std::string> before;
  std::vector<std::pair<std::string, std::string>> afterClaimKeys;
  auto onCell = [&](const Case& k) {
    group::parts().JUMPTOAPPT(k.column, k.row);
    if (k.key != 0) return keyEvent(k.key, groupGrid());
    QTest::mouseClick(groupButton(202), Qt::LeftButton);
    return nothing();
  };
  script.steps.push_back([&](EventLoop&) {
    before = storedEntries(start.data);
    return onCell(onTheClaim[0]);
  });
  for (size_t i = 1; i <= onTheClaim.size(); ++i)
    script.steps.push_back([&, i](EventLoop&) {
      afterClaimKeys.push_back({onTheClaim[i - 1].what, storedEntries(start.data)[b] + " | " + shownEntries(2)});
      if (i < onTheClaim.size()) return onCell(onTheClaim[i]);
      // A copy of the claimed entry pasted into member A's free row.
      return pressOn(2, 7, CTRL("C"));
    });
  script.steps.push_back([&](EventLoop&) {
    return pressOn(1, 13, CTRL("V"));
  });
  size_t clinksBefore = 0, clinksAfter = 0;
  std::string cAfterAltUp, cAfterCut;
  script.steps.push_back([&](EventLoop&) {
    clinksBefore = played(*start.sounds, "Update.Wav");
    return pressOn(3, 7, key::kAlt + key::kUp);
  });
  script.steps.push_back([&](EventLoop&) {
    clinksAfter = played(*start.sounds, "Update.Wav");
    cAfterAltUp = storedEntries(start.data)[c];
    return pressOn(3, 7, CTRL("X"));
  });
  std::string notesStored;
  script.steps.push_back([&](EventLoop&) {
    cAfterCut = storedEntries(start.data)[c] + " | " + shownEntries(3);
    // Member A's booking with separators typed into its notes, copied and pasted into B.
    group::shownColumn(1)->rows[12].notes = "Bring\xAE forms\xB3 and\xF7 receipts";
    return pressOn(1, 13, CTRL("C"));
  });
  script.steps.push_back([&](EventLoop&) {
    return pressOn(2, 16, CTRL("V"));
  });
  script.steps.push_back([&](EventLoop&) {
    const auto day = store.readDay("DIAZ0000", monday);
    for (const dayrec::DayEntry& e : dayrec::parseDayRecord(day.value_or("")).entries)
      if (e.start == 780) notesStored = e.notes;
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);

  ASSERT_EQ(afterClaimKeys.size(), onTheClaim.size());
  for (const auto& [what, after] : afterClaimKeys)
    EXPECT_EQ(after, "600:C0000001/40 | 600:C0000001/40") << what << " leaves the claimed entry";
  const auto days = storedEntries(start.data);
  EXPECT_EQ(days.count(a) ? days.at(a) : "(none)", "720:C0000001/40") << "the copy pasted at 12:00 in A";
  const auto pasted = dayrec::parseDayRecord(store.readDay("BERG0000", monday).value_or("")).entries;
  ASSERT_EQ(pasted.size(), 1u);
  EXPECT_EQ(pasted[0].statusCode + "|" + pasted[0].statusBy + "|" + pasted[0].bookedBy, "||Tester")
      << "a fresh booking: no status, booked by the user";
  EXPECT_EQ(clinksAfter, clinksBefore + 1) << "Alt+Up on a locked day clinks";
  EXPECT_EQ(cAfterAltUp, "640:C0000002/20");
  EXPECT_EQ(cAfterCut, "640:C0000002/20 | 640:C0000002/20") << "a cut on a locked day leaves the entry";
  EXPECT_EQ(days.count(b) ? days.at(b) : "(none)", "600:C0000001/40 780:C0000001/40") << "B reads back with its entries";
  EXPECT_EQ(notesStored, "Bring  forms  and\xF7 receipts");
}

// Every item of the group's slot menu and of a member header's pop-up, chosen after another
// station booked the rows it would use (or changed the member's day) and the group read its days
// again, stores nothing and tells the user; chosen with nothing changed in between, it runs
// (menu_race.h).
TEST(GroupView, AnItemChosenAfterTheRefreshShowedAnotherStationsEntryStoresNothing) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  GroupOffice office;
  auto& [start, script, otherArea, other] = office;
  installCommonOperations();
  ScheduleStore& station = office.started();
  const Date monday = currentPosition().Schedule_Date;
  settingsForUpdate().Show_Confirmations = true;
  settingsForUpdate().Confirm_Deletes = true;

  // Rows of 20 minutes from 08:00.
  const std::vector<test::MenuRaceCase> cases = test::raceCases(
      [](int row) { return 480 + 20L * (row - 1); }, {.breaks = false, .groupTask = true, .headers = true});
  int stamps = 0;
  std::vector<std::string> started;
  test::MenuRace race;
  race.store = [&](int offset, const std::string& entries) {
    EXPECT_EQ(station.storeDay("DIAZ0000", monday + offset, dayText(std::to_string(40000 + ++stamps) + ".00", 1, entries),
                               nullptr),
              StoreOutcome::Stored);
  };
  race.show = [] {
    group::parts().reload(1);
    group::parts().JUMPTOAPPT(2, 20);
    runViewOperation("CUTANDPASTE", 3, 2, {"2"});  // the copy the paste items offer
    group::parts().JUMPTOAPPT(2, 10);
  };
  race.slotMenu = [] { return group::groupSlotMenu(2); };
  race.openHeaderMenu = [] { group::parts().CHANGELOCATION(group::parts().headerOf(2), {5, 5}); };
  race.refresh = [] { group::parts().reload(2); };
  race.stored = [&] {
    std::string days;
    for (const char* member : {"BERG0000", "DIAZ0000", "FOX00000"})
      days += station.readDay(member, monday).value_or("(none)") + "\n";
    return days;
  };
  test::toldByAlerts(race, start.alerts);
  race.started = &started;

  script.steps.push_back([&](EventLoop&) {
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    test::recordStarts(started, group::shownColumn);
    runMenuRace(race, cases);
    prefs().nCurrentView = 1;
    return nothing();
  });
  GROUPSCHEDULE(MainWindow);
}

}  // namespace
}  // namespace vt
