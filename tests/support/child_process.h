#pragma once
// A station of a test run in a child process of its own: it ends where the test's files end it
// (see FaultyWrites), or with the result of its work.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace vt::tables {

// Starts `body` in a child process, which ends with its result (1 when it throws).
inline pid_t startChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
    }
    ::_exit(status);
  }
  return pid;
}

// Waits for the child `pid` and returns its exit status (-1 when it did not exit).
inline int endOfChild(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
inline int inChild(const std::function<int()>& body) { return endOfChild(startChild(body)); }

}  // namespace vt::tables
