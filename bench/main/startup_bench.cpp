// Time from process start to the first shown main window, in an office of 50,000 clients and
// 100,000 day records (the folder is built once per run), against a bare Qt Widgets program that
// shows one window, and a start with "/load:" that brings a transfer folder of the same size (the
// copies, the check of the staged tables and the index rebuild at the open). All run on the
// offscreen platform; each start is a fresh process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "../support/ratio_reporter.h"
#include "office.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vt::bench::office;
using vt::bench::Office;
using vt::bench::readAll;

namespace {

// Starts `program` in the office with `argument` (none when empty) and returns the seconds until
// it noted its shown window.
double timeToWindow(const char* program, const std::string& argument = {}) {
  Office& o = office();
  const fs::path log = o.root / "events.log";
  fs::remove(log);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(o.data.c_str()) != 0) ::_exit(120);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("XDG_RUNTIME_DIR", (o.root / "rt").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (o.root / "xdg").c_str(), 1);
    ::setenv("VT_EVENT_LOG", log.c_str(), 1);
    if (argument.empty()) ::execl(program, program, static_cast<char*>(nullptr));
    else ::execl(program, program, argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(121);
  }
  double seconds = -1;
  while (Clock::now() - start < std::chrono::seconds(60)) {
    if (readAll(log).find(" main window shown\n") != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return seconds;
}

// The first start in the folder writes the user's files: made once, before any timed start.
void warmOffice() {
  static const bool warm = [] { return timeToWindow(VT_VANTREL) > 0; }();
  (void)warm;
}

void plainStarts(benchmark::State& state) {
  warmOffice();
  for (auto _ : state) state.SetIterationTime(timeToWindow(VT_VANTREL));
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

void bareWindows(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timeToWindow(VT_BARE_WINDOW));
}

// Pairs, each run in repetitions interleaved with the others: the plain start against a bare Qt
// Widgets window, and the start with "/load:" against the plain start.
void registerPairs() {
  const std::pair<const char*, void (*)(benchmark::State&)> runs[] = {
      {"BM_StartToMainWindow_Ours", plainStarts}, {"BM_StartToMainWindow_Floor", bareWindows},
      {"BM_StartWithLoad_Ours", startsWithLoad},  {"BM_StartWithLoad_Floor", plainStarts}};
  for (const auto& [name, run] : runs)
    benchmark::RegisterBenchmark(name, run)->UseManualTime()->Iterations(1)->Repetitions(7)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerPairs();
  vt::bench::runPaired(argc, argv);
  return 0;
}
