#pragma once
// Another station at work beside a benchmark: a process of its own that makes one change (a save)
// over and over, a few milliseconds apart, until the object goes, so that the reads measured
// meanwhile are always in the second after another station's write, as in an office where
// someone saves every second. The station is the benchmark program started anew (forked, then
// replaced by a fresh image of itself), so that it shares no memory with the reads measured: a
// plain fork would leave the whole of the reader's heap copy-on-write, and every block the reader
// frees or writes then (its kept records, dropped at each of the station's saves) would cost a
// page fault and a processor-wide flush, which no station on another machine costs. The program
// hands its `main` arguments to runOtherStationIfAsked first; the station opens its own handles
// for the change named and leaves with _exit.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace vt::bench {

namespace other_station_detail {
struct Shared {
  std::atomic<int> stop{0};
  std::atomic<int> failed{0};
  std::atomic<long> changes{0};
};
constexpr const char* kFlag = "--vt-other-station";
}  // namespace other_station_detail

class OtherStation {
 public:
  // `job` names the change to make (and whatever it needs, e.g. its folder); the program's
  // runOtherStationIfAsked gets it back in the station. The object returns once the first change
  // is made.
  OtherStation(const std::vector<std::string>& job, std::chrono::milliseconds every) {
    using other_station_detail::Shared;
    const int fd = ::memfd_create("vt-other-station", 0);
    if (fd < 0 || ::ftruncate(fd, sizeof(Shared)) != 0) std::abort();
    void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED) std::abort();
    shared_ = new (shared) Shared();
    std::vector<std::string> args = {"/proc/self/exe", other_station_detail::kFlag, std::to_string(fd),
                                     std::to_string(every.count())};
    args.insert(args.end(), job.begin(), job.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::execv("/proc/self/exe", argv.data());
      shared_->failed.store(1);
      ::_exit(127);
    }
    ::close(fd);
    while (shared_->changes.load() == 0 && shared_->failed.load() == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~OtherStation() {
    shared_->stop.store(1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::munmap(shared_, sizeof(other_station_detail::Shared));
  }
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;

  long changes() const { return shared_->changes.load(); }

 private:
  other_station_detail::Shared* shared_ = nullptr;
  pid_t pid_ = -1;
};

// In a program started as another station: opens the change `job` names through `open` (run in
// the station, with the job's words), makes it until told to stop and leaves. Elsewhere returns.
inline void runOtherStationIfAsked(int argc, char** argv,
                                   const std::function<std::function<void()>(const std::vector<std::string>&)>& open) {
  using other_station_detail::Shared;
  if (argc < 4 || std::strcmp(argv[1], other_station_detail::kFlag) != 0) return;
  void* mapped = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, std::atoi(argv[2]), 0);
  if (mapped == MAP_FAILED) ::_exit(1);
  auto* shared = static_cast<Shared*>(mapped);
  const std::chrono::milliseconds every(std::atol(argv[3]));
  int status = 0;
  try {
    const std::function<void()> change = open(std::vector<std::string>(argv + 4, argv + argc));
    while (shared->stop.load() == 0) {
      change();
      shared->changes.fetch_add(1);
      std::this_thread::sleep_for(every);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "other station: %s\n", e.what());
    status = 1;
  }
  shared->failed.store(status);
  ::_exit(status);
}

}  // namespace vt::bench
