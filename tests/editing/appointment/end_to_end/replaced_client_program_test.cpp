// A client chosen at this station is deleted at another, and the next client of the same name
// prefix is given its code, before the booking is made: an entry copied and then pasted, and a
// name completed by typing in the appointment editor and then saved. Each time the station says so
// over its window and books nobody, least of all the new client.
//
// The program runs on a virtual X display of its own with a window manager, driven with xdotool;
// the other station is this test, writing the client table as the client editor does.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "booking_in_the_program.h"
#include "core/date.h"
#include "data/table_defs.h"
#include "in_the_program.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ReplacedClientInTheProgram : public InTheProgram {
 protected:
  ReplacedClientInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  std::unique_ptr<WorkArea> clientTable() {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "OtherStation");
    clients->setDeletedHidden(true);
    return clients;
  }
  // The other station deletes the client of `code` (its record retired, as the client editor
  // retires it) and adds `first` `last`, who is given the same code and takes the record back.
  void replaceElsewhere(const std::string& code, const std::string& first, const std::string& last) {
    auto clients = clientTable();
    clients->setOrder("ClientCode");
    ASSERT_TRUE(clients->seek(Value(code)));
    const uint32_t record = clients->recNo();
    ASSERT_TRUE(clients->rlock());
    clients->put("ClientID", Value(std::string(kRetiredKey)));
    clients->deleteRecord();
    clients->unlock();
    const tables::ShowDeleted all(*clients);
    clients->goTo(record);
    ASSERT_TRUE(clients->rlock());
    clients->recall();
    clients->put("ClientID", Value(code));
    clients->put("FirstName", Value(first));
    clients->put("LastName", Value(last));
    clients->unlock();
  }
  std::string stored() { return storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000"); }
};

TEST_F(ReplacedClientInTheProgram, APasteAndATypedNameOfAClientReplacedElsewhereBookNobody) {
  // Every day a working day, open from 8:00: the rows are open whatever day the test runs on.
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\n")) << log();
  storeClients(screen.data().file("Clients.DBF"), {{"DXNS0001", "Samuel", "Dixon"}, {"JCBS0001", "Ryan", "Jacobs"}});
  {
    // Samuel Dixon booked at 8:00 today.
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "OtherStation");
    const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
    const std::string text = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "480" + F +
                             "DXNS0001" + F + "1" + F + "20" + F + F + "ANN\x92" "12/01/09" + F + F + F + " " + F + T;
    ASSERT_EQ(ScheduleStore(*days).storeDay("LEEA0000", Date::today(), text, nullptr), StoreOutcome::Stored);
  }
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();
  ASSERT_EQ(stored(), "480:DXNS0001");

  // Samuel Dixon's row (8:00) copied with Ctrl+C; the other station replaces him by Sara Dixon;
  // Ctrl+V on the free row of 9:20 is refused over the view, and nothing is stored. (A right click
  // puts the cursor on a row; Escape closes its slot menu.)
  screen.openMenu(pid, main, 250, 107, 3, "Escape");
  screen.key("ctrl+c");
  replaceElsewhere("DXNS0001", "Sara", "Dixon");
  screen.openMenu(pid, main, 250, 171, 3, "Escape");
  screen.key("ctrl+v");
  std::string alert = screen.window(pid, "An Important Message", 60);
  screen.screenshot("replaced-client-paste.png");
  ASSERT_FALSE(alert.empty()) << screen.events();
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));
  EXPECT_EQ(stored(), "480:DXNS0001") << "nothing pasted";

  // Enter on the free row there opens the editor; "jac" completes Ryan Jacobs; the other station
  // replaces him by Ruth Jacobs; Save is refused over the editor, which stays open.
  const std::string editor = openEditor(screen, pid, main, "Schedule an Appointment at 9:20am");
  ASSERT_FALSE(editor.empty()) << screen.events();
  ASSERT_TRUE(screen.focused(editor));
  screen.type("jac");
  // The other station acts once each of the three keys has completed Ryan Jacobs, not before.
  ASSERT_TRUE(waitUntil([&] { return screen.eventCount("appointment client Jacobs, Ryan") == 3; }, 60))
      << screen.events();
  screen.screenshotWindow(editor, "replaced-client-typed.png");
  replaceElsewhere("JCBS0001", "Ruth", "Jacobs");
  screen.key("alt+s");
  alert = screen.window(pid, "An Important Message", 60);
  ASSERT_FALSE(alert.empty()) << screen.events();
  screen.screenshot("replaced-client-save.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));
  EXPECT_TRUE(screen.showing(editor)) << "the editor stays, for the client to be chosen again";
  ASSERT_TRUE(screen.pressUntilGone(editor, "Escape"));
  EXPECT_EQ(stored(), "480:DXNS0001") << "nothing booked to Ruth Jacobs";
  EXPECT_EQ(program->waitExit(0), -1);
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
