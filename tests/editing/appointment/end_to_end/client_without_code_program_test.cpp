// A client another dBase program wrote without a code (python3-dbf), booked in the running program:
// chosen by typing in the appointment editor and saved, the client is given a code as a new client
// is, one no other client holds and no stored day books, and the day books that code.
//
// The program runs on a virtual X display of its own, driven with xdotool.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "booking_in_the_program.h"
#include "core/date.h"
#include "in_the_program.h"
#include "index_partners.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

class ClientWithoutCodeInTheProgram : public InTheProgram {
 protected:
  ClientWithoutCodeInTheProgram() : InTheProgram(VT_VANTREL) {}
};

TEST_F(ClientWithoutCodeInTheProgram, IsGivenAFreeCodeAndBooked) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\n")) << log();
  // VGTL0001 is a client's; VGTL0002 a client's no longer on file, whose booking next week stays.
  storeClients(screen.data().file("Clients.DBF"), {{"VGTL0001", "Lina", "Vogt"}});
  {
    auto days = tables::WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
    const std::string text = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "540" + F +
                             "VGTL0002" + F + "1" + F + "20" + F + F + F + F + F + " " + F + T;
    ASSERT_EQ(ScheduleStore(*days).storeDay("LEEA0000", Date::today().addDays(7), text, nullptr), StoreOutcome::Stored);
  }
  const std::string table = screen.data().file("Clients.DBF").string();
  EXPECT_EQ(appendByAnotherProgram(table, {{"firstname", "Lena"}, {"lastname", "Vogt"}}), "");

  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  // Enter on the first row (8:00); "vogt, le" finds Lena Vogt; Alt+S saves.
  const std::string editor = openEditor(screen, program->pid(), main);
  ASSERT_FALSE(editor.empty()) << log();
  screen.xdotool("windowfocus --sync " + editor);
  screen.type("vogt, le");
  screen.screenshotWindow(editor, "client-without-code-chosen.png");
  screen.key("alt+s");

  std::string booked;
  EXPECT_TRUE(waitUntil([&] {
    booked = storedEntries(screen.data().file("VTLData.DBF"), "LEEA0000");
    return !booked.empty();
  }, 60)) << log();
  EXPECT_EQ(booked, "480:VGTL0003") << log();
  screen.screenshotWindow(main, "client-without-code-booked.png");
  program->stop(SIGTERM);

  // As another dBase program reads the clients: Lena Vogt carries the code booked, once.
  const std::string clients = runCommand(
      "/usr/bin/python3 -c 'import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open()\n"
      "for r in t: print(r.clientid.strip() + \"|\" + r.firstname.strip() + \" \" + r.lastname.strip())' '" +
      table + "' 2>&1");
  EXPECT_EQ(clients, "VGTL0001|Lina Vogt\nVGTL0003|Lena Vogt\n");
}

}  // namespace
}  // namespace vt::test
