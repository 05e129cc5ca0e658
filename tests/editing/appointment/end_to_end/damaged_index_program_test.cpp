// Index files damaged under two running stations (another program, a failing disk), met by the
// appointment editor: typing a name in its client field with the client index damaged, and Save
// with the schedule index damaged (the look for the client's other bookings seeks the days from
// the dialog's own loop). Each time the station says so over the editor, in the office's words,
// and goes on: the name is found and the booking made by reading the tables. And a station whose
// refresh met a damaged index, idle since, quits when asked.
//
// The stations run on virtual X displays of their own over one data folder, with a window manager,
// driven with xdotool.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "booking_in_the_program.h"
#include "in_the_program.h"
#include "index_partners.h"

namespace vt::test {
namespace {

// What another program leaves: the first 16 bytes of the index file overwritten.
void damage(const std::filesystem::path& index) {
  std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good()) << index;
  f.write("XXXXXXXXXXXXXXXX", 16);
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

Rect geometry(const ProgramOnDisplay& screen, const std::string& window) {
  Rect r;
  std::istringstream lines(screen.xdotool("getwindowgeometry " + window));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Position:") != std::string::npos) std::sscanf(line.c_str(), " Position: %d,%d", &r.x, &r.y);
    if (line.find("Geometry:") != std::string::npos) std::sscanf(line.c_str(), " Geometry: %dx%d", &r.w, &r.h);
  }
  return r;
}

class DamagedIndexInTheEditor : public InTheProgram {
 protected:
  DamagedIndexInTheEditor() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // The alert of `pid` that shows now over `editor`: its window, once it is centred over the
  // editor's (within a few pixels: the frame). "" when none shows within 60 s.
  std::string alertOver(const ProgramOnDisplay& on, pid_t pid, const std::string& editor) {
    const std::string alert = on.window(pid, "An Important Message", 60);
    if (alert.empty()) return alert;
    const Rect a = geometry(on, alert), e = geometry(on, editor);
    EXPECT_LE(std::abs(a.cx() - e.cx()), 12) << "alert " << a.x << "," << a.y << " editor " << e.x << "," << e.y;
    EXPECT_LE(std::abs(a.cy() - e.cy()), 30) << "alert " << a.x << "," << a.y << " editor " << e.x << "," << e.y;
    return alert;
  }
};

TEST_F(DamagedIndexInTheEditor, TheClientFieldAndSaveMeetDamagedIndexesTellItOverTheEditorAndBook) {
  // Every day a working day, open from 8:00: the rows are open whatever day the test runs on.
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\n")) << log();
  storeClients(screen.data().file("Clients.DBF"), {{"SMTH0001", "John", "Smith"}, {"ADMS0001", "Amy", "Adams"}});
  // Two stations of the office, each on its own display.
  ProgramOnDisplay second(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox);
  ASSERT_TRUE(second.ready());
  second.shareDataFolder(screen.data().path());
  auto [other, otherMain] = second.startToDailyView();
  ASSERT_FALSE(otherMain.empty()) << second.events();
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();

  // Enter on the first row (8:00) opens the editor.
  const std::string editor = openEditor(screen, pid, main);
  ASSERT_FALSE(editor.empty()) << screen.events();

  // The client index damaged: the type-ahead meets it. The station says so over the editor.
  damage(screen.data().file("Clients.CDX"));
  ASSERT_TRUE(screen.focused(editor));
  screen.type("s");
  std::string alert = alertOver(screen, pid, editor);
  ASSERT_FALSE(alert.empty()) << screen.events();
  screen.screenshot("damaged-client-index-over-editor.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));
  EXPECT_EQ(program->waitExit(0), -1) << "the station goes on";
  screen.screenshotWindow(editor, "damaged-client-index-name-found.png");

  // The schedule index damaged: Save's look for the client's other bookings meets it.
  damage(screen.data().file("VTLData.CDX"));
  screen.xdotool("windowfocus --sync " + editor);
  screen.key("alt+s");  // "Smith, John", found by reading the table
  alert = alertOver(screen, pid, editor);
  ASSERT_FALSE(alert.empty()) << screen.events();
  screen.screenshot("damaged-schedule-index-over-editor.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));

  // The booking is stored for John Smith at 8:00, read without the index by another station (or,
  // where a station refuses to write a table whose index is damaged, refused in words).
  std::string stored, refusal;
  EXPECT_TRUE(waitUntil([&] {
    stored = storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000");
    refusal = screen.shows(pid, "An Important Message") ? "an alert" : "";
    return stored == "480:SMTH0001" || !refusal.empty();
  }, 60)) << stored << "\n" << screen.events();
  screen.screenshot("damaged-schedule-index-booked.png");
  second.screenshot("damaged-index-other-station.png");
  EXPECT_EQ(program->waitExit(0), -1) << "the station goes on";
  EXPECT_EQ(other->waitExit(0), -1) << "so does the other";
  program->stop(SIGTERM);
  other->stop(SIGTERM);
}

// The schedule index damaged while the station stands idle: its refresh meets the damage when
// another program adds a day, and the station says so. Asked to quit, it ends (the log-out reads
// the user list without the index), and leaves the user list.
TEST_F(DamagedIndexInTheEditor, AStationToldOfADamagedIndexByItsRefreshQuits) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\n")) << log();
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();

  damage(screen.data().file("VTLData.CDX"));
  char today[9];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  EXPECT_EQ(appendByAnotherProgram(screen.data().file("VTLData.DBF"), {{"acctid", "WEST0000"}, {"apptdate", today}}), "");
  const std::string alert = screen.window(pid, "An Important Message", 60);
  ASSERT_FALSE(alert.empty()) << screen.events();
  EXPECT_NE(log().find("alert The Index \"VTLData.CDX\" Is Damaged!"), std::string::npos) << log();
  screen.screenshot("refresh-told-damaged-index.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));

  // The user list, as another dBase program reads it.
  const auto userList = [&] {
    return runCommand("/usr/bin/python3 -c \"import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open()\n"
                      "print('|'.join(r.schedule.strip() for r in t if r.acctid.strip() == '%UsrName'))\" '" +
                      screen.data().file("VTLData.DBF").string() + "'");
  };
  EXPECT_NE(userList(), "\n");

  // Quit: the window closed, the backup offered to an administrator put off, the quit confirmed.
  screen.clearEvents();
  screen.xdotool("windowactivate --sync " + main);
  screen.key("alt+F4");
  for (const auto& [question, answer] : {std::pair{"confirm Do You Want to", "n"}, std::pair{"confirm Are You Sure You Want To Quit?", "y"}}) {
    const std::string box = screen.window(pid, "User Action Confirmation", 30);
    ASSERT_FALSE(box.empty()) << screen.events();
    if (log().find(question) == std::string::npos) continue;
    screen.screenshot(std::string("quit-") + answer + ".png");
    ASSERT_TRUE(screen.pressUntilGone(box, answer));
  }
  EXPECT_EQ(program->waitExit(30000), 0) << screen.events();
  EXPECT_EQ(log().find("alert"), std::string::npos) << log();
  screen.screenshot("quit-ended.png");
  EXPECT_EQ(userList(), "\n") << "the station left the user list";
}

}  // namespace
}  // namespace vt::test
