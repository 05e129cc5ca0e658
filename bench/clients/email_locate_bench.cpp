// The client editor's e-mail search at office size: a search that misses reads every one of
// 50,000 clients, in the name order the editor keeps the table in. The floor is the same scan in
// the table's natural order (record after record, no index); the twin is SQLite walking the same
// clients by a name index in the same folder, each address lowered and searched. After the runs,
// interleaved, the program prints the ratios.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "clients/editor/client_locate.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "../support/ratio_reporter.h"
#include "../support/sqlite_twin.h"

using namespace vt;

namespace {

constexpr int kClients = 50000;

// The data folder, removed when the program ends.
struct Folder {
  std::filesystem::path path;
  ~Folder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
} dataFolder;

// A data folder with 50,000 clients, every one with an e-mail address; opened as the program
// opens it.
tables::WorkArea& clients() {
  static tables::WorkArea* area = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("vt_clients_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    runState().cDataPathName = folder.string();
    dataFolder.path = folder;
    Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    installSettings(s);
    CREATECLIENTFILE();
    {
      auto table = tables::WorkArea::open(dataFile("Clients.DBF"), "Build", {false, false});
      std::mt19937 rng(29);
      const char* lasts[] = {"Smith", "Jones", "Brown", "Taylor", "Wilson", "Nguyen", "Miller", "Garcia", "Lee"};
      const char* firsts[] = {"John", "Mary", "Ann", "Peter", "Linda", "James", "Susan", "Paul", "Kim"};
      for (int i = 0; i < kClients; ++i) {
        table->appendBlank();
        const std::string last = lasts[rng() % 9];
        const std::string first = firsts[rng() % 9];
        table->put("ClientID", tables::Value(Upper(last.substr(0, 4)) + PadL(std::to_string(i % 9999 + 1), 4, '0')));
        table->put("FirstName", tables::Value(first));
        table->put("LastName", tables::Value(last));
        table->put("EMail", tables::Value(Lower(first + "." + last) + std::to_string(i) + "@example.com"));
      }
    }
    CREATECLIENTINDEX();
    if (!OPENSYSTEMDATAFILES(true)) std::abort();
    return &dataTables().select(kClientAlias);
  }();
  return *area;
}


void run(benchmark::State& state, size_t order) {
  tables::WorkArea& table = clients();
  table.setOrder(order);
  for (auto _ : state) {
    const uint32_t hit = findClientByEMail(table, "nobody@nowhere.example");
    if (hit != 0) state.SkipWithError("found a client");
    benchmark::DoNotOptimize(hit);
  }
  table.setOrder(2);
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_EMailMiss_Ours(benchmark::State& state) { run(state, 2); }
void BM_EMailMiss_Floor(benchmark::State& state) { run(state, 0); }

// The same clients in SQLite with the name tag's key as an index, walked in that order.
void BM_EMailMiss_Sqlite(benchmark::State& state) {
  tables::WorkArea& table = clients();
  const auto path = dataFolder.path / "reference.sqlite";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  bench::sqliteExec(db, "pragma journal_mode=wal; pragma synchronous=normal;");
  table.setOrder(0);
  bench::loadIntoSqlite(db, table, "clients",
                        {{"ClientID", "id"}, {"FirstName", "first"}, {"LastName", "last"}, {"EMail", "email"}});
  table.setOrder(2);
  bench::sqliteExec(db, "create index byname on clients(upper(substr(rtrim(last) || ', ' || first, 1, 24)))");
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(db,
                     "select rowid from clients where instr(lower(email), ?) > 0 "
                     "order by upper(substr(rtrim(last) || ', ' || first, 1, 24)) limit 1",
                     -1, &find, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(find, 1, "nobody@nowhere.example", -1, SQLITE_STATIC);
    if (sqlite3_step(find) == SQLITE_ROW) state.SkipWithError("found a client");
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
  sqlite3_close(db);
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kClients);
}

}  // namespace

BENCHMARK(BM_EMailMiss_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_EMailMiss_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_EMailMiss_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv);
  return 0;
}
