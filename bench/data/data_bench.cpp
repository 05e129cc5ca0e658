// What grows with an office's data in this library: the client name every loaded appointment
// asks for (a seek on the client-code tag of a 50,000-client table), and the index rebuild that
// the first station to find an index file missing runs (50,000 clients, 100,000 day records).
// SQLite does the same work on the same rows in the same process as the reference.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "platform/tables/work_area.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kClients = 50000;
constexpr int kDays = 100000;

std::string clientCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%07d", (i * 7919) % 10000000);
  return code;
}

std::string lastName(int i) { return "Lastname" + std::to_string(i % 9973); }
std::string firstName(int i) { return "First" + std::to_string(i % 313); }

// A data folder with the office's tables filled, made once for the whole run.
struct Office {
  fs::path folder;
  Office() {
    folder = fs::temp_directory_path() / ("vt-data-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    vt::installSettings(s);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    {
      auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
        clients->appendBlank();
        clients->put("ClientID", Value(clientCode(i)));
        clients->put("FirstName", Value(firstName(i)));
        clients->put("LastName", Value(lastName(i)));
        clients->put("DayPhone", Value(i % 3 ? std::to_string(5550000000LL + i) : std::string()));
      }
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        days->appendBlank();
        days->put("AcctID", Value("PERSON" + std::to_string(10 + i % 12)));
        days->put("ApptDate", Value(std::to_string(20000000 + (i / 12) * 3 + 101)));
        days->put("Schedule", Value("\xE7 1234.50\xAE\x9C" "1\xAE" + std::string(200, 'x')));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
  }
  ~Office() { fs::remove_all(folder); }
};

Office& office() {
  static Office o;
  return o;
}

// The same rows in SQLite, in memory.
struct Reference {
  sqlite3* db = nullptr;
  Reference() {
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "create table clients(id text, first text, last text, phone text)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "insert into clients values(?,?,?,?)", -1, &ins, nullptr);
    for (int i = 0; i < kClients; ++i) {
      const std::string id = clientCode(i), f = firstName(i), l = lastName(i);
      sqlite3_bind_text(ins, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, f.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, l.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 4, "5550000000", -1, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  }
  ~Reference() { sqlite3_close(db); }
};

std::vector<std::string> randomKeys() {
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(clientCode(static_cast<int>(rng() % kClients)));
  return keys;
}

void BM_ClientNameBySeek(benchmark::State& state) {
  office();
  vt::resetDataFilesState();
  vt::OPENSYSTEMDATAFILES(true);
  WorkArea& clients = vt::dataTables().select("Clients");
  const auto keys = randomKeys();
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vt::CLIENTLASTNAMEFIRST(clients, keys[n++ % keys.size()]));
  state.SetItemsProcessed(state.iterations());
  vt::dataTables().closeAll();
}
BENCHMARK(BM_ClientNameBySeek);

void BM_ClientNameSqlite(benchmark::State& state) {
  Reference ref;
  sqlite3_exec(ref.db, "create index byid on clients(id)", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(ref.db, "select last, first from clients where id = ?", -1, &q, nullptr);
  const auto keys = randomKeys();
  size_t n = 0;
  for (auto _ : state) {
    const std::string& k = keys[n++ % keys.size()];
    sqlite3_bind_text(q, 1, k.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      name += ", ";
      name += reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      benchmark::DoNotOptimize(name);
    }
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientNameSqlite);

void BM_CreateClientIndex50k(benchmark::State& state) {
  office();
  for (auto _ : state) vt::CREATECLIENTINDEX();
}
BENCHMARK(BM_CreateClientIndex50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClientIndexSqlite50k(benchmark::State& state) {
  Reference ref;
  for (auto _ : state) {
    sqlite3_exec(ref.db,
                 "create index a on clients(id); create index b on clients(upper(last||', '||first));"
                 "create index c on clients(phone) where phone <> '';",
                 nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_exec(ref.db, "drop index a; drop index b; drop index c;", nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClientIndexSqlite50k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CreateScheduleIndex100k(benchmark::State& state) {
  office();
  for (auto _ : state) vt::CREATESCHEDULEINDEX();
}
BENCHMARK(BM_CreateScheduleIndex100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
