// Every text of every window fits its box: the program's windows opened in an office with long
// texts (a long location name, a long person name, long captions of the office's own fields), and
// every label, button, group title, header and window title measured in the font it is drawn in.
//
// The windows, in the order opened: the main window with the day view; the appointment editor;
// the task editor; the client editor; the find window; the to-do list; the settings editor (at
// the first start); the About box; the client export; the appointment export; the reminder run;
// the announcement mail; the mailing labels; the removal of appointments; the purge of days; the
// help window.
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/prefs.h"
#include "app/settings.h"
#include "daily_start.h"
#include "gui_driver.h"
#include "main/startup.h"
#include "mail/send_configuration.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/tables/work_area.h"
#include "ui/admin/admin_operations.h"
#include "ui/common/display.h"
#include "ui/common/help_window.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_schedule.h"
#include "views/daily/day_grid.h"

namespace vt {
namespace {

std::set<QWidget*> windowsShown() {
  std::set<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) shown.insert(w);
  return shown;
}

// Closes a window as a user would: its cancel button, Escape, or the close box.
void closeWindow(QPointer<QWidget> w) {
  for (const char* caption : {"Cancel", "Close", "Exit", "Done"})
    if (w && w->isVisible() && test::clickButton(w, caption)) test::pump(30);
  if (w && w->isVisible()) {
    test::pressKey(w, key::kEsc);
    test::pump(30);
  }
  if (w && w->isVisible()) w->close();
}

// Opens one window by its operation, measures its texts once it shows, and closes it.
struct WindowTour {
  std::vector<std::string> misfits;
  std::vector<std::string> notShown;

  void check(const std::string& name, QWidget* window) {
    for (const std::string& m : test::textsThatDoNotFit(window)) misfits.push_back(name + ": " + m);
  }

  // Measures and closes the next window that shows (within 20 s); `checked` tells it happened.
  void checkNextWindow(const std::string& name, bool& checked, const QString& title = {}) {
    const std::set<QWidget*> before = windowsShown();
    auto found = std::make_shared<QPointer<QWidget>>();
    test::whenReady(
        [before, found, title] {
          for (QWidget* w : windowsShown())
            if (!before.count(w) && w != MainWindow && !w->inherits("QMenu") && !w->inherits("QToolTip") &&
                w->width() > 50 && w->windowTitle().contains(title)) {
              *found = w;
              return true;
            }
          return false;
        },
        [this, name, found, &checked] {
          test::pump(50);  // let it lay itself out
          if (!*found) return;
          check(name, *found);
          checked = true;
          closeWindow(*found);
        },
        20000);
  }

  void visit(const std::string& name, const std::function<void()>& open) {
    const std::set<QWidget*> before = windowsShown();
    bool checked = false;
    checkNextWindow(name, checked);
    open();
    // A window that is not modal returns at once: wait for it, then close it.
    for (int i = 0; i < 400 && !checked; ++i) test::pump(10);
    if (!checked) notShown.push_back(name);
    for (QWidget* w : windowsShown())
      if (!before.count(w) && w != MainWindow) closeWindow(w);
    test::pump(20);
  }
};

TEST(TextsFit, EveryWindowShowsItsTextsWhole) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\n"
                   "ShowDispositions=Yes\r\nShowToDo=Yes\r\n"
                   "Person=Alexandra Montgomery-Fitzgerald;MONT\r\nPerson=Carl Diaz;DIAZ\r\n"
                   "Location=1=Riverside Branch of Harbour Street;4\r\nLocation=2=Main Office;1\r\n"
                   "Disposition=1=Kept;12\r\nDisposition=2=No Show;10\r\n"
                   "Break=Lunch;60;3\r\n"
                   "ClientField=1=Referred By Another Partner;C;@!\r\n"
                   "ApptField=1=Documents Received From Client;L;Yes;No;Partly\r\n");
  installCommonOperations();
  installAdminOperations();
  installMailingOperations();
  setHelpFolder(test::sourceDir() / "resources/help");
  ::setenv("PATH", (start.own.path() / "no-opener").c_str(), 1);  // the help shows in its own window

  WindowTour tour;
  int step = 0;
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    AppEvent e;
    if (step++ > 0) {
      prefs().nCurrentView = 2;
      e.number = ev::kActivate;
      return e;
    }
    // A client with a long name, booked on the second row; the cursor on the first (free) row.
    {
      auto clients = tables::WorkArea::open(start.data.path() / "Clients.DBF", "OtherClients", {});
      EXPECT_TRUE(clients->appendBlank());
      clients->put("ClientID", tables::Value("MNTG0001"));
      clients->put("FirstName", tables::Value("Maximilian"));
      clients->put("LastName", tables::Value("Montgomery-Fitzgerald"));
      clients->unlock();
    }
    tour.check("main window", MainWindow);
    tour.visit("appointment editor", [] { runViewOperation("EDITMANAGER", 1, 1); });
    tour.visit("task editor", [] { runViewOperation("INSERTTASK", 1, 1); });
    tour.visit("client editor", [] { runDailyOperation("UPDATECLIENTDATABASE", {"MainWindow", "false", "MNTG0001"}); });
    tour.visit("find window", [] { runDailyOperation("FINDAPPOINTMENTS", {"MainWindow"}); });
    tour.visit("to-do list", [] { runDailyOperation("TODOLIST"); });
    tour.visit("About box", [] { runDailyOperation("ABOUTBOX"); });
    tour.visit("client export", [] { runDailyOperation("EXPORTCLIENTDATA"); });
    tour.visit("appointment export", [] { runDailyOperation("EXPORTAPPOINTMENTDATA"); });
    tour.visit("reminder run", [] { runDailyOperation("SENDREMINDERS", {"2"}); });
    tour.visit("announcement mail", [] { runDailyOperation("SENDEMAILANNOUNCEMENTS"); });
    tour.visit("mailing labels", [] { runDailyOperation("PRINTMAILINGLABELS"); });
    tour.visit("removal of appointments", [] { runDailyOperation("REMOVEAPPOINTMENTS", {"1"}); });
    tour.visit("purge of days", [] { runDailyOperation("PURGECALENDARDAYS"); });
    tour.visit("help window", [] { showHelpPage("Vantrel"); });
    return e;
  };
  // The new office's first start sends the administrator to the settings editor.
  bool settingsChecked = false;
  tour.checkNextWindow("settings editor", settingsChecked, "Configuration File");
  DAILYSCHEDULE(nullptr);
  ASSERT_NE(MainWindow, nullptr);
  EXPECT_TRUE(settingsChecked);
  EXPECT_EQ(tour.notShown, std::vector<std::string>{}) << "each window opened";
  std::string report;
  for (const std::string& m : tour.misfits) report += m + "\n";
  EXPECT_TRUE(tour.misfits.empty()) << report;
}

}  // namespace
}  // namespace vt
