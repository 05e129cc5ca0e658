#pragma once
// A console reporter for benchmarks that come in pairs, `BM_<work>_Ours` beside its reference
// `BM_<work>_Sqlite` (or `BM_<work>_Floor`, `BM_<work>_Daily` for the daily view's twin of a
// view's work, or `BM_<work>_Python` for a script's twin): after the runs it prints our time
// divided by the reference's for each pair, real time and CPU time (the medians where there are
// repetitions), and for each bound given by name (a benchmark at most so many times another of
// the same run; one with arguments named as `BM_<work>_Ours/10000`) the ratio and whether it
// holds.
// Run with --benchmark_enable_random_interleaving so that the load of a shared machine falls on both
// sides of a pair alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_folder.h"

namespace vt::bench {

// `ours` takes at most `atMost` times `reference` (both benchmark names as registered); with no
// reference, at most `atMost` milliseconds.
struct RatioBound {
  std::string ours;
  std::string reference;
  double atMost = 1.0;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const std::string name = r.run_name.function_name;
      byName_[name] = r.GetAdjustedRealTime() * unitSeconds(r.time_unit);
      // A benchmark with arguments (a size) is also named with them, as a bound may name it.
      if (!r.run_name.args.empty()) byName_[name + "/" + r.run_name.args] = byName_[name];
      for (const char* side : {"_Ours", "_Sqlite", "_Floor", "_Daily", "_Python"}) {
        const auto at = name.find(side);
        if (at == std::string::npos) continue;
        // A benchmark with arguments (a size) is paired with its reference of the same arguments.
        const std::string& args = r.run_name.args;
        const std::string work =
            name.substr(0, at) + name.substr(at + std::string(side).size()) + (args.empty() ? "" : "/" + args);
        times_[work][side] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        unit_[work] = benchmark::GetTimeUnitString(r.time_unit);
      }
    }
  }
  // The number of bounds that did not hold (a bound whose benchmarks were filtered out is only
  // listed).
  int printBounds(const std::vector<RatioBound>& bounds) const {
    int failed = 0;
    if (!bounds.empty()) std::printf("\n%-48s %8s %8s\n", "bound", "ratio", "at most");
    for (const RatioBound& b : bounds) {
      const auto ours = byName_.find(b.ours);
      const auto ref = byName_.find(b.reference);
      const std::string name = b.ours + (b.reference.empty() ? " in ms" : " / " + b.reference);
      if (ours == byName_.end() || (!b.reference.empty() && (ref == byName_.end() || ref->second <= 0))) {
        std::printf("%-48s %8s %8.2f  not run\n", name.c_str(), "-", b.atMost);
        continue;
      }
      const double ratio = b.reference.empty() ? ours->second * 1e3 : ours->second / ref->second;
      const bool held = ratio <= b.atMost;
      failed += held ? 0 : 1;
      std::printf("%-48s %8.2f %8.2f  %s\n", name.c_str(), ratio, b.atMost, held ? "held" : "NOT HELD");
    }
    return failed;
  }
  void printRatios() const {
    std::printf("\n%-40s %14s %14s %8s %14s %14s %8s\n", "work", "ours real", "reference", "ratio", "ours CPU",
                "reference", "ratio");
    for (const auto& [work, sides] : times_) {
      const auto ours = sides.find("_Ours");
      if (ours == sides.end()) continue;
      const char* unit = unit_.at(work).c_str();
      for (const auto& [side, t] : sides) {
        if (side == "_Ours") continue;
        std::printf("%-40s %11.2f %-2s %11.2f %-2s %8.2f %11.2f %-2s %11.2f %-2s %8.2f\n",
                    (work + " vs " + side.substr(1)).c_str(), ours->second.real, unit, t.real, unit,
                    ours->second.real / t.real, ours->second.cpu, unit, t.cpu, unit, ours->second.cpu / t.cpu);
      }
    }
  }

 private:
  struct Times {
    double real = 0, cpu = 0;
  };
  std::map<std::string, std::map<std::string, Times>> times_;
  std::map<std::string, std::string> unit_;
  std::map<std::string, double> byName_;  // seconds

  static double unitSeconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond: return 1e-9;
      case benchmark::kMicrosecond: return 1e-6;
      case benchmark::kMillisecond: return 1e-3;
      default: return 1.0;
    }
  }
};

// Runs the benchmarks with the ratios and bounds printed at the end, the runs of all benchmarks
// interleaved in random order unless the command line says otherwise (so each benchmark must set up
// what it needs by itself, whatever ran before it). Answers the number of bounds not held.
inline int runPaired(int argc, char** argv, const std::vector<RatioBound>& bounds = {}) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).starts_with("--benchmark_enable_random_interleaving");
  if (!given) args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  sayWhereFilesAre();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  const int failed = reporter.printBounds(bounds);
  benchmark::Shutdown();
  return failed;
}

}  // namespace vt::bench
