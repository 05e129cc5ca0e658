// The group view in the running program, in a copy of the demo office: chosen from the File menu,
// a member's location chosen in its header (read back from the schedule table by python3-dbf), the
// group's day printed from the Print menu and from the print button (PDF files, VT_PRINT_PDF, read
// with pdftotext), and Escape, after which the view comes back with its day reloaded.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/date.h"
#include "pdf_text.h"
#include "program_on_display.h"
#include "run_command.h"

namespace vt::test {
namespace {

class GroupViewInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ready());
    std::filesystem::copy(VT_DEMO_OFFICE, screen.data().path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(screen.data().path() / "printed");
  }
  std::string log() const { return screen.events(); }
  bool showing(const std::string& id) const {
    return screen.xdotool("search --onlyvisible --name ''").find(id + "\n") != std::string::npos;
  }
  bool pressUntilGone(const std::string& id, const std::string& keys) const {
    for (int tries = 0; tries < 6; ++tries) {
      screen.xdotool("windowfocus --sync " + id);
      screen.key(keys);
      if (waitUntil([&] { return !showing(id); }, 5)) return true;
    }
    return false;
  }
  std::filesystem::path job(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "Print %04d.pdf", n);
    return screen.data().path() / "printed" / name;
  }
  bool printed(int n) const {
    return waitUntil([&] { return std::filesystem::exists(job(n)) && pdfPageCount(job(n)) > 0; }, 60);
  }
  // The location code of a person's stored day of today, as python3-dbf reads it ("" without one).
  std::string storedLocation(const std::string& person) const {
    screen.data().write("location.py",
                        "import dbf,sys\n"
                        "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
                        "for r in t:\n"
                        " if r.acctid.strip()==sys.argv[2] and r.apptdate==sys.argv[3]:\n"
                        "  k=[x for x in (r.schedule or '').split('\\u00ab') if x.startswith('\\u00a3')]\n"
                        "  print(k[0][1:] if k else '')\n");
    std::string out = runCommand("/usr/bin/python3 '" + screen.data().file("location.py").string() + "' '" +
                                 screen.data().file("VTLData.DBF").string() + "' " + person + " " +
                                 DTOS(Date::today()));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  // The program's first start passed (its configuration question answered and the editor
  // closed), then File, third item: "Group View". The group window's id ("" when it did not show).
  std::string openGroupView(pid_t pid) const {
    const std::string alert = screen.window(pid, "An Important Message");
    if (alert.empty() || !pressUntilGone(alert, "Return")) return "";
    const std::string editor = screen.window(pid, "Configuration File");
    if (editor.empty() || !pressUntilGone(editor, "Escape")) return "";
    if (!waitUntil([&] { return screen.event("daily view"); }, 90)) return "";
    const std::string main = screen.window(pid, "Vantrel Appointment Manager");
    if (main.empty()) return "";
    screen.openMenu(pid, main, 20, 8, 1, "Down Down Down Return");
    if (!waitUntil([&] { return screen.event("group view"); }, 60)) return "";
    return screen.window(pid, "Partners Schedule for");
  }
  // How often the group's slot menu has shown.
  long slotMenusShown() const {
    const std::string events = screen.events();
    long n = 0;
    for (size_t at = events.find(" group slot menu"); at != std::string::npos; at = events.find(" group slot menu", at + 1))
      ++n;
    return n;
  }
  // The starts of a person's lunch breaks on one day, as python3-dbf reads the stored day.
  std::string storedLunches(const std::string& person, Date day) const {
    screen.data().write("lunches.py",
                        "import dbf,sys\n"
                        "t=dbf.Table(sys.argv[1],codepage='cp437');t.open()\n"
                        "for r in t:\n"
                        " if r.acctid.strip()==sys.argv[2] and r.apptdate==sys.argv[3]:\n"
                        "  e=[x.split('\\u2502') for x in (r.schedule or '').split('\\u00ab') if '\\u2502' in x]\n"
                        "  print(' '.join(f[0] for f in e if f[1]=='%Break01'))\n");
    std::string out = runCommand("/usr/bin/python3 '" + screen.data().file("lunches.py").string() + "' '" +
                                 screen.data().file("VTLData.DBF").string() + "' " + person + " " + DTOS(day));
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  ProgramOnDisplay screen{VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox};
};

TEST_F(GroupViewInTheProgram, HeaderLocationPrintsAndEscape) {
  auto program = screen.start({{"VT_PRINT_PDF", (screen.data().path() / "printed").string() + "/"}});
  const std::string group = openGroupView(program->pid());
  ASSERT_FALSE(group.empty()) << log();
  screen.screenshot("group-view.png");

  // The second member's header (Carl Diaz): its pop-up's second item is "Riverside Branch".
  screen.openMenu(program->pid(), group, 680, 110, 3);
  screen.screenshot("group-view-header-popup.png");
  screen.key("Down Down Return");
  EXPECT_TRUE(waitUntil([&] { return storedLocation("DIAZ0000") == "2"; }, 30))
      << "stored: '" << storedLocation("DIAZ0000") << "'\n" << log();

  // Print, first item: "Print Group Schedule"; then the print button, the eleventh on the strip.
  screen.openMenu(program->pid(), group, 160, 8, 1, "Down Return");
  ASSERT_TRUE(printed(1)) << log();
  screen.xdotool("mousemove --window " + group + " 411 45 click 1");
  ASSERT_TRUE(printed(2)) << log();
  for (int n : {1, 2}) {
    const std::string sheet = pdfText(job(n));
    for (const char* shown : {"Partners Schedule for", "Anna Berg", "Carl Diaz", "Eva Fischer", "(Riverside Branch)"})
      EXPECT_NE(sheet.find(shown), std::string::npos) << n << ": " << shown << "\n" << sheet;
  }

  // Escape leaves the view's loop; the view comes back at once with its day reloaded.
  screen.clearEvents();
  screen.xdotool("windowfocus --sync " + group);
  screen.key("Escape");
  EXPECT_TRUE(waitUntil([&] { return screen.event("group view"); }, 30)) << log();
  program->stop(SIGTERM);
}

// A right click on the time column opens nothing; on a free row of Carl Diaz the slot menu's
// "Insert Lunch" stores the break in his day; a right click on the break, "Schedule Lunch Forward",
// "Weekly", "1 Month" and the question answered store it on his next four weeks' days.
TEST_F(GroupViewInTheProgram, RightClickInsertsALunchAndRepeatsItWeekly) {
  auto program = screen.start();
  const pid_t pid = program->pid();
  const std::string group = openGroupView(pid);
  ASSERT_FALSE(group.empty()) << log();
  // The next working day (Monday to Friday in the demo office), from the button strip's ninth button.
  Date day = Date::today() + 1;
  while (day.dow() == 1 || day.dow() == 7) day = day + 1;
  const std::string title = screen.xdotool("getwindowname " + group);
  screen.xdotool("mousemove --window " + group + " 333 45 click 1");
  ASSERT_TRUE(waitUntil([&] { return screen.xdotool("getwindowname " + group) != title; }, 30)) << log();

  // The time column, then Carl Diaz's column at 12:00: only the second opens a menu.
  constexpr int kRowY = 345, kTimeX = 60, kCarlX = 680;
  screen.xdotool("mousemove --window " + group + " " + std::to_string(kTimeX) + " " + std::to_string(kRowY) +
                 " click 3");
  screen.xdotool("mousemove --window " + group + " " + std::to_string(kCarlX) + " " + std::to_string(kRowY) +
                 " click 3");
  ASSERT_TRUE(waitUntil([&] { return slotMenusShown() == 1; }, 30)) << log();
  screen.screenshot("group-slot-menu-free-row.png");
  // "Add Appointment" preselected; "Insert a Non·Client Task", "Insert a Group Task", "Insert Lunch".
  screen.key("Down Down Down Return");
  std::string start;
  ASSERT_TRUE(waitUntil([&] { return !(start = storedLunches("DIAZ0000", day)).empty(); }, 30)) << log();
  EXPECT_EQ(slotMenusShown(), 1) << "the time column opened no menu";

  // The lunch's menu: the last item is its forward submenu; the follow-ups (1, 2, 4 and 52 weeks)
  // and Daily stand before Weekly.
  const std::set<std::string> before = screen.shownWindows(pid);
  screen.xdotool("mousemove --window " + group + " " + std::to_string(kCarlX) + " " + std::to_string(kRowY) +
                 " click 3");
  ASSERT_TRUE(waitUntil([&] { return slotMenusShown() == 2; }, 30)) << log();
  screen.key("Up Right");
  waitUntil([&] { return screen.shownWindows(pid).size() > before.size() + 1; }, 10);
  screen.key("Down Down Down Down Down Right");
  waitUntil([&] { return screen.shownWindows(pid).size() > before.size() + 2; }, 10);
  screen.screenshot("group-slot-menu-weekly.png");
  screen.key("Return");  // "1 Month"
  // The question, answered yes; then the results window, closed.
  const std::string question = screen.newWindow(pid, before);
  ASSERT_FALSE(question.empty()) << "no question\n" << log();
  screen.xdotool("windowactivate --sync " + question);
  screen.key("y");
  ASSERT_TRUE(waitUntil([&] { return storedLunches("DIAZ0000", day + 28) == start; }, 60)) << log();
  const std::string results = screen.newWindow(pid, before);
  ASSERT_FALSE(results.empty()) << "no results window";
  screen.screenshot("group-repeat-results.png");
  for (int w = 1; w <= 4; ++w) EXPECT_EQ(storedLunches("DIAZ0000", day + 7 * w), start) << w;
  EXPECT_EQ(storedLunches("DIAZ0000", day + 35), "");
  EXPECT_EQ(storedLunches("BERG0000", day + 7), "") << "only the pressed member's days";
  screen.xdotool("windowactivate --sync " + results);
  screen.key("Return");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
