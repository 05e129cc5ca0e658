#pragma once
// What another account can plant under a name the program writes or reads: a symbolic link (also
// one that points nowhere) or a named pipe. A pipe opened the ordinary way holds the program for
// ever; endsWithin() tells that apart from a program that refused it, without hanging the test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace vt::test {

// A pipe at `path`; false when none could be made.
inline bool plantPipe(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

// Runs `work` and answers whether it ended within `seconds`. When it did not (an open waiting on
// one of `pipes`), the pipes are opened from the other end so that it can end, and the answer is
// false.
inline bool endsWithin(int seconds, const std::vector<std::filesystem::path>& pipes, const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread runner(std::move(task));
  const bool ended = done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
  // Both ends at once never wait, and let a waiting reader or writer go on: the reader then
  // meets the end of the pipe, the writer a broken pipe (an error here, not a signal).
  const auto oldPipeSignal = ::signal(SIGPIPE, SIG_IGN);
  while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    for (const auto& pipe : pipes)
      if (const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
  runner.join();
  ::signal(SIGPIPE, oldPipeSignal);
  done.get();  // the work's own exception, if any
  return ended;
}

}  // namespace vt::test
