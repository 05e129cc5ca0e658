// The day, week and group sheets at an office's size: a full day (30 rows, 12 appointments, every
// line on), a working week of five such days and a group of ten members with six appointments each,
// whose clients are sought in a client table of 50,000 records, laid out on the recording surface
// and printed to a PDF file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/time_grid.h"
#include "platform/print/recording_surface.h"
#include "platform/tables/work_area.h"
#include "print/day_sheet.h"
#include "print/group_sheet.h"
#include "print/report_fonts.h"
#include "print/week_sheet.h"
#include "../support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kClients = 50000;

// Codes have a fixed width of eight characters: client 4111 becomes "C0004111". The bookings reuse
// this function for their keys, so a changed format changes the table and the bookings together.
// The buffer of 16 leaves room for any int.
std::string clientCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%07d", i);
  return code;
}

// The constructor's order matters: the application object comes first, then the data folder and
// settings, the filled tables, their index files, and last the opened tables that the client
// lookups read. `day` is the template that the week and group sheets copy.
struct Office {
  fs::path folder;
  vt::ScheduleColumn day;
  Office() {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // like the application itself and not locals of the constructor.
    static int argc = 1;
    static char name[] = "print_bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the QApplication is constructed, so the variable has to
    // be set before the next line. The last argument replaces a value already in the environment,
    // so the run needs no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    // The process id in the name keeps two runs at the same time out of each other's tables.
    folder = fs::temp_directory_path() / ("vt-print-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The two create calls below take no path, and the tables are then opened under `folder`; this
    // assignment has to come before them.
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    s.aLocationList = {{1, "Main Office", 1, false}};
    s.aApptTypeList.resize(1);
    s.aApptTypeList[0].code = 1;
    s.aApptTypeList[0].name = "Consultation";
    s.aDayBreaks = {{"Lunch", 60, 11}};
    s.Show_Client_Codes = true;
    s.Show_Confirmations = true;
    s.aSpouseFields = {};
    vt::installSettings(s);
    vt::buildTimeGrid();
    vt::currentPosition().Person_Name = "Ann Lee";
    vt::currentPosition().Schedule_Date = vt::Date::fromYmd(2009, 12, 21);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    {
      // The work area lives only in this block, so it is closed before the index files are made.
      // They are built once over the finished table.
      auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
        clients->appendBlank();
        clients->put("ClientID", Value(clientCode(i)));
        clients->put("FirstName", Value("First" + std::to_string(i % 313)));
        clients->put("LastName", Value("Lastname" + std::to_string(i % 9973)));
        // "Elm Street" is what the day sheet's `addresses` counter looks for; change both
        // together. Client 4111 lives at 512 Elm Street (4111 % 900 + 1).
        clients->put("Address1", Value(std::to_string(i % 900 + 1) + " Elm Street"));
        clients->put("Address2", Value("Apartment " + std::to_string(i % 40)));
        clients->put("City", Value("Albany"));
        clients->put("State", Value("NY"));
        clients->put("ZipCode", Value("122071234"));
        clients->put("DayPhone", Value("5185550101"));
        clients->put("BusPhone", Value("5185550102"));
        clients->put("CellPhone", Value("5185550103"));
        clients->put("Fax", Value("5185550104"));
        clients->put("EMail", Value("client" + std::to_string(i) + "@example.com"));
        // Days stop at 28 so that the date exists in whichever month comes up. Client 4111 gets
        // 1960 + 31, month 1 + 7, day 1 + 23: August 24, 1991.
        clients->put("DOB", Value(vt::Date::fromYmd(1960 + i % 40, 1 + i % 12, 1 + i % 28)));
        clients->put("SpouseFN", Value("Pat"));
        clients->put("SpouseLN", Value("Other" + std::to_string(i % 50)));
        clients->put("SpouseDOB", Value(vt::Date::fromYmd(1962, 3, 4)));
        clients->put("Comments", Value("Prefers mornings. Call ahead the day before; parking at the back."));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
    vt::resetDataFilesState();
    vt::OPENSYSTEMDATAFILES(true);

    // 30 rows: 12 two-row appointments of clients spread over the table, a task and a break.
    day.rows.resize(30);
    // `row` counts from 1. The slots of one booking share its key and notes, but only the first
    // carries the text and the full length; the following ones hold a blank and count down from 0.
    // A booking of three slots gets the lengths 60, 0 and -1.
    auto book = [&](int row, int slots, const std::string& key, const std::string& text, const std::string& notes) {
      for (int k = 0; k < slots; ++k) {
        vt::SlotRecord& r = day.rows[static_cast<size_t>(row - 1 + k)];
        r.key = key;
        r.text = k == 0 ? text : " ";
        r.length = k == 0 ? 20L * slots : 1 - k;
        r.notes = notes;
        // The literal is split because a hex escape takes in all hex digits that follow: unsplit,
        // the "12" of the date would become part of the escape. The notes of the task below are
        // split before "Call" for the same reason, C being a hex digit.
        r.bookedBy = "ANN\x92" "12/01/09";
        r.statusBy = "BOB";
      }
    };
    // Appointment `a` takes rows 1 + 2a and 2 + 2a, so the twelve fill rows 1 to 24, and the task
    // and the break fill 25 to 30. The step of 4111 spreads the clients from record 0 to 45221.
    for (int a = 0; a < 12; ++a)
      book(1 + 2 * a, 2, clientCode(a * 4111 % kClients), " Lastname, First",
           "Bring the insurance card and the X-rays from the last visit.");
    book(25, 3, "%Task001", " Order supplies", "Order supplies\xF7" "Call the dealer before noon");
    book(28, 3, "%Break01", " Lunch", "");
  }
  // Destroyed at the program's exit, after the main thread's own objects: its data tables are
  // closed already, and asking for them again would touch a destroyed workspace.
  ~Office() {
    fs::remove_all(folder);
  }
};

// Built at the first call and shared from then on. The benchmarks call it ahead of their loops,
// which keeps the building of the tables out of the measured time.
Office& office() {
  static Office o;
  return o;
}

void BM_DaySheetOnTheRecordingSurface(benchmark::State& state) {
  Office& o = office();
  const vt::DayPrintFacts facts = vt::dayPrintFacts(1);
  size_t operations = 0;
  long addresses = 0;
  for (auto _ : state) {
    // A fresh surface for each pass makes `operations` the count of one sheet, not a running
    // total. The fonts are loaded from that surface, so their loading is part of the measured
    // time.
    vt::RecordingSurface rs;
    const vt::FontTable fonts = vt::LOADFONTS(rs);
    int last = 0;
    vt::NOAPPOINTMENTSSCHEDULED(o.day, last, vt::settings());
    vt::layDailySchedule(rs, fonts, o.day, last, facts, vt::settings(), vt::printClientLookup());
    operations = rs.operations().size();
    addresses = 0;
    for (const std::string& t : rs.texts()) addresses += t.find("Elm Street") != std::string::npos;
  }
  state.counters["operations"] = double(operations);
  state.counters["addresses"] = double(addresses);  // 12 when every client was found
}
BENCHMARK(BM_DaySheetOnTheRecordingSurface)->Unit(benchmark::kMillisecond);

void BM_DaySheetToAPdfFile(benchmark::State& state) {
  Office& o = office();
  const fs::path pdf = o.folder / "day.pdf";
  // The print call takes no file name; the path goes through this variable. Each PDF benchmark
  // sets its own path, replacing the one an earlier benchmark left. The size read after the loop
  // throws if no file was written there.
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  for (auto _ : state) vt::PRINTDAILYSCHEDULE(1, o.day);
  state.counters["bytes"] = double(fs::file_size(pdf));
}
BENCHMARK(BM_DaySheetToAPdfFile)->Unit(benchmark::kMillisecond)->Iterations(10);

// Monday to Friday, each the office's full day.
vt::SheetColumns officeWeek() {
  vt::SheetColumns week;
  for (int d = 0; d < 5; ++d) {
    // A copy, so the dates set here leave the office's own day as it was. December 21, 2009 is a
    // Monday, and d = 4 gives Friday the 25th.
    vt::ScheduleColumn c = office().day;
    c.date = vt::Date::fromYmd(2009, 12, 21) + d;
    week.push_back(std::move(c));
  }
  return week;
}

void BM_WeekSheetOnTheRecordingSurface(benchmark::State& state) {
  const vt::SheetColumns week = officeWeek();
  const vt::SheetFacts facts = vt::weekSheetFacts(week);
  size_t operations = 0;
  long names = 0;
  for (auto _ : state) {
    vt::RecordingSurface rs(vt::RecordingSurface::paper(false, true));
    const vt::FontTable fonts = vt::LOADFONTS(rs);
    vt::layWeeklySchedule(rs, fonts, week, facts, vt::settings(), vt::printClientLookup());
    operations = rs.operations().size();
    names = 0;
    // Counts texts that begin with "Lastname", as the names in the client table do. The booked
    // text starts with a space, so as stored it does not count. Five days of twelve appointments
    // give the 60.
    for (const std::string& t : rs.texts()) names += t.rfind("Lastname", 0) == 0;
  }
  state.counters["operations"] = double(operations);
  state.counters["names"] = double(names);  // 60 when every client was found
}
BENCHMARK(BM_WeekSheetOnTheRecordingSurface)->Unit(benchmark::kMillisecond);

void BM_WeekSheetToAPdfFile(benchmark::State& state) {
  const vt::SheetColumns week = officeWeek();
  const fs::path pdf = office().folder / "week.pdf";
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  for (auto _ : state) vt::PRINTWEEKLYSCHEDULE(week);
  state.counters["bytes"] = double(fs::file_size(pdf));
}
BENCHMARK(BM_WeekSheetToAPdfFile)->Unit(benchmark::kMillisecond)->Iterations(10);

// Ten members, each the office's day with six appointments of their own clients, a task and a break.
vt::ShownGroup officeGroup() {
  // The static makes this run once, however often the group benchmarks are entered; otherwise each
  // call would append ten more persons to the installed settings. The members stay installed for
  // the benchmarks that run afterwards.
  static bool persons = [] {
    // The office installs the settings the members are added to: it is made first, whichever
    // benchmark runs first.
    office();
    vt::Settings s = vt::settings();
    for (int p = 1; p <= 10; ++p) s.aPersonList.push_back({"Member " + std::to_string(p), "MEMBER" + std::to_string(p), "", 1});
    s.aGroupLabels = {"Front Desk"};
    vt::installSettings(s);
    return true;
  }();
  (void)persons;
  vt::ShownGroup g{1, {}, {}};
  for (int m = 0; m < 10; ++m) {
    vt::ScheduleColumn c = office().day;
    // Rows 13 to 24 hold appointments seven to twelve of the copied day. Clearing them leaves six
    // appointments, with the task and the break still in rows 25 to 30.
    for (int row = 13; row <= 24; ++row) c.rows[static_cast<size_t>(row - 1)] = vt::SlotRecord{};
    for (int a = 0; a < 6; ++a) {
      // Only the keys change, in both rows of an appointment; texts and lengths stay from the
      // copy. Member m = 2, appointment a = 1 gives 13 * 4111 = 53443, which wraps to client 3443.
      // As 4111 shares no factor with 50,000, the 60 bookings have 60 different clients.
      const std::string key = clientCode((m * 6 + a) * 4111 % kClients);
      c.rows[static_cast<size_t>(2 * a)].key = key;
      c.rows[static_cast<size_t>(2 * a + 1)].key = key;
    }
    // Members and headers are pushed together, so the same index in both lists means the same
    // person. The header numbers m + 1 run from 1 to 10, like the persons added above.
    g.members.push_back(std::move(c));
    g.headers.push_back({m + 1, 1, false, false});
  }
  return g;
}

void BM_GroupSheetOnTheRecordingSurface(benchmark::State& state) {
  const vt::ShownGroup group = officeGroup();
  const vt::SheetFacts facts = vt::groupSheetFacts(group.group, group.headers);
  size_t operations = 0;
  long names = 0;
  for (auto _ : state) {
    vt::RecordingSurface rs(vt::RecordingSurface::paper(false, true));
    const vt::FontTable fonts = vt::LOADFONTS(rs);
    vt::layGroupSchedule(rs, fonts, group.members, facts, vt::settings(), vt::printClientLookup());
    operations = rs.operations().size();
    names = 0;
    for (const std::string& t : rs.texts()) names += t.rfind("Lastname", 0) == 0;
  }
  state.counters["operations"] = double(operations);
  state.counters["names"] = double(names);  // 60 when every client was found
}
BENCHMARK(BM_GroupSheetOnTheRecordingSurface)->Unit(benchmark::kMillisecond);

void BM_GroupSheetToAPdfFile(benchmark::State& state) {
  const vt::ShownGroup group = officeGroup();
  const fs::path pdf = office().folder / "group.pdf";
  setenv("VT_PRINT_PDF", pdf.c_str(), 1);
  for (auto _ : state) vt::PRINTGROUPSCHEDULE(group.group, group.members, group.headers);
  state.counters["bytes"] = double(fs::file_size(pdf));
}
BENCHMARK(BM_GroupSheetToAPdfFile)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// No pairs are given, so there is no bound to hold: the result is dropped, and the exit status
// says nothing about the times.
int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv);
  return 0;
}
