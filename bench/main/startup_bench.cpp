// Time from process start to the first shown main window, in an office of 50,000 clients and
// 100,000 day records (the folder is built once per run), against a bare Qt Widgets program that
// shows one window, against one whose window shows a menu bar and a label (the least a window
// with text costs: Qt reads the font configuration and the font list first), and a start with
// "/load:" that brings a transfer folder of the same size (the copies, the check of the staged
// tables and the index rebuild at the open). All run on the offscreen platform; each start is a
// fresh process, spawned without copying this one (exec to window, nothing of the benchmark's own
// size).
//
// Each start also reports the CPU time its threads had used and its page faults at the moment
// the window was noted (the process is stopped there to read them): on a shared machine the wall
// time swings with the load, the CPU time much less, and the faults hardly at all (on this
// machine a start's time is mostly faults: mapping libraries, touching memory). The pairs
// `BM_StartToMainWindowCpu_*` compare the CPU times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../support/ratio_reporter.h"
#include "office.h"
#include "start_run.h"

namespace fs = std::filesystem;
using vt::bench::office;
using vt::bench::Office;
using vt::bench::readAll;
using vt::bench::Start;

namespace {

// Starts `program` in the office with `argument` (none when empty) and measures it until it noted
// its shown window.
Start startToWindow(const char* program, const std::string& argument = {}) {
  Office& o = office();
  return vt::bench::startToWindow(program, o.data, o.root, argument);
}

double timeToWindow(const char* program, const std::string& argument = {}) {
  return startToWindow(program, argument).seconds;
}

// One start per iteration: its wall time (or, with `cpu`, its CPU time) as the iteration's time,
// its CPU time and page faults as counters.
void measureStarts(benchmark::State& state, const char* program, bool cpu) {
  double cpuSum = 0, faultSum = 0;
  for (auto _ : state) {
    const Start s = startToWindow(program);
    if (s.seconds < 0) state.SkipWithError("no window");
    state.SetIterationTime(cpu ? s.cpuSeconds : s.seconds);
    cpuSum += s.cpuSeconds;
    faultSum += s.faults;
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpuSum * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["faults"] = benchmark::Counter(faultSum, benchmark::Counter::kAvgIterations);
}

// The first start in the folder writes the user's files: made once, before any timed start.
void warmOffice() {
  static const bool warm = [] { return timeToWindow(VT_VANTREL) > 0; }();
  (void)warm;
}

void plainStarts(benchmark::State& state) {
  warmOffice();
  measureStarts(state, VT_VANTREL, false);
}

void plainStartsCpu(benchmark::State& state) {
  warmOffice();
  measureStarts(state, VT_VANTREL, true);
}

// A transfer folder beside the office holding its settings and both tables (made once).
fs::path transferFolder() {
  static const fs::path folder = [] {
    Office& o = office();
    const fs::path t = o.root / "Other Office";
    fs::create_directories(t);
    for (const char* n : {"Vantrel.Ini", "Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT"})
      fs::copy_file(o.data / n, t / n, fs::copy_options::overwrite_existing);
    return t;
  }();
  return folder;
}

// A start with "/load:" of the transfer folder; each start brings a settings file marked for it.
void startsWithLoad(benchmark::State& state) {
  warmOffice();
  const fs::path transfer = transferFolder();
  const std::string argument = "/load:" + transfer.string();
  static const std::string settings = readAll(transfer / "Vantrel.Ini");
  static int run = 0;
  for (auto _ : state) {
    const std::string marked = settings + "* loaded by start " + std::to_string(++run) + "\r\n";
    std::ofstream(transfer / "Vantrel.Ini", std::ios::binary | std::ios::trunc) << marked;
    const double seconds = timeToWindow(VT_VANTREL, argument);
    if (seconds < 0 || readAll(office().data / "Vantrel.Ini") != marked) state.SkipWithError("the start did not load");
    state.SetIterationTime(seconds);
  }
}

void bareWindows(benchmark::State& state) { measureStarts(state, VT_BARE_WINDOW, false); }

void bareWindowsCpu(benchmark::State& state) { measureStarts(state, VT_BARE_WINDOW, true); }

void textWindows(benchmark::State& state) { measureStarts(state, VT_TEXT_WINDOW, false); }

// Pairs, each run in repetitions interleaved with the others (one start per repetition, the
// medians compared): the plain start against a bare Qt Widgets window, by wall time and by CPU
// time, against the window with text (bound: at most 1.2 times; the program exits 1 when it does
// not hold), and the start with "/load:" against the plain start.
void registerPairs() {
  struct Run {
    const char* name;
    void (*run)(benchmark::State&);
    int repetitions;
  };
  const Run runs[] = {{"BM_StartToMainWindow_Ours", plainStarts, 15},
                      {"BM_StartToMainWindow_Floor", bareWindows, 15},
                      {"BM_StartToMainWindowCpu_Ours", plainStartsCpu, 15},
                      {"BM_StartToMainWindowCpu_Floor", bareWindowsCpu, 15},
                      {"BM_StartToTextWindow_Ours", plainStarts, 15},
                      {"BM_StartToTextWindow_Floor", textWindows, 15},
                      {"BM_StartWithLoad_Ours", startsWithLoad, 7},
                      {"BM_StartWithLoad_Floor", plainStarts, 7}};
  for (const Run& r : runs)
    benchmark::RegisterBenchmark(r.name, r.run)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(r.repetitions)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerPairs();
  const int failed =
      vt::bench::runPaired(argc, argv, {{"BM_StartToTextWindow_Ours", "BM_StartToTextWindow_Floor", 1.2}});
  return failed == 0 ? 0 : 1;
}
