// The exports of the Data Exchange menu in the running program, as the office makes them: the
// client data as a comma separated text file and as a dBase table, and the day's appointments as
// a calendar exchange file, each through its dialog and the save dialog, by keys. The two dialogs
// that ask for a period are also driven under a window manager by real keys and clicks: Tab through
// every field, every button and choice pressed, the period's fields left by the mouse; the program
// stays up and each dialog writes its file.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <tuple>

#include "core/date.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "in_the_program.h"
#include "run_command.h"
#include "views/common/day_record.h"

namespace vt::test {
namespace {

using tables::Value;
using tables::WorkArea;

class ExportsOnDisplay : public InTheProgram {
 protected:
  explicit ExportsOnDisplay(ProgramOnDisplay::WindowManager manager = ProgramOnDisplay::WindowManager::None)
      : InTheProgram(VT_VANTREL, manager) {}
  void SetUp() override {
    InTheProgram::SetUp();
    ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\nPDAExport=Yes\r\n")) << log();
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
    auto running = screen.startToDailyView();
    program = std::move(running.process);
    main = running.main;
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
    if (!picture.empty()) screen.screenshotWindow(save, picture);
    screen.key("Return");
  }
  // John Smith's appointment at 9:30 on `day` for Ann Lee.
  void storeAppointment(Date day) {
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
    days->put("ApptDate", Value(DTOS(day)));
    days->put("Schedule", Value(dayrec::formatEntry(e) + '\xAE'));
    days->unlock();
  }
  // Whether a window of the program whose name holds `name` shows.
  bool shows(const std::string& name) const { return screen.shows(program->pid(), name); }
  std::string check(const char* kind, const std::filesystem::path& file) const {
    return runCommand(std::string("/usr/bin/python3 " VT_EXPORT_CHECK " ") + kind + " '" + file.string() + "' 2>&1");
  }

  std::unique_ptr<ChildProcess> program;
  std::string main;
};

class ExportsInTheProgram : public ExportsOnDisplay {};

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
  screen.click(dialog, 192, 101);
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
// save dialog offers (its title names the calendar file, not the client export).
TEST_F(ExportsInTheProgram, TodaysAppointmentsAsACalendarFile) {
  storeAppointment(Date::today());
  startProgram();
  const std::string dialog = dataExchange("Down Down Down Return", "Generate a Calendar Exchange File");
  ASSERT_FALSE(dialog.empty()) << screen.events();
  screen.screenshotWindow(dialog, "export-vcal-dialog.png");
  screen.xdotool("windowfocus --sync " + dialog);
  screen.key("Return");
  saveAs("^ Calendar Exchange File$", "export-vcal-save.png", {});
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

// Places in the two dialogs' drawing area (169 pixels high), from the top left as xdotool counts.
struct Place {
  int x, y;
};
constexpr Place kEndDate{250, 94};
constexpr Place kExportNow{195, 142};
constexpr Place kCancel{405, 142};

class PeriodExportsInTheProgram : public ExportsOnDisplay {
 protected:
  PeriodExportsInTheProgram() : ExportsOnDisplay(ProgramOnDisplay::WindowManager::Openbox) {}
  void SetUp() override {
    ExportsOnDisplay::SetUp();
    // John Smith's appointment three weeks ahead: inside the mail merge's period (two to four weeks
    // ahead) and the only stored day, so the appointment export's period too.
    storeAppointment(Date::today() + 21);
  }
  // File, Data Exchange, then `downs` times Down in its submenu and Return; the dialog titled
  // `title` that opens, once it has the keyboard.
  std::string openFromDataExchange(int downs, const std::string& title) {
    screen.xdotool("windowactivate --sync " + main);
    std::string keys;
    for (int i = 0; i < downs; ++i) keys += "Down ";
    const std::string dialog = dataExchange(keys + "Return", title);
    if (!dialog.empty()) screen.focused(dialog);
    return dialog;
  }
  bool running() const { return program->waitExit(0) == -1; }
  void click(const std::string& window, Place at) {
    screen.click(window, at.x, at.y);
  }
  // Tab around the whole dialog twice, every field entered and left, then the choices and the
  // check box clicked; the program must still be there and the dialog still open.
  void tabAndPressEverything(const std::string& dialog, int tabStops, const std::vector<Place>& choices,
                             const std::string& picture) {
    for (int round = 0; round < 2 * tabStops; ++round) {
      screen.key("Tab");
      ASSERT_TRUE(running()) << "the program ended at Tab " << round + 1;
    }
    screen.key("shift+Tab shift+Tab");
    ASSERT_TRUE(running()) << "the program ended at Shift+Tab";
    for (Place p : choices) {
      click(dialog, p);
      ASSERT_TRUE(running()) << "the program ended at a click at " << p.x << ", " << p.y;
    }
    screen.screenshot(picture);
    EXPECT_TRUE(shows(title_));
  }
  // Into "Period End" by the mouse, then "Export Now" by the mouse; the save dialog takes `path`,
  // and `picture` shows the outcome.
  void exportTo(const std::string& dialog, const std::filesystem::path& path, const std::string& picture) {
    click(dialog, kEndDate);
    ASSERT_TRUE(running()) << "the program ended on entering Period End";
    click(dialog, kExportNow);
    ASSERT_TRUE(running()) << "the program ended on leaving Period End for Export Now";
    saveAs(saveTitle_, "", path);
    screen.screenshot(picture);
    ASSERT_TRUE(waitUntil([&] { return !shows(title_); }, 60)) << screen.events();
    ASSERT_TRUE(running());
  }
  // The dialog that Data Exchange's item `downs` opens, twice: everything pressed, then "Cancel";
  // everything pressed again, then the export into `file`. `pictures` starts the pictures' names.
  void cancelThenExport(int downs, int tabStops, const std::vector<Place>& choices, const std::filesystem::path& file,
                        const std::string& pictures) {
    std::string dialog = openFromDataExchange(downs, title_);
    ASSERT_FALSE(dialog.empty()) << screen.events();
    screen.screenshot(pictures + "-open.png");
    tabAndPressEverything(dialog, tabStops, choices, pictures + "-pressed.png");
    click(dialog, kCancel);
    ASSERT_TRUE(waitUntil([&] { return !shows(title_); }, 30));
    ASSERT_TRUE(running());

    dialog = openFromDataExchange(downs, title_);
    ASSERT_FALSE(dialog.empty()) << screen.events();
    tabAndPressEverything(dialog, tabStops, choices, pictures + "-pressed-again.png");
    exportTo(dialog, file, pictures + "-done.png");
  }

  std::string title_, saveTitle_;
};

TEST_F(PeriodExportsInTheProgram, AppointmentExportSurvivesEveryFieldAndButtonAndWritesItsFile) {
  startProgram();
  title_ = "Export Appointment Data";
  saveTitle_ = "Appointment Extract File";
  const auto folder = screen.data().path() / "exports";
  std::filesystem::create_directories(folder);
  // Tab stops: the two dates, "Suppress Header Information", "Export Now", "Cancel". Choices:
  // the check box on and off again, then dBase and back to comma separated.
  const std::vector<Place> choices{{340, 80}, {340, 80}, {320, 101}, {320, 61}};

  ASSERT_NO_FATAL_FAILURE(cancelThenExport(5, 5, choices, folder / "appointments.txt", "period-export-appointments"));
  const std::string rows = check("csv", folder / "appointments.txt");
  EXPECT_NE(rows.find("\"SMTH0001\""), std::string::npos) << rows;
  EXPECT_NE(rows.find("Bring the X-rays"), std::string::npos) << rows;
  program->stop(SIGTERM);
}

TEST_F(PeriodExportsInTheProgram, MailMergeSurvivesEveryFieldAndButtonAndWritesItsFile) {
  startProgram();
  title_ = "Generate Appointment Mail";
  saveTitle_ = "Appointment Mail Merge File";
  const auto folder = screen.data().path() / "exports";
  std::filesystem::create_directories(folder);
  // Tab stops: the two dates, "Export Now", "Cancel". Choices: dBase, then comma separated.
  const std::vector<Place> choices{{320, 92}, {320, 66}};

  ASSERT_NO_FATAL_FAILURE(cancelThenExport(6, 4, choices, folder / "merge.txt", "period-mail-merge"));
  const std::string rows = check("csv", folder / "merge.txt");
  EXPECT_NE(rows.find("John Smith"), std::string::npos) << rows;
  program->stop(SIGTERM);
}

}  // namespace
}  // namespace vt::test
