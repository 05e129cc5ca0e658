// The receptionist's first task in the running program: Enter on a free row of the day opens the
// appointment editor, a few letters of the client's name find the client, Save books the row, and
// the day record another station reads holds the booking.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "booking_in_the_program.h"
#include "in_the_program.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

class BookingInTheProgram : public InTheProgram {
 protected:
  BookingInTheProgram() : InTheProgram(VT_VANTREL) {}
};

TEST_F(BookingInTheProgram, EnterOnAFreeRowTypeAheadAndSave) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\n")) << log();
  storeClients(screen.data().file("Clients.DBF"), {{"SMTH0001", "John", "Smith"}, {"ADMS0001", "Amy", "Adams"}});
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();

  // Enter on the first row (8:00) opens the editor; "smi" finds John Smith; Alt+S saves.
  const std::string editor = openEditor(screen, program->pid(), main);
  ASSERT_FALSE(editor.empty()) << screen.events();
  screen.xdotool("windowfocus --sync " + editor);
  screen.type("smi");
  screen.screenshotWindow(editor, "booking-editor.png");
  screen.key("alt+s");

  std::string day;
  ASSERT_TRUE(waitUntil([&] {
    day = storedDay(screen.data().file("VTLData.DBF"), "LEEA0000");
    return day.find("SMTH0001") != std::string::npos;
  }, 60)) << screen.events();
  // The booking stands on the first row of the day (8:00, 480 minutes), for John Smith.
  const dayrec::DayRecord record = dayrec::parseDayRecord(day);
  bool at8 = false;
  for (const dayrec::DayEntry& e : record.entries) at8 |= e.start == 480 && e.key == "SMTH0001";
  EXPECT_TRUE(at8) << day;
  screen.screenshotWindow(main, "booking-daily-view.png");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
