// The group view in the running program, in a copy of the demo office: chosen from the File menu,
// a member's location chosen in its header (read back from the schedule table by python3-dbf), the
// group's day printed from the Print menu and from the print button (PDF files, VT_PRINT_PDF, read
// with pdftotext), and Escape, after which the view comes back with its day reloaded.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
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

  ProgramOnDisplay screen{VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox};
};

TEST_F(GroupViewInTheProgram, HeaderLocationPrintsAndEscape) {
  auto program = screen.start({{"VT_PRINT_PDF", (screen.data().path() / "printed").string() + "/"}});
  // A user's first start asks for the configuration once: answered and the editor closed.
  const std::string alert = screen.window(program->pid(), "An Important Message");
  ASSERT_FALSE(alert.empty()) << log();
  ASSERT_TRUE(pressUntilGone(alert, "Return"));
  const std::string editor = screen.window(program->pid(), "Configuration File");
  ASSERT_FALSE(editor.empty()) << log();
  ASSERT_TRUE(pressUntilGone(editor, "Escape"));
  ASSERT_TRUE(waitUntil([&] { return screen.event("daily view"); }, 90)) << log();
  const std::string main = screen.window(program->pid(), "Vantrel Appointment Manager");
  ASSERT_FALSE(main.empty()) << log();

  // File, third item: "Group View".
  screen.openMenu(program->pid(), main, 20, 8, 1, "Down Down Down Return");
  ASSERT_TRUE(waitUntil([&] { return screen.event("group view"); }, 60)) << log();
  const std::string group = screen.window(program->pid(), "Partners Schedule for");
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

}  // namespace
}  // namespace vt::test
