// A week's day headers as the program runs them: the day lock and the clearing of a whole day,
// stored in the schedule table and read back by an independent dBase reader.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "gui_driver.h"
#include "platform/gui/browse.h"
#include "platform/gui/events.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "ui/common/display.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

// Builds one booking in the stored field order: start in minutes after midnight, key, a "1",
// length in minutes, three empty fields, the status, a blank and a last empty field. entry(600,
// "C0000001", 20) is a 20-minute booking at 10:00.
std::string entry(long start, const std::string& key, long length, const std::string& status = "") {
  return std::to_string(start) + F + key + F + "1" + F + std::to_string(length) + F + F + F + F + status + F + " " +
         F + T;
}

// Each stored day as python3-dbf reads it: person, date, the token after the location token
// ("lock" when it is the lock token), the number of entries and the save stamp.
std::map<std::string, std::string> storedDays(const test::ScratchFolder& data) {
  // The reader takes the text apart without the program's own parser, so a mistake shared by
  // writing and parsing would still show. A token counts as an entry when it holds a field
  // separator, and the stamp is the first token without its leading mark. The doubled backslashes
  // leave the character escapes to Python.
  const std::string script =
      "import dbf,sys\n"
      "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
      "for r in t:\n"
      " s=r.schedule or ''\n"
      " k=[x for x in s.split('\\u00ab') if x]\n"
      " loc=[i for i,x in enumerate(k) if x.startswith('\\u00a3')]\n"
      " nxt=k[loc[0]+1] if loc and loc[0]+1<len(k) else ''\n"
      " lock='lock' if nxt=='\\u00dflocked!' else '-'\n"
      " n=len([x for x in k if '\\u2502' in x])\n"
      " print(r.acctid.strip()+' '+r.apptdate+' '+lock+' '+str(n)+' '+k[0][1:])\n";
  data.write("read_days.py", script);
  const std::string out = test::runCommand("/usr/bin/python3 '" + (data.path() / "read_days.py").string() + "' '" +
                                           (data.path() / "VTLData.DBF").string() + "'");
  std::map<std::string, std::string> days;
  size_t begin = 0;
  while (begin < out.size()) {
    size_t end = out.find('\n', begin);
    // A last line without a newline is still taken.
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(begin, end - begin);
    // The key is eight characters of person, a blank and eight of date, 17 in all, as in "BERG0000
    // 20240304". Position 17 is the blank after it, so the value starts at 18.
    if (line.size() > 17) days[line.substr(0, 17)] = line.substr(18);
    begin = end + 1;
  }
  return days;
}

AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

TEST(WeekHeaders, LockAndClearTheDayOfAHeader) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "Location=Main Office;1\r\nLocation=Annex;4\r\n");
  std::vector<std::function<AppEvent(EventLoop&)>> steps;
  size_t next = 0;
  // Both loops get a copy of this lambda, but the copies refer to the same steps and index, so one
  // script runs on from the daily view into the week.
  auto step = [&](EventLoop& loop, int) {
    if (next < steps.size()) return steps[next++](loop);
    ADD_FAILURE() << "one wait too many";
    prefs().nCurrentView = 1;
    return nothing();
  };
  dailyViewHooks().nextEvent = step;
  weekViewHooks().nextEvent = step;
  // Switching the view number makes the daily loop return, so the test can go on and store its
  // days before the week opens.
  steps.push_back([](EventLoop&) {
    prefs().nCurrentView = 2;
    return nothing();
  });
  DAILYSCHEDULE(nullptr);

  const Date sunday = Date::fromYmd(2024, 3, 3);
  // A second work area on the same table writes the starting days, apart from the one the program
  // uses.
  auto other = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
  ScheduleStore store(*other);
  // Monday is the control: its stamp 36000.00 must still be there at the end.
  const std::string kept = dayrec::stampToken("36000.00") + T + dayrec::locationToken(1) + T + entry(600, "C0000001", 20);
  ASSERT_EQ(store.storeDay("BERG0000", sunday + 1, kept, nullptr), StoreOutcome::Stored);
  const std::string wednesday = dayrec::stampToken("36001.00") + T + dayrec::locationToken(2) + T +
                                entry(480, "C0000002", 40) + entry(600, "C0000003", 20, "\xE8");
  ASSERT_EQ(store.storeDay("BERG0000", sunday + 3, wednesday, nullptr), StoreOutcome::Stored);
  currentPosition().Schedule_Date = sunday + 1;

  std::map<std::string, std::string> locked, unlocked, declined, cleared;
  int cursorAfterPopUp = 0;
  bool lockTicked = false;
  steps.push_back([&](EventLoop&) {
    // Index 2 is Wednesday, counted from Monday at 0; the same day is column 3 for shownColumn.
    ClickStatic* header = week::parts().headers.headers[2];
    // Action 1 toggles the lock, so the same call locks here and unlocks two lines down. Each
    // state is read back from the file before the next action changes it.
    week::parts().ALTHEADERACTION(header, 1);
    locked = storedDays(start.data);
    week::parts().ALTHEADERACTION(header, 1);
    unlocked = storedDays(start.data);
    week::parts().ALTHEADERACTION(header, 3);  // the question is answered "No"
    declined = storedDays(start.data);
    commonServices().isConfirmed = [](const ConfirmRequest&) { return true; };
    // The day is locked again first, so that the clearing has a lock to remove as well as two
    // entries.
    week::parts().ALTHEADERACTION(header, 1);
    week::parts().ALTHEADERACTION(header, 3);
    cleared = storedDays(start.data);
    // The header's pop-up moves the cursor to its day; leaving hands that day back.
    test::whenReady([] { return QApplication::activePopupWidget() != nullptr; },
                    [&lockTicked] {
                      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                      for (QAction* a : menu->actions())
                        if (a->text() == "Lock Schedule Day") lockTicked = a->isChecked();
                      menu->close();
                    });
    week::parts().CHANGELOCATION(header, {5, 5});
    // Kept now, while the week is still running. The time column comes first, so Wednesday, day 3,
    // is grid column 4.
    cursorAfterPopUp = week::parts().browse->colPos;
    prefs().nCurrentView = 1;
    return nothing();
  });
  prefs().nCurrentView = 2;
  WEEKLYSCHEDULE(MainWindow);
  // The hooks refer to this test's local variables and must be emptied before those go out of
  // scope.
  dailyViewHooks() = {};
  weekViewHooks() = {};

  const std::string monday = "BERG0000 20240304";
  const std::string wed = "BERG0000 20240306";
  // Needed because operator[] below would quietly add an empty text for a missing day.
  ASSERT_EQ(locked.count(wed), 1u);
  // Only the lock mark and entry count are compared, since a save renews the stamp. Monday is
  // compared whole, stamp included, which shows that it was not saved again.
  EXPECT_EQ(locked[wed].substr(0, 7), "lock 2 ") << "the lock token right after the location token";
  EXPECT_EQ(locked[monday], "- 1 36000.00") << "the other days are not written";
  EXPECT_EQ(unlocked[wed].substr(0, 4), "- 2 ");
  EXPECT_EQ(declined[wed], unlocked[wed]) << "\"No\" changes nothing";
  EXPECT_EQ(cleared[wed].substr(0, 4), "- 0 ") << "emptied, claimed entry included, and unlocked";
  EXPECT_EQ(cleared[monday], "- 1 36000.00");
  EXPECT_EQ(week::shownColumn(3)->location, 2) << "the location stays";
  EXPECT_FALSE(lockTicked);
  EXPECT_EQ(cursorAfterPopUp, 4);
  EXPECT_EQ(currentPosition().Schedule_Date, sunday + 3);
  const auto played = start.sounds->played();
  EXPECT_NE(std::find(played.begin(), played.end(), "Ding.Wav"), played.end());
}

}  // namespace
}  // namespace vt
