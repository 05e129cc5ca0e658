// The week view in the running program, on a virtual display with a window manager: Friday closes
// at 17:00 and its last entry is a 40-minute task at 16:20. Page Down in Friday's column and Enter
// open the editor of that task, not a new task inside it, and saving stores the day with the one
// task, as python3-dbf reads it back.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "core/date.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "view_in_the_program.h"

namespace vt::test {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);

class WeekCursorInTheProgram : public ViewInTheProgram {
 protected:
  WeekCursorInTheProgram() : ViewInTheProgram(VT_VANTREL) {}
  // The person's stored day as python3-dbf reads it: "start:key/length" per entry, then after " | "
  // the entries' notes.
  std::string storedEntries(const std::string& person, Date day) const {
    return storedDays("' '.join(f[0]+':'+f[1]+'/'+f[3] for f in e)+' | '+' '.join(f[4] for f in e)", day, person);
  }
};

TEST_F(WeekCursorInTheProgram, PageDownOntoTheTaskThatEndsAtClosingAndEnterEditThatTask) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nNormal Office Hours = 8:00 - 18:00\r\nFriday Office Hours = 8:00 - 17:00\r\n"))
      << log();
  // Friday of this week: a 40-minute task at 16:20, its last row the one before closing time.
  const Date today = Date::today();
  const Date friday = today - today.dow() + 6;
  {
    auto schedule = tables::WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    ASSERT_TRUE(tables::openStructuralIndex(*schedule));
    ScheduleStore store(*schedule);
    const std::string task = "980" + F + "%Task026" + F + "0" + F + "40" + F + "Call the bank" + F + "ann" + F + F +
                             F + " " + F;
    const std::string day = dayrec::stampToken("36000.00") + T + dayrec::locationToken(1) + T + task + T;
    ASSERT_EQ(store.storeDay("LEEA0000", friday, day, nullptr), StoreOutcome::Stored);
  }
  ASSERT_EQ(storedEntries("LEEA0000", friday).substr(0, 18), "980:%Task026/40 | ");

  screen.clearEvents();
  auto program = screen.start();
  const pid_t pid = program->pid();
  const std::string week = openView(pid, weekView("Schedule of Ann Lee for the Week"));
  ASSERT_FALSE(week.empty()) << log();

  // Friday's column (the last), then Page Down twice: past the task into the closing hours.
  screen.xdotool("windowfocus --sync " + week);
  screen.key("Right Right Right Right Next Next");
  screen.screenshot("week-page-down-at-closing.png");
  const auto before = screen.shownWindows(pid);
  std::string editor;
  for (int tries = 0; tries < 5 && editor.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + week);
    screen.key("Return");
    editor = screen.newWindow(pid, before, "Schedule a");
  }
  ASSERT_FALSE(editor.empty()) << log();
  const std::string title = screen.xdotool("getwindowname " + editor);
  screen.screenshot("week-enter-on-the-task.png");
  EXPECT_NE(title.find("Schedule a Task on Friday at 04:20pm"), std::string::npos) << title;
  screen.xdotool("windowfocus --sync " + editor);
  screen.type(" today");
  screen.key("alt+s");
  // The saved description shows in the stored day; the day holds the one task over its own rows
  // and nothing inside it.
  std::string stored;
  EXPECT_TRUE(waitUntil([&] { return (stored = storedEntries("LEEA0000", friday)).find("today") != std::string::npos; },
                        60))
      << stored << "\n" << log();
  EXPECT_EQ(stored.substr(0, stored.find(" | ")), "980:%Task026/40") << stored;
  screen.screenshot("week-after-saving.png");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
