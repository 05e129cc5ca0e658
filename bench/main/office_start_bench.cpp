// The start to the first shown window in offices of two sizes, 50,000 clients with 100,000 day
// records and 200,000 with 1,000,000, beside the Qt window with a menu bar and a label
// (text_window): warm (the office's files in the page cache) and cold (every file of the data
// folder written out and dropped from the page cache with posix_fadvise before each start), each
// start with its CPU time and its peak memory (VmHWM) at the window.
//
// The offices' records are written by an independent dBase writer, python3-dbf (write_office.py
// beside this file), into the tables the program creates; their indexes are built by the program's
// engine. They are written once, into $VT_BENCH_OFFICES/<size> when that is set (kept there, and
// used again by later runs: the 1,000,000 day records take minutes), else into a temporary folder.
//
// Other builds of the program run in the same rounds, each start of every program and of the text
// window interleaved at random: VT_START_PROGRAMS="old=/path/to/vantrel;main=/path/to/vantrel".
// This build's program is "Ours". Repetitions: VT_START_REPETITIONS (7). After the runs a table
// gives each program's medians and its ratios to the text window and to every other program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../support/ratio_reporter.h"
#include "office.h"
#include "start_run.h"

namespace fs = std::filesystem;
using vt::bench::Start;

namespace {

struct Size {
  const char* name;
  int clients;
  int days;
};
constexpr Size kSizes[] = {{"50k", 50000, 100000}, {"200k", 200000, 1000000}};

struct Program {
  std::string name;
  std::string path;
};

std::vector<Program> programs() {
  std::vector<Program> list = {{"Ours", VT_VANTREL}};
  const char* more = std::getenv("VT_START_PROGRAMS");
  std::string text = more ? more : "";
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) list.push_back({item.substr(0, eq), item.substr(eq + 1)});
    at = end + 1;
  }
  return list;
}

struct SizedOffice {
  fs::path root;
  fs::path data;
  bool kept = false;
  ~SizedOffice() {
    if (!kept && !root.empty()) fs::remove_all(root);
  }
};

// The records written by python3-dbf, then the indexes built by the engine.
void writeOffice(const fs::path& data, const Size& size) {
  fs::create_directories(data);
  vt::bench::createEmptyOffice(data);
  const std::string command = std::string("/usr/bin/python3 '") + VT_WRITE_OFFICE + "' '" + data.string() + "' " +
                              std::to_string(size.clients) + " " + std::to_string(size.days) + " " +
                              vt::DTOS(vt::Date::today());
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "write_office.py failed for %s\n", data.c_str());
    std::exit(2);
  }
  vt::CREATECLIENTINDEX();
  vt::CREATESCHEDULEINDEX();
  vt::dataTables().closeAll();
}

SizedOffice& officeOf(const Size& size) {
  static std::map<std::string, SizedOffice> offices;
  SizedOffice& o = offices[size.name];
  if (!o.root.empty()) return o;
  const char* keep = std::getenv("VT_BENCH_OFFICES");
  o.kept = keep && *keep;
  o.root = o.kept ? fs::path(keep) / size.name
                  : fs::temp_directory_path() / ("vt-office-start-" + std::string(size.name) + "-" + std::to_string(::getpid()));
  o.data = o.root / "data";
  const fs::path done = o.root / "written";
  if (!o.kept || !fs::exists(done)) {
    fs::remove_all(o.root);
    writeOffice(o.data, size);
    std::ofstream(done) << size.clients << " clients, " << size.days << " days\n";
  }
  fs::create_directories(o.root / "rt");
  fs::permissions(o.root / "rt", fs::perms::owner_all, fs::perm_options::replace);
  return o;
}

// Every file of the folder written out and dropped from the page cache.
void dropFromCache(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// Each start's figures by benchmark name.
std::map<std::string, std::vector<Start>>& starts() {
  static std::map<std::string, std::vector<Start>> all;
  return all;
}

void measure(benchmark::State& state, const std::string& name, const std::string& program, const Size& size,
             bool cold) {
  SizedOffice& o = officeOf(size);
  // The first start of each program in the office writes the station's files: made once, untimed.
  static std::map<std::string, bool> warmed;
  const std::string key = program + "@" + size.name;
  if (!warmed[key]) warmed[key] = vt::bench::startToWindow(program.c_str(), o.data, o.root).seconds > 0;
  for (auto _ : state) {
    if (cold) dropFromCache(o.data);
    const Start s = vt::bench::startToWindow(program.c_str(), o.data, o.root);
    if (s.seconds < 0) {
      state.SkipWithError("no window");
      break;
    }
    state.SetIterationTime(s.seconds);
    state.counters["cpu_ms"] = s.cpuSeconds * 1e3;
    state.counters["peak_mb"] = s.peakMb;
    starts()[name].push_back(s);
  }
}

double median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Medians {
  double ms = -1, cpuMs = -1, peakMb = -1;
};

Medians mediansOf(const std::string& name) {
  std::vector<double> ms, cpu, peak;
  for (const Start& s : starts()[name]) {
    ms.push_back(s.seconds * 1e3);
    cpu.push_back(s.cpuSeconds * 1e3);
    peak.push_back(s.peakMb);
  }
  return {median(ms), median(cpu), median(peak)};
}

std::string benchName(const Size& size, bool cold, const std::string& program) {
  return std::string("BM_Start") + size.name + (cold ? "_Cold_" : "_Warm_") + program;
}

void printTable(const std::vector<Program>& list) {
  std::printf("\n%-22s %-10s %9s %9s %9s %9s", "office, cache", "program", "wall ms", "CPU ms", "peak MB", "/window");
  for (const Program& p : list) std::printf(" %9s", ("/" + p.name).c_str());
  std::printf("\n");
  for (const Size& size : kSizes)
    for (const bool cold : {false, true}) {
      const Medians window = mediansOf(benchName(size, cold, "TextWindow"));
      const std::string office = std::string(size.name) + (cold ? ", cold" : ", warm");
      std::printf("%-22s %-10s %9.1f %9.1f %9.1f\n", office.c_str(), "TextWindow", window.ms, window.cpuMs,
                  window.peakMb);
      for (const Program& p : list) {
        const Medians m = mediansOf(benchName(size, cold, p.name));
        if (m.ms < 0) continue;
        std::printf("%-22s %-10s %9.1f %9.1f %9.1f %9.2f", office.c_str(), p.name.c_str(), m.ms, m.cpuMs, m.peakMb,
                    window.ms > 0 ? m.ms / window.ms : -1.0);
        for (const Program& other : list) {
          const Medians o = mediansOf(benchName(size, cold, other.name));
          std::printf(" %9s", o.ms > 0 ? (std::to_string(m.ms / o.ms).substr(0, 4) + "/" +
                                          std::to_string(m.peakMb / o.peakMb).substr(0, 4))
                                             .c_str()
                                       : "-");
        }
        std::printf("\n");
      }
    }
  std::printf("(each ratio to another program: wall time / peak memory)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Program> list = programs();
  const char* reps = std::getenv("VT_START_REPETITIONS");
  const int repetitions = reps && std::atoi(reps) > 0 ? std::atoi(reps) : 7;
  for (const Size& size : kSizes)
    for (const bool cold : {false, true}) {
      std::vector<Program> runs = list;
      runs.push_back({"TextWindow", VT_TEXT_WINDOW});
      for (const Program& p : runs) {
        const std::string name = benchName(size, cold, p.name);
        benchmark::RegisterBenchmark(name.c_str(), [name, p, size, cold](benchmark::State& state) {
          measure(state, name, p.path, size, cold);
        })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(repetitions)
            ->Unit(benchmark::kMillisecond);
      }
    }
  const int failed = vt::bench::runPaired(argc, argv);
  printTable(list);
  return failed == 0 ? 0 : 1;
}
