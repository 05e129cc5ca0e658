// An index file damaged under a running station (another program, a disk, a station killed while it
// wrote it): the station says so as the start names it, once, whichever of its threads meets it
// first (the refresh thread runs beside the view here), and goes on: days are found by reading the
// table, a day moved to loads, a save lands; the client lists in name order (Find's, the look-up)
// and the client editor opened on a booked client read the client table without its index. The
// error handler's box never shows.
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/error_handler.h"
#include "app/prefs.h"
#include "clients/editor/client_editor.h"
#include "clients/editor/client_lookups.h"
#include "core/date.h"
#include "core/xstring.h"
#include "daily_start.h"
#include "error_boxes.h"
#include "gui_driver.h"
#include "view_script.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/tables/work_area.h"
#include "ui/common/window_helpers.h"
#include "ui/common/current_view.h"
#include "search/find/find_window.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_edits.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"

namespace vt {
namespace {

using test::ErrorBoxes;

// The loop's events, one script step per wait.
using Script = test::DailyScript;

AppEvent leave(EventLoop&) {
  prefs().nCurrentView = 2;
  AppEvent chosen;
  chosen.number = ev::kActivate;
  return chosen;
}

// A press of a button of the day panel or the strip, as the mouse gives it.
AppEvent pressOf(QWidget* button) {
  AppEvent press;
  press.number = ev::kLbDown;
  press.target = button;
  press.pos = {4, 4};
  return press;
}

AppEvent keyOf(long code) {
  AppEvent key;
  key.number = ev::kKeyboard;
  key.mp1 = code;
  key.target = dayBrowse();
  return key;
}

const std::string T(1, dayrec::kTokenEnd);

// A day with one appointment of `client` at 10:00, for 40 minutes.
std::string dayWith(const std::string& client) {
  return dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "600" + '\xB3' + client + '\xB3' + "1" +
         '\xB3' + "40" + '\xB3' + '\xB3' + '\xB3' + '\xB3' + '\xB3' + " " + '\xB3' + T;
}

// What another program leaves: the first 16 bytes of the index file overwritten.
void damage(const std::filesystem::path& index) {
  std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good()) << index;
  f.write("XXXXXXXXXXXXXXXX", 16);
}

// Another station's handles: the table opened shared, with its index while that is sound.
std::unique_ptr<tables::WorkArea> otherStation(const std::filesystem::path& table, bool withIndex = true) {
  auto area = tables::WorkArea::open(table, "Other", {true, false, nullptr, withIndex});
  area->setDeletedHidden(true);
  return area;
}

// Events handled until `done` holds (20 s at most).
bool handleUntil(EventLoop& loop, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < until) loop.next(5);
  return done();
}

long toldDamaged(const test::DailyStart& start, const std::string& index) {
  long n = 0;
  for (const AlertRequest& a : start.alerts) n += a.text == damagedIndexText(index);
  return n;
}

const char* kOffice =
    "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nLocation=Main Office;1\r\n"
    "Break=Lunch;60;3\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\nTimeOut=1\r\n";

TEST(DamagedIndexUnderARunningStation, TheScheduleIndexIsToldOnceAndDaysLoadAndSaveWithoutIt) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  ErrorBoxes errors;
  Script events;
  const Date today = Date::today();
  const auto schedule = [&] { return start.data.path() / "VTLData.DBF"; };
  Date movedTo, movedAgainTo;
  std::string rowAfterMove, stored, rowsAfterSecondMove;
  uint64_t reloadsAtDamage = 0;
  events.steps = {
      [&](EventLoop& loop) {
        start.alerts.clear();  // the first start's word that the office must be configured
        {
          auto other = otherStation(schedule());
          EXPECT_EQ(ScheduleStore(*other).storeDay("BERG0000", today + 1, dayWith("C0000002"), nullptr),
                    StoreOutcome::Stored);
        }
        damage(start.data.path() / "VTLData.CDX");
        // The refresh thread polls every second: it meets the damage reloading the shown day (or
        // opening its tables, when it starts late under load).
        reloadsAtDamage = oAutoRefresher()->reloadsBegun();
        EXPECT_TRUE(handleUntil(loop, [&] {
          return oAutoRefresher()->reloadsBegun() >= reloadsAtDamage + 2 && !start.alerts.empty();
        }));
        return pressOf(moveDayButton(btn::kDayForward));  // "Move +1 Day"
      },
      [&](EventLoop&) {
        movedTo = dailyColumn()->date;
        rowAfterMove = dailyColumn()->rows[6].key;
        INSERTBREAK(1);  // the slot menu's first break, stored at once
        return AppEvent{};
      },
      [&](EventLoop&) {
        stored = ScheduleStore(*otherStation(schedule(), false)).readDay("BERG0000", today + 1).value_or("(none)");
        return pressOf(moveDayButton(btn::kDayForward));
      },
      [&](EventLoop& loop) {
        movedAgainTo = dailyColumn()->date;
        for (const SlotRecord& r : dailyColumn()->rows) rowsAfterSecondMove += r.key;
        // The refresh goes on beside it, without another word.
        const uint64_t reloads = oAutoRefresher()->reloadsBegun();
        EXPECT_TRUE(handleUntil(loop, [&] { return oAutoRefresher()->reloadsBegun() >= reloads + 2; }));
        return leave(loop);
      },
  };
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  EXPECT_EQ(errors.shown, std::vector<std::string>{});
  EXPECT_EQ(toldDamaged(start, "VTLData.CDX"), 1) << "once, whichever thread met it first";
  EXPECT_EQ(start.alerts.size(), 1u);
  EXPECT_EQ(damagedIndexText("VTLData.CDX"),
            "The Index \"VTLData.CDX\" Is Damaged!|The Program Goes On Without It, More Slowly.|It Is Rebuilt at the "
            "First Start After|Every Station Has Closed the Program.");
  EXPECT_EQ(movedTo, today + 1);
  EXPECT_EQ(rowAfterMove, "C0000002") << "the day moved to was read without the index";
  EXPECT_NE(stored.find("%Break01"), std::string::npos) << "the save landed: " << stored;
  EXPECT_NE(stored.find("C0000002"), std::string::npos) << stored;
  EXPECT_EQ(movedAgainTo, today + 2);
  EXPECT_EQ(rowsAfterSecondMove, "") << "a day without a record shows free";
  EXPECT_GE(oAutoRefresher()->reloadsBegun(), reloadsAtDamage + 4);
}

// The names a browse shows, one after another.
std::vector<std::string> namesIn(QWidget* window) {
  std::vector<std::string> names;
  if (auto* browse = window ? window->findChild<Browse*>("oBrowser") : nullptr)
    for (int r = 0; r < browse->model()->rowCount(); ++r)
      names.push_back(browse->model()->index(r, 0).data().toString().toStdString());
  return names;
}

TEST(DamagedIndexUnderARunningStation, TheClientListsAndTheEditorReadTheClientsWithoutTheIndexAndTheDaysKeepTheirNames) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini", kOffice);
  installFindAppointments();
  ErrorBoxes errors;
  Script events;
  const Date today = Date::today();
  long toldBeforeFind = 0;
  bool findWindowLeft = true, lookUpLeft = true, editorLeft = true;
  std::vector<std::string> findList, lookUpList;
  std::string editorName;
  Date movedTo;
  std::string shownName;
  events.steps = {
      [&](EventLoop& loop) {
        start.alerts.clear();  // the first start's word that the office must be configured
        {
          auto clients = otherStation(start.data.path() / "Clients.DBF");
          for (const auto& [code, first, last] : {std::tuple{"C0000001", "Ann", "Smith"}, std::tuple{"C0000002", "Bob", "Adams"}}) {
            EXPECT_TRUE(clients->appendBlank());
            clients->put("ClientID", tables::Value(code));
            clients->put("FirstName", tables::Value(first));
            clients->put("LastName", tables::Value(last));
            clients->unlock();
          }
        }
        damage(start.data.path() / "Clients.CDX");
        {
          // The days that name the client are stored after the damage, so that the refresh thread
          // reads the client's name through the damaged index.
          auto other = otherStation(start.data.path() / "VTLData.DBF");
          ScheduleStore store(*other);
          EXPECT_EQ(store.storeDay("BERG0000", today, dayWith("C0000001"), nullptr), StoreOutcome::Stored);
          EXPECT_EQ(store.storeDay("BERG0000", today + 1, dayWith("C0000001"), nullptr), StoreOutcome::Stored);
        }
        // The refresh thread reloads the day the other station changed, and reads its client's name.
        const uint64_t reloadsAtStore = oAutoRefresher()->reloadsBegun();
        EXPECT_TRUE(handleUntil(loop, [&] { return !start.alerts.empty(); }))
            << "reloads begun: " << reloadsAtStore << " at the store, " << oAutoRefresher()->reloadsBegun() << " now";
        toldBeforeFind = toldDamaged(start, "Clients.CDX");
        test::whenModal([&](QWidget* find) {
          findList = namesIn(find);
          test::pressKey(find, key::kEsc);
        });
        return keyOf(ALT("F"));  // the find button, on a free row: the client list in name order
      },
      [&](EventLoop&) {
        findWindowLeft = QApplication::activeModalWidget() != nullptr;
        return pressOf(moveDayButton(btn::kDayForward));
      },
      [&](EventLoop&) {
        movedTo = dailyColumn()->date;
        shownName = dailyColumn()->rows[6].text;
        // The client look-up list (the menus' "Locate" and the editors' list), as an event of the
        // view opens it.
        test::whenModal([&](QWidget* lookUp) {
          lookUpList = namesIn(lookUp);
          test::pressKey(lookUp, key::kEsc);
        });
        FINDCLIENT();
        return AppEvent{};
      },
      [&](EventLoop&) {
        lookUpLeft = QApplication::activeModalWidget() != nullptr;
        // Ctrl+U on the booked client: the client editor on that client.
        test::whenModal([&](QWidget* editor) {
          for (const char* field : {"oFirstName", "oLastName"})
            if (auto* f = editor->findChild<QLineEdit*>(field)) editorName += f->text().toStdString() + " ";
          test::pressKey(editor, key::kEsc);
        });
        UPDATECLIENTDATABASE(MainWindow, true, nullptr, "C0000001");
        return AppEvent{};
      },
      [&](EventLoop& loop) {
        editorLeft = QApplication::activeModalWidget() != nullptr;
        return leave(loop);
      },
  };
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);

  EXPECT_EQ(errors.shown, std::vector<std::string>{});
  EXPECT_EQ(toldBeforeFind, 1) << "the refresh thread met it first and said so";
  EXPECT_EQ(start.alerts.size(), 1u) << "once, whichever path met it";
  EXPECT_EQ(findList, (std::vector<std::string>{"Adams, Bob", "Smith, Ann"}));
  EXPECT_EQ(lookUpList, (std::vector<std::string>{"Adams, Bob", "Smith, Ann"}));
  EXPECT_EQ(Trim(editorName), "Ann Smith");
  EXPECT_FALSE(findWindowLeft);
  EXPECT_FALSE(lookUpLeft);
  EXPECT_FALSE(editorLeft);
  EXPECT_EQ(movedTo, today + 1);
  EXPECT_NE(shownName.find("Smith, Ann"), std::string::npos) << "the name was read without the index: " << shownName;
}

}  // namespace
}  // namespace vt
