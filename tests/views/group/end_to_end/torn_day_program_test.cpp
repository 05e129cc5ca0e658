// A receptionist's day over a person's day that cannot be read (its memo torn for good), in the
// running program: the day view shows that day greyed as "Cannot Be Read", the group view opens over
// it with the other members' appointments, the group sheet prints the others and marks the torn
// day's place, and the notice that names the day comes once at the station, through the views'
// refreshes, until the print tells it for the print.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>

#include "core/date.h"
#include "booked_day.h"
#include "damaged_memo.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "print_folder.h"
#include "view_in_the_program.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class TornDayInTheProgram : public ViewInTheProgram {
 protected:
  TornDayInTheProgram() : ViewInTheProgram(VT_VANTREL) {}

  // How many milestone lines hold `part`.
  long linesWith(const std::string& part) const {
    const std::string all = log();
    long n = 0;
    for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1)) ++n;
    return n;
  }
  // The notice, answered once it has been pictured as `picture`.
  void answerNotice(pid_t pid, const std::string& picture) const {
    const std::string notice = screen.window(pid, "An Important Message from", 30);
    ASSERT_FALSE(notice.empty()) << log();
    screen.screenshot(picture);
    EXPECT_TRUE(screen.pressUntilGone(notice, "Return"));
  }
  const PrintFolder print{screen.data().path() / "printed"};
};

TEST_F(TornDayInTheProgram, TheDayAndGroupViewsShowATornDayUnreadableAndNameItOnce) {
  ASSERT_TRUE(office("Person=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\nPerson=Eva Fischer;FISCHER\r\n"
                     "Group=Front Desk=BERG,DIAZ,FISCHER\r\n"))
      << log();
  const Date today = Date::today();
  {
    // Another station's data: John Smith and Mary Jones booked with each of the three today; Anna's
    // day, the one the day view opens on, is torn.
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "OtherClients");
    tables::openStructuralIndex(*clients);
    for (const auto& [id, first, last] : {std::tuple{"SMTH0001", "John", "Smith"}, std::tuple{"JONS0002", "Mary", "Jones"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(id));
      clients->put("FirstName", Value(first));
      clients->put("LastName", Value(last));
      clients->unlock();
    }
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "OtherDays");
    tables::openStructuralIndex(*days);
    uint32_t torn = 0;
    for (const auto& [person, booked] : {std::pair{"BERG0000", bookedDay(540, "SMTH0001", 60)},
                                         std::pair{"DIAZ0000", bookedDay(540, "SMTH0001", 60)},
                                         std::pair{"FISCHER0", bookedDay(600, "JONS0002", 60)}}) {
      ASSERT_TRUE(days->appendBlank());
      days->put("AcctID", Value(person));
      days->put("ApptDate", Value(DTOS(today)));
      days->put("Schedule", Value(booked));
      days->unlock();
      if (std::string(person) == "BERG0000") torn = days->recNo();
    }
    damageMemoOf(*days, torn, "Schedule");
  }
  auto [program, main] = screen.startToDailyView({print.env()});
  ASSERT_FALSE(main.empty()) << log();
  const pid_t pid = program->pid();
  const std::string named = "alert The Schedule of Anna Berg on " + DTOC(today) + "|Cannot Be Read and Was Not Shown.";

  // The day view on Anna's torn day: the notice once, over the view that shows the day greyed.
  ASSERT_TRUE(waitUntil([&] { return linesWith(named) == 1; }, 60)) << log();
  EXPECT_NE(log().find("Repair Databases (File, Database Maintenance)|Leaves Out What Cannot Be Read."),
            std::string::npos)
      << log();
  answerNotice(pid, "torn-day-notice.png");
  // Refreshes pass over the day; none tells it again.
  const long passes = linesWith("refresh pass");
  ASSERT_TRUE(waitUntil([&] { return linesWith("refresh pass") >= passes + 2; }, 60)) << log();
  screen.screenshot("torn-day-view.png");

  // The group view opens over it, with Carl's and Eva's appointments beside it.
  const std::string group = openView(pid, groupView("Front Desk Schedule for"));
  ASSERT_FALSE(group.empty()) << log();
  const long groupPasses = linesWith("refresh pass");
  ASSERT_TRUE(waitUntil([&] { return linesWith("refresh pass") >= groupPasses + 2; }, 60)) << log();
  screen.screenshot("torn-day-group-view.png");
  EXPECT_FALSE(screen.shows(pid, "An Important Message from")) << log();
  EXPECT_EQ(linesWith(named), 1) << "named once at the station\n" << log();

  // Print, first item: "Print Group Schedule": the others print, the torn day's place says so, and
  // the print names the day once.
  screen.openMenu(pid, group, 160, 8, 1, "Down Return");
  ASSERT_TRUE(print.printed(1)) << log();
  const std::string printedNotice = "alert The Schedule of Anna Berg on " + DTOC(today) + "|Cannot Be Read and Was Not Printed.";
  ASSERT_TRUE(waitUntil([&] { return linesWith(printedNotice) == 1; }, 60)) << log();
  answerNotice(pid, "torn-day-group-printed.png");
  const std::string sheet = pdfText(print.job(1));
  for (const char* shown : {"Front Desk Schedule for", "Anna Berg", "Carl Diaz", "Eva Fischer", "Smith, John",
                            "Jones, Mary", "Cannot Be Read"})
    EXPECT_NE(sheet.find(shown), std::string::npos) << shown << "\n" << sheet;
  EXPECT_EQ(linesWith(named), 1) << log();
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
