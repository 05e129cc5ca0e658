// The group view in the running program, in a copy of the demo office: chosen from the File menu,
// a member's location chosen in its header (read back from the schedule table by python3-dbf), the
// group's day printed from the Print menu and from the print button (PDF files, VT_PRINT_PDF, read
// with pdftotext), and Escape, after which the view comes back with its day reloaded; and a booking
// in a member's column made with the keys and cleared again, read back by python3-dbf.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

#include "core/date.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "print_folder.h"
#include "view_in_the_program.h"

namespace vt::test {
namespace {

class GroupViewInTheProgram : public ViewInTheProgram {
 protected:
  GroupViewInTheProgram() : ViewInTheProgram(VT_VANTREL) {}
  void SetUp() override {
    ViewInTheProgram::SetUp();
    std::filesystem::copy(VT_DEMO_OFFICE, screen.data().path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // The location code of a person's stored day of today, as python3-dbf reads it ("" without one).
  std::string storedLocation(const std::string& person) const {
    return storedDays("next((x[1:] for x in (r.schedule or '').split('\\u00ab') if x.startswith('\\u00a3')), '')",
                      Date::today(), person);
  }

  // The program's first start passed (its configuration question answered and the editor
  // closed), then File, third item: "Group View". The group window's id ("" when it did not show).
  std::string openGroupView(pid_t pid) const {
    if (!screen.passConfigurationPrompt(pid)) return "";
    return openView(pid, groupView("Partners Schedule for"));
  }
  const PrintFolder print{screen.data().path() / "printed"};
  // How often the group's slot menu has shown.
  long slotMenusShown() const { return screen.eventCount("group slot menu"); }
  // The starts of a person's lunch breaks on one day, as python3-dbf reads the stored day.
  std::string storedLunches(const std::string& person, Date day) const {
    return storedDays("' '.join(f[0] for f in e if f[1]=='%Break01')", day, person);
  }
};

TEST_F(GroupViewInTheProgram, HeaderLocationPrintsAndEscape) {
  auto program = screen.start({print.env()});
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
  ASSERT_TRUE(print.printed(1)) << log();
  screen.click(group, 411, 45);
  ASSERT_TRUE(print.printed(2)) << log();
  for (int n : {1, 2}) {
    const std::string sheet = pdfText(print.job(n));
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
  screen.click(group, 333, 45);
  ASSERT_TRUE(waitUntil([&] { return screen.xdotool("getwindowname " + group) != title; }, 30)) << log();

  // The time column, then Carl Diaz's column at 12:00: only the second opens a menu.
  constexpr int kRowY = 345, kTimeX = 60, kCarlX = 680;
  screen.click(group, kTimeX, kRowY, 3);
  screen.click(group, kCarlX, kRowY, 3);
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
  screen.click(group, kCarlX, kRowY, 3);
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

class GroupEditingInTheProgram : public ViewInTheProgram {
 protected:
  GroupEditingInTheProgram() : ViewInTheProgram(VT_VANTREL) {}
  // Each member's stored day of today as python3-dbf reads it: "person=start:key/length ..." a line.
  std::string storedToday() const {
    return storedDays("r.acctid.strip()+'='+' '.join(f[0]+':'+f[1]+'/'+f[3] for f in e)", Date::today());
  }
};

// Enter on a free row of member B opens the appointment editor for B; closed by the window manager
// it stores nothing; a few letters find the client and Alt+S books the row: B's stored day holds
// the booking, A's none. Delete on it asks the clear question; Yes clears it from B's stored day. A
// group task from the slot menu on that row is stored in both members' days.
TEST_F(GroupEditingInTheProgram, EnterOnMemberBsFreeRowBooksForBDeleteClearsAndTheSlotMenuBooksAGroupTask) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nPerson=Bob Diaz;DIAZ\r\nGroup=Front Desk=LEEA,DIAZ\r\n")) << log();
  {
    auto clients = tables::WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (auto [id, first, last] : {std::tuple{"SMTH0001", "John", "Smith"}, std::tuple{"ADMS0001", "Amy", "Adams"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", tables::Value(std::string(id)));
      clients->put("FirstName", tables::Value(std::string(first)));
      clients->put("LastName", tables::Value(std::string(last)));
      clients->unlock();
    }
  }
  screen.clearEvents();
  auto program = screen.start();
  const std::string group = openView(program->pid(), groupView("Front Desk Schedule for"));
  ASSERT_FALSE(group.empty()) << log();

  // A click on member B's third row (08:40), then Enter.
  auto openEditor = [&] {
    std::string editor;
    for (int tries = 0; tries < 5 && editor.empty(); ++tries) {
      screen.click(group, 960, 180);
      screen.xdotool("windowfocus --sync " + group);
      screen.key("Return");
      editor = screen.window(program->pid(), "Schedule an Appointment for Bob Diaz");
    }
    return editor;
  };
  // Closed by the window manager (Alt+F4) after typing: a cancel, nothing stored.
  std::string editor = openEditor();
  ASSERT_FALSE(editor.empty()) << log();
  screen.xdotool("windowfocus --sync " + editor);
  screen.type("smi");
  for (int tries = 0; tries < 3 && !editor.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + editor);
    screen.key("alt+F4");
    if (waitUntil([&] { return screen.xdotool("search --onlyvisible --name ''").find(editor + "\n") == std::string::npos; }, 5))
      editor.clear();
  }
  screen.screenshot("group-wm-closed.png");
  EXPECT_TRUE(editor.empty()) << "the window manager closed the editor";
  EXPECT_EQ(storedToday().find("SMTH0001"), std::string::npos) << storedToday();

  editor = openEditor();
  screen.screenshot("group-enter.png");
  ASSERT_FALSE(editor.empty()) << log();
  screen.xdotool("windowfocus --sync " + editor);
  screen.type("smi");
  screen.screenshot("group-booking-editor.png");
  screen.key("alt+s");
  std::string stored;
  ASSERT_TRUE(waitUntil([&] { return (stored = storedToday()).find("DIAZ0000=520:SMTH0001/") == 0; }, 60))
      << stored << log();
  EXPECT_EQ(stored.find("LEEA0000=5"), std::string::npos) << "nothing booked for member A: " << stored;
  screen.screenshot("group-booked.png");

  // Delete on the booking: the question, answered Yes.
  std::string question;
  for (int tries = 0; tries < 5 && question.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + group);
    screen.key("Delete");
    question = screen.window(program->pid(), "User Action Confirmation");
  }
  ASSERT_FALSE(question.empty()) << log();
  screen.screenshot("group-clear-question.png");
  screen.xdotool("windowfocus --sync " + question);
  screen.key("y");
  EXPECT_TRUE(waitUntil([&] { return storedToday().find("SMTH0001") == std::string::npos; }, 60))
      << storedToday() << log();
  EXPECT_NE(storedToday().find("DIAZ0000="), std::string::npos) << "B's day stays, now empty";

  // A right click on the same row, the slot menu's "Insert a Group Task" (its third item): the task
  // editor over the group window; saved, the task stands in both members' stored days.
  std::string task;
  for (int tries = 0; tries < 5 && task.empty(); ++tries) {
    const long menus = screen.eventCount("group slot menu");
    screen.click(group, 960, 180, 3);
    if (!waitUntil([&] { return screen.eventCount("group slot menu") > menus; }, 10)) continue;
    screen.key("Down Down Return");
    task = screen.window(program->pid(), "Schedule a Group Task");
  }
  ASSERT_FALSE(task.empty()) << log();
  screen.xdotool("windowfocus --sync " + task);
  screen.type("Staff meeting");
  screen.screenshot("group-task-editor.png");
  screen.key("alt+s");
  EXPECT_TRUE(waitUntil([&] { return storedToday() == "DIAZ0000=520:%Task003/20\nLEEA0000=520:%Task003/20"; },
                        60))
      << storedToday() << log();
  screen.screenshot("group-task-stored.png");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
