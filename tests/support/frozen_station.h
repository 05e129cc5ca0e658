#pragma once
// Another station of a test in a child process, frozen (SIGSTOP) in the middle of what it does, as
// a suspended laptop or a station on a hung share is: it holds what it took until it is ended.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "faulty_writes.h"

namespace vt::test {

// `body` runs in a child process with every file of the engine opened through a fault layer that
// counts from where `body` arms it (FaultyWrites::arm), and the station stops at the first counted
// write, before it makes it. Ended with SIGKILL, as a frozen station is ended.
class FrozenStation {
 public:
  FrozenStation(tables::FaultyWrites::Counted counted, const std::function<void(tables::FaultyWrites&)>& body) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    tables::FaultyWrites files(tables::FaultyWrites::Fault::Stop, 1, counted, tables::FaultyWrites::Writes);
    files.disarm();
    tables::openFilesThrough(&files);
    try {
      body(files);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "frozen station: %s\n", e.what());
    }
    ::_exit(files.met() ? 0 : 3);
  }
  ~FrozenStation() { kill(); }
  FrozenStation(const FrozenStation&) = delete;
  FrozenStation& operator=(const FrozenStation&) = delete;
  // Waits until the station stopped at its write; false when it ended instead.
  bool stopped() {
    int status = 0;
    return pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  // Lets the stopped station go on (SIGCONT) and waits for it to end; true when it finished what it
  // was doing and ended of itself.
  bool wake() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGCONT);
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = 0;
    return ended;
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

}  // namespace vt::test
