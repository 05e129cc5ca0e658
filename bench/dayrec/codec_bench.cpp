// Every view load, refresh tick and save goes through the day record codec: parsing a day onto
// the grid and packing it back must stay far below a millisecond for a full office day.
#include <benchmark/benchmark.h>

#include "bench_day.h"

namespace {

using namespace vt;
using namespace vt::bench;

void BM_ParseAndPlaceDay(benchmark::State& state) {
  ColumnSettings s = benchSettings();
  Clients clients;
  std::string text = realisticDay(clients);
  ScheduleColumn column;
  column.date = Date::fromYmd(2026, 12, 14);
  for (auto _ : state) {
    column.rememberedStamp.clear();
    benchmark::DoNotOptimize(readDayIntoColumn(column, text, s, &clients));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndPlaceDay);

void BM_PackDay(benchmark::State& state) {
  ColumnSettings s = benchSettings();
  Clients clients;
  ScheduleColumn column;
  column.date = Date::fromYmd(2026, 12, 14);
  readDayIntoColumn(column, realisticDay(clients), s, &clients);
  for (auto _ : state) benchmark::DoNotOptimize(packColumn(column, s, "45300.00"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PackDay);

void BM_ParseDayRecordTokensOnly(benchmark::State& state) {
  Clients clients;
  std::string text = realisticDay(clients);
  for (auto _ : state) benchmark::DoNotOptimize(dayrec::parseDayRecord(text));
}
BENCHMARK(BM_ParseDayRecordTokensOnly);

}  // namespace
