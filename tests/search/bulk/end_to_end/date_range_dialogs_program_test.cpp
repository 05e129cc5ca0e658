// The dialogs whose two date fields check each other when one is left (clearing a person's
// appointments, purging days, postcard reminders) in the running program under a window manager:
// Tab through every field and button, press the buttons, and the program is still there.

#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>

#include "in_the_program.h"

namespace vt::test {
namespace {

class DateRangeDialogsInTheProgram : public InTheProgram {
 protected:
  DateRangeDialogsInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}
  void SetUp() override {
    InTheProgram::SetUp();
    ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\n")) << log();
    auto running = screen.startToDailyView();
    program = std::move(running.process);
    main = running.main;
    ASSERT_FALSE(main.empty()) << screen.events();
  }
  void TearDown() override {
    if (program) program->stop(SIGTERM);
  }
  bool running() const { return program->waitExit(0) == -1; }
  bool shows(const std::string& name) const { return screen.shows(program->pid(), name); }
  // Opens the File menu and presses `keys` in it; the window titled `title` that opens. Keys that
  // move on to another menu of the bar can outrun that menu's keyboard grab on a loaded display and
  // land on the main window instead: the menus are then closed and the keys pressed again.
  std::string open(const std::string& keys, const std::string& title) {
    std::string dialog;
    for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
      if (attempt > 0) screen.key("Escape Escape Escape");
      screen.xdotool("windowactivate --sync " + main);
      screen.openMenu(program->pid(), main, 20, 8, 1, keys);
      dialog = screen.window(program->pid(), title, 30);
    }
    if (!dialog.empty()) screen.focused(dialog);
    return dialog;
  }
  // Tab twice around the dialog's `stops` tab stops and back once: every field entered and left.
  void tabAround(int stops, const std::string& picture) {
    for (int i = 0; i < 2 * stops; ++i) {
      screen.key("Tab");
      ASSERT_TRUE(running()) << "the program ended at Tab " << i + 1;
    }
    screen.key("shift+Tab");
    ASSERT_TRUE(running()) << "the program ended at Shift+Tab";
    screen.screenshot(picture);
  }
  // The question a button asked, answered with `key`; false when none showed.
  bool answer(const std::set<std::string>& before, const std::string& key) {
    const std::string question = screen.newWindow(program->pid(), before);
    if (question.empty()) return false;
    screen.xdotool("windowactivate --sync " + question);
    screen.screenshot("date-range-question.png");
    screen.key(key);
    return true;
  }

  std::unique_ptr<ChildProcess> program;
  std::string main;
};

// File, Database Maintenance ("Clear Professional Appointments", the fifth item): the from and to
// dates, "Go" and "Cancel". Go asks first; "No" leaves the appointments alone.
TEST_F(DateRangeDialogsInTheProgram, ClearingAPersonsAppointments) {
  const std::string title = "Clear Appointments for";
  const std::string keys = "Down Down Down Right Down Down Down Down Return";
  std::string dialog = open(keys, title);
  ASSERT_FALSE(dialog.empty()) << screen.events();
  tabAround(4, "date-range-clear-tabbed.png");
  screen.key("alt+c");
  ASSERT_TRUE(waitUntil([&] { return !shows(title); }, 30));
  ASSERT_TRUE(running());

  dialog = open(keys, title);
  ASSERT_FALSE(dialog.empty()) << screen.events();
  tabAround(4, "date-range-clear-tabbed-again.png");
  const std::set<std::string> before = screen.shownWindows(program->pid());
  screen.key("alt+g");
  ASSERT_TRUE(answer(before, "n")) << "Go asked nothing";
  ASSERT_TRUE(waitUntil([&] { return !shows(title); }, 30));
  EXPECT_TRUE(running());
}

// File, Database Maintenance, "Purge Schedule Data" (the fourth item): the two dates, "Start Purge"
// and "Cancel". Start puts the question into the dialog in the dates' place ("Yes", "Cancel");
// Cancel ends it without a purge.
TEST_F(DateRangeDialogsInTheProgram, PurgingDays) {
  const std::string title = "Purge a Range of Days";
  const std::string dialog = open("Down Down Down Right Down Down Down Return", title);
  ASSERT_FALSE(dialog.empty()) << screen.events();
  tabAround(4, "date-range-purge-tabbed.png");
  screen.key("alt+s");
  ASSERT_TRUE(running()) << "the program ended at Start Purge";
  EXPECT_TRUE(shows(title));
  tabAround(2, "date-range-purge-question.png");
  screen.key("alt+c");
  ASSERT_TRUE(waitUntil([&] { return !shows(title); }, 30));
  EXPECT_TRUE(running());
}

// Print, "Print Postcard Reminders" (reached from the File menu by Right three times): the two
// dates, the e-mail filter, "Start" and "Cancel".
TEST_F(DateRangeDialogsInTheProgram, PostcardReminders) {
  const std::string title = "Generate Postcard Appointment Reminders";
  const std::string dialog = open("Right Right Right Down Down Down Down Down Return", title);
  ASSERT_FALSE(dialog.empty()) << screen.events();
  tabAround(5, "date-range-reminders-tabbed.png");
  screen.key("alt+c");
  ASSERT_TRUE(waitUntil([&] { return !shows(title); }, 30));
  EXPECT_TRUE(running());
}

}  // namespace
}  // namespace vt::test
