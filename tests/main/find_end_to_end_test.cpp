// Finding a client's appointments from the daily view as the program runs it: Alt+F, the client
// typed, Enter, and Enter on the second hit moves the view to that day and person.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/date.h"
#include "daily_start.h"
#include "gui_driver.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/tables/work_area.h"
#include "search/find/find_window.h"
#include "ui/common/display.h"
#include "ui/common/window_helpers.h"
#include "views/common/daily_schedule.h"
#include "booked_day.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/day_grid.h"

namespace vt {
namespace {

// All three days get the same text, so the hits differ only in date and person.
std::string dayWith(const std::string& clientCode) { return test::bookedDay(600, clientCode, 40); }

TEST(FindAppointments, FromTheDailyViewTheSecondHitShowsItsDayAndPerson) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n");
  installFindAppointments();
  // Read once: the stored dates and the expected ones are both counted from this value, even if
  // midnight passes meanwhile.
  const Date today = Date::today();
  std::vector<std::string> hitTexts;
  bool first = true;
  // Called for each wait of the view. The first call stores the data, arranges the typing and
  // returns Alt+F; the next one handles events until the jump has happened, then leaves the view.
  dailyViewHooks().nextEvent = [&](EventLoop& loop, int) {
    AppEvent e;
    if (!first) {
      // The find button was pressed: its click reaches the button through the loop.
      QElapsedTimer clock;
      clock.start();
      // Only the second hit belongs to DIAZ0000, so this code marks the jump as done. After 20
      // seconds the wait gives up, and the checks below fail instead of the test hanging.
      while (currentPosition().Person_Code != "DIAZ0000" && clock.elapsed() < 20000) {
        AppEvent next = loop.next(5);
        if (next.number != ev::kNone) EventLoop::handle(next);
      }
      // A view number other than the daily view's 1 lets DAILYSCHEDULE return.
      prefs().nCurrentView = 2;
      e.number = ev::kActivate;
      return e;
    }
    first = false;
    // Another station's data: a client and three booked days.
    {
      // Opened under an alias of its own; the handle goes at the end of this block, before Alt+F
      // is sent.
      auto clients = tables::WorkArea::open(start.data.path() / "Clients.DBF", "OtherClients", {});
      EXPECT_TRUE(clients->appendBlank());
      clients->put("ClientID", tables::Value("SMTH0001"));
      clients->put("FirstName", tables::Value("John"));
      clients->put("LastName", tables::Value("Smith"));
      clients->unlock();
      auto days = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "OtherDays", {});
      // In date order the hits are Berg (yesterday), Diaz (in two days), Berg (in five), so index
      // 1 is the only Diaz. The codes are those of Vantrel.Ini filled up with zeros to eight
      // characters.
      for (auto [person, date] : {std::pair{"BERG0000", today - 1}, std::pair{"DIAZ0000", today + 2},
                                  std::pair{"BERG0000", today + 5}}) {
        EXPECT_TRUE(days->appendBlank());
        days->put("AcctID", tables::Value(person));
        days->put("ApptDate", tables::Value(DTOS(date)));
        days->put("Schedule", tables::Value(dayWith("SMTH0001")));
        days->unlock();
      }
    }
    // In the window: "smi" and Enter, then Down and Enter in the hit list.
    test::whenModal([&](QWidget*) {
      FindWindowControls& w = *findWindow();
      for (int k : {'s', 'm', 'i'}) postAppEvent(ev::kKeyboard, k, w.oClientName);
      postAppEvent(ev::kKeyboard, key::kEnter, w.oClientName);
      // The list appears only once the search has run, so its keys wait until it is visible.
      test::whenReady([] { return findWindow() && findWindow()->oListBox && findWindow()->oListBox->isVisible(); },
                      [&] {
                        QListWidget* list = findWindow()->oListBox;
                        // Copied before Enter is posted, for the checks made after the view has
                        // ended.
                        for (int i = 0; i < list->count(); ++i) hitTexts.push_back(list->item(i)->text().toStdString());
                        postAppEvent(ev::kKeyboard, key::kDown, list);
                        postAppEvent(ev::kKeyboard, key::kEnter, list);
                      });
    });
    e.number = ev::kKeyboard;
    e.mp1 = ALT("F");
    e.target = dayBrowse();
    return e;
  };

  DAILYSCHEDULE(nullptr);
  // The hook holds references to this test's locals and must not outlive them.
  dailyViewHooks() = {};
  // Stops here on a wrong count, since the next checks index the hits.
  ASSERT_EQ(hitTexts.size(), 3u);
  EXPECT_NE(hitTexts[0].find("with A. Berg"), std::string::npos) << hitTexts[0];
  EXPECT_NE(hitTexts[1].find("with C. Diaz"), std::string::npos) << hitTexts[1];
  EXPECT_EQ(currentPosition().Schedule_Date, today + 2);
  EXPECT_EQ(currentPosition().Person_Code, "DIAZ0000");
  EXPECT_EQ(currentPosition().Person_Name, "Carl Diaz");
  // The position alone would not show that the day was loaded, so the column on display is checked
  // too.
  ASSERT_NE(dailyColumn(), nullptr);
  EXPECT_EQ(dailyColumn()->date, today + 2);
  EXPECT_EQ(dailyColumn()->personCode, "DIAZ0000");
}

}  // namespace
}  // namespace vt
