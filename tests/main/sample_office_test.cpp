// The sample office a new user meets (scripts/run's demo folder): made from the demo settings file
// with clients and two weeks of bookings dated from the day it is made, it opens straight on the
// day view, and F1 there opens the help in the desktop's browser, or in the help window when no
// browser opens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/date.h"
#include "main/sample_office.h"
#include "program_on_display.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

void copyDemoSettings(const test::ScratchFolder& data) {
  fs::copy_file(test::sourceDir() / "resources/demo/Vantrel.Ini", data.file("Vantrel.Ini"));
}

// The tables as another program reads them: per day record "date person breaks tasks statuses
// appointments", and the clients with an address and a phone.
std::string readBack(const fs::path& folder) {
  const std::string script =
      "import dbf\n"
      "t = dbf.Table('" + (folder / "VTLData.DBF").string() + "'); t.open()\n"
      "for r in t:\n"
      "    toks = [x for x in r.schedule.split('\\u00ab') if x]\n"
      "    entries = [x.split('\\u2502') for x in toks if x[0].isdigit()]\n"
      "    print(r.apptdate, r.acctid.strip(), sum(e[1].startswith('%Break') for e in entries),\n"
      "          sum(e[1].startswith('%Task') for e in entries), sum(e[7].strip() != '' for e in entries),\n"
      "          sum(not e[1].startswith('%') for e in entries))\n"
      "c = dbf.Table('" + (folder / "Clients.DBF").string() + "'); c.open()\n"
      "print('clients', len(c), sum(1 for r in c if r.address1.strip() and len(r.dayphone.strip()) == 10))\n";
  const fs::path file = folder / "read_back.py";
  std::ofstream(file) << script;
  return test::runCommand("/usr/bin/python3 '" + file.string() + "' 2>&1");
}

TEST(SampleOffice, HoldsClientsAndTwoWeeksOfBookingsFromTheDayItIsMade) {
  test::ScratchFolder data;
  copyDemoSettings(data);
  const Date wednesday = Date::fromYmd(2026, 12, 16);
  const SampleOfficeResult made = makeSampleOffice(data.path(), wednesday);
  ASSERT_TRUE(made.ok) << made.error;

  const std::string tables = readBack(data.path());
  std::istringstream lines(tables);
  std::string date, person;
  int breaks = 0, tasks = 0, statuses = 0, appointments = 0;
  int days = 0, tasksSeen = 0, daysWithoutBreak = 0, pastWithoutStatus = 0, futureWithStatus = 0, booked = 0;
  std::set<std::string> persons, dates;
  while (lines >> date) {
    if (date == "clients") break;
    lines >> person >> breaks >> tasks >> statuses >> appointments;
    ++days;
    persons.insert(person);
    dates.insert(date);
    tasksSeen += tasks;
    booked += appointments;
    if (breaks == 0) ++daysWithoutBreak;
    if (date < "20261216" && statuses < appointments) ++pastWithoutStatus;
    if (date >= "20261216" && statuses > 0) ++futureWithStatus;
  }
  int clients = 0, reachable = 0;
  lines >> clients >> reachable;
  EXPECT_EQ(persons, (std::set<std::string>{"BERG0000", "DIAZ0000", "FISCHER0"})) << tables;
  // Monday 14 to Friday 25 December: this week's and next week's working days.
  EXPECT_EQ(*dates.begin(), "20261214") << tables;
  EXPECT_EQ(*dates.rbegin(), "20261225") << tables;
  EXPECT_EQ(days, 30) << tables;
  EXPECT_EQ(daysWithoutBreak, 0) << "lunch every day";
  EXPECT_GT(tasksSeen, 0);
  EXPECT_GE(booked, 60);
  EXPECT_EQ(pastWithoutStatus, 0) << "the days gone by carry statuses";
  EXPECT_EQ(futureWithStatus, 0);
  EXPECT_GE(clients, 30);
  EXPECT_EQ(reachable, clients) << "every client has an address and a phone";

  // An office's own data is never overwritten.
  const SampleOfficeResult again = makeSampleOffice(data.path(), wednesday);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(readBack(data.path()), tables);
}

// A stand-in for the desktop's opener in `folder`/`name`, first on the program's PATH: it records
// what it was asked to open and ends with `status` (3: no program could open it). With status 0 a
// stand-in browser stands beside it, so the desktop has a browser to open pages with.
std::string standInOpener(const test::ScratchFolder& folder, const std::string& name, int status) {
  const fs::path bin = folder.path() / name;
  fs::create_directories(bin);
  const fs::path opener = bin / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (folder.path() / (name + ".txt")).string()
                        << "'\nexit " << status << "\n";
  ::chmod(opener.c_str(), 0755);
  if (status == 0) {
    const fs::path browser = bin / "x-www-browser";
    std::ofstream(browser) << "#!/bin/sh\nexit 0\n";
    ::chmod(browser.c_str(), 0755);
  }
  const char* path = std::getenv("PATH");
  return bin.string() + ":" + (path ? path : "/usr/bin:/bin");
}

TEST(SampleOffice, OpensOnTheDayViewAndF1ShowsTheHelpInTheBrowserOrInItsOwnWindow) {
  test::ProgramOnDisplay screen{VT_VANTREL};
  ASSERT_TRUE(screen.ready());
  copyDemoSettings(screen.data());
  ASSERT_TRUE(makeSampleOffice(screen.data().path(), Date::today()).ok);
  test::ScratchFolder desktop;
  const std::string browser = standInOpener(desktop, "browser", 0);
  const std::string noBrowser = standInOpener(desktop, "no-browser", 3);
  const fs::path opened = desktop.path() / "browser.txt";
  const fs::path contents = fs::path(VT_VANTREL).parent_path() / "help" / "index.html";
  ASSERT_TRUE(fs::exists(contents)) << "the help pages stand beside the program";

  {
    // No configuration prompt stands before the day view of the sample office.
    auto program = screen.start({{"PATH", browser}});
    ASSERT_TRUE(test::waitUntil([&] { return screen.event("daily view"); }, 90)) << screen.events();
    const std::string main = screen.window(program->pid(), "Vantrel Appointment Manager");
    ASSERT_FALSE(main.empty());
    screen.xdotool("windowfocus --sync " + main);
    screen.key("F1");
    // The opener's shell makes the file before its printf writes the line into it.
    ASSERT_TRUE(test::waitUntil(
        [&] {
          const std::string line = test::ScratchFolder::read(opened);
          return !line.empty() && line.back() == '\n';
        },
        30));
    EXPECT_EQ(test::ScratchFolder::read(opened), "file://" + contents.string() + "\n");
    const std::string helpShown = screen.xdotool("search --all --onlyvisible --pid " + std::to_string(program->pid()) +
                                                 " --name 'Vantrel Help'");
    EXPECT_EQ(helpShown.find_first_of("0123456789"), std::string::npos) << "the browser shows it, not our window";
    program->stop(SIGTERM);
  }
  {
    // When nothing opens the page (no browser on the desktop, or the opener finds none), the
    // program's own help window shows the contents.
    screen.clearEvents();
    auto program = screen.start({{"PATH", noBrowser}});
    ASSERT_TRUE(test::waitUntil([&] { return screen.event("daily view"); }, 90)) << screen.events();
    const std::string main = screen.window(program->pid(), "Vantrel Appointment Manager");
    ASSERT_FALSE(main.empty());
    screen.xdotool("windowfocus --sync " + main);
    screen.key("F1");
    const std::string help = screen.window(program->pid(), "Vantrel Help");
    ASSERT_FALSE(help.empty()) << screen.events();
    screen.screenshotWindow(help, "help-window.png");
    program->stop(SIGTERM);
  }
}

}  // namespace
}  // namespace vt
