// A booked day in the running program: the Print menu prints the day sheet and the day summary,
// and on the appointment's row the client sheet prints, the address goes to the clipboard and a
// mail is started, as a receptionist does it; the week window prints the shown week from its Print
// menu and its print button. Printing goes to PDF files (VT_PRINT_PDF), the
// mail program is a recording xdg-open, the clipboard is read with xclip.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/run_context.h"
#include "core/date.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "print_folder.h"
#include "run_command.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class PrintedDayInTheProgram : public InTheProgram {
 protected:
  PrintedDayInTheProgram() : InTheProgram(VT_VANTREL) {}
  // John Smith on file, and booked at 8:00 for 40 minutes in Ann Lee's day (today unless told).
  void bookTheDay() {
    {
      auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
      tables::openStructuralIndex(*clients);
      ASSERT_TRUE(clients->appendBlank());
      const std::pair<const char*, const char*> fields[] = {
          {"ClientID", "SMTH0001"}, {"FirstName", "John"},       {"LastName", "Smith"},
          {"Address1", "12 Elm Street"}, {"City", "Boston"},     {"State", "MA"},
          {"ZipCode", "02134"},     {"BusPhone", "6175550102"}, {"EMail", "john@example.com"},
          {"Comments", "Prefers mornings."}};
      for (const auto& [name, value] : fields) clients->put(name, Value(std::string(value)));
      clients->unlock();
    }
    bookJohnSmith(Date::today());
  }
  void bookJohnSmith(Date day) {
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    const std::string F(1, dayrec::kFieldEnd), T(1, dayrec::kTokenEnd);
    const std::string text = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "480" + F +
                             "SMTH0001" + F + "1" + F + "40" + F + "Bring the X-rays" + F + "ANN\x92" "12/01/09" + F +
                             F + F + " " + F + T;
    ASSERT_EQ(ScheduleStore(*days).storeDay("LEEA0000", day, text, nullptr), StoreOutcome::Stored);
  }

  const PrintFolder print{screen.data().path() / "printed"};
};

TEST_F(PrintedDayInTheProgram, PrintMenuAndTheAppointmentsRow) {
  ASSERT_TRUE(office("CompanyName=Lee Family Practice\r\nPerson=Ann Lee;LEEA\r\n")) << log();
  bookTheDay();
  // The desktop's opener records the link it is handed.
  const auto opened = screen.data().file("opened.txt");
  std::filesystem::create_directories(screen.data().path() / "bin");
  screen.data().write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + opened.string() + ".tmp\"\nmv \"" +
                                          opened.string() + ".tmp\" \"" + opened.string() + "\"\n");
  ::chmod(screen.data().file("bin/xdg-open").c_str(), 0755);
  const std::string path = screen.data().file("bin").string() + ":" + std::getenv("PATH");

  auto [program, main] = screen.startToDailyView({print.env(), {"PATH", path}});
  ASSERT_FALSE(main.empty()) << log();
  screen.screenshot("printed-day-daily-view.png");

  // Print menu (the fourth title of the menu bar): "Print Daily Schedule", then "Print Daily Summary".
  auto printMenu = [&](const std::string& keys) { screen.openMenu(program->pid(), main, 176, 8, 1, keys); };
  printMenu("Down Return");
  ASSERT_TRUE(print.printed(1)) << log();
  printMenu("Down Down Return");
  ASSERT_TRUE(print.printed(2)) << log();
  const std::string sheet = pdfText(print.job(1));
  for (const char* shown : {"Daily Schedule for Ann Lee", "Smith, John", "Booked By ANN on 12/01/09", "(Work)",
                            "(Note: Bring the X-rays)", ", Page 1"})
    EXPECT_NE(sheet.find(shown), std::string::npos) << shown << "\n" << sheet;
  const std::string summary = pdfText(print.job(2));
  EXPECT_NE(summary.find("Consultation"), std::string::npos) << summary;
  EXPECT_NE(summary.find("(617) 555-0102 (Work)"), std::string::npos) << summary;

  // The slot menu of the appointment's row: Edit, Clear, Shorten, Cut, Copy, Display, Find,
  // Update, then "Print Client Information" (9), "Print an Envelope", "Send Address to Clipboard"
  // (11) and "Send Client an EMail" (12).
  auto slotMenu = [&](int downs, const char* picture) {
    screen.openMenu(program->pid(), main, 250, 107, 3);
    if (picture) screen.screenshot(picture);
    std::string keys;
    for (int i = 0; i < downs; ++i) keys += "Down ";
    screen.key(keys + "Return");
  };
  slotMenu(9, "printed-day-slot-menu.png");
  ASSERT_TRUE(print.printed(3)) << log();
  const std::string client = pdfText(print.job(3));
  for (const char* shown : {"John Smith", "Bus. Phone: (617) 555-0102", "Comments: ", "Prefers mornings."})
    EXPECT_NE(client.find(shown), std::string::npos) << shown << "\n" << client;

  slotMenu(11, nullptr);
  std::string clip;
  EXPECT_TRUE(waitUntil([&] {
    clip = runCommand("DISPLAY=" + screen.display() + " xclip -o -selection clipboard 2>/dev/null");
    return !clip.empty();
  }, 30));
  EXPECT_EQ(clip, "John Smith\r\n12 Elm Street\r\nBoston, MA 02134\r\n");

  slotMenu(12, nullptr);
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(opened); }, 30)) << log();
  EXPECT_EQ(ScratchFolder::read(opened), "mailto:john@example.com\n");
  program->stop(SIGTERM);
}

// The week window: "Print Weekly Schedule", first in its Print menu, and its print button (211)
// print the shown week of the person.
TEST_F(PrintedDayInTheProgram, TheWeekWindowPrintsTheShownWeekFromItsMenuAndItsButton) {
  ASSERT_TRUE(office("CompanyName=Lee Family Practice\r\nPerson=Ann Lee;LEEA\r\n")) << log();
  bookTheDay();
  // Whatever weekday today is, the shown working week holds some of these days.
  for (int d = -6; d <= 7; ++d)
    if (d != 0) bookJohnSmith(Date::today() + d);
  screen.data().write("UserData/" + GETUSERNAME() + ".CFG", "Vantrel Preferences 1\r\nRestore_View N 2\r\n");

  screen.clearEvents();
  auto program = screen.start({print.env()});
  ASSERT_TRUE(waitUntil([&] { return screen.event("week view"); }, 90)) << log();
  const std::string week = screen.window(program->pid(), "Schedule of Ann Lee");
  ASSERT_FALSE(week.empty()) << log();
  screen.screenshot("printed-week-window.png");

  // The menu bar: File, the person menu, Print, Help.
  screen.openMenu(program->pid(), week, 131, 8, 1);
  screen.screenshot("printed-week-print-menu.png");
  screen.key("Down Return");
  ASSERT_TRUE(print.printed(1)) << log();
  // The print button, the last but one of the left side's buttons here (no groups, no to-do list).
  screen.click(week, 382, 40);
  ASSERT_TRUE(print.printed(2)) << log();
  for (int n : {1, 2}) {
    const std::string sheet = pdfText(print.job(n));
    for (const char* shown : {"Schedule of Ann Lee for the Week Beginning", "Smith, John", "Page 1"})
      EXPECT_NE(sheet.find(shown), std::string::npos) << n << ": " << shown << "\n" << sheet;
  }
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
