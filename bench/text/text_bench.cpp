// Imports and the client-exchange merge put every name, address and telephone field of every
// client through the formaliser; an office has tens of thousands of clients. These runs
// formalise a whole client list of 50,000 names and addresses per iteration.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/normalise.h"

namespace {

std::vector<std::string> clientFields(size_t count) {
  const char* first[] = {"john", "MARY", "o'brien", "mcdonald", "anne-marie", "li", "jose", "q"};
  const char* last[] = {"smith jr", "de la cruz", "JONES", "o'shea", "van der berg", "lee iii"};
  const char* street[] = {"123 main st", "po box 55", "10 n.e. oak rd", "rr 2 box 7", "1 nelson ave ne",
                          "77 sunset blvd apt 5"};
  std::vector<std::string> out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (i % 2 == 0)
      out.push_back(std::string(first[i % 8]) + "  " + last[i % 6]);
    else
      out.push_back(street[i % 6]);
  }
  return out;
}

void BM_TextParser50k(benchmark::State& state) {
  const auto fields = clientFields(50000);
  for (auto _ : state)
    for (const auto& f : fields) benchmark::DoNotOptimize(vt::TEXTPARSER(f));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}
BENCHMARK(BM_TextParser50k)->Unit(benchmark::kMillisecond);

void BM_Proper50k(benchmark::State& state) {
  const auto fields = clientFields(50000);
  for (auto _ : state)
    for (const auto& f : fields) benchmark::DoNotOptimize(vt::PROPER(f));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}
BENCHMARK(BM_Proper50k)->Unit(benchmark::kMillisecond);

void BM_MemoTrim50k(benchmark::State& state) {
  std::vector<std::string> notes(50000, "\r\n  Call   back about the   invoice, ask for   Mary. \r\n\r\n");
  for (auto _ : state)
    for (const auto& n : notes) benchmark::DoNotOptimize(vt::MEMOTRIM(n));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(notes.size()));
}
BENCHMARK(BM_MemoTrim50k)->Unit(benchmark::kMillisecond);

}  // namespace
