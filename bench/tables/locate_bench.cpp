// LOCATE and CONTINUE over memos saved again in any order (a schedule after a while of use: each
// changed memo goes to new blocks at the end of the memo file), beside the same over memos lying in
// record order, in the temporary folder (TMPDIR; run on a folder the engine does not map with
// scripts/bench-unmapped, where every read is a system call).
//
// - 20,000 records of about 12 KB of memo each (the memo file near 475 MB once saved again), every
//   hundredth record from the 8th on holding the text sought: a LOCATE (its hit record 8) and five
//   CONTINUEs a second apart. Counters: the share of the memo file the LOCATE read (in percent),
//   and the most any CONTINUE read against the memos of the records it passed (bytes read by the
//   process, from /proc/self/io).
// - 200,000 records of about 2 KB of memo each, fifty of them holding the text: a LOCATE and its
//   CONTINUEs to the end; after use at most twice the time over memos in record order.
//
// The tables are built once per machine in the temporary folder and kept for later runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/tables/work_area.h"
#include "../support/ratio_reporter.h"

namespace fs = std::filesystem;
using namespace vt;
using namespace vt::tables;

namespace {

// What this process has read from files so far: `what` "rchar:" the bytes, "syscr:" the reads.
uint64_t readSoFar(const char* what = "rchar:") {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == what) return value;
  return 0;
}
uint64_t bytesRead() { return readSoFar(); }

struct Shape {
  const char* name;
  int records;
  size_t memoSize;
  int apart;  // every `apart`th record from the 8th on holds the text
};
constexpr Shape kLarge{"vt-locate-bench-20k", 20000, 12 * 1024, 100};
constexpr Shape kMany{"vt-locate-bench-200k", 200000, 2 * 1024, 4000};
const std::string kSought = "#CLNT0042";

std::string memoText(const Shape& shape, int i) {
  std::string s(shape.memoSize / 2 + size_t(i * 7919) % shape.memoSize, ' ');
  for (size_t k = 0; k < s.size(); ++k) s[k] = char('A' + (i + int(k)) % 26);
  if (i % shape.apart == 8 % shape.apart) s.replace(s.size() / 2, kSought.size(), kSought);
  return s;
}

// The table of `shape` with its memos in record order, or saved again in any order after that.
fs::path tableOf(const Shape& shape, bool afterUse) {
  const fs::path folder = fs::temp_directory_path() / shape.name;
  const fs::path table = folder / (afterUse ? "Used.DBF" : "InOrder.DBF");
  const fs::path done = folder / (afterUse ? "used-complete" : "in-order-complete");
  if (fs::exists(done)) return table;
  fs::create_directories(folder);
  WorkArea::create(table, {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(table, "T", {false, false});
    WorkArea::Batch together(*t);
    for (int i = 1; i <= shape.records; ++i) {
      t->appendBlank();
      t->put("NAME", Value("N" + std::to_string(i)));
      t->put("NOTES", Value(memoText(shape, i)));
    }
    if (afterUse) {
      std::vector<int> order(size_t(shape.records));
      std::iota(order.begin(), order.end(), 1);
      std::shuffle(order.begin(), order.end(), std::mt19937(9));
      for (int i : order) {
        t->goTo(uint32_t(i));
        t->put("NOTES", Value(memoText(shape, i)));
      }
    }
    together.finish();
  }
  std::ofstream(done) << "complete\n";
  return table;
}

int boundsMissed = 0;

void locateWithPauses(benchmark::State& state, bool afterUse) {
  const fs::path table = tableOf(kLarge, afterUse);
  const double memoFile = double(fs::file_size(fs::path(table).replace_extension(".FPT")));
  double locateShare = 0, mostAgainstPassed = 0;
  for (auto _ : state) {
    auto t = WorkArea::open(table, "T", {true, true});
    const Expression sought = Expression::parse("\"" + kSought + "\" $ NOTES");
    uint64_t before = bytesRead();
    if (!t->locate(sought) || t->recNo() != 8) state.SkipWithError("not found at record 8");
    locateShare = std::max(locateShare, double(bytesRead() - before) / memoFile * 100);
    for (int k = 1; k <= 5; ++k) {
      state.PauseTiming();
      const auto wait = std::chrono::steady_clock::now() + std::chrono::milliseconds(1050);
      while (std::chrono::steady_clock::now() < wait) std::this_thread::sleep_until(wait);
      state.ResumeTiming();
      const uint32_t from = t->recNo();
      before = bytesRead();
      if (!t->continueLocate() || t->recNo() != from + uint32_t(kLarge.apart)) state.SkipWithError("CONTINUE missed");
      double passed = 0;
      for (uint32_t r = from + 1; r <= t->recNo(); ++r) passed += double(memoText(kLarge, int(r)).size());
      mostAgainstPassed = std::max(mostAgainstPassed, double(bytesRead() - before) / passed);
    }
  }
  state.counters["locate_read_%"] = locateShare;
  state.counters["continue_read_x"] = mostAgainstPassed;
  if (locateShare >= 5.0 || mostAgainstPassed > 2.0) ++boundsMissed;
}
void BM_LocateFirstHitSoonAfterUse_Ours(benchmark::State& state) { locateWithPauses(state, true); }
BENCHMARK(BM_LocateFirstHitSoonAfterUse_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
void BM_LocateFirstHitSoon_Ours(benchmark::State& state) { locateWithPauses(state, false); }
BENCHMARK(BM_LocateFirstHitSoon_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void locateToTheEnd(benchmark::State& state, bool afterUse) {
  const fs::path table = tableOf(kMany, afterUse);
  auto t = WorkArea::open(table, "T", {true, true});
  const Expression sought = Expression::parse("\"" + kSought + "\" $ NOTES");
  const int expected = (kMany.records - 8) / kMany.apart + 1;
  uint64_t bytes = 0, reads = 0;
  for (auto _ : state) {
    const uint64_t bytesBefore = readSoFar(), readsBefore = readSoFar("syscr:");
    int hits = 0;
    for (bool found = t->locate(sought); found; found = t->continueLocate()) ++hits;
    if (hits != expected) state.SkipWithError(("located: " + std::to_string(hits)).c_str());
    bytes = readSoFar() - bytesBefore;
    reads = readSoFar("syscr:") - readsBefore;
  }
  state.counters["read_MB"] = double(bytes) / 1e6;
  state.counters["reads"] = double(reads);
}
void BM_LocateToTheEndAfterUse_Ours(benchmark::State& state) { locateToTheEnd(state, true); }
BENCHMARK(BM_LocateToTheEndAfterUse_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
void BM_LocateToTheEnd_Ours(benchmark::State& state) { locateToTheEnd(state, false); }
BENCHMARK(BM_LocateToTheEnd_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // The counters' bounds (a LOCATE finding record 8 reads under 5 % of the memo file, a CONTINUE
  // about the memos of the records it passes) are checked in the runs above.
  const int missed = vt::bench::runPaired(
      argc, argv, {{"BM_LocateToTheEndAfterUse_Ours", "BM_LocateToTheEnd_Ours", 2.0}});
  if (boundsMissed > 0) std::printf("a read bound did not hold in %d runs\n", boundsMissed);
  return missed + boundsMissed;
}
