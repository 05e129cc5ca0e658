// Two desks of an office show today's day of a person with its bookings. One desk clears the
// person's appointments from today on (File, Database Maintenance); the other desk's daily view
// shows the day empty at its next refresh, on the screen, under the slot menu left open on one of
// the bookings: the menu's "Clear Appointment" is then refused in words, and where the desk's day
// sheet named both clients, it now says the day has no appointments to print.
//
// The desks run on virtual X displays of their own over one data folder, with a window manager,
// driven with xdotool.

#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "core/date.h"
#include "core/xstring.h"
#include "in_the_program.h"
#include "pdf_text.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "print_folder.h"
#include "run_command.h"
#include "views/common/column_loader.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

constexpr const char* kPerson = "LEEA0000";

class ClearedDayInTheProgram : public InTheProgram {
 protected:
  ClearedDayInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // John Smith at 8:00 and Amy Adams at 9:00 on today's day of Ann Lee, stored as a desk stores it.
  void officeWithTodaysBookings() {
    // Every day a working day, open from 8:00, a refresh every second.
    ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\nTimeOut=1\r\n"))
        << log();
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (const auto& [code, first, last] :
         {std::tuple{"SMTH0001", "John", "Smith"}, std::tuple{"ADMS0001", "Amy", "Adams"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(std::string(code)));
      clients->put("FirstName", Value(std::string(first)));
      clients->put("LastName", Value(std::string(last)));
      clients->unlock();
    }
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    std::string text = dayrec::stampToken(dayrec::formatStamp(3600)) + dayrec::kTokenEnd + dayrec::locationToken(1) +
                       dayrec::kTokenEnd;
    for (const auto& [start, client] : {std::pair{480L, "SMTH0001"}, std::pair{540L, "ADMS0001"}}) {
      dayrec::DayEntry booked;
      booked.start = start;
      booked.key = client;
      booked.typeCode = 1;
      booked.length = 20;
      text += dayrec::formatEntry(booked) + dayrec::kTokenEnd;
    }
    ASSERT_EQ(ScheduleStore(*days).storeDay(kPerson, Date::today(), text, nullptr), StoreOutcome::Stored);
  }

  // Whether the person's day of today has a live record, as another station reads the table.
  bool todayStored() const {
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "OtherStation", {true, true});
    days->setDeletedHidden(true);
    for (days->goTop(); !days->eof(); days->skip())
      if (days->get("AcctID").text() == kPerson && STOD(days->get("ApptDate").text()) == Date::today()) return true;
    return false;
  }

  // What the day sheet of `desk` (its Print menu's first item) comes to: the printed sheet's text,
  // or "no appointments" where the desk says that the day it shows has none to print (its notice
  // answered). `jobs`: the sheets printed so far.
  static std::string printedDay(const ProgramOnDisplay& desk, pid_t pid, const std::string& main,
                                const PrintFolder& print, int& jobs) {
    const auto toldNone = [&] {
      const std::string events = desk.events();
      long n = 0;
      for (size_t at = events.find(kNoneTold); at != std::string::npos; at = events.find(kNoneTold, at + 1)) ++n;
      return n;
    };
    const long before = toldNone();
    desk.xdotool("windowactivate --sync " + main);
    desk.openMenu(pid, main, 176, 8, 1, "Down Return");
    bool printed = false;
    waitUntil([&] { return (printed = print.printed(jobs + 1, 0)) || toldNone() > before; }, 60);
    if (printed) return pdfText(print.job(++jobs));
    if (toldNone() == before) return "<nothing printed or told>\n" + desk.events();
    const std::string notice = desk.window(pid, "An Important Message", 30);
    desk.screenshot("cleared-day-other-desk-notice.png");
    if (!notice.empty()) desk.pressUntilGone(notice, "Return");
    return "no appointments";
  }
  static constexpr const char* kNoneTold = " alert No Appointments Scheduled for|Ann Lee on|";
};

// The colour of the pixel (x, y) of `window` on the desk's screen, as "#RRGGBB".
std::string pixel(const ProgramOnDisplay& desk, const std::string& window, int x, int y) {
  const std::string lines = runCommand("DISPLAY=" + desk.display() + " import -window " + window + " -crop 1x1+" +
                                      std::to_string(x) + "+" + std::to_string(y) + " +repage txt:- 2>/dev/null");
  // A header line, then "0,0: (r,g,b)  #RRGGBB  ...".
  const size_t at = lines.find("  #");
  return at == std::string::npos ? "<none>" : lines.substr(at + 2, 7);
}

// The day's rows in the main window: the first (8:00) at y 110, 16 pixels apart; x 150 lies in the
// day's column, left of where a slot menu opened at x 250 covers it.
constexpr int kRowY = 110, kRowHeight = 16, kLeftX = 150, kMenuX = 250;

bool namesAClient(const std::string& sheet) {
  return sheet.find("Smith, John") != std::string::npos || sheet.find("Adams, Amy") != std::string::npos;
}

TEST_F(ClearedDayInTheProgram, ADayClearedAtOneDeskLeavesTheOtherDesksViewAtItsNextRefresh) {
  officeWithTodaysBookings();
  ProgramOnDisplay other(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox);
  ASSERT_TRUE(other.ready());
  other.shareDataFolder(screen.data().path());
  const PrintFolder printedThere(screen.data().path() / "printed-there");

  auto [there, thereMain] = other.startToDailyView({printedThere.env()});
  ASSERT_FALSE(thereMain.empty()) << other.events();
  auto [here, hereMain] = screen.startToDailyView();
  ASSERT_FALSE(hereMain.empty()) << log();
  int jobs = 0;
  std::string sheet = printedDay(other, there->pid(), thereMain, printedThere, jobs);
  ASSERT_TRUE(namesAClient(sheet)) << sheet;
  EXPECT_NE(sheet.find("Smith, John"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Adams, Amy"), std::string::npos) << sheet;
  // The slot menu of John Smith's row, left open; Amy Adams's row (9:00) shows her booking's colour.
  other.xdotool("windowactivate --sync " + thereMain);
  other.openMenu(there->pid(), thereMain, kMenuX, kRowY, 3);
  const std::string booked = pixel(other, thereMain, kLeftX, kRowY + 3 * kRowHeight);
  const std::string free = pixel(other, thereMain, kLeftX, kRowY + kRowHeight);
  ASSERT_NE(booked, free);
  other.screenshot("cleared-day-other-desk-before.png");

  // File, Database Maintenance, "Clear Professional Appointments" (its fifth item): from today on,
  // Go, and Yes to the question.
  const pid_t pid = here->pid();
  std::string dialog;
  for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
    if (attempt > 0) screen.key("Escape Escape Escape");
    screen.xdotool("windowactivate --sync " + hereMain);
    screen.openMenu(pid, hereMain, 20, 8, 1, "Down Down Down Right Down Down Down Down Return");
    dialog = screen.window(pid, "Clear Appointments for", 30);
  }
  ASSERT_FALSE(dialog.empty()) << log();
  ASSERT_TRUE(screen.focused(dialog));
  screen.screenshot("cleared-day-dialog.png");
  const std::set<std::string> before = screen.shownWindows(pid);
  screen.key("alt+g");
  const std::string question = screen.newWindow(pid, before);
  ASSERT_FALSE(question.empty()) << log();
  screen.screenshot("cleared-day-question.png");
  ASSERT_TRUE(screen.pressUntilGone(question, "y")) << log();
  ASSERT_TRUE(waitUntil([&] { return !todayStored(); }, 60)) << log();

  // The other desk, left alone with its menu open, shows the day empty once its refresh has read
  // the table again (a refresh every second).
  EXPECT_TRUE(waitUntil([&] { return pixel(other, thereMain, kLeftX, kRowY + 3 * kRowHeight) == free; }, 60))
      << other.events();
  other.screenshot("cleared-day-other-desk-menu-open.png");
  // "Clear Appointment", the menu's second item: what it was offered on is gone.
  other.clearEvents();
  other.key("Down Down Return");
  const std::string told = other.window(there->pid(), "An Important Message", 30);
  ASSERT_FALSE(told.empty()) << other.events();
  EXPECT_TRUE(other.event("alert " + std::string(kDayChangedElsewhereText))) << other.events();
  other.screenshot("cleared-day-other-desk-refused.png");
  ASSERT_TRUE(other.pressUntilGone(told, "Return"));
  EXPECT_FALSE(todayStored()) << "the day is not made again";

  // Its day sheet (printed until it says so, at most for a minute).
  EXPECT_TRUE(waitUntil([&] {
    sheet = printedDay(other, there->pid(), thereMain, printedThere, jobs);
    return sheet == "no appointments";
  }, 60)) << sheet << "\n" << other.events();
  other.screenshot("cleared-day-other-desk-after.png");
  screen.screenshot("cleared-day-clearing-desk-after.png");
  EXPECT_EQ(there->waitExit(0), -1) << "the other desk goes on";
  here->stop(SIGTERM);
  there->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
