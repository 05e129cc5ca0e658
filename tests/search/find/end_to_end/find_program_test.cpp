// Finding a client's appointments in the running program while one day of another person cannot be
// read (its memo torn for good): the slot menu's Ctrl+F and the toolbar's Alt+F each list the hits
// on every other day, the notice over the list names the torn day once with Repair Databases as the
// cure, and a hit past the torn day is jumped to.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "core/date.h"
#include "booked_day.h"
#include "damaged_memo.h"
#include "in_the_program.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class FindInTheProgram : public InTheProgram {
 protected:
  FindInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // How many milestone lines hold `part`.
  long linesWith(const std::string& part) const {
    const std::string log = screen.events();
    long n = 0;
    for (size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++n;
    return n;
  }
  // The notice over the hit list, answered once it has been pictured as `picture`.
  void answerNotice(pid_t pid, const std::string& picture) const {
    const std::string notice = screen.window(pid, "An Important Message from", 30);
    ASSERT_FALSE(notice.empty()) << screen.events();
    screen.screenshot(picture);
    EXPECT_TRUE(screen.pressUntilGone(notice, "Return"));
  }
};

TEST_F(FindInTheProgram, HitsPastADayThatCannotBeReadAreListedAndTheDayIsNamedOncePerSearch) {
  ASSERT_TRUE(office("Person=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n")) << log();
  const Date today = Date::today();
  {
    // Another station's data: John Smith, booked with Anna yesterday, today at 8:00 and in two
    // days, and with Carl tomorrow, whose day is torn.
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "OtherClients");
    tables::openStructuralIndex(*clients);
    ASSERT_TRUE(clients->appendBlank());
    clients->put("ClientID", Value("SMTH0001"));
    clients->put("FirstName", Value("John"));
    clients->put("LastName", Value("Smith"));
    clients->unlock();
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "OtherDays");
    tables::openStructuralIndex(*days);
    uint32_t torn = 0;
    for (const auto& [person, date] : {std::pair{"BERG0000", today - 1}, std::pair{"BERG0000", today},
                                       std::pair{"DIAZ0000", today + 1}, std::pair{"BERG0000", today + 2}}) {
      ASSERT_TRUE(days->appendBlank());
      days->put("AcctID", Value(person));
      days->put("ApptDate", Value(DTOS(date)));
      days->put("Schedule", Value(bookedDay(480, "SMTH0001", 30)));
      days->unlock();
      if (date == today + 1) torn = days->recNo();
    }
    damageMemoOf(*days, torn, "Schedule");
  }
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();
  const std::string named = "alert The Schedule of Carl Diaz on ";

  // The slot menu's Find on today's 8:00 row, where the cursor stands: Ctrl+F.
  screen.xdotool("windowfocus --sync " + main);
  screen.key("ctrl+f");
  ASSERT_TRUE(waitUntil([&] { return linesWith(named) == 1; }, 60)) << screen.events();
  EXPECT_EQ(linesWith("find hit list 3"), 1) << screen.events();
  const std::string log = screen.events();
  const std::string line = log.substr(log.find(named), log.find('\n', log.find(named)) - log.find(named));
  EXPECT_NE(line.find("|Cannot Be Read and Was Not Searched.||Repair Databases (File, Database Maintenance)|"),
            std::string::npos)
      << line;
  answerNotice(pid, "find-slot-menu-notice.png");
  const std::string shown = screen.window(pid, "Display Client Appointments", 30);
  ASSERT_FALSE(shown.empty()) << screen.events();
  screen.screenshotWindow(shown, "find-slot-menu-hits.png");
  EXPECT_TRUE(screen.pressUntilGone(shown, "Escape"));

  // The toolbar's Find: Alt+F, the client's first letters and Enter; the third hit (yesterday's,
  // past the torn day in the list's order) is chosen and shown.
  screen.xdotool("windowfocus --sync " + main);
  screen.key("alt+f");
  const std::string finder = screen.window(pid, "Find a Scheduled Appointment", 30);
  ASSERT_FALSE(finder.empty()) << screen.events();
  ASSERT_TRUE(screen.focused(finder));
  screen.type("smi");
  screen.key("Return");
  ASSERT_TRUE(waitUntil([&] { return linesWith(named) == 2; }, 60)) << screen.events();
  EXPECT_EQ(linesWith("find hit list 3"), 2) << screen.events();
  answerNotice(pid, "find-toolbar-notice.png");
  ASSERT_TRUE(screen.focused(finder));
  screen.screenshotWindow(finder, "find-toolbar-hits.png");
  screen.key("Down Down Return");
  EXPECT_TRUE(waitUntil([&] { return screen.event("day shown " + DTOS(today - 1)); }, 60)) << screen.events();
  EXPECT_EQ(linesWith(named), 2) << "named once per search";
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
