// Loading and saving days through the shared schedule table at office size: 100,000 day records
// (100 persons over 1,000 days). A week view loads seven days at once; the refresh thread checks
// the shown day every few seconds; every change saves one day.
#include <benchmark/benchmark.h>

#include "app/prefs.h"
#include "app/services.h"
#include "bench_day.h"
#include "editing/task/task_rules.h"
#include "views/common/ui/daily_later.h"
#include "../support/ratio_reporter.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "views/common/client_table_directory.h"
#include "views/common/column_loader.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/slot_edits.h"

#ifdef VT_HAVE_SQLITE
#include "../support/sqlite_twin.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using namespace vt;
using namespace vt::bench;
using tables::Value;
using tables::WorkArea;

constexpr int kPersons = 100;
constexpr int kDays = 1000;

std::string personCode(int p) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "P%04d000", p);
  return buf;
}

Date firstDay() { return Date::fromYmd(2024, 1, 1); }

// The table is built once per machine and kept in the system's temporary folder.
std::filesystem::path scheduleTable() {
  static std::filesystem::path path = [] {
    auto folder = std::filesystem::temp_directory_path() / "vt_dayrec_bench_v2";
    auto table = folder / "VTLData.DBF";
    if (std::filesystem::exists(folder / "complete")) return table;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WorkArea::create(table, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    auto area = WorkArea::open(table, "Schedule", {false, false});
    Clients clients;
    const std::string text = realisticDay(clients);
    auto started = std::chrono::steady_clock::now();
    for (int d = 0; d < kDays; ++d) {
      for (int p = 0; p < kPersons; ++p) {
        area->appendBlank();
        area->put("AcctID", Value(personCode(p)));
        area->put("ApptDate", Value(DTOS(firstDay() + d)));
        area->put("Schedule", Value(text));
      }
    }
    tables::indexOn(*area, "AcctID+ApptDate", "ByAcct");
    tables::indexOn(*area, "ApptDate+AcctID", "ByDate");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "built %d day records in %.1f s\n", kPersons * kDays, seconds);
    std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
    if (done) std::fclose(done);
    return table;
  }();
  return path;
}

class NoView : public ColumnView {
 public:
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {}
  void showLocation() override {}
  void showDayLock(bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(StoreOutcome, const std::string&) override {}
};

struct Station {
  static std::unique_ptr<WorkArea> open(const std::filesystem::path& table) {
    auto a = WorkArea::open(table, "Schedule");
    if (!tables::openStructuralIndex(*a)) std::fprintf(stderr, "no index: days are found by a scan\n");
    return a;
  }
  // A desk on the table, by default as the temporary folder holds it.
  explicit Station(const std::filesystem::path& table = scheduleTable()) : area(open(table)) { realisticDay(clients); }
  std::unique_ptr<WorkArea> area;
  ScheduleStore store{*area};
  ColumnSettings settings = benchSettings();
  Clients clients;
  NoView view;
  double clock = 1000.0;
  ColumnContext context{&settings, &store, &view, &clients, [this] { return clock += 0.01; }};

  // A column showing one stored day.
  ScheduleColumn loaded(int person, int day) {
    ScheduleColumn column;
    column.personCode = personCode(person);
    column.date = firstDay() + day;
    loadColumn(column, 1, {}, context);
    return column;
  }
};

void BM_LoadWeek(benchmark::State& state) {
  Station st;
  ScheduleColumn week[7];
  int person = 0;
  for (auto _ : state) {
    person = (person + 37) % kPersons;
    Date monday = firstDay() + 7 * (person % 100);
    for (int d = 0; d < 7; ++d) {
      week[d].personCode = personCode(person);
      week[d].date = monday + d;
      week[d].rememberedStamp.clear();  // every stored day carries the same stamp here
      week[d].shownVersion.clear();     // and the same text: each load parses it again
      loadColumn(week[d], 1, {}, st.context);
    }
    benchmark::DoNotOptimize(week[6].rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_LoadWeek)->Unit(benchmark::kMillisecond);

// The client table of a 50,000-client office with the tag the loader seeks on; the clients the
// realistic day names are among them. Built once per machine.
std::filesystem::path clientTable() {
  static std::filesystem::path path = [] {
    auto folder = std::filesystem::temp_directory_path() / "vt_dayrec_bench_clients_v1";
    auto table = folder / "Clients.DBF";
    if (std::filesystem::exists(folder / "complete")) return table;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    WorkArea::create(table, {{"ClientID", 'C', 8, 0}, {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
                             {"City", 'C', 40, 0}, {"DayPhone", 'C', 14, 0}, {"BusPhone", 'C', 14, 0},
                             {"CellPhone", 'C', 14, 0}, {"Fax", 'C', 14, 0}});
    auto area = WorkArea::open(table, "Clients", {false, false});
    for (int i = 0; i < 50000; ++i) {
      area->appendBlank();
      area->put("ClientID", Value("CLNT" + std::to_string(i)));
      area->put("FirstName", Value("Pat"));
      area->put("LastName", Value("Client" + std::to_string(i)));
      area->put("City", Value("Springfield"));
      area->put("DayPhone", Value("5551234567"));
    }
    tables::indexOn(*area, "ClientID", "ClientCode");
    std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
    if (done) std::fclose(done);
    return table;
  }();
  return path;
}

// A week load with the client facts read from the client table, as a station reads them, with
// and without a cache for the load.
void BM_LoadWeekTableClients(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  Station st;
  auto clientArea = WorkArea::open(clientTable(), "Clients");
  tables::openStructuralIndex(*clientArea);
  ClientTableDirectory table(*clientArea, {});
  ClientFactsCache cache(table);
  st.context.clients = cached ? static_cast<ClientDirectory*>(&cache) : &table;
  ScheduleColumn week[7];
  int person = 0;
  for (auto _ : state) {
    person = (person + 37) % kPersons;
    Date monday = firstDay() + 7 * (person % 100);
    cache.clear();
    for (int d = 0; d < 7; ++d) {
      week[d].personCode = personCode(person);
      week[d].date = monday + d;
      week[d].rememberedStamp.clear();
      week[d].shownVersion.clear();
      loadColumn(week[d], 1, {}, st.context);
    }
    benchmark::DoNotOptimize(week[6].rows.data());
  }
  state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_LoadWeekTableClients)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A refresh tick of an unchanged day: one seek and one memo read, no parse.
void BM_RefreshUnchangedDay(benchmark::State& state) {
  Station st;
  ScheduleColumn column = st.loaded(42, 500);
  for (auto _ : state) loadColumn(column, 2, {}, st.context);
}
BENCHMARK(BM_RefreshUnchangedDay)->Unit(benchmark::kMicrosecond);

// A day saved as the editors save it: packed, sought by its keys, locked, checked against the
// version shown, written.
void BM_SaveDay_Ours(benchmark::State& state) {
  Station st;
  ScheduleColumn column = st.loaded(7, 321);
  for (auto _ : state) {
    if (saveColumn(column, st.context) != StoreOutcome::Stored) state.SkipWithError("save refused");
  }
}
BENCHMARK(BM_SaveDay_Ours)->Unit(benchmark::kMicrosecond);

// One day saved by two desks in turn, each through a mount of the folder of its own (FUSE mounts
// that forward their locks to the folder, as scripts/bench-unmapped makes them): each desk loads
// the day the other saved last, as its refresh does, and saves it. Measured per save. The second
// mount is the folder VT_BENCH_SECOND_MOUNT names, the temporary folder being the first.
void BM_SaveDayOnTwoMounts_Ours(benchmark::State& state) {
  const char* second = std::getenv("VT_BENCH_SECOND_MOUNT");
  if (second == nullptr || *second == '\0') {
    state.SkipWithError("VT_BENCH_SECOND_MOUNT names no second mount of the temporary folder");
    return;
  }
  const std::filesystem::path table = scheduleTable();
  Station desks[2] = {Station(table),
                      Station(std::filesystem::path(second) / table.lexically_relative(std::filesystem::temp_directory_path()))};
  for (auto _ : state) {
    for (Station& desk : desks) {
      ScheduleColumn column = desk.loaded(7, 321);
      if (saveColumn(column, desk.context) != StoreOutcome::Stored) state.SkipWithError("save refused");
    }
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_SaveDayOnTwoMounts_Ours)->Unit(benchmark::kMicrosecond);

#ifdef VT_HAVE_SQLITE
// The same days in SQLite (WAL, synchronous=NORMAL, the table's two keys as indexes), built once
// per machine beside the table.
std::filesystem::path scheduleSqlite() {
  static std::filesystem::path path = [] {
    auto file = scheduleTable().parent_path() / "days.sqlite";
    auto done = scheduleTable().parent_path() / "sqlite-complete";
    if (std::filesystem::exists(done)) return file;
    std::filesystem::remove(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqliteExec(db, "pragma journal_mode=wal; pragma synchronous=normal;");
    auto area = WorkArea::open(scheduleTable(), "Schedule");
    loadIntoSqlite(db, *area, "days", {{"AcctID", "acctid"}, {"ApptDate", "apptdate"}, {"Schedule", "schedule"}});
    sqliteExec(db, "create index byacct on days(acctid, apptdate); create index bydate on days(apptdate, acctid)");
    sqlite3_close(db);
    std::FILE* f = std::fopen(done.c_str(), "w");
    if (f) std::fclose(f);
    return file;
  }();
  return path;
}

// The twin of the save: the day packed as the program packs it, then in one write transaction
// the stored version read by the keys, compared with the one shown, and the text replaced.
void BM_SaveDay_Sqlite(benchmark::State& state) {
  Station st;
  ScheduleColumn column = st.loaded(7, 321);
  sqlite3* db = nullptr;
  sqlite3_open(scheduleSqlite().c_str(), &db);
  sqliteExec(db, "pragma journal_mode=wal; pragma synchronous=normal;");
  sqlite3_stmt* begin = sqlitePrepare(db, "begin immediate");
  sqlite3_stmt* commit = sqlitePrepare(db, "commit");
  sqlite3_stmt* find = sqlitePrepare(db, "select rowid, schedule from days where acctid=? and apptdate=?");
  sqlite3_stmt* write = sqlitePrepare(db, "update days set schedule=? where rowid=?");
  const std::string code = column.personCode, date = DTOS(column.date);
  // The version shown is the stored one: the first save makes both the same.
  std::string shown;
  for (auto _ : state) {
    std::string stamp = dayrec::formatStamp(st.context.clock());
    std::string text = packColumn(column, st.settings, stamp);
    sqlite3_step(begin);
    sqlite3_reset(begin);
    sqlite3_bind_text(find, 1, code.data(), int(code.size()), SQLITE_STATIC);
    sqlite3_bind_text(find, 2, date.data(), int(date.size()), SQLITE_STATIC);
    if (sqlite3_step(find) != SQLITE_ROW) {
      state.SkipWithError("day not found");
      break;
    }
    const sqlite3_int64 row = sqlite3_column_int64(find, 0);
    const bool same = shown.empty() || shown == reinterpret_cast<const char*>(sqlite3_column_text(find, 1));
    sqlite3_reset(find);
    if (!same) {
      state.SkipWithError("stored day differs from the one shown");
      break;
    }
    sqlite3_bind_text(write, 1, text.data(), int(text.size()), SQLITE_STATIC);
    sqlite3_bind_int64(write, 2, row);
    if (sqlite3_step(write) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(write);
    sqlite3_step(commit);
    sqlite3_reset(commit);
    shown = std::move(text);
  }
  for (sqlite3_stmt* s : {begin, commit, find, write}) sqlite3_finalize(s);
  sqlite3_close(db);
}
BENCHMARK(BM_SaveDay_Sqlite)->Unit(benchmark::kMicrosecond);
#endif

// An entry moved to the next day, as the week view moves it: two version-checked stores, the
// destination first. The fixed pause between the two stores is left out (it waits, it does not
// work), so the figure compares with BM_SaveDay_Ours above: at most 2.5 times one save.
void BM_MoveToNextDay(benchmark::State& state) {
  Station st;
  ScheduleColumn days[2] = {st.loaded(9, 600), st.loaded(9, 601)};
  clearColumn(days[1], st.settings, 0, true);
  if (saveColumn(days[1], st.context) != StoreOutcome::Stored) state.SkipWithError("next day not stored");
  int row = 0;
  for (int r = 1; r <= st.settings.rowCount && row == 0; ++r)
    if (days[0].rows[size_t(r - 1)].length > 0 && mayMoveEntryToColumn(days[0], days[1], st.settings, r)) row = r;
  if (row == 0) state.SkipWithError("no entry to move");
  slotEditHooks().pause = [](int) {};
  auto cell = [&](ScheduleColumn& column) {
    EditCell c;
    c.column = &column;
    c.context = &st.context;
    c.row = row;
    return c;
  };
  int from = 0;
  for (auto _ : state) {
    if (MOVEAPPOINTMENTDAY(cell(days[from]), cell(days[1 - from])) != DayMove::Moved) {
      state.SkipWithError("move refused");
      break;
    }
    from = 1 - from;
  }
  slotEditHooks() = {};
}
BENCHMARK(BM_MoveToNextDay)->Unit(benchmark::kMicrosecond);

// A task booked for a group of ten through the shared edit layer's group path: the task editor
// replaced by its write (the task onto the same rows of every member's column), then the ten
// members' days stored one by one, version-checked, with the pointer steps and the redraw stubbed.
// Each member's day keeps its twelve items: one entry of three rows was taken off once, and the
// task of two rows goes alternately onto its first and its second row, the previous one taken off
// by the same write. At most 12 times BM_SaveDay_Ours of the same run, and under 50 ms.
void BM_GroupTask(benchmark::State& state) {
  constexpr int kMembers = 10;
  Station st;
  prefs().Play_Sounds = false;
  const int freed = (840 - st.settings.dayStart) / st.settings.interval + 1;  // the entry at 14:00
  std::vector<ScheduleColumn> members;
  for (int m = 0; m < kMembers; ++m) {
    members.push_back(st.loaded(60 + m, 800));
    clearEntry(members.back(), freed);
  }
  std::vector<EditCell> cells;
  for (int m = 0; m < kMembers; ++m) {
    EditCell c;
    c.column = &members[size_t(m)];
    c.context = &st.context;
    c.parentName = "GroupWindow";
    c.editorColumn = m + 1;
    c.personName = "Member " + std::to_string(m + 1);
    c.redraw = [] {};
    cells.push_back(c);
  }
  int row = freed;
  setDailyOperation("EDITATASK", [&](const OperationArgs&, std::string*) {
    for (ScheduleColumn& column : members) {
      clearEntry(column, row == freed ? freed + 1 : freed);
      task::saveTaskRows(column, st.settings, {row, task::taskKey(row), "Staff meeting", "", 40, "bench"});
    }
    return true;
  });
  slotEditHooks().pointer = [](QWidget*, int) {};
  bool refused = false;
  commonServices().alertBox = [&](const AlertRequest&) { refused = true; };
  for (auto _ : state) {
    for (EditCell& c : cells) c.row = row;
    INSERTGROUPTASK(cells[0], cells);
    if (refused) {
      state.SkipWithError("a member's store was refused");
      break;
    }
    row = row == freed ? freed + 1 : freed;
  }
  commonServices().alertBox = nullptr;
  slotEditHooks() = {};
  clearDailyOperations();
  state.counters["members"] = kMembers;
  if (state.iterations() > 0 && !refused) {
    const std::string key = members[9].rows[size_t(row == freed ? freed : freed - 1)].key;
    if (key.rfind("%Task", 0) != 0) state.SkipWithError("the task is not in the last member's column");
  }
}
BENCHMARK(BM_GroupTask)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Creating a day that has no record yet (under the table lock: sought again, then a retired
// record reused or one appended). The days made are retired again afterwards, so later runs
// measure the reuse of retired records.
void BM_SaveNewDay(benchmark::State& state) {
  Station st;
  std::vector<Date> made;
  Date date = Date::fromYmd(2030, 1, 1);
  for (auto _ : state) {
    ScheduleColumn column;
    column.personCode = "NEWDAY00";
    column.date = date;
    state.PauseTiming();
    loadColumn(column, 1, {}, st.context);
    state.ResumeTiming();
    if (saveColumn(column, st.context) != StoreOutcome::Stored) state.SkipWithError("save refused");
    made.push_back(date);
    date = date + 1;
  }
  for (Date d : made) {
    if (st.store.seekDay("NEWDAY00", d) && st.store.SCHEDULERECORDLOCKED()) st.store.retireCurrentRecord();
  }
}
BENCHMARK(BM_SaveNewDay)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int failed =
      vt::bench::runPaired(argc, argv, {{"BM_GroupTask", "BM_SaveDay_Ours", 12.0}, {"BM_GroupTask", "", 50.0}});
  return failed == 0 ? 0 : 1;
}
