// The client look-ups over a 50,000-client office: the look-up list opened on a name and paged
// down 20 times, and the duplicate test of a new client before it is stored.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "app/settings.h"
#include "clients/client_duplicates.h"
#include "clients/client_rows.h"
#include "data/table_defs.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "../support/client_table.h"

namespace {

using namespace vt;
using tables::Value;
using tables::WorkArea;

constexpr int kListRows = 16;  // the rows the look-up list shows

std::filesystem::path clientTable() { return vt::bench::officeClientTable("vt_clients_bench_v1", true); }

// Opening the list on "Miller" and paging down twenty times, each page's names read.
void BM_LookUpOpenAndPageDown(benchmark::State& state) {
  auto area = WorkArea::open(clientTable(), "Clients");
  area->setDeletedHidden(true);
  area->setOrder("Name");
  for (auto _ : state) {
    area->seek(Value("MILLER"));
    ClientRows rows(*area);
    int row = rows.rowOf(area->recNo());
    size_t chars = 0;
    for (int page = 0; page <= 20; ++page, row += kListRows)
      for (int r = row; r < row + kListRows && r <= rows.size(); ++r) chars += rows.name(r).size();
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_LookUpOpenAndPageDown)->Unit(benchmark::kMillisecond);

// A new client (name and numbers not stored) tested before it is added.
void BM_NewClientDuplicateTest(benchmark::State& state) {
  auto area = WorkArea::open(clientTable(), "Clients");
  area->setDeletedHidden(true);
  area->setOrder("Name");
  DuplicateEntry entry;
  entry.firstName = "Quentin";
  entry.lastName = "Nobody";
  entry.dayPhone = "4441234567";
  entry.cellPhone = "4449876543";
  entry.busPhone = "4440000000";
  for (auto _ : state) {
    auto message = duplicateMessage(*area, entry);
    benchmark::DoNotOptimize(message);
    if (message) state.SkipWithError("a duplicate was found");
  }
}
BENCHMARK(BM_NewClientDuplicateTest)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const Settings defaults;
  installSettings(defaults);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
