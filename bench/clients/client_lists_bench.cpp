// The client lists a user sees (the client editor's look-up list, the find-client dialog and the
// appointment editor's look-up list) over a 50,000-client office, beside SQLite's rows of the same
// name order: the list made, as when it opens or is read again, and a drawing of it at a typed
// prefix (the prefix sought on the name tag as the type-ahead seeks it, and the 20 rows from there
// the list shows). In the heap the program runs in (see prepareStartHeap): with malloc's own
// thresholds, the memory of each list made went back to the system and each next list was mostly
// page faults. Run on a folder the engine does not map with scripts/bench-unmapped.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "clients/client_rows.h"
#include "core/xstring.h"
#include "platform/os/start_heap.h"
#include "platform/tables/work_area.h"
#include "../support/client_table.h"
#include "../support/ratio_reporter.h"
#include "../support/sqlite_twin.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kListRows = 20;
const char* const kSqlNameKey =
    "upper(substr(CASE WHEN trim(lastname)='' THEN '' ELSE rtrim(lastname)||', ' END||firstname||"
    "'                        ',1,24))";

// The client table shared as the program opens it, and its SQLite twin with an index on the key.
struct Office {
  fs::path table = vt::bench::officeClientTable("vt-client-lists-bench", false);
  std::unique_ptr<WorkArea> area;
  sqlite3* db = nullptr;
  std::vector<std::string> prefixes;  // a typed prefix of each client's name key
  Office() {
    area = WorkArea::open(table, "Clients", {true, true});
    area->setDeletedHidden(true);
    area->setOrder("Name");
    const fs::path file = table.parent_path() / ("lists-" + std::to_string(::getpid()) + ".sqlite");
    sqlite3_open(file.c_str(), &db);
    vt::bench::sqliteExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    vt::bench::loadIntoSqlite(db, *area, "clients",
                              {{"ClientID", "clientid"}, {"FirstName", "firstname"}, {"LastName", "lastname"}});
    vt::bench::sqliteExec(db, std::string("CREATE INDEX name ON clients(") + kSqlNameKey + ")");
    sqlite3_stmt* st = vt::bench::sqlitePrepare(db, std::string("SELECT ") + kSqlNameKey + " FROM clients");
    while (sqlite3_step(st) == SQLITE_ROW)
      prefixes.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).substr(0, 6));
    sqlite3_finalize(st);
  }
  ~Office() {
    const std::string file = sqlite3_db_filename(db, "main");
    sqlite3_close(db);
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(file + end);
  }
};
Office& office() {
  static Office o;
  return o;
}

// The list made: every client's row, code and name in name order, as of one moment.
void BM_ClientListMade_Ours(benchmark::State& state) {
  WorkArea& area = *office().area;
  for (auto _ : state) {
    vt::ClientRows rows(area);
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_ClientListMade_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClientListMade_Sqlite(benchmark::State& state) {
  sqlite3_stmt* st = vt::bench::sqlitePrepare(office().db, std::string("SELECT rowid, clientid, lastname, firstname "
                                                                       "FROM clients ORDER BY ") + kSqlNameKey);
  for (auto _ : state) {
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
      ++n;
    }
    sqlite3_reset(st);
    benchmark::DoNotOptimize(n);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_ClientListMade_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A drawing at a typed prefix: the prefix sought, its row found and the 20 rows' names shown.
void BM_ClientListDrawnAtAPrefix_Ours(benchmark::State& state) {
  Office& o = office();
  WorkArea& area = *o.area;
  vt::ClientRows rows(area);
  std::mt19937 rng(3);
  for (auto _ : state) {
    area.seek(Value(o.prefixes[rng() % o.prefixes.size()]), true);
    const int first = rows.rowOf(area.recNo());
    size_t chars = 0;
    for (int r = first; r > 0 && r < first + kListRows && r <= rows.size(); ++r) chars += rows.name(r).size();
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_ClientListDrawnAtAPrefix_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClientListDrawnAtAPrefix_Sqlite(benchmark::State& state) {
  Office& o = office();
  sqlite3_stmt* st = vt::bench::sqlitePrepare(o.db, std::string("SELECT lastname, firstname FROM clients WHERE ") +
                                                        kSqlNameKey + " >= ? ORDER BY " + kSqlNameKey + " LIMIT 20");
  std::mt19937 rng(3);
  for (auto _ : state) {
    const std::string& prefix = o.prefixes[rng() % o.prefixes.size()];
    sqlite3_bind_text(st, 1, prefix.c_str(), int(prefix.size()), SQLITE_STATIC);
    size_t chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) chars += size_t(sqlite3_column_bytes(st, 0) + sqlite3_column_bytes(st, 1));
    sqlite3_reset(st);
    benchmark::DoNotOptimize(chars);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_ClientListDrawnAtAPrefix_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);

// The type-ahead's miss: a typed prefix no client's name begins with, over an office of 50,000 or
// 200,000 clients (the program's index built over them), sought as every client name field seeks
// it. Where the tag holds an entry for each record it lacks no client, and a miss is the seek; where
// another dBase program appended clients without the index, it is the seek and a look at the
// records the tag lacks. The prefixes taken in turn do not begin one another, so that none is known
// to miss from the one before.
struct MissOffice {
  fs::path table;
  std::unique_ptr<WorkArea> area;   // the station typing
  std::unique_ptr<WorkArea> other;  // another station, which saves a client between misses
  // `appended`: a copy of the office to which another program appended two clients.
  MissOffice(int clients, bool appended) {
    const fs::path built = vt::bench::officeClientTable("vt-client-miss-bench-" + std::to_string(clients), false, clients);
    table = built;
    if (appended) {
      const fs::path copy = built.parent_path().parent_path() /
                            ("vt-client-miss-appended-" + std::to_string(clients) + "-" + std::to_string(::getpid()));
      fs::remove_all(copy);
      fs::create_directories(copy);
      for (const auto& file : fs::directory_iterator(built.parent_path()))
        if (file.path().filename() != "complete") fs::copy_file(file.path(), copy / file.path().filename());
      table = copy / built.filename();
      // Without the index, as a dBase tool or a script appends.
      auto tool = WorkArea::open(table, "Tool", {true, false, nullptr, false});
      for (const char* last : {"Quill", "Quade"}) {
        tool->appendBlank();
        tool->put("ClientID", Value(std::string("Q") + last));
        tool->put("FirstName", Value(std::string("Amy")));
        tool->put("LastName", Value(std::string(last)));
        tool->unlock();
      }
    }
    area = WorkArea::open(table, "Clients", {true, false});
    area->setDeletedHidden(true);
    area->setOrder("Name");
    other = WorkArea::open(table, "Elsewhere", {true, false});
  }
  ~MissOffice() {
    area.reset();
    other.reset();
    if (table.parent_path().filename().string().starts_with("vt-client-miss-appended-")) fs::remove_all(table.parent_path());
  }
  // Another station saves the client of `record` under another first name, which changes the
  // table and its index.
  void saveElsewhere(uint32_t record) {
    other->goTo(record);
    other->rlock();
    const std::string first = vt::RTrim(other->get("FirstName").text());
    other->put("FirstName", Value(first == "Mary" ? std::string("Mary Ann") : std::string("Mary")));
    other->unlock();
  }
};
MissOffice& missOffice(int clients, bool appended) {
  static std::map<std::pair<int, bool>, std::unique_ptr<MissOffice>> offices;
  auto& o = offices[{clients, appended}];
  if (!o) o = std::make_unique<MissOffice>(clients, appended);
  return *o;
}

bool missed(MissOffice& o, bool& other) {
  return vt::seekNameBesideTheIndex(*o.area, (other = !other) ? "ZZQXW" : "ZZQXV");
}

// Misses one after another in an office that stands still.
void misses(benchmark::State& state, bool appended) {
  MissOffice& o = missOffice(int(state.range(0)), appended);
  bool other = false;
  for (auto _ : state) benchmark::DoNotOptimize(missed(o, other));
  if (!o.area->eof()) state.SkipWithError("a miss found a client");
}

void BM_TypeAheadMiss_Ours(benchmark::State& state) { misses(state, false); }
BENCHMARK(BM_TypeAheadMiss_Ours)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first miss after another station saved a client (the table and its index changed since the
// last miss; the save itself is not timed).
void BM_TypeAheadMissAfterASave_Ours(benchmark::State& state) {
  MissOffice& o = missOffice(int(state.range(0)), false);
  bool other = false;
  uint32_t record = 0;
  for (auto _ : state) {
    state.PauseTiming();
    o.saveElsewhere(record = record % 1000 + 7);
    state.ResumeTiming();
    benchmark::DoNotOptimize(missed(o, other));
  }
}
BENCHMARK(BM_TypeAheadMissAfterASave_Ours)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A miss beside two clients another program appended without the index.
void BM_TypeAheadMissBesideAppended_Ours(benchmark::State& state) { misses(state, true); }
BENCHMARK(BM_TypeAheadMissBesideAppended_Ours)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  vt::prepareStartHeap();
  // The list made within SQLite's time, twice that where every read of the table is a pread.
  const bool mapped = vt::bench::engineMapsFiles(fs::temp_directory_path()).value_or(true);
  // A miss at 200,000 clients within 5 ms on a local disk, 20 ms where every read is a system call.
  const double missAtMost = mapped ? 5.0 : 20.0;
  return vt::bench::runPaired(argc, argv,
                              {{"BM_ClientListMade_Ours", "BM_ClientListMade_Sqlite", mapped ? 1.0 : 2.0},
                               {"BM_ClientListDrawnAtAPrefix_Ours", "BM_ClientListDrawnAtAPrefix_Sqlite", 0.5},
                               {"BM_TypeAheadMiss_Ours/200000", "", missAtMost},
                               {"BM_TypeAheadMissAfterASave_Ours/200000", "", missAtMost},
                               {"BM_TypeAheadMissBesideAppended_Ours/200000", "", missAtMost}});
}
