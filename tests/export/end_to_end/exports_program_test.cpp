// The exports of the Data Exchange menu in the running program, as the office makes them: the
// client data as a comma separated text file and as a dBase table, and the day's appointments as
// a calendar exchange file, each through its dialog and the save dialog, by keys.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <tuple>

#include "core/date.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "program_on_display.h"
#include "run_command.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ExportsInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.ready());
    screen.data().write("Vantrel.Ini",
                        "SystemAdministrator=&Administrator&\r\nPerson=Ann Lee;LEEA\r\nPDAExport=Yes\r\n");
    auto first = screen.start();  // it makes the tables
    ASSERT_TRUE(waitUntil([&] { return screen.event("main window shown"); }, 90)) << screen.events();
    first->stop(SIGTERM);
    auto clients = WorkArea::open(screen.data().file("Clients.DBF"), "Clients");
    tables::openStructuralIndex(*clients);
    for (auto [id, firstName, last, city] : {std::tuple{"SMTH0001", "John", "Smith", "Boston"},
                                             std::tuple{"ADMS0001", "Amy", "Adams", "Salem \"Old\" Town"}}) {
      ASSERT_TRUE(clients->appendBlank());
      clients->put("ClientID", Value(std::string(id)));
      clients->put("FirstName", Value(std::string(firstName)));
      clients->put("LastName", Value(std::string(last)));
      clients->put("City", Value(std::string(city)));
      clients->unlock();
    }
  }
  void startProgram() {
    screen.clearEvents();
    program = screen.start();
    ASSERT_TRUE(waitUntil([&] { return screen.event("daily view"); }, 90)) << screen.events();
    main = screen.window(program->pid(), "Vantrel Appointment Manager");
    ASSERT_FALSE(main.empty()) << screen.events();
  }
  // File, Data Exchange (the fourth item for the administrator), then `keys` in its submenu,
  // which opens with its first item ("Import Lacerte Clients") highlighted; the window titled
  // `title` that the item opens.
  std::string dataExchange(const std::string& keys, const std::string& title) {
    screen.openMenu(program->pid(), main, 20, 8, 1, "Down Down Down Down Right");
    screen.key(keys);
    return screen.window(program->pid(), title);
  }
  // Types `path` into the save dialog titled `title` and saves.
  void saveAs(const std::string& title, const std::string& picture, const std::filesystem::path& path) {
    const std::string save = screen.window(program->pid(), title);
    ASSERT_FALSE(save.empty()) << screen.events();
    screen.xdotool("windowfocus --sync " + save);
    if (!path.empty()) {
      screen.key("ctrl+a");
      screen.type(path.string());
    }
    screen.screenshotWindow(save, picture);
    screen.key("Return");
  }
  // Whether a window of the program whose name holds `name` shows.
  bool shows(const std::string& name) const {
    const std::string found = screen.xdotool("search --all --onlyvisible --pid " + std::to_string(program->pid()) +
                                             " --name '" + name + "'");
    return found.find_first_of("0123456789") != std::string::npos;
  }
  std::string check(const char* kind, const std::filesystem::path& file) const {
    return runCommand(std::string("/usr/bin/python3 " VT_EXPORT_CHECK " ") + kind + " '" + file.string() + "' 2>&1");
  }

  ProgramOnDisplay screen{VT_VANTREL};
  std::unique_ptr<ChildProcess> program;
  std::string main;
};

TEST_F(ExportsInTheProgram, ClientsAsCsvAndAsDbf) {
  startProgram();
  const auto folder = screen.data().path() / "exports";
  std::filesystem::create_directories(folder);

  // Comma separated: Enter presses "Export Now", the save dialog takes the typed name.
  std::string dialog = dataExchange("Down Down Down Down Return", "Export Client Data");
  ASSERT_FALSE(dialog.empty()) << screen.events();
  screen.screenshotWindow(dialog, "export-clients-dialog.png");
  screen.xdotool("windowfocus --sync " + dialog);
  screen.key("Return");
  saveAs("Client Extract File", "export-clients-save.png", folder / "clients.txt");
  ASSERT_TRUE(waitUntil([&] { return !shows("Export Client Data"); }, 60)) << screen.events();
  const std::string rows = check("csv", folder / "clients.txt");
  EXPECT_EQ(rows.rfind("[[\"CLIENTID\", ", 0), 0u) << rows;
  EXPECT_NE(rows.find("[\"ADMS0001\", "), std::string::npos) << rows;
  EXPECT_NE(rows.find("\"Salem \\\"Old\\\" Town\""), std::string::npos) << rows;
  EXPECT_LT(rows.find("\"Adams\""), rows.find("\"Smith\"")) << rows;  // in name order

  // dBase: the DBF choice, then a name typed without extension gets ".dbf".
  dialog = dataExchange("Down Down Down Down Return", "Export Client Data");
  ASSERT_FALSE(dialog.empty()) << screen.events();
  screen.xdotool("mousemove --window " + dialog + " 192 101 click 1");
  screen.screenshotWindow(dialog, "export-clients-dbf-chosen.png");
  screen.key("Return");
  saveAs("Client Extract File", "export-clients-save-dbf.png", folder / "clients");
  ASSERT_TRUE(waitUntil([&] { return !shows("Export Client Data"); }, 60)) << screen.events();
  const std::string table = check("dbf", folder / "clients.dbf");
  EXPECT_NE(table.find("\"version\": 3"), std::string::npos) << table;
  EXPECT_NE(table.find("\"SMTH0001\""), std::string::npos) << table;
  EXPECT_NE(table.find("Salem \\\"Old\\\" Town"), std::string::npos) << table;
  program->stop(SIGTERM);
}

// "Export Schedule Events to VCal File": today's appointment of Ann Lee, saved under the name the
// save dialog offers (its title is the client export's).
TEST_F(ExportsInTheProgram, TodaysAppointmentsAsACalendarFile) {
  {
    dayrec::DayEntry e;
    e.start = 570;
    e.length = 30;
    e.key = "SMTH0001";
    e.typeCode = 0;
    e.notes = "Bring the X-rays";
    e.bookedBy = "Admin";
    auto days = WorkArea::open(screen.data().file("VTLData.DBF"), "Schedule");
    tables::openStructuralIndex(*days);
    ASSERT_TRUE(days->appendBlank());
    days->put("AcctID", Value(std::string("LEEA0000")));
    days->put("ApptDate", Value(DTOS(Date::today())));
    days->put("Schedule", Value(dayrec::formatEntry(e) + '\xAE'));
    days->unlock();
  }
  startProgram();
  const std::string dialog = dataExchange("Down Down Down Return", "Generate a Calendar Exchange File");
  ASSERT_FALSE(dialog.empty()) << screen.events();
  screen.screenshotWindow(dialog, "export-vcal-dialog.png");
  screen.xdotool("windowfocus --sync " + dialog);
  screen.key("Return");
  saveAs("Export Client Data", "export-vcal-save.png", {});
  const auto file = screen.data().path() / "Ann Lee.VCS";
  ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(file) && !shows("Calendar Exchange File"); }, 60)) << screen.events();
  const std::string events = runCommand(
      "/usr/bin/python3 -c 'import sys, vobject\n"
      "c = vobject.readOne(open(sys.argv[1], encoding=\"utf-8\"))\n"
      "for e in c.vevent_list: print(e.dtstart.value, e.summary.value.strip(), \"|\", e.description.value)' '" +
      file.string() + "' 2>&1");
  const Date today = Date::today();
  char start[32];
  std::snprintf(start, sizeof start, "%04d-%02d-%02d 09:30:00", today.year(), today.month(), today.day());
  EXPECT_EQ(events, std::string(start) + " John Smith (* Unknown *) | Bring the X-rays\n") << ScratchFolder::read(file);
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
