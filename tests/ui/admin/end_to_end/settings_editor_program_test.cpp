// The settings editor in the running program, as an administrator meets it: on the first start of
// an empty data folder the program says it must be configured and opens the editor; later the
// configuration button opens it, a saved change asks for a restart, and "Quit Now" ends the
// program normally: status 0, the change logged, the user taken off the list of users.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "run_command.h"

namespace vt::test {
namespace {

class SettingsEditorInTheProgram : public InTheProgram {
 protected:
  SettingsEditorInTheProgram() : InTheProgram(VT_VANTREL) {}
  void SetUp() override {
    InTheProgram::SetUp();
    settings("CompanyName=Harbour Street\r\n");
  }
  // The size of window `id` as xdotool reports it.
  std::pair<int, int> size(const std::string& id) const {
    const std::string geometry = screen.xdotool("getwindowgeometry --shell " + id);
    auto value = [&](const std::string& name) {
      const size_t at = geometry.find(name + "=");
      return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + name.size() + 1));
    };
    return {value("WIDTH"), value("HEIGHT")};
  }
  // The users the shared list holds, as the schedule table's hidden record keeps them.
  std::string listedUsers() const {
    auto days = tables::WorkArea::open(screen.data().file("VTLData.DBF"), "Days", {.shared = true, .readOnly = true});
    for (days->goTop(); !days->eof(); days->skip(1))
      if (days->get("AcctID").text().starts_with("%UsrName")) return days->get("Schedule").text();
    return "(no list)";
  }
};

TEST_F(SettingsEditorInTheProgram, FirstStartThenConfigurationButtonSaveAndQuitNow) {
  {
    // An empty folder: the tables are made and the program asks for the configuration once.
    auto first = screen.start();
    const std::string alert = screen.window(first->pid(), "An Important Message");
    ASSERT_FALSE(alert.empty()) << log();
    screen.screenshot("settings-first-start.png");
    ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));
    const std::string editor = screen.window(first->pid(), "Configuration File");
    ASSERT_FALSE(editor.empty()) << log();
    ASSERT_TRUE(screen.pressUntilGone(editor, "Escape"));
    ASSERT_TRUE(waitUntil([&] { return screen.event("daily view"); }, 60)) << log();
    first->stop(SIGTERM);
  }
  const std::string settingsBefore = ScratchFolder::read(screen.data().file("Vantrel.Ini"));
  EXPECT_EQ(settingsBefore, "SystemAdministrator=&Administrator&\r\nCompanyName=Harbour Street\r\n")
      << "leaving the editor without a change writes nothing";

  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  EXPECT_FALSE(screen.shows(program->pid(), "An Important")) << "the configuration message comes on the first start only";
  EXPECT_NE(listedUsers().find(";"), std::string::npos) << "the running program's user is listed";

  // The configuration button: the eighth on the strip under the menu bar (this office has no
  // groups and no to-do list, so neither button stands before it). A click that came before the
  // strip was laid out is given again.
  std::string editor;
  for (int tries = 0; tries < 6 && editor.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + main);
    screen.click(main, 9 + 7 * 39 + 18, 46);
    editor = screen.window(program->pid(), "Configuration File", 10);
  }
  ASSERT_FALSE(editor.empty()) << log();
  EXPECT_NE(screen.xdotool("getwindowname " + editor).find("Vantrel Configuration File:  "), std::string::npos);

  // A line at the end of the text, then Save.
  const auto [width, height] = size(editor);
  ASSERT_GT(height, 100);
  screen.click(editor, 200, 150);
  screen.key("ctrl+End Return");
  screen.type("CompanyPhone=(217) 555-0100");
  screen.screenshot("settings-editor.png");
  screen.click(editor, 65, height - 28);

  // The restart question; "Quit Now" by its first letter.
  const std::string question = screen.window(program->pid(), "User Action Confirmation");
  ASSERT_FALSE(question.empty()) << log();
  screen.screenshot("settings-restart-question.png");
  ASSERT_TRUE(screen.pressUntilGone(question, "q"));
  EXPECT_EQ(program->waitExit(60000), 0) << log();

  const std::string settings = ScratchFolder::read(screen.data().file("Vantrel.Ini"));
  EXPECT_NE(settings.find("CompanyName=Harbour Street"), std::string::npos) << settings;
  EXPECT_TRUE(settings.ends_with("CompanyPhone=(217) 555-0100\r\n")) << settings;  // the final line end is kept
  const std::string systemLog = ScratchFolder::read(screen.data().file("Vantrel.Log"));
  EXPECT_NE(systemLog.find("Updated System Configuration"), std::string::npos) << systemLog;
  EXPECT_EQ(listedUsers(), "") << "the user is off the list after the orderly end";
}

}  // namespace
}  // namespace vt::test
