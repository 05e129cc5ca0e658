// Repeat booking in the running program, under a window manager as on a user's desktop: the slot
// menu's "Schedule Appointment Forward", Weekly, "1 Month" books the appointment on the next four
// weeks; the results window closes by Enter, and then the main window takes the mouse and the keys
// again: its menu opens and the day's cursor moves.

#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "damaged_memo.h"
#include "in_the_program.h"
#include "run_command.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

constexpr const char* kPerson = "LEEA0000";
constexpr const char* kClient = "SMTH0001";

// The dates on which the person's stored days hold the client, as another station reads them.
std::set<Date> daysWithTheClient(const std::filesystem::path& table) {
  std::set<Date> dates;
  auto days = WorkArea::open(table, "OtherStation", {true, true});
  days->setDeletedHidden(true);
  for (days->goTop(); !days->eof(); days->skip()) {
    std::string text;
    try {
      text = days->get("Schedule").text();
    } catch (const tables::TableError&) {
      continue;  // a day that cannot be read holds nobody here
    }
    if (Trim(days->get("AcctID").text()) == kPerson && text.find(kClient) != std::string::npos)
      dates.insert(STOD(days->get("ApptDate").text()));
  }
  return dates;
}

// Whether the window `id` of `pid` goes within 30 s.
bool gone(const ProgramOnDisplay& screen, pid_t pid, const std::string& id) {
  return waitUntil([&] { return !screen.shownWindows(pid).count(id); }, 30);
}

// The top of the day's cursor in the main window: where, in one column of pixels across the
// grid's rows, the cursor's frame shows (a black pixel above a white one); -1 when nowhere.
int cursorTop(const ProgramOnDisplay& screen, const std::string& main) {
  constexpr int kX = 380, kTop = 90, kHeight = 360;
  const std::string pixels =
      runCommand("DISPLAY=" + screen.display() + " import -window " + main + " -crop 1x" + std::to_string(kHeight) +
                 "+" + std::to_string(kX) + "+" + std::to_string(kTop) + " +repage txt:- 2>/dev/null");
  // Lines "0,y: (r,g,b)  #RRGGBB  ...", one a pixel from the top.
  std::vector<bool> black, white;
  for (size_t at = pixels.find("\n0,"); at != std::string::npos; at = pixels.find("\n0,", at + 1)) {
    const std::string line = pixels.substr(at + 1, pixels.find('\n', at + 1) - at - 1);
    black.push_back(line.find("#000000") != std::string::npos);
    white.push_back(line.find("#FFFFFF") != std::string::npos);
  }
  for (size_t y = 0; y + 1 < black.size(); ++y)
    if (black[y] && white[y + 1]) return kTop + static_cast<int>(y);
  return -1;
}

class RepeatBookingInTheProgram : public InTheProgram {
 protected:
  RepeatBookingInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // Every day a working day with office hours, so that the weeks ahead take the booking whatever
  // day today is; John Smith's appointment on today's first row (8:00).
  void officeWithTodaysAppointment() {
    std::string ini = "Person=Ann Lee;LEEA\r\nWorkDays=YYYYYYY\r\n";
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
      ini += std::string("OfficeHours ") + day + "=08:00-18:00\r\n";
    ASSERT_TRUE(office(ini)) << log();
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    ASSERT_TRUE(clients->appendBlank());
    clients->put("ClientID", Value(std::string(kClient)));
    clients->put("FirstName", Value(std::string("John")));
    clients->put("LastName", Value(std::string("Smith")));
    clients->unlock();
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    dayrec::DayEntry booked;
    booked.start = 480;
    booked.key = kClient;
    booked.typeCode = 1;
    booked.length = 20;
    ASSERT_TRUE(days->appendBlank());
    days->put("AcctID", Value(std::string(kPerson)));
    days->put("ApptDate", Value(DTOS(Date::today())));
    days->put("Schedule", Value(dayrec::stampToken(dayrec::formatStamp(3600)) + std::string(1, dayrec::kTokenEnd) +
                                dayrec::locationToken(1) + std::string(1, dayrec::kTokenEnd) +
                                dayrec::formatEntry(booked)));
    days->unlock();
  }

  // The grid's first row, where the appointment stands, inside the main window.
  static constexpr int kRowX = 250, kRowY = 110, kRowHeight = 16;

  // The slot menu of the first row, its "Schedule Appointment Forward", Weekly, "1 Month".
  void chooseWeeklyForAMonth(pid_t pid, const std::string& main, const std::string& round) {
    const std::set<std::string> before = screen.shownWindows(pid);
    screen.xdotool("windowactivate --sync " + main);
    screen.click(main, kRowX, kRowY, 3);
    const std::string menu = screen.newWindow(pid, before);
    screen.screenshot("repeat-slot-menu-" + round + ".png");
    ASSERT_FALSE(menu.empty()) << "the slot menu did not open";
    // The last items: "Remove Client Appointments", then "Schedule Appointment Forward" above it.
    screen.key("Up Up Right");
    waitUntil([&] { return screen.shownWindows(pid).size() > before.size() + 1; }, 10);
    screen.key("Down Right");
    waitUntil([&] { return screen.shownWindows(pid).size() > before.size() + 2; }, 10);
    screen.screenshot("repeat-menu-" + round + ".png");
    screen.key("Return");  // Weekly, "1 Month"
  }
};

TEST_F(RepeatBookingInTheProgram, TheMainWindowTakesInputAgainAfterTheResultsClose) {
  officeWithTodaysAppointment();
  const Date today = Date::today();
  const auto table = screen.data().file("VTLData.DBF");
  ASSERT_EQ(daysWithTheClient(table), (std::set<Date>{today}));

  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();
  screen.screenshot("repeat-daily-view.png");

  // Books forward from the slot menu, answers the question, and closes the results window by Enter
  // (`close` names the round); then the main window must take the mouse and the keys.
  const auto bookAndClose = [&](const std::string& close) {
    const std::set<std::string> before = screen.shownWindows(pid);
    chooseWeeklyForAMonth(pid, main, close);
    const std::string question = screen.newWindow(pid, before);
    ASSERT_FALSE(question.empty()) << "no question";
    screen.screenshot("repeat-question-" + close + ".png");
    screen.xdotool("windowactivate --sync " + question);
    screen.key("y");
    ASSERT_TRUE(gone(screen, pid, question));
    const std::string results = screen.newWindow(pid, before);
    ASSERT_FALSE(results.empty()) << "no results window";
    screen.screenshot("repeat-results-" + close + ".png");
    screen.xdotool("windowactivate --sync " + results);
    screen.key("Return");
    ASSERT_TRUE(gone(screen, pid, results)) << close;
    screen.screenshot("repeat-after-" + close + ".png");

    // The menu bar's first title opens its menu at the first click.
    const std::set<std::string> now = screen.shownWindows(pid);
    screen.click(main, 20, 8);
    const std::string titleMenu = screen.newWindow(pid, now);
    EXPECT_FALSE(titleMenu.empty()) << close << ": the menu bar takes no mouse";
    // The first Esc closes the menu and leaves the menu bar selected, the second leaves the bar.
    // The second waits for the menu to be gone: while it shows it holds the keyboard, and a key
    // the server hands it before the program has taken the first one is lost with it.
    screen.key("Escape");
    if (!titleMenu.empty()) {
      EXPECT_TRUE(gone(screen, pid, titleMenu));
    }
    screen.key("Escape");
    // The cursor moves with the keys, two rows down and back.
    const int top = cursorTop(screen, main);
    ASSERT_GT(top, 0) << close;
    screen.key("Down Down");
    EXPECT_TRUE(waitUntil([&] { return cursorTop(screen, main) == top + 2 * kRowHeight; }, 10))
        << close << ": the day takes no keys; the cursor stands at " << cursorTop(screen, main);
    screen.screenshot("repeat-cursor-moved-" + close + ".png");
    screen.key("Up Up");
    EXPECT_TRUE(waitUntil([&] { return cursorTop(screen, main) == top; }, 10)) << close;
  };

  bookAndClose("enter");
  const std::set<Date> weekly{today, today + 7, today + 14, today + 21, today + 28};
  EXPECT_EQ(daysWithTheClient(table), weekly);
  // The same again: the rows are taken now, and the results window says so.
  bookAndClose("enter-again");
  EXPECT_EQ(daysWithTheClient(table), weekly);
  program->stop(SIGTERM);
}

// A booking forward over a day of the person whose text is damaged for good (two weeks on): the
// other dates are booked, and the results window names the day not read with Repair Databases.
TEST_F(RepeatBookingInTheProgram, ADayThatCannotBeReadIsNamedInTheResultsAndTheOthersAreBooked) {
  officeWithTodaysAppointment();
  const Date today = Date::today();
  const auto table = screen.data().file("VTLData.DBF");
  {
    auto days = WorkArea::open(table, "Schedule");
    tables::openStructuralIndex(*days);
    ASSERT_TRUE(days->appendBlank());
    days->put("AcctID", Value(std::string(kPerson)));
    days->put("ApptDate", Value(DTOS(today + 14)));
    days->put("Schedule", Value(dayrec::stampToken(dayrec::formatStamp(3600)) + std::string(1, dayrec::kTokenEnd) +
                                dayrec::locationToken(1) + std::string(1, dayrec::kTokenEnd)));
    days->unlock();
    damageMemoOf(*days, days->recNo(), "Schedule");
  }
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();
  const std::set<std::string> before = screen.shownWindows(pid);
  chooseWeeklyForAMonth(pid, main, "torn");
  const std::string question = screen.newWindow(pid, before);
  ASSERT_FALSE(question.empty()) << "no question";
  screen.xdotool("windowactivate --sync " + question);
  screen.key("y");
  ASSERT_TRUE(gone(screen, pid, question));
  const std::string results = screen.newWindow(pid, before);
  ASSERT_FALSE(results.empty()) << "no results window: " << screen.events();
  EXPECT_FALSE(screen.shows(pid, "An Important Message")) << "the results tell the day, no box";
  screen.screenshotWindow(results, "repeat-results-torn-day.png");
  screen.screenshot("repeat-results-torn-day-screen.png");
  EXPECT_EQ(daysWithTheClient(table), (std::set<Date>{today, today + 7, today + 21, today + 28}));
  screen.xdotool("windowactivate --sync " + results);
  screen.key("Return");
  EXPECT_TRUE(gone(screen, pid, results));
  program->stop(SIGTERM);
}

// Another station changes John Smith's record after the day was shown (renamed, as a client deleted
// and replaced by the next of the same name prefix reads there: another name under his code): the
// repeat booking of his row books nobody, and says so over the view.
TEST_F(RepeatBookingInTheProgram, TheRowsClientReplacedElsewhereIsNotBookedForward) {
  officeWithTodaysAppointment();
  auto [program, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << screen.events();
  const pid_t pid = program->pid();
  {
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "OtherStation");
    tables::openStructuralIndex(*clients);
    clients->setOrder("ClientCode");
    ASSERT_TRUE(clients->seek(Value(std::string(kClient))));
    ASSERT_TRUE(clients->rlock());
    clients->put("FirstName", Value(std::string("Jane")));  // a rename tells the same as a replacement
    clients->unlock();
  }
  chooseWeeklyForAMonth(pid, main, "replaced");
  const std::string alert = screen.window(pid, "An Important Message", 60);
  ASSERT_FALSE(alert.empty()) << screen.events();
  screen.screenshot("repeat-replaced-client.png");
  ASSERT_TRUE(screen.pressUntilGone(alert, "Return"));
  EXPECT_FALSE(screen.shows(pid, "Confirmation")) << "no question: nothing is booked";
  EXPECT_EQ(daysWithTheClient(screen.data().file("VTLData.DBF")), (std::set<Date>{Date::today()}));
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
