// The client delete's walk at an office's size: 100,000 day records of twelve appointments each,
// one client with entries in 50 of them, cleared over 01/01/1951 to 12/31/2051 (the whole table).
// Beside it the floor every whole-table search pays: the same index walk reading every day's text
// and looking for the code, without locking or writing anything.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/time_grid.h"
#include "platform/tables/work_area.h"
#include "search/bulk/clear_appointments.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kDays = 100000;
constexpr int kPersons = 12;
constexpr int kPerDay = 12;
constexpr int kMatching = 50;
constexpr int kRounds = 5;  // each round clears another client

std::string clientCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%07d", i);
  return code;
}
std::string roundClient(int round) { return "ZDEL000" + std::to_string(round); }

const vt::Date kFirstDay = vt::Date::fromYmd(2000, 1, 1);

std::string dayText(int n) {
  std::string text = vt::dayrec::stampToken("   36000") + '\xAE' + vt::dayrec::locationToken(1) + '\xAE';
  for (int k = 0; k < kPerDay; ++k) {
    std::string key = clientCode((n * kPerDay + k) % 50000);
    // Every round's client has one appointment in 50 days spread over the table.
    if (k == 3 && n % (kDays / kMatching) < kRounds) key = roundClient(n % (kDays / kMatching));
    vt::dayrec::DayEntry e{540 + 30 * k, key, 1, 30, "Follow-up\r\nBring card", "jdoe\x92" "01/02/2000", "", "", ""};
    text += vt::dayrec::formatEntry(e) + '\xAE';
  }
  return text;
}

struct Office {
  fs::path folder;
  Office() {
    folder = fs::temp_directory_path() / ("vt-bulk-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    s.lSystemLog = false;
    s.aLocationList = {{1, "Main", 1, false}};
    vt::installSettings(s);
    vt::buildTimeGrid();
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    {
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        days->appendBlank();
        days->put("AcctID", Value("PERSON" + std::to_string(10 + i % kPersons)));
        days->put("ApptDate", Value(vt::DTOS(kFirstDay + i / kPersons)));
        days->put("Schedule", Value(dayText(i)));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
    vt::resetDataFilesState();
    vt::OPENSYSTEMDATAFILES(true);
  }
  // Destroyed at the program's exit, after the main thread's own objects: its data tables are
  // closed already, and asking for them again would touch a destroyed workspace.
  ~Office() {
    fs::remove_all(folder);
  }
  WorkArea& schedule() { return vt::dataTables().select("Schedule"); }
};

Office& office() {
  static Office o;
  return o;
}

int reloads = 0;  // one per walk that changed a day

vt::ClearHooks quietHooks() {
  vt::ClearHooks h;
  h.reloadView = [](int) { ++reloads; };
  h.log = [](const std::string&) {};
  h.clock = [] { return 45000.0; };
  return h;
}

void BM_ClientDeleteWalk(benchmark::State& state) {
  Office& o = office();
  vt::ScheduleStore store(o.schedule());
  int round = 0;
  long failures = 0;
  for (auto _ : state) {
    failures += vt::clearClientDays(store, roundClient(round++ % kRounds), "", vt::STOD("19510101"),
                                    vt::STOD("20511231"), quietHooks());
  }
  state.counters["failures"] = double(failures);
  state.counters["changed_walks"] = double(reloads);
  // Each client is gone from the table afterwards.
  WorkArea& area = o.schedule();
  long left = 0;
  for (area.goTop(); !area.eof(); area.skip())
    if (area.get("Schedule").text().find("ZDEL000") != std::string::npos) ++left;
  state.counters["days_left"] = double(left);
}
BENCHMARK(BM_ClientDeleteWalk)->Unit(benchmark::kMillisecond)->Iterations(kRounds);

// The floor: the ByDate walk over every day reading its text and looking for a code.
void BM_ScanEveryDayText(benchmark::State& state) {
  WorkArea& area = office().schedule();
  long hits = 0;
  for (auto _ : state) {
    area.setOrder("ByDate");
    area.seek(Value(std::string(8, ' ')), true);
    for (; !area.eof(); area.skip()) {
      Value v = area.get("Schedule");
      if (v.isText() && v.text().find("ZNONE000") != std::string::npos) ++hits;
    }
  }
  state.counters["hits"] = double(hits);
}
BENCHMARK(BM_ScanEveryDayText)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
