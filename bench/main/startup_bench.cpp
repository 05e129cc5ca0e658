// Time from process start to the first shown main window, in an office of 50,000 clients and
// 100,000 day records (the folder is built once per run), against a bare Qt Widgets program that
// shows one window. Both run on the offscreen platform; each start is a fresh process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/run_context.h"
#include "app/settings.h"
#include "core/date.h"
#include "core/value.h"
#include "data/data_files.h"
#include "platform/tables/work_area.h"

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 50000;
constexpr int kDays = 100000;
const char* const kPersons[] = {"BERG0000", "DIAZ0000", "FISCHER0", "GRANT000"};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Office {
  fs::path root;
  fs::path data;
  Office() {
    root = fs::temp_directory_path() / ("vt-startup-bench-" + std::to_string(::getpid()));
    data = root / "data";
    fs::create_directories(data);
    fs::create_directories(root / "rt");
    fs::permissions(root / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(VT_DEMO_INI, data / "Vantrel.Ini");
    vt::runState().cDataPathName = data.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    vt::installSettings(s);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    vt::CREATETODOFILE();
    {
      auto clients = WorkArea::open(data / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "C%07d", (i * 7919) % 10000000);
        clients->appendBlank();
        clients->put("ClientID", Value(std::string(code)));
        clients->put("FirstName", Value("First" + std::to_string(i % 313)));
        clients->put("LastName", Value("Lastname" + std::to_string(i % 9973)));
      }
      auto days = WorkArea::open(data / "VTLData.DBF", "Schedule", {false, false});
      // The persons' days run back from today, so the day the program shows is one of them.
      const vt::Date today = vt::Date::today();
      for (int i = 0; i < kDays; ++i) {
        days->appendBlank();
        days->put("AcctID", Value(std::string(kPersons[i % 4])));
        days->put("ApptDate", Value(vt::DTOS(today - i / 4)));
        days->put("Schedule", Value("\xE7 1234.50\xAE\x9C" "1\xAE" "540\xB3" "40\xB3" "C0000000\xB3\xB3\xB3" "1"));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
  }
  ~Office() { fs::remove_all(root); }
};

Office& office() {
  static Office o;
  return o;
}

// Starts `program` in the office and returns the seconds until it noted its shown window.
double timeToWindow(const char* program) {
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
    ::execl(program, program, static_cast<char*>(nullptr));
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

void BM_StartToMainWindow(benchmark::State& state) {
  timeToWindow(VT_VANTREL);  // the first start in the folder writes the user's files
  for (auto _ : state) state.SetIterationTime(timeToWindow(VT_VANTREL));
}
BENCHMARK(BM_StartToMainWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BareQtWindow(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(timeToWindow(VT_BARE_WINDOW));
}
BENCHMARK(BM_BareQtWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
