// The receptionist's first task in the running program: Enter on a free row of the day opens the
// appointment editor, a few letters of the client's name find the client, Save books the row, and
// the day record another station reads holds the booking.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

// The day record of `person` for today as another station reads it; empty when there is none.
std::string storedDay(const std::filesystem::path& table, const std::string& person) {
  auto days = WorkArea::open(table, "OtherStation", {true, true});
  days->setDeletedHidden(true);
  const std::string date = DTOS(Date::today());
  for (days->goTop(); !days->eof(); days->skip())
    if (Trim(days->get("AcctID").text()) == person && days->get("ApptDate").text() == date)
      return days->get("Schedule").text();
  return {};
}

class BookingInTheProgram : public InTheProgram {
 protected:
  BookingInTheProgram() : InTheProgram(VT_VANTREL) {}
};

TEST_F(BookingInTheProgram, EnterOnAFreeRowTypeAheadAndSave) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\n")) << log();
  {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (auto [id, first, last] : {std::tuple{"SMTH0001", "John", "Smith"}, std::tuple{"ADMS0001", "Amy", "Adams"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(std::string(id)));
      clients->put("FirstName", Value(std::string(first)));
      clients->put("LastName", Value(std::string(last)));
      clients->unlock();
    }
  }
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();

  // Enter on the first row (8:00) opens the editor; "smi" finds John Smith; Alt+S saves.
  std::string editor;
  for (int tries = 0; tries < 5 && editor.empty(); ++tries) {
    screen.xdotool("windowfocus --sync " + main);
    screen.key("Return");
    editor = screen.window(program->pid(), "Schedule an Appointment");
  }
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
