// The group view as the program runs it: chosen from the daily view's File menu in a scratch office
// with stored days, its loop driven by a scripted event source; the member columns and their
// headers, the cursor rules, the buttons, leaving with a member, coming back to another group, a
// day stored by another station, and the header actions read back by an independent dBase reader.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "data/auto_refresh.h"
#include "gui_driver.h"
#include "pdf_text.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/tables/work_area.h"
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
std::string entry(long start, const std::string& key, long length) {
  return std::to_string(start) + F + key + F + "1" + F + std::to_string(length) + F + F + F + F + F + " " + F + T;
}

AppEvent keyEvent(int code, QWidget* target) {
  AppEvent e;
  e.number = ev::kKeyboard;
  e.mp1 = code;
  e.target = target;
  return e;
}

AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

size_t played(const RecordingSoundOutput& sounds, const std::string& wave) {
  const auto all = sounds.played();
  return size_t(std::count(all.begin(), all.end(), wave));
}

// The daily and the group loop's events, one script step per wait.
struct Script {
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;
  AppEvent step(EventLoop& loop) {
    if (next >= steps.size()) {
      ADD_FAILURE() << "the loop waited once more than scripted";
      prefs().nCurrentView = prefs().nCurrentView == 3 ? 1 : 3;
      return nothing();
    }
    return steps[next++](loop);
  }
  Script() {
    dailyViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
    groupViewHooks().nextEvent = [this](EventLoop& loop, int) { return step(loop); };
  }
  ~Script() {
    dailyViewHooks() = {};
    groupViewHooks() = {};
  }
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
    group::JUMPTOAPPT(2, 7);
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
    group::JUMPTOCELL(2, 1);
    clickCell(grid, 2, 1);
    afterClosedClick = grid->cargo;
    // Leave from member C's column at row 5 by the daily view's button.
    group::JUMPTOAPPT(3, 5);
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
    group::ALTHEADERACTION(header, 1);
    locked = storedDays(start.data);
    lockedFree = freeBackgrounds(*group::shownColumn(2));
    group::ALTHEADERACTION(header, 1);
    unlocked = storedDays(start.data);
    unlockedFree = freeBackgrounds(*group::shownColumn(2));
    // A locked location: no client appointments, free rows drawn as closed.
    group::JUMPTOCELL(3);
    group::SELECTLOCATION(header, 3);
    relocated = storedDays(start.data);
    relocatedFree = freeBackgrounds(*group::shownColumn(2));
    lockStatus = group::LOCKSTATUS(2);
    // The appointment already on the day moves up there; not once the day is locked.
    group::JUMPTOAPPT(2, 7);
    movesAtLockedLocation = group::OKTOMOVE(2);
    group::shownColumn(2)->dayLocked = true;
    movesOnLockedDay = group::OKTOMOVE(2);
    group::shownColumn(2)->dayLocked = false;
    // Another station stores the day meanwhile: a location chosen now is told and not written.
    EXPECT_EQ(store.storeDay("DIAZ0000", monday, dayText("37000.00", 1, entry(480, "C0000002", 20)), nullptr),
              StoreOutcome::Stored);
    const size_t alertsBefore = start.alerts.size();
    group::SELECTLOCATION(header, 2);
    staleAlerts = start.alerts.size() - alertsBefore;
    stale = storedDays(start.data);
    staleLocation = group::shownColumn(2)->location;
    // The member's day summary, printed from the header; the member becomes current.
    group::ALTHEADERACTION(header, 2.5);
    printedPerson = currentPosition().Person_Code;
    if (std::filesystem::exists(pdf)) printedText = test::pdfText(pdf);
    // "Clear Entire Day", answered "Yes".
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    group::ALTHEADERACTION(header, 1);
    group::ALTHEADERACTION(header, 3);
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
    group::JUMPTOCELL(21);
    group::ALTHEADERACTION(last, 1);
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

// Copy in member A's column, paste into member B's, move down, lengthen, clear: after each key B's
// stored day (read by python3-dbf) holds what the grid shows, A's day is never touched, and another
// station showing B's day (a process of its own, reloading it every `Refresh_TimeOut` second as the
// refresh does) shows each step.
TEST(GroupView, EntriesAreCopiedBetweenMembersMovedLengthenedAndClearedThroughTheKeys) {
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
  ASSERT_EQ(store.storeDay("BERG0000", monday, dayText("36000.00", 1, entry(600, "C0000001", 40)), nullptr),
            StoreOutcome::Stored);
  ASSERT_EQ(store.storeDay("DIAZ0000", monday, dayText("36001.00", 1), nullptr), StoreOutcome::Stored);
  currentPosition().Schedule_Date = monday;
  settingsForUpdate().Confirm_Deletes = true;

  const std::string a = "BERG0000 20240304", b = "DIAZ0000 20240304";
  std::string aBefore;
  std::vector<std::string> bStored, bShown, aStored;
  std::vector<int> cursorRows;
  auto shownKeys = [](int c) {
    std::string out;
    const ScheduleColumn* col = group::shownColumn(c);
    for (size_t r = 0; r < col->rows.size(); ++r)
      if (col->rows[r].length > 0)
        out += (out.empty() ? "" : " ") + std::to_string(480 + 20 * long(r)) + ":" + col->rows[r].key + "/" +
               std::to_string(col->rows[r].length);
    return out;
  };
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
    bShown.push_back(shownKeys(2));
    cursorRows.push_back(groupGrid()->cargo);
    const auto stored = std::chrono::steady_clock::now();
    seenByTheOtherStation(bStored.size() + 1);
    secondsToShow.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - stored).count());
  };
  script.steps.push_back([&](EventLoop&) {
    aBefore = storedEntries(start.data)[a];
    group::JUMPTOAPPT(1, 7);
    return keyEvent(CTRL("C"), groupGrid());
  });
  script.steps.push_back([&](EventLoop&) {
    group::JUMPTOAPPT(2, 13);
    return keyEvent(CTRL("V"), groupGrid());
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
  ASSERT_EQ(store.storeDay("DIAZ0000", monday,
                           dayText("36001.00", 1,
                                   entry(600, "C0000001", 40) + entry(720, "C0000002", 40) + entry(840, "C0000003", 20)),
                           nullptr),
            StoreOutcome::Stored);
  currentPosition().Schedule_Date = monday;

  const std::string b = "DIAZ0000 20240304";
  const std::string go = (start.own.path() / "go").string();
  auto station = [&](const std::string& args) {
    return std::string("'") + VT_REFRESH_STATION + "' '" + start.data.path().string() + "' DIAZ0000 20240304 clear " +
           args;
  };
  auto shownKeys = [] {
    std::string out;
    const ScheduleColumn* col = group::shownColumn(2);
    for (size_t r = 0; r < col->rows.size(); ++r)
      if (col->rows[r].length > 0)
        out += (out.empty() ? "" : " ") + std::to_string(480 + 20 * long(r)) + ":" + col->rows[r].key + "/" +
               std::to_string(col->rows[r].length);
    return out;
  };
  std::vector<std::string> stored, shown;
  auto record = [&] {
    stored.push_back(storedEntries(start.data)[b]);
    shown.push_back(shownKeys());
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
    group::JUMPTOAPPT(2, 7);
    return keyEvent(key::kCtrl + key::kDown, groupGrid());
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
    group::JUMPTOAPPT(2, 8);
    return keyEvent(key::kCtrl + key::kDown, groupGrid());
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

}  // namespace
}  // namespace vt
