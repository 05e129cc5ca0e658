#pragma once
// One start of a program measured to its first shown window: the program is spawned (exec to
// window, nothing of the benchmark's own size) in a data folder on the offscreen platform, and when
// it notes the window it is stopped to read the CPU time its threads had used, its page faults and
// its peak memory by then, then ended.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vt::bench {

struct Start {
  double seconds = -1;     // wall time until the window was noted
  double cpuSeconds = -1;  // CPU time of all its threads by then
  double faults = -1;      // page faults by then
  double peakMb = -1;      // the most memory it had resident by then (VmHWM)
};

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// CPU time (from the scheduler's per-thread counters), page faults and peak memory of a stopped
// process.
inline void readUsage(pid_t pid, Start& start) {
  namespace fs = std::filesystem;
  const fs::path proc = "/proc/" + std::to_string(pid);
  double ns = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
    std::istringstream in(readAll(task.path() / "schedstat"));
    double onCpu = 0;
    if (in >> onCpu) ns += onCpu;
  }
  start.cpuSeconds = ns * 1e-9;
  const std::string stat = readAll(proc / "stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 0; i < 8 && fields >> field; ++i) {
  }
  start.faults = std::stod(field);  // minflt, the tenth field of the line
  std::istringstream status(readAll(proc / "status"));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) start.peakMb = std::stod(line.substr(6)) / 1024.0;
}

// Starts `program` in the data folder `data` with `argument` (none when empty), the station's own
// files under `root` (its runtime and data folders), and measures it until it noted its shown
// window.
inline Start startToWindow(const char* program, const std::filesystem::path& data, const std::filesystem::path& root,
                           const std::string& argument = {}) {
  using Clock = std::chrono::steady_clock;
  const std::filesystem::path log = root / "events.log";
  std::filesystem::remove(log);
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (root / "rt").string(),
                                  "XDG_DATA_HOME=" + (root / "xdg").string(), "VT_EVENT_LOG=" + log.string()};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "QT_QPA_PLATFORM" && name != "XDG_RUNTIME_DIR" && name != "XDG_DATA_HOME" && name != "VT_EVENT_LOG")
      env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string programText = program;
  std::string argumentText = argument;
  std::vector<char*> argv = {programText.data()};
  if (!argument.empty()) argv.push_back(argumentText.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, data.c_str());
  Start start;
  pid_t pid = -1;
  const auto begun = Clock::now();
  const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return start;
  while (Clock::now() - begun < std::chrono::seconds(120)) {
    if (readAll(log).find(" main window shown\n") != std::string::npos) {
      start.seconds = std::chrono::duration<double>(Clock::now() - begun).count();
      ::kill(pid, SIGSTOP);
      readUsage(pid, start);
      ::kill(pid, SIGCONT);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return start;
}

}  // namespace vt::bench
