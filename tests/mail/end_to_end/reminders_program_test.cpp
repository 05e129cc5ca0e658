// The e-mail reminders as a receptionist sends them, in the running program under a window
// manager: the Print menu, the dialog's Start, the mail server refusing one client's message after
// its data, and the list of those not reached saved to a file by a click of the mouse on its Save
// button, a real press and release on the display.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/date.h"
#include "mail/reminder_list.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "smtp_peer.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class RemindersInTheProgram : public InTheProgram {
 protected:
  RemindersInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // The office, its mail going to `peer`, and its three clients.
  bool officeSendingTo(const SmtpPeer& peer) {
    if (!office("Person=Ann Lee;LEEA\r\nSMTP Server=127.0.0.1\r\nSMTP Port=" + std::to_string(peer.port()) +
                "\r\nSMTP Without TLS=Yes\r\nSMTP From=Front Desk <desk@office.test>\r\n"))
      return false;
    addClients();
    return true;
  }
  // Print, "Send E·Mail Reminders" (the seventh item): the reminder run's dialog once it has the
  // keyboard ("" when it did not show).
  // On a loaded machine the menu's keys can come before the menu takes the keyboard, and then
  // open nothing: the menu is opened again, a few times, until the dialog shows.
  std::string openRemindersDialog(pid_t pid, const std::string& main) const {
    std::string dialog;
    for (int attempt = 0; attempt < 4 && dialog.empty(); ++attempt) {
      screen.openMenu(pid, main, 176, 8, 1, "Down Down Down Down Down Down Down Return");
      dialog = screen.window(pid, "Generate E", 20);
    }
    return !dialog.empty() && screen.focused(dialog) ? dialog : "";
  }

  void addClients() {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (auto [id, first, last, email] : {std::tuple{"ROEA0001", "Ada", "Roe", "ada@x.org"},
                                          std::tuple{"WALK0001", "Emily", "Walker", "emily.walker@x.org"},
                                          std::tuple{"KING0001", "Cal", "King", "cal@x.org"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(std::string(id)));
      clients->put("FirstName", Value(std::string(first)));
      clients->put("LastName", Value(std::string(last)));
      clients->put("EMail", Value(std::string(email)));
      clients->unlock();
    }
  }
  // The office sending to `peer`, bookings of `booked` on the day after the run's first, the
  // program started and the run begun: Tab from the From date, then Alt+S. Its window ("" for one
  // that did not show, as for a main window).
  struct Run {
    std::unique_ptr<ChildProcess> program;
    std::string main, dialog;
  };
  Run startRun(const SmtpPeer& peer, const std::vector<std::string>& booked) {
    Run run;
    if (!officeSendingTo(peer)) return run;
    book(defaultReminderRange(Date::today()).from + 1, booked);
    ProgramOnDisplay::Running started = screen.startToDailyView();
    run.program = std::move(started.process);
    run.main = started.main;
    if (run.main.empty()) return run;
    run.dialog = openRemindersDialog(run.program->pid(), run.main);
    if (run.dialog.empty()) return run;
    screen.key("Tab");
    screen.key("alt+s");
    return run;
  }

  // Appointments with Ann Lee on `day`, half an hour each from 10:00, of the clients of `ids` (by
  // default the three clients).
  void book(Date day, const std::vector<std::string>& ids = {"ROEA0001", "WALK0001", "KING0001"}) {
    std::string text;
    long start = 600;
    for (const std::string& id : ids) {
      dayrec::DayEntry e;
      e.start = start;
      e.length = 30;
      e.key = id;
      e.typeCode = 0;
      e.bookedBy = "Admin";
      text += dayrec::formatEntry(e) + dayrec::kTokenEnd;
      start += 30;
    }
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    ASSERT_TRUE(days->appendBlank());
    days->put("AcctID", Value(std::string("LEEA0000")));
    days->put("ApptDate", Value(DTOS(day)));
    days->put("Schedule", Value(text));
    days->unlock();
  }
};

// The middle of the list's Save button, from the window's top left as xdotool counts: the button,
// 70 by 30, stands 30 from the left and 13 above the foot of the window's drawing area.
std::pair<int, int> saveButton(const ProgramOnDisplay& screen, const std::string& window) {
  const std::string geometry = screen.xdotool("getwindowgeometry " + window);
  const size_t at = geometry.find("Geometry: ");
  const int height = at == std::string::npos ? 0 : std::stoi(geometry.substr(geometry.find('x', at) + 1));
  return {30 + 35, height - 13 - 15};
}

TEST_F(RemindersInTheProgram, TheNotSentListIsSavedByAClickOnSave) {
  SmtpPeer::Options options;
  options.rejectDataFor = {"emily.walker@x.org"};
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  ASSERT_TRUE(officeSendingTo(peer)) << log();
  const ReminderRange range = defaultReminderRange(Date::today());
  book(range.from + 1);
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();

  // Tab from the From date to the To date, which the check of the From date follows with Start,
  // and Alt+S.
  const std::string dialog = openRemindersDialog(program->pid(), main);
  ASSERT_FALSE(dialog.empty()) << log();
  screen.screenshotWindow(dialog, "reminders-dialog.png");
  screen.key("Tab");
  screen.key("alt+s");

  const std::string list = screen.window(program->pid(), "Reminders Not Sent", 120);
  ASSERT_FALSE(list.empty()) << log();
  ASSERT_TRUE(peer.waitForMessages(2));
  EXPECT_EQ(peer.messages().size(), 2u);
  screen.screenshotWindow(list, "reminders-not-sent.png");

  // Save, by the mouse: the save dialog asks for the file.
  const auto [x, y] = saveButton(screen, list);
  screen.click(list, x, y);
  const std::string save = screen.window(program->pid(), "Save the List", 30);
  ASSERT_FALSE(save.empty()) << "a click on Save did nothing\n" << log();
  screen.xdotool("windowfocus --sync " + save);
  const auto file = screen.data().path() / "not-sent.txt";
  screen.key("ctrl+a");
  screen.type(file.string());
  screen.key("Return");
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file); }, 30)) << log();
  EXPECT_TRUE(waitUntil(
      [&] {
        return ScratchFolder::read(file) == "Emily Walker <emily.walker@x.org>  " + DTOC(range.from + 1) +
                                                " 10:30am: refused: the server answered \"552 5.2.2 Mailbox full\"\r\n";
      },
      10))
      << ScratchFolder::read(file);
  program->stop(SIGTERM);
}

// A mail server far away answers every line two seconds late, so the run takes a while. Meanwhile
// the receptionist clicks the main window's client database button and presses keys: the run's
// window shows, and nothing of it is acted on, then or once the run is over.
TEST_F(RemindersInTheProgram, WhatIsDoneDuringASlowRunIsNotActedOnAfterIt) {
  SmtpPeer::Options options;
  options.replyDelaySeconds = 2;
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  const auto [program, main, dialog] = startRun(peer, {"ROEA0001", "WALK0001"});
  ASSERT_FALSE(dialog.empty()) << log();

  // The first reminder has gone and the second is on its way (eight seconds of answers).
  ASSERT_TRUE(peer.waitForMessages(1, 60000));
  ASSERT_TRUE(screen.showing(dialog)) << "the run was over before anything was done";
  screen.xdotool("mousemove --window " + main + " 144 46 click 1");
  screen.key("alt+c");
  screen.key("Escape");
  screen.key("Return");
  screen.screenshot("reminders-slow-run.png");
  ASSERT_TRUE(screen.showing(dialog)) << "the run was over before everything was done";

  ASSERT_TRUE(waitUntil([&] { return !screen.showing(dialog); }, 120)) << log();
  EXPECT_TRUE(peer.waitForMessages(2));
  // Something done after the run is acted on: once its menu shows, anything held back from
  // before would have been acted on too.
  screen.openMenu(program->pid(), main, 176, 8, 1);
  screen.key("Escape");
  screen.screenshot("reminders-after-slow-run.png");
  EXPECT_FALSE(event("client editor shown")) << log();
  EXPECT_EQ(peer.messages().size(), 2u);
  program->stop(SIGTERM);
}

// The period holds bookings only of clients no longer on file: the run's window says so, how many
// and why, whole, and stays until the user has read it and pressed Enter.
TEST_F(RemindersInTheProgram, BookingsOfClientsNoLongerOnFileAreToldUntilRead) {
  SmtpPeer peer;
  ASSERT_TRUE(peer.running());
  const auto [program, main, dialog] = startRun(peer, {"GONE0001", "GONE0002"});
  ASSERT_FALSE(dialog.empty()) << log();
  ASSERT_TRUE(waitUntil([&] { return event("reminder run told 2 skipped"); }, 60)) << log();
  screen.screenshot("reminders-skipped.png");
  ASSERT_TRUE(screen.focused(dialog)) << log();
  EXPECT_TRUE(screen.showing(dialog)) << "it went before it was read";
  screen.key("Return");
  EXPECT_TRUE(waitUntil([&] { return !screen.showing(dialog); }, 30)) << log();
  EXPECT_TRUE(peer.messages().empty());
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
