// The backup mailed to a mail server far away, in the running program under a window manager:
// while the archive goes, the receptionist clicks another day of the month calendar and
// double-clicks a row of the day, real presses and releases on the display.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "core/date.h"
#include "in_the_program.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "smtp_peer.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;

class BackupMailInTheProgram : public InTheProgram {
 protected:
  BackupMailInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // A client on file, so that the appointment editor has someone to book.
  void addClient() {
    auto clients = tables::WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    ASSERT_TRUE(clients->appendBlank());
    clients->put("ClientID", tables::Value(std::string("ROEA0001")));
    clients->put("FirstName", tables::Value(std::string("Ada")));
    clients->put("LastName", tables::Value(std::string("Roe")));
    clients->unlock();
  }

  bool archived() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(backups.path(), ec))
      if (e.path().extension() == ".Zip") return true;
    return false;
  }

  ScratchFolder backups;
};

// The first cell of the month calendar and a free row of the day (the third, 8:40), from the main
// window's top left.
constexpr int kCalendarX = 440, kCalendarY = 141;
constexpr int kRowX = 250, kRowY = 142;

// The day `day` of this month in the month calendar, from the main window's top left as xdotool
// counts: the calendar's sheet of six weeks, Sunday first, a cell every 26 pixels across and 25
// down from the middle of the first at (x0, y0).
std::pair<int, int> calendarDay(int day, int x0, int y0) {
  const Date today = Date::today();
  const int first = Date::fromYmd(today.year(), today.month(), 1).dow() - 1;  // Sunday 0
  const int n = first + day - 1;
  return {x0 + (n % 7) * 26, y0 + (n / 7) * 25};
}

// A mail server far away answers every line two seconds late, so the mail of the backup takes a
// while. Meanwhile the receptionist clicks day 18 of the calendar and double-clicks the first row:
// the backup's window shows, and nothing of it is acted on, then or once the backup is over. The
// same clicks afterwards move the day and open the appointment editor.
TEST_F(BackupMailInTheProgram, WhatIsDoneWhileTheBackupIsMailedIsNotActedOnAfterIt) {
  SmtpPeer::Options options;
  options.replyDelaySeconds = 2;
  SmtpPeer peer(options);
  ASSERT_TRUE(peer.running());
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nSMTP Server=127.0.0.1\r\nSMTP Port=" +
                     std::to_string(peer.port()) +
                     "\r\nSMTP Without TLS=Yes\r\nSMTP From=Front Desk <desk@office.test>\r\nBackupPath=" +
                     backups.path().string() + "\r\nBackup EMail=keeper@office.test\r\n"))
      << log();
  addClient();
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  const pid_t pid = program->pid();
  const int day = Date::today().day() == 18 ? 19 : 18;
  const auto [dayX, dayY] = calendarDay(day, kCalendarX, kCalendarY);
  const std::string dayShown = "day shown " + DTOS(Date::fromYmd(Date::today().year(), Date::today().month(), day));

  // File, Database Maintenance, Backup Data Files; Yes to its question.
  screen.clearEvents();
  screen.openMenu(pid, main, 20, 8, 1, "Down Down Down Right Return");
  const std::string question = screen.window(pid, "User Action Confirmation", 60);
  ASSERT_FALSE(question.empty()) << log();
  ASSERT_TRUE(screen.pressUntilGone(question, "y")) << log();
  const std::string backup = screen.window(pid, "File Maintenance: Backup", 60);
  ASSERT_FALSE(backup.empty()) << log();

  // The archive is made and its mail under way (fourteen seconds of answers and more).
  ASSERT_TRUE(waitUntil([&] { return archived() && peer.connections() > 0; }, 60)) << log();
  ASSERT_TRUE(screen.showing(backup)) << "the backup was over before anything was done";
  screen.click(main, dayX, dayY);
  screen.xdotool("mousemove --window " + main + " " + std::to_string(kRowX) + " " + std::to_string(kRowY) +
                 " click --repeat 2 --delay 80 1");
  screen.screenshot("backup-mail-slow-server.png");
  ASSERT_TRUE(screen.showing(backup)) << "the backup was over before everything was done";

  ASSERT_TRUE(waitUntil([&] { return !screen.showing(backup); }, 120)) << log();
  ASSERT_TRUE(peer.waitForMessages(1));
  EXPECT_EQ(peer.messages()[0].recipients, std::vector<std::string>{"keeper@office.test"});
  // Something done after the backup is acted on: once its menu shows, anything held back from
  // before would have been acted on too.
  screen.openMenu(pid, main, 20, 8, 1);
  screen.key("Escape");
  screen.screenshot("backup-mail-after.png");
  EXPECT_FALSE(event(dayShown)) << log();
  EXPECT_FALSE(screen.shows(pid, "Schedule an Appointment")) << log();

  // The same clicks now: the day moves, and the editor opens on the row.
  screen.click(main, dayX, dayY);
  EXPECT_TRUE(waitUntil([&] { return event(dayShown); }, 30)) << log();
  screen.xdotool("mousemove --window " + main + " " + std::to_string(kRowX) + " " + std::to_string(kRowY) +
                 " click --repeat 2 --delay 80 1");
  const std::string editor = screen.window(pid, "Schedule an Appointment", 30);
  EXPECT_FALSE(editor.empty()) << log();
  if (!editor.empty()) screen.screenshotWindow(editor, "backup-mail-editor-after.png");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
