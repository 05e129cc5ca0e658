// The e-mail reminders from the daily view's Print menu to an SMTP server on 127.0.0.1: the
// program's own view, menu, dialog, tables and mail transport.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/prefs.h"
#include "core/date.h"
#include "daily_start.h"
#include "data/table_defs.h"
#include "gui_driver.h"
#include "mail/mail_system.h"
#include "mail/reminder_list.h"
#include "mail/reminder_run.h"
#include "mail/send_configuration.h"
#include "platform/gui/events.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "platform/tables/work_area.h"
#include "smtp_peer.h"
#include "ui/fields/slepic.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_schedule.h"
#include "views/common/ui/main_menu.h"

namespace vt {
namespace {

// The test runs inside the daily view: DAILYSCHEDULE calls the nextEvent hook, whose first call
// fills the tables, queues the handling of the reminders dialog and triggers the Print menu's
// item, and whose second call leaves the view. The pause hook copies the run's closing text out
// while the run still exists. Once the view has returned, the hooks are put back and the messages
// that reached the local peer are checked.
QWidget* shownDialog(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == name) return w;
  return nullptr;
}

TEST(MailReminders, ThePrintMenuSendsTheRemindersToTheMailServer) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  test::SmtpPeer peer;
  ASSERT_TRUE(peer.running());
  test::DailyStart start;
  // The peer's port goes into the settings, so the peer has to be running before they are written.
  start.data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\n"
                                  "SMTP Server=127.0.0.1\r\nSMTP Port=" + std::to_string(peer.port()) +
                                      "\r\nSMTP From=Front Desk <desk@office.test>\r\nSMTP Without TLS=Yes\r\n");
  installMailServices();
  std::string outcome;
  const MailHooks savedHooks = mailHooks();
  // The message widget belongs to the run, so its text is copied here for the check made after the
  // view has returned. A later matching pause overwrites an earlier one, which leaves the last
  // text shown.
  mailHooks().pause = [&](int n) {
    if (n == 300 && reminderRun() && reminderRun()->oMessage) outcome = staticText(reminderRun()->oMessage);
  };
  const ReminderRange range = defaultReminderRange(Date::today());
  bool menuItem = false;
  int steps = 0;
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    AppEvent chosen;
    if (steps++ > 0) {  // the run is over: leave the view
      prefs().nCurrentView = 2;
      chosen.number = ev::kActivate;
      return chosen;
    }
    // Three appointments three weeks ahead, two of them of clients with an address.
    tables::WorkArea& clients = dataTables().select(kClientAlias);
    // Ben's empty address is the case to be skipped: three appointments must give two messages.
    for (const auto& [id, first, address] : {std::tuple{"C0000001", "Ann", "ann@example.org"},
                                              std::tuple{"C0000002", "Ben", ""},
                                              std::tuple{"C0000003", "Cy", "cy@example.org"}}) {
      EXPECT_TRUE(clients.appendBlank());
      clients.put("ClientID", tables::Value(std::string(id)));
      clients.put("FirstName", tables::Value(std::string(first)));
      clients.put("LastName", tables::Value(std::string("Berg")));
      clients.put("EMail", tables::Value(std::string(address)));
      clients.unlock();
    }
    // The day's text is a location token followed by the entries, each closed by kTokenEnd.
    std::string day = dayrec::locationToken(1) + dayrec::kTokenEnd;
    // Starts are minutes from midnight: 540 is 9:00, 600 is 10:00, and Cy's 660 is the 11:00am
    // looked for in the mail.
    for (const auto& [minute, id] : {std::pair{540, "C0000001"}, std::pair{600, "C0000002"}, std::pair{660, "C0000003"}}) {
      dayrec::DayEntry e;
      e.start = minute;
      e.key = id;
      e.typeCode = 1;
      e.length = 40;
      day += dayrec::formatEntry(e) + dayrec::kTokenEnd;
    }
    auto schedule = tables::WorkArea::open(start.data.path() / "VTLData.DBF", "Other", {});
    EXPECT_EQ(ScheduleStore(*schedule).storeDay("BERG0000", range.from + 7, day, nullptr), StoreOutcome::Stored);

    // Queued before the trigger below, because the dialog opens and the run finishes while
    // trigger() is still working.
    test::whenReady([] {
      QWidget* d = shownDialog("SendReminders");
      return d && d == QApplication::activeWindow();
    }, [] {
      // Leaving the From field checks it and lets Start be pressed.
      QWidget* d = shownDialog("SendReminders");
      auto* end = d->findChild<SLEPic*>("oEndDate");
      end->setFocus();
      auto* startButton = d->findChild<QPushButton*>("oStartButton");
      if (QTest::qWaitFor([startButton] { return startButton->isEnabled(); }, 10000)) {
        startButton->click();
      } else {
        ADD_FAILURE() << "Start stayed disabled";
        // Without this the dialog would stay open and the test would hang instead of failing.
        d->findChild<QPushButton*>("oCancelButton")->click();
      }
    });
    // The mnemonic mark is dropped from a copy of the caption, so the comparison holds wherever
    // the mark stands.
    for (QAction* a : aPrintMenu(1)->qmenu()->actions())
      if (a->text().remove('&') == "Send E-Mail Reminders") {
        menuItem = true;
        a->trigger();
      }
    return AppEvent{};
  };
  DAILYSCHEDULE(nullptr);
  // The hook refers to this test's locals and must not outlive them.
  dailyViewHooks() = {};
  mailHooks() = savedHooks;

  EXPECT_TRUE(menuItem);
  EXPECT_EQ(outcome, "Messages\r\nSent!");
  ASSERT_TRUE(peer.waitForMessages(2));
  const auto got = peer.messages();
  // Exactly two, which also makes the indexing below valid.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].recipients, std::vector<std::string>{"ann@example.org"});
  EXPECT_EQ(got[1].recipients, std::vector<std::string>{"cy@example.org"});
  const std::string summary = test::mailSummary(got[1].file);
  EXPECT_NE(summary.find("Appointment Reminder for " + DTOC(range.from + 7)), std::string::npos) << summary;
  EXPECT_NE(summary.find("Dear Cy,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("11:00am"), std::string::npos) << summary;
}

}  // namespace
}  // namespace vt
