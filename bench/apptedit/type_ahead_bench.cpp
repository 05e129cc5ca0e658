// The client field's type-ahead over a 50,000-client office: one keystroke, from the key to the
// name shown with its completion marked. The search seeks the name tag; it never reads the table.
#include <benchmark/benchmark.h>

#include "data/table_defs.h"
#include "editing/appointment/appointment_tables.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "../support/client_table.h"

#include <cstdio>
#include <filesystem>

namespace {

using namespace vt;
using tables::Value;
using tables::WorkArea;

std::filesystem::path clientTable() { return vt::bench::officeClientTable("vt_apptedit_bench_clients_v1", false); }

// Typing "Mill" letter by letter after the field was emptied: each iteration is one keystroke.
void BM_TypeAheadKeystroke(benchmark::State& state) {
  auto area = WorkArea::open(clientTable(), "Clients");
  area->setOrder("Name");
  appt::ClientTableCursor cursor(*area);
  const std::string typed = "Mill";
  size_t k = 0;
  appt::FindField field;
  for (auto _ : state) {
    if (k == typed.size()) {
      k = 0;
      field = {};
    }
    field.text = field.text.substr(0, static_cast<size_t>(field.markStart)) + typed[k++];
    field.markStart = static_cast<int>(field.text.size());
    field.markLength = 0;
    appt::FindOutcome out = appt::autoFind(appt::FindKey::Char, field, cursor);
    benchmark::DoNotOptimize(out);
    if (!out.chose) state.SkipWithError("no client found");
  }
}
BENCHMARK(BM_TypeAheadKeystroke)->Unit(benchmark::kMicrosecond);

// A miss (the field turns pink) and the step down with the Down key.
void BM_TypeAheadMissAndStep(benchmark::State& state) {
  auto area = WorkArea::open(clientTable(), "Clients");
  area->setOrder("Name");
  appt::ClientTableCursor cursor(*area);
  for (auto _ : state) {
    appt::FindField field{"Zq", 2, 0, false, 0};
    appt::autoFind(appt::FindKey::Char, field, cursor);
    appt::FindField next{"W", 1, 0, false, 0};
    appt::autoFind(appt::FindKey::Char, next, cursor);
    appt::autoFind(appt::FindKey::Down, next, cursor);
    benchmark::DoNotOptimize(next);
  }
}
BENCHMARK(BM_TypeAheadMissAndStep)->Unit(benchmark::kMicrosecond);

}  // namespace


