#pragma once
// What another account can plant under a name the program writes or reads: a symbolic link (also
// one that points nowhere), a named pipe or a file of gigabytes. A pipe opened the ordinary way holds the program for
// ever; endsWithin() tells that apart from a program that refused it, without hanging the test.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace vt::test {

// A pipe at `path`; false when none could be made.
inline bool plantPipe(const std::filesystem::path& path) { return ::mkfifo(path.c_str(), 0666) == 0; }

// A Unix socket bound at `path` (nothing can be opened there), however deep its folder lies: a
// socket's address holds 107 bytes, and a private temporary folder may lie deeper. It is bound
// through a link to the folder, made for the moment in a short private folder under /tmp. The
// socket's descriptor (to close), or -1 when none could be bound.
inline int plantSocket(const std::filesystem::path& path) {
  char shortFolder[] = "/tmp/vt-socket-XXXXXX";
  if (::mkdtemp(shortFolder) == nullptr) return -1;
  const std::string link = std::string(shortFolder) + "/at";
  int fd = -1;
  if (::symlink(path.parent_path().c_str(), link.c_str()) == 0) {
    const std::string name = link + "/" + path.filename().string();
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    if (name.size() < sizeof at.sun_path) {
      std::copy(name.begin(), name.end(), at.sun_path);
      fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(fd);
        fd = -1;
      }
    }
    ::unlink(link.c_str());
  }
  ::rmdir(shortFolder);
  return fd;
}

// A file of three gigabytes at `path` that takes no room on the disk (sparse: it reads as zeros);
// false when none could be made.
inline bool plantHugeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool sized = ::ftruncate(fd, off_t(3) << 30) == 0;
  ::close(fd);
  return sized;
}

// What another account can plant under the name of a file the program reads, each with the reason
// the program's safe reader gives for refusing it (errno): a link to a private file `secret`, a
// link that points nowhere (beside `secret`, never made), a pipe, a file of three gigabytes.
struct PlantedFile {
  const char* what;
  std::function<bool(const std::filesystem::path& at, const std::filesystem::path& secret)> plant;
  int error;
};
inline std::vector<PlantedFile> plantedFiles() {
  namespace fs = std::filesystem;
  return {
      {"a link to a private file", [](const fs::path& at, const fs::path& secret) { fs::create_symlink(secret, at); return true; },
       ELOOP},
      {"a link pointing nowhere",
       [](const fs::path& at, const fs::path& secret) { fs::create_symlink(secret.parent_path() / "gone", at); return true; },
       ELOOP},
      {"a pipe", [](const fs::path& at, const fs::path&) { return plantPipe(at); }, EINVAL},
      {"a file of three gigabytes", [](const fs::path& at, const fs::path&) { return plantHugeFile(at); }, EFBIG},
  };
}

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

// The same for work that must run on this thread (it uses this thread's tables): a watcher opens
// the pipes from the other end once the time is up.
inline bool endsWithinHere(int seconds, const std::vector<std::filesystem::path>& pipes, const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::atomic<bool> late{false};
  std::thread watcher([&] {
    std::unique_lock lock(mutex);
    if (finished.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) return;
    late = true;
    while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return done; }))
      for (const auto& pipe : pipes)
        if (const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); fd >= 0) ::close(fd);
  });
  const auto oldPipeSignal = ::signal(SIGPIPE, SIG_IGN);
  const auto end = [&] {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    finished.notify_all();
    watcher.join();
    ::signal(SIGPIPE, oldPipeSignal);
  };
  try {
    work();
  } catch (...) {
    end();
    throw;
  }
  end();
  return !late;
}

}  // namespace vt::test
