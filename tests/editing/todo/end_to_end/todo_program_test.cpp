// The to-do list in the running program: the button bar's to-do button opens the list, "~Add"
// opens the editor, Alt+S keeps the item, Esc closes the list; the item is in the stored list and
// shows again when the program starts anew.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "run_command.h"

namespace vt::test {
namespace {

using tables::WorkArea;

// Every stored item of every user's list, as another station reads the table.
std::vector<std::string> storedItems(const std::filesystem::path& table) {
  std::vector<std::string> items;
  if (!std::filesystem::exists(table)) return items;
  auto lists = WorkArea::open(table, "OtherStation", {true, true});
  for (lists->goTop(); !lists->eof(); lists->skip()) {
    const tables::Value v = lists->get("ItemList");
    if (!v.isList()) continue;
    for (const tables::Value& item : v.list())
      if (item.isText()) items.push_back(item.text());
  }
  return items;
}

// The colour of one pixel of window `id` ("srgb(r,g,b)").
std::string pixel(const ProgramOnDisplay& screen, const std::string& id, int x, int y) {
  return runCommand("DISPLAY=" + screen.display() + " xwd -silent -id " + id + " | convert xwd:- -format '%[pixel:p{" +
                    std::to_string(x) + "," + std::to_string(y) + "}]' info: 2>/dev/null");
}

class ToDoListInTheProgram : public InTheProgram {
 protected:
  ToDoListInTheProgram() : InTheProgram(VT_VANTREL) {}
};

TEST_F(ToDoListInTheProgram, AnItemAddedThroughTheButtonIsThereAfterARestart) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nShowToDo=Yes\r\n")) << log();
  const auto table = screen.data().file("VTLToDo.DBF");
  ASSERT_TRUE(std::filesystem::exists(table));

  // Opens the list with the button bar's to-do button (after the print button); its window id.
  const auto openList = [&](pid_t pid, const std::string& main) {
    std::string list;
    for (int tries = 0; tries < 5 && list.empty(); ++tries) {
      screen.xdotool("windowfocus --sync " + main);
      screen.click(main, 298, 40);
      list = screen.window(pid, "To-Do List for");
    }
    return list;
  };
  // The button's picture has a red dot while the list holds items.
  constexpr const char* kRedDot = "srgb(210,30,30)";
  const auto buttonDot = [&](const std::string& main) { return pixel(screen, main, 307, 50); };
  const std::string item = "Call the lab about Smith";
  {
    auto [program, main] = screen.startToDailyView();
    ASSERT_FALSE(main.empty()) << screen.events();
    screen.screenshotWindow(main, "todo-daily-view.png");
    EXPECT_NE(buttonDot(main), kRedDot);
    const std::string list = openList(program->pid(), main);
    ASSERT_FALSE(list.empty()) << screen.events();
    screen.xdotool("windowfocus --sync " + list);
    // The editor takes the list's place: the grey band under its instruction, where the white
    // list was, tells it is ready for the keys.
    ASSERT_TRUE(waitUntil([&] { return pixel(screen, list, 150, 52) == "srgb(255,255,255)"; }, 30));
    screen.key("alt+a");
    ASSERT_TRUE(waitUntil([&] { return pixel(screen, list, 150, 52) != "srgb(255,255,255)"; }, 30));
    screen.type(item);
    screen.key("Return");
    screen.type("before Friday");
    screen.screenshotWindow(list, "todo-editor.png");
    screen.key("alt+s");
    // Keys pressed before the editor is gone are the editor's: Esc waits for the list to show.
    ASSERT_TRUE(waitUntil([&] { return pixel(screen, list, 150, 52) == "srgb(255,255,255)"; }, 30));
    screen.screenshotWindow(list, "todo-list-one-item.png");
    screen.key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !storedItems(table).empty(); }, 30)) << screen.events();
    EXPECT_EQ(storedItems(table), std::vector<std::string>{item + "\r\nbefore Friday"});
    EXPECT_TRUE(waitUntil([&] { return buttonDot(main) == kRedDot; }, 30)) << buttonDot(main);
    program->stop(SIGTERM);
  }
  // Started anew, the list shows the item; closing it keeps it stored.
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  screen.screenshotWindow(main, "todo-daily-view-with-item.png");
  EXPECT_TRUE(waitUntil([&] { return buttonDot(main) == kRedDot; }, 30)) << buttonDot(main);
  const std::string list = openList(program->pid(), main);
  ASSERT_FALSE(list.empty()) << screen.events();
  screen.screenshotWindow(list, "todo-list-after-restart.png");
  screen.xdotool("windowfocus --sync " + list);
  screen.key("alt+c");
  // The list is stored before its window goes.
  ASSERT_TRUE(waitUntil([&] { return !screen.shows(program->pid(), "To-Do List for"); }, 30));
  EXPECT_EQ(storedItems(table), std::vector<std::string>{item + "\r\nbefore Friday"});
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
