// The client editor's e-mail search at office size: a search that misses reads every one of
// 50,000 clients, in the name order the editor keeps the table in. The reference is the same
// scan in the table's natural order (record after record, no index), the floor of any scan.
// After the runs the program prints the name-order time divided by the natural-order time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "clients/editor/client_locate.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"

using namespace vt;

namespace {

constexpr int kClients = 50000;

// Milliseconds per search of each order; printed with their ratio when the program ends, when
// the data folder is removed as well.
struct Ratio {
  std::map<std::string, double> ms;
  std::filesystem::path folder;
  ~Ratio() {
    if (ms.count("name") && ms.count("natural") && ms["natural"] > 0)
      std::printf("e-mail miss over %d clients: name order %.1f ms, natural order %.1f ms, ratio %.2f\n", kClients,
                  ms["name"], ms["natural"], ms["name"] / ms["natural"]);
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
} ratio;

// A data folder with 50,000 clients, every one with an e-mail address; opened as the program
// opens it.
tables::WorkArea& clients() {
  static tables::WorkArea* area = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("vt_clients_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    runState().cDataPathName = folder.string();
    ratio.folder = folder;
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


void run(benchmark::State& state, size_t order, const char* name) {
  tables::WorkArea& table = clients();
  table.setOrder(order);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const uint32_t hit = findClientByEMail(table, "nobody@nowhere.example");
    if (hit != 0) state.SkipWithError("found a client");
    benchmark::DoNotOptimize(hit);
  }
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
  table.setOrder(2);
  state.SetItemsProcessed(state.iterations() * kClients);
  if (state.iterations() > 0) ratio.ms[name] = elapsed.count() / static_cast<double>(state.iterations());
}

void BM_EMailMissNameOrder(benchmark::State& state) { run(state, 2, "name"); }
void BM_EMailMissNaturalOrder(benchmark::State& state) { run(state, 0, "natural"); }

}  // namespace

BENCHMARK(BM_EMailMissNameOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EMailMissNaturalOrder)->Unit(benchmark::kMillisecond);
