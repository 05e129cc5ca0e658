// The date and text helpers sit under every day load and client scan: keep them cheap.
#include <benchmark/benchmark.h>

#include "core/date.h"
#include "core/codepage.h"
#include "core/xstring.h"

static void BM_DtosStod(benchmark::State& state) {
  vt::Date d = vt::Date::fromYmd(2026, 12, 12);
  for (auto _ : state) {
    auto s = vt::DTOS(d);
    benchmark::DoNotOptimize(vt::STOD(s));
    d = d.addDays(1);
  }
}
BENCHMARK(BM_DtosStod);

static void BM_CtodDtoc(benchmark::State& state) {
  vt::Date d = vt::Date::fromYmd(2026, 12, 12);
  for (auto _ : state) {
    auto s = vt::DTOC(d, vt::DateFormat::american());
    benchmark::DoNotOptimize(vt::CTOD(s, vt::DateFormat::american(), 1931));
  }
}
BENCHMARK(BM_CtodDtoc);

static void BM_UpperPadR(benchmark::State& state) {
  std::string name = "Smith, John Jacob";
  for (auto _ : state) benchmark::DoNotOptimize(vt::Upper(vt::PadR(name, 24)));
}
BENCHMARK(BM_UpperPadR);

static void BM_CodePageToUtf8(benchmark::State& state) {
  std::string day(2000, 'a');
  for (size_t i = 0; i < day.size(); i += 17) day[i] = static_cast<char>(174);
  for (auto _ : state) benchmark::DoNotOptimize(vt::fromUtf8(vt::toUtf8(day)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * day.size()));
}
BENCHMARK(BM_CodePageToUtf8);
