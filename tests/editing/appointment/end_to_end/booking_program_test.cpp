// The receptionist's first task in the running program: Enter on a free row of the day opens the
// appointment editor, a few letters of the client's name find the client, Save books the row, and
// the day record another station reads holds the booking.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "booking_in_the_program.h"
#include "core/date.h"
#include "damaged_memo.h"
#include "in_the_program.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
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

// Carl Diaz's next working day cannot be read (its memo torn for good, as a crash or a bad copy
// leaves it): a client without an appointment is booked on Anna Berg's free row today all the same,
// and nothing tells of the torn day, which has no part in this booking.
TEST_F(BookingInTheProgram, ADayAheadThatCannotBeReadBlocksNoBooking) {
  ASSERT_TRUE(office("Person=Anna Berg;BERG\r\nPerson=Carl Diaz;DIAZ\r\n")) << log();
  storeClients(screen.data().file("Clients.DBF"), {{"SMTH0001", "John", "Smith"}});
  {
    auto days = tables::WorkArea::open(screen.data().file("VTLData.DBF"), "OtherStation");
    tables::openStructuralIndex(*days);
    ASSERT_TRUE(days->appendBlank());
    days->put("AcctID", tables::Value("DIAZ0000"));
    days->put("ApptDate", tables::Value(DTOS(Date::today() + 1)));
    days->put("Schedule", tables::Value("540\xB3OTHR0001\xB3" "1\xB3" "30\xB3\xB3\xB3\xB3\xB3\xB3\xAE"));
    days->unlock();
    damageMemoOf(*days, days->recNo(), "Schedule");
  }
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const std::string editor = openEditor(screen, program->pid(), main);
  ASSERT_FALSE(editor.empty()) << screen.events();
  screen.xdotool("windowfocus --sync " + editor);
  screen.type("smi");
  screen.key("alt+s");
  EXPECT_TRUE(waitUntil([&] { return storedEntries(screen.data().file("VTLData.DBF"), "BERG0000") == "480:SMTH0001"; },
                        60))
      << screen.events();
  EXPECT_EQ(screen.events().find("alert"), std::string::npos) << screen.events();
  EXPECT_EQ(screen.events().find("confirm"), std::string::npos) << screen.events();
  screen.screenshotWindow(main, "booking-beside-a-torn-day.png");
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
