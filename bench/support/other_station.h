#pragma once
// Another station at work beside a benchmark: a child process that makes one change (a save) over
// and over, a few milliseconds apart, until the object goes, so that the reads measured meanwhile
// are always in the second after another station's write, as in an office where someone saves
// every second. The child opens its own handles (none of the parent's is used after the fork) and
// leaves with _exit, so the parent's tables and databases are left as they are.
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <thread>

namespace vt::bench {

class OtherStation {
 public:
  // `open` runs once in the child and returns the change to make; the object returns once the
  // first change is made.
  OtherStation(const std::function<std::function<void()>()>& open, std::chrono::milliseconds every) {
    void* shared = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) std::abort();
    shared_ = new (shared) Shared();
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      int status = 0;
      try {
        const std::function<void()> change = open();
        while (shared_->stop.load() == 0) {
          change();
          shared_->changes.fetch_add(1);
          std::this_thread::sleep_for(every);
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "other station: %s\n", e.what());
        status = 1;
      }
      shared_->failed.store(status);
      ::_exit(status);
    }
    while (shared_->changes.load() == 0 && shared_->failed.load() == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~OtherStation() {
    shared_->stop.store(1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::munmap(shared_, sizeof(Shared));
  }
  OtherStation(const OtherStation&) = delete;
  OtherStation& operator=(const OtherStation&) = delete;

  long changes() const { return shared_->changes.load(); }

 private:
  struct Shared {
    std::atomic<int> stop{0};
    std::atomic<int> failed{0};
    std::atomic<long> changes{0};
  };
  Shared* shared_ = nullptr;
  pid_t pid_ = -1;
};

}  // namespace vt::bench
