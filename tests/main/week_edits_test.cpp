// The week's edits as the program runs them: the real main window switched to the week view, its
// loop driven by a scripted event source, its keys and buttons changing the stored days, which an
// independent dBase reader (python3-dbf) reads back after every step; and a second process that
// changes a shown day, whose change a move made before the refresh came never writes over.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "run_command.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/day_record.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_view.h"

namespace vt {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);
using V = std::vector<std::string>;

AppEvent keyEvent(int code) {
  AppEvent e;
  e.number = ev::kKeyboard;
  e.mp1 = code;
  e.target = WeekWindow ? WeekWindow->findChild<Browse*>("oWeekBrowser") : nullptr;
  return e;
}

AppEvent nothing() {
  AppEvent e;
  e.number = ev::kActivate;
  return e;
}

Browse* weekGrid() { return WeekWindow ? WeekWindow->findChild<Browse*>("oWeekBrowser") : nullptr; }
ClickStatic* weekButton(int id) {
  return WeekWindow ? WeekWindow->findChild<ClickStatic*>(QStringLiteral("button%1").arg(id)) : nullptr;
}

// The cursor to day column c (1 Monday) and grid row r (1 is 08:00, rows of 20 minutes).
void cursorTo(int c, int r) {
  Browse* grid = weekGrid();
  grid->colPos = c + 1;
  grid->moveCursorBy(r - grid->cargo);
  grid->stabilize();
}

int row(long start) { return int(start - 480) / 20 + 1; }

class Peer {
 public:
  explicit Peer(const test::ScratchFolder& data) : data_(data) {
    data.write("peer.py",
               "import dbf,sys\n"
               "t=dbf.Table(sys.argv[1],codepage='cp437'); t.open(dbf.READ_WRITE)\n"
               "for r in t:\n"
               "  if dbf.is_deleted(r): continue\n"
               "  if len(sys.argv)>2:\n"
               "    if r.acctid.strip()==sys.argv[2] and r.apptdate.strip()==sys.argv[3]:\n"
               "      dbf.write(r, schedule=bytes.fromhex(sys.argv[4]).decode('cp437'))\n"
               "    continue\n"
               "  s=r.schedule.encode('cp437') if isinstance(r.schedule,str) else r.schedule\n"
               "  sys.stdout.buffer.write((r.acctid.strip()+' '+r.apptdate.strip()+'\\x01').encode()+s+b'\\x02')\n"
               "t.close()\n");
  }
  // The entries of Anna Berg's stored day as "row:key/length[ status]"; "(none)" without a record.
  std::string day(Date date) const {
    const std::string out = test::runCommand(command());
    const std::string head = "BERG0000 " + DTOS(date) + "\x01";
    const size_t at = out.find(head);
    if (at == std::string::npos) return "(none)";
    const size_t end = out.find('\x02', at);
    std::string text = out.substr(at + head.size(), end - at - head.size());
    std::string shown = dayrec::parseDayRecord(text).locked ? "locked " : "";
    for (const dayrec::DayEntry& e : dayrec::parseDayRecord(text).entries) {
      shown += std::to_string(row(e.start)) + ":" + e.key + "/" + std::to_string(e.length);
      if (!e.statusCode.empty()) shown += "[" + e.statusCode + "]";
      shown += " ";
    }
    return shown.empty() ? shown : shown.substr(0, shown.size() - 1);
  }
  std::string text(Date date) const {
    const std::string out = test::runCommand(command());
    const std::string head = "BERG0000 " + DTOS(date) + "\x01";
    const size_t at = out.find(head);
    return at == std::string::npos ? "" : out.substr(at + head.size(), out.find('\x02', at) - at - head.size());
  }
  // Another station: a separate process writes the day's text into its record.
  void write(Date date, const std::string& text) const {
    std::string hex;
    char two[3];
    for (unsigned char ch : text) {
      std::snprintf(two, sizeof two, "%02x", ch);
      hex += two;
    }
    int status = 0;
    test::runCommand(command() + " BERG0000 " + DTOS(date) + " " + hex, &status);
    ASSERT_EQ(status, 0);
  }

 private:
  std::string command() const {
    return "/usr/bin/python3 '" + (data_.path() / "peer.py").string() + "' '" + (data_.path() / "VTLData.DBF").string() +
           "'";
  }
  const test::ScratchFolder& data_;
};

size_t count(const std::vector<std::string>& played, const std::string& wave) {
  return size_t(std::count(played.begin(), played.end(), wave));
}

TEST(WeekEdits, KeysAndButtonsChangeTheStoredDaysAndAnotherStationsChangeIsKept) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "Location=Main Office;1\r\nBreak=Lunch;60;3\r\nNormalOfficeHours=08:00-18:00\r\n"
                                  "TimeOut=1\r\n");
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
  V questions, editors;
  std::string lockedThursday;
  Peer peer(start.data);
  auto sounds = [&] { return start.sounds->played(); };

  steps.push_back([&](EventLoop&) {
    oFileSystemMenu()->action(2)->trigger();
    return nothing();
  });
  DAILYSCHEDULE(nullptr);
  currentPosition().Schedule_Date = monday;
  nLastPeriod = 1;
  start.sounds->clear();

  // Bad input first: a paste with nothing cut whistles, a move left from Monday clinks.
  steps.push_back([&](EventLoop&) {
    commonServices().isConfirmed = [&](const ConfirmRequest& r) {
      questions.push_back(r.text);
      return true;
    };
    EXPECT_EQ(settings().aDayBreaks.size(), 1u);
    cursorTo(1, 5);
    return keyEvent(CTRL("V"));
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(count(sounds(), "Whistle.Wav"), 1u);
    // A break from the menu's operation, then the edit button books an appointment through the
    // editor (its answer scripted: a 40-minute booking).
    runViewOperation("INSERTBREAK", 2, 1, {"1"});
    setDailyOperation("EDITAPPOINTMENT", [&](const OperationArgs& a, std::string*) {
      editors.push_back(a.at(0) + " " + a.at(1) + " " + a.at(2));
      SlotRecord& r = week::shownColumn(std::stoi(a.at(1)))->rows.at(size_t(std::stoi(a.at(2)) - 1));
      r.key = "C0000001";
      r.length = 40;
      SlotRecord& second = week::shownColumn(std::stoi(a.at(1)))->rows.at(size_t(std::stoi(a.at(2))));
      second.key = "C0000001";
      second.length = -1;
      return true;
    });
    cursorTo(1, 10);
    QTest::mouseClick(weekButton(201), Qt::LeftButton);
    EXPECT_EQ(editors, (V{"WeekWindow 1 10"}));
    EXPECT_EQ(peer.day(monday), "5:%Break01/60 10:C0000001/40");
    start.sounds->clear();
    cursorTo(1, 5);
    return keyEvent(key::kCtrl + key::kLeft);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(sounds(), (V{"Update.Wav"})) << "one clink at the first column";
    cursorTo(1, 10);
    return keyEvent(key::kCtrl + key::kRight);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(peer.day(monday), "5:%Break01/60");
    EXPECT_EQ(peer.day(monday + 1), "10:C0000001/40");
    EXPECT_EQ(weekGrid()->colPos, 3) << "the cursor follows the entry";
    EXPECT_EQ(weekGrid()->cargo, 10);
    return keyEvent(key::kAlt + key::kDown);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(peer.day(monday + 1), "10:C0000001/60");
    return keyEvent(CTRL("X"));
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(peer.day(monday + 1), "");
    cursorTo(3, 12);
    return keyEvent(CTRL("V"));
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(peer.day(monday + 2), "12:C0000001/60");
    runViewOperation("CHANGEAPPOINTMENTSTATUS", 2, 3, {"12", "K"});
    EXPECT_EQ(peer.day(monday + 2), "12:C0000001/60[K]");
    return keyEvent(key::kDelete);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(questions, (V{"Are You Sure You Want to|Clear this Appointment?"}));
    EXPECT_EQ(peer.day(monday + 2), "");
    // The clear button on a free row dings and stores nothing.
    const std::string before = peer.text(monday + 2);
    start.sounds->clear();
    QTest::mouseClick(weekButton(202), Qt::LeftButton);
    EXPECT_EQ(count(sounds(), "Ding.Wav"), 1u);
    EXPECT_EQ(peer.text(monday + 2), before);
    // Thursday: a break, then the day locked from its header; edits and moves are refused.
    cursorTo(4, 6);
    runViewOperation("INSERTBREAK", 2, 4, {"1"});
    week::parts().ALTHEADERACTION(nullptr, 1);
    EXPECT_EQ(peer.day(monday + 3), "locked 6:%Break01/60");
    lockedThursday = peer.text(monday + 3);
    start.alerts.clear();
    cursorTo(4, 10);
    QTest::mouseClick(weekButton(201), Qt::LeftButton);
    EXPECT_EQ(start.alerts.size(), 1u);
    EXPECT_EQ(start.alerts.empty() ? "" : start.alerts[0].text, "No Schedule Changes Accepted|for this Day and Location!");
    EXPECT_EQ(peer.text(monday + 3), lockedThursday);
    start.sounds->clear();
    cursorTo(4, 6);
    return keyEvent(key::kCtrl + key::kDown);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(sounds(), (V{"Update.Wav"})) << "one clink for a move on a locked day";
    EXPECT_EQ(peer.text(monday + 3), lockedThursday) << "not even a new stamp";
    // The week's move rule on its own locked day: false and one clink for every kind.
    for (int kind = 1; kind <= 4; ++kind) {
      start.sounds->clear();
      EXPECT_FALSE(runViewOperation("OKTOMOVE", 2, 4, {std::to_string(kind)})) << kind;
      EXPECT_EQ(sounds(), (V{"Update.Wav"})) << kind;
    }
    // Two stations: Friday holds a break; another process books 13:20 there; this station moves
    // the break down before its refresh came.
    cursorTo(5, 6);
    runViewOperation("INSERTBREAK", 2, 5, {"1"});
    std::string text = peer.text(monday + 4);
    text += "800" + F + "C0000009" + F + "1" + F + "20" + F + F + F + F + F + " " + F + T;
    peer.write(monday + 4, text);
    EXPECT_EQ(peer.day(monday + 4), "6:%Break01/60 17:C0000009/20");
    start.alerts.clear();
    return keyEvent(key::kCtrl + key::kDown);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(start.alerts.size(), 1u);
    const std::string told = start.alerts.empty() ? "" : start.alerts[0].text;
    EXPECT_EQ(told.rfind("This Day Was Changed at Another Station!", 0), 0u) << told;
    if (!start.alerts.empty()) {
      EXPECT_EQ(start.alerts[0].owner, WeekWindow.data());
      EXPECT_TRUE(start.alerts[0].overOwner) << "over the week's own window";
    }
    EXPECT_EQ(peer.day(monday + 4), "6:%Break01/60 17:C0000009/20") << "the other station's change stands";
    EXPECT_EQ(week::shownColumn(5)->rows.at(16).key, "C0000009") << "the day shown as stored";
    EXPECT_EQ(weekGrid()->cargo, 6);
    return keyEvent(key::kCtrl + key::kDown);
  });
  steps.push_back([&](EventLoop&) {
    EXPECT_EQ(peer.day(monday + 4), "7:%Break01/60 17:C0000009/20") << "both changes stored";
    prefs().nCurrentView = 1;
    return nothing();
  });
  prefs().nCurrentView = 2;
  WEEKLYSCHEDULE(MainWindow);
  EXPECT_EQ(next, steps.size());
  dailyViewHooks() = {};
  weekViewHooks() = {};
}

}  // namespace
}  // namespace vt
