// The program's own paths (the start's data steps, a day change, a search, the save of a day and of
// a client, Repair Databases) with every call they make of the table engine's files (each open,
// read, lock, write, truncation and rename of the tables, memo, index and journal files) failed in
// its turn, as a failing disk or share fails it. Each failure ends in a message (or, for the start
// and the reopening after Repair, in the end in order that a table which cannot be opened brings),
// never in the error handler's box; and the station goes on: once the files answer again the
// tables open, a day loads and a save lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/prefs.h"
#include "app/services.h"
#include "clients/client_editor_state.h"
#include "clients/client_store.h"
#include "core/date.h"
#include "daily_start.h"
#include "error_boxes.h"
#include "data/data_files.h"
#include "data/table_trouble.h"
#include "faulty_writes.h"
#include "maintenance/maintenance_dialogs.h"
#include "platform/gui/events.h"
#include "platform/tables/file.h"
#include "platform/tables/work_area.h"
#include "search/find/find_window.h"
#include "ui/common/current_view.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_edits.h"
#include "views/daily/daily_schedule.h"

namespace vt {
namespace {

using test::ErrorBoxes;

using tables::FaultyWrites;

const std::string T(1, dayrec::kTokenEnd);

std::string dayWith(const std::string& client) {
  return dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + "600" + '\xB3' + client + '\xB3' + "1" +
         '\xB3' + "40" + '\xB3' + '\xB3' + '\xB3' + '\xB3' + '\xB3' + " " + '\xB3' + T;
}

struct Path {
  const char* name;
  // Ends in order (a table that cannot be opened ends the program after its message).
  bool mayEnd = false;
  // Made ready before the faults (no file call of it is counted).
  std::function<void()> prepare;
  // The path as the program takes it: a view's event, or the start's steps.
  std::function<void()> run;
  // The calls of a long path failed (see PathsSweep::sweep).
  int tried = 24;
};

class PathsSweep {
 public:
  // Every file of the tables is opened through `faults` while the sweep lasts (the start's path
  // opens the program's tables anew through it), and it is armed only while a path runs.
  PathsSweep(test::DailyStart& start, const std::filesystem::path& data, FaultyWrites& faults)
      : start_(start), data_(data), faults_(faults) {
    faults_.disarm();
    tables::openFilesThrough(&faults_);
  }
  ~PathsSweep() { tables::openFilesThrough(nullptr); }

  // Another station's handles of a table: with its index to write, without it to read what was
  // written whatever a fault left of the index.
  std::unique_ptr<tables::WorkArea> other(const char* table, bool withIndex = true) const {
    auto area = tables::WorkArea::open(data_ / table, "Other", {true, false, nullptr, withIndex});
    area->setDeletedHidden(true);
    return area;
  }

  // After a fault: once the files answer again, the tables are open (opened anew, as the next
  // start opens them, where the fault ended the program), a day stored elsewhere loads, and a
  // save of a day lands.
  void goesOn(const std::string& where) {
    SCOPED_TRACE(where);
    if (!dataTables().find("Schedule")) {
      ASSERT_TRUE(OPENSYSTEMDATAFILES(true)) << (start_.alerts.empty() ? "" : start_.alerts.back().text);
    }
    const Date day = Date::today() + 400 + (++days_);
    ScheduleStore(*other("VTLData.DBF")).storeDay("BERG0000", day, dayWith("C0000001"), nullptr);
    currentPosition().Schedule_Date = day;
    LOADDAILYSCHEDULE(1);
    std::string told;
    for (const auto& alert : start_.alerts) told += alert.text + "\n";
    EXPECT_EQ(dailyColumn()->rows[6].key, "C0000001") << told;
    INSERTBREAK(1);
    const std::string stored =
        ScheduleStore(*other("VTLData.DBF", false)).readDay("BERG0000", day).value_or("(none)");
    EXPECT_NE(stored.find("%Break01"), std::string::npos) << stored;
  }

  // The path's calls failed in turn: every call of a short path; of a long one (a walk whose reads
  // repeat one another, a Repair that copies every record) the first calls, where each of its files
  // is opened, and from there on calls at a stride, so that the sweep stays within a test's time
  // (VT_SWEEP_EVERY_CALL=1 fails every one). Returns the calls the path makes.
  int sweep(const Path& path) {
    SCOPED_TRACE(path.name);
    const int calls = run(path, std::numeric_limits<int>::max());
    if (::testing::Test::HasFatalFailure()) return calls;
    constexpr int kFirst = 8;
    const int spread = std::max(path.tried - kFirst, 1);
    const bool everyCall = std::getenv("VT_SWEEP_EVERY_CALL") != nullptr;
    const int stride = everyCall || calls <= kFirst + spread ? 1 : (calls - kFirst) / spread + 1;
    for (int at = 1; at <= calls; at += at < kFirst ? 1 : stride) {
      run(path, at);
      if (::testing::Test::HasFatalFailure()) break;
      if (::testing::Test::HasFailure() && ++failures_ > 20) break;  // enough to see the fault
    }
    return calls;
  }

 private:
  // The path once with its `at`th call failed; returns the calls it made.
  int run(const Path& path, int at) {
    if (path.prepare) path.prepare();
    const size_t ended = start_.ended.size();
    start_.alerts.clear();
    faults_.arm(at);
    onUserPath(path.run);
    faults_.disarm();
    const int calls = faults_.callsCounted();
    const std::string where = std::string(path.name) + ", " +
                              (faults_.met() ? faults_.metAt() + " (call " + std::to_string(at) + ")" : "no fault");
    EXPECT_EQ(errors_.shown, std::vector<std::string>{}) << where;
    errors_.shown.clear();
    if (!path.mayEnd) {
      EXPECT_EQ(start_.ended.size(), ended) << where << ": the program ended";
    }
    goesOn(where);
    return calls;
  }

  test::DailyStart& start_;
  std::filesystem::path data_;
  FaultyWrites& faults_;
  ErrorBoxes errors_;
  int days_ = 0;
  int failures_ = 0;
};

TEST(ProgramPathsSweep, EveryFileCallOfTheStartADayChangeASearchASaveAndRepairFailedInTurnIsNeverTheErrorBox) {
  VT_NEEDS_FRESH_DAILY_VIEW();
  // The files the paths open stay open with the program's tables: the opener outlives them.
  FaultyWrites faults(FaultyWrites::Fault::Fail, 0, FaultyWrites::Counted::AllFiles, FaultyWrites::kEveryCall);
  test::DailyStart start;
  start.data.write("Vantrel.Ini",
                   "SystemAdministrator=&Administrator&\r\nPerson=Anna Berg;BERG\r\nLocation=Main Office;1\r\n"
                   "Break=Lunch;60;3\r\nWorkDays=YYYYYYY\r\nNormalOfficeHours=08:00-18:00\r\nTimeOut=0\r\n");
  installFindAppointments();
  // A record Repair cannot read is left out and listed on paper: the paper is a file here.
  const test::ScratchFolder prints;
  ::setenv("VT_PRINT_PDF", prints.path().c_str(), 1);
  const Date today = Date::today();
  PathsSweep sweep(start, start.data.path(), faults);
  std::vector<std::pair<std::string, int>> counts;
  dailyViewHooks().nextEvent = [&](EventLoop&, int) {
    {
      auto clients = tables::WorkArea::open(start.data.path() / "Clients.DBF", "Other");
      for (const char* code : {"C0000001", "C0000002"}) {
        EXPECT_TRUE(clients->appendBlank());
        clients->put("ClientID", tables::Value(code));
        clients->put("FirstName", tables::Value("Ann"));
        clients->put("LastName", tables::Value(code));
        clients->unlock();
      }
      const auto days = sweep.other("VTLData.DBF");
      ScheduleStore store(*days);
      for (int d = -2; d <= 2; ++d) store.storeDay("BERG0000", today + d, dayWith("C0000001"), nullptr);
    }
    int shown = 0;  // the day the day change moves from
    ClientEditorState newClient;
    newClient.lIsNewClient = true;
    const std::vector<Path> paths = {
        {"the start", true, nullptr,
         [] {
           resetDataFilesState();
           if (!OPENSYSTEMDATAFILES(true)) return;
           onUserPath(joinUserList);
           onUserPath([] { LOADDAILYSCHEDULE(0); });
         }},
        {"a day change", false,
         [&] {
           currentPosition().Schedule_Date = today + (shown++ % 3) - 1;
           LOADDAILYSCHEDULE(1);
         },
         [] {
           currentPosition().Schedule_Date = currentPosition().Schedule_Date + 1;
           LOADDAILYSCHEDULE(1);
         }},
        {"a search", false, nullptr, [] { runDailyOperation("FINDAPPOINTMENTS", {"MainWindow", "C0000002"}); }},
        {"the save of a stored day", false,
         [&] {
           currentPosition().Schedule_Date = today + 1000 + shown++;
           ScheduleStore(*sweep.other("VTLData.DBF"))
               .storeDay("BERG0000", currentPosition().Schedule_Date, dayWith("C0000001"), nullptr);
           LOADDAILYSCHEDULE(1);
         },
         [] { INSERTBREAK(1); }},
        {"the save of a new day", false,
         [&] {
           currentPosition().Schedule_Date = today + 2000 + shown++;
           LOADDAILYSCHEDULE(1);
         },
         [] { INSERTBREAK(1); }},
        {"the save of a new client", false, nullptr,
         [&] {
           bool added = false;
           ClientForm form;
           form.firstName = "Jim";
           form.lastName = "Smith";
           ClientStore(dataTables().select("Clients")).SAVECLIENTDATA(form, newClient, added);
         }},
        // (Each Repair copies every table: fewer of its calls, which the engine's own sweep of a
        // Repair killed at every step covers.)
        {"Repair Databases", true, [] { commonServices().isConfirmed = [](const ConfirmRequest&) { return true; }; },
         [] { FIXDATABASES(); }, 12},
    };
    for (const Path& p : paths) {
      const auto began = std::chrono::steady_clock::now();
      const int calls = sweep.sweep(p);
      counts.emplace_back(std::string(p.name) + " " +
                              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - began)
                                                 .count()) +
                              " ms",
                          calls);
      if (::testing::Test::HasFatalFailure()) break;
    }
    prefs().nCurrentView = 2;
    AppEvent chosen;
    chosen.number = ev::kActivate;
    return chosen;
  };
  DAILYSCHEDULE(nullptr);
  dailyViewHooks() = {};
  for (const auto& [name, calls] : counts) {
    std::printf("%s: %d calls\n", name.c_str(), calls);
    EXPECT_GT(calls, 0) << name;
  }
}

}  // namespace
}  // namespace vt
