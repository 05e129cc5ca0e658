// The program itself, started as a user starts it: each run in a scratch data folder with its own
// runtime and data folders, so parallel runs never share a socket or a folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "app/run_context.h"
#include "app/user_list.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One machine and user as the program sees them: a runtime folder (the second-copy socket) and a
// user data folder. The runtime folder lies where the socket's name fits a socket address (107
// bytes): in the scratch folder, or in /tmp where the temporary folder is too deep (a private one
// of a long path), as a session's runtime folder is never that deep.
struct Station {
  test::ScratchFolder home;
  std::unique_ptr<test::ScratchFolder> shallow;
  fs::path rt;
  Station() : rt(home.path() / "rt") {
    constexpr size_t kLongestSocketName = 27;  // "/vantrel-", a key of 12 and ".copy"
    if (rt.string().size() + kLongestSocketName >= sizeof(sockaddr_un::sun_path)) {
      shallow = std::make_unique<test::ScratchFolder>("/tmp");
      rt = shallow->path() / "rt";
    }
    fs::create_directories(rt);
    fs::permissions(rt, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(home.path() / "xdg");
  }
};

class Program {
 public:
  Program(const Station& station, const fs::path& dataFolder, std::vector<std::string> args = {})
      : log_(station.home.path() / ("events-" + std::to_string(++count_) + ".log")) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dataFolder.c_str()) != 0) ::_exit(120);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("XDG_RUNTIME_DIR", station.rt.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (station.home.path() / "xdg").c_str(), 1);
      ::setenv("VT_EVENT_LOG", log_.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(VT_VANTREL)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(VT_VANTREL, argv.data());
      ::_exit(121);
    }
  }
  ~Program() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  std::string events() const { return test::ScratchFolder::read(log_); }
  bool waitForEvent(const std::string& what, int seconds = 60) const {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      if (events().find(" " + what + "\n") != std::string::npos) return true;
      if (!const_cast<Program*>(this)->running()) return events().find(" " + what + "\n") != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status, or -1 when the process has not ended within the time.
  int waitForExit(int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < end) {
      if (!running()) return status_;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  bool running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return false;
    }
    return true;
  }
  void signal(int sig) const { ::kill(pid_, sig); }
  // The names of the process's threads.
  std::string threadNames() const {
    std::string names;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task"))
      names += test::ScratchFolder::read(task.path() / "comm");
    return names;
  }

 private:
  static inline int count_ = 0;
  fs::path log_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

// A station and an office folder whose settings name the user as the administrator.
struct Office {
  Station station;
  test::ScratchFolder data;
  Office() { data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\n"); }
};

TEST(Program, ASecondStartBringsTheFirstForwardAndEndsWithinTwoSeconds) {
  Office office;
  auto& [station, data] = office;
  Program first(station, data.path());
  // The first copy counts from its loading splash on.
  ASSERT_TRUE(first.waitForEvent("loading")) << first.events();

  Program second(station, data.path());
  const int status = second.waitForExit(30000);
  EXPECT_EQ(status, 0);
  const std::string events = second.events();
  // The time of a milestone of the second copy, by its own clock (-1 when it has none).
  const auto milestone = [&](const std::string& what) -> long {
    const size_t at = events.find(" " + what + "\n");
    if (at == std::string::npos) return -1;
    const size_t lineStart = events.rfind('\n', at) == std::string::npos ? 0 : events.rfind('\n', at) + 1;
    return std::stol(events.substr(lineStart, at - lineStart));
  };
  // Once it knows it is the second copy it waits one second for its sound and ends: timed by its
  // own milestones, so that the start-up and the end of a process on a loaded machine do not count.
  const long knownAt = milestone("second copy");
  const long endsAt = milestone("second copy ends");
  ASSERT_GE(knownAt, 0) << events;
  ASSERT_GE(endsAt, 0) << events;
  EXPECT_GE(endsAt - knownAt, 900) << events;  // a coarse timer may end up to 5% early
  EXPECT_LT(endsAt - knownAt, 2000) << events;
  EXPECT_TRUE(first.waitForEvent("come to front", 10)) << first.events();
  EXPECT_TRUE(first.running());

  // Lower case is enough: the command line is upper-cased before the test.
  Program third(station, data.path(), {"/noappcheck"});
  ASSERT_TRUE(third.waitForEvent("loading")) << third.events();
  EXPECT_EQ(third.events().find(" second copy\n"), std::string::npos);
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(third.running());
}

TEST(Program, AfterTheFirstCopyWasKilledANewStartRuns) {
  Office office;
  auto& [station, data] = office;
  {
    Program first(station, data.path());
    ASSERT_TRUE(first.waitForEvent("loading")) << first.events();
    first.signal(SIGKILL);
    EXPECT_EQ(first.waitForExit(10000), 128 + SIGKILL);
  }
  Program next(station, data.path());
  ASSERT_TRUE(next.waitForEvent("loading")) << next.events();
  EXPECT_EQ(next.events().find(" second copy\n"), std::string::npos);
  EXPECT_TRUE(next.running());
}

std::string userList(const fs::path& data) {
  auto schedule = tables::WorkArea::open(data / "VTLData.DBF", "Schedule", {.shared = true, .readOnly = true});
  return activeUsersText(*schedule);
}

// The libraries the dynamic linker loads when the program is started (before any code of it runs).
std::string librariesLoadedAtExec() {
  test::ScratchFolder folder;
  const fs::path listing = folder.file("libraries.txt");
  const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + std::string(VT_VANTREL) + "' > '" + listing.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return test::ScratchFolder::read(listing);
}

TEST(Program, AStartLoadsNeitherTheMailNorTheZipNorTheSoundNorThePrinterLibrariesNorQtNetwork) {
  const std::string libraries = librariesLoadedAtExec();
  ASSERT_NE(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
  for (const char* later :
       {"libcurl", "libzip", "libQt6Multimedia", "libpulse", "libQt6Network", "libQt6PrintSupport", "libcups"})
    EXPECT_EQ(libraries.find(later), std::string::npos) << later << " in\n" << libraries;
}

TEST(Program, TheDemoOfficeRunsTheDailyViewAndQuitsInOrder) {
  Station station;
  test::ScratchFolder data;
  for (const auto& file : fs::directory_iterator(test::sourceDir() / "resources" / "demo"))
    fs::copy(file.path(), data.path() / file.path().filename());
  const std::string user = GETUSERNAME();

  // The first start in the folder makes the tables and asks for the configuration; the session
  // ending ends it through the quit routine.
  {
    Program first(station, data.path());
    ASSERT_TRUE(first.waitForEvent("main window shown")) << first.events();
    first.signal(SIGTERM);
    ASSERT_EQ(first.waitForExit(30000), 0) << first.events();
  }
  ASSERT_TRUE(fs::exists(data.path() / "Clients.DBF"));
  EXPECT_FALSE(userListHasUser(userList(data.path()), user));

  Program program(station, data.path());
  ASSERT_TRUE(program.waitForEvent("daily view")) << program.events();
  EXPECT_EQ(program.events().find("come to front"), std::string::npos);
  EXPECT_TRUE(userListHasUser(userList(data.path()), user)) << userList(data.path());
  // The refresh thread names itself once it runs, which on a loaded machine may come a little later.
  const auto named = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (program.threadNames().find("AutoRefresher") == std::string::npos && std::chrono::steady_clock::now() < named)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_NE(program.threadNames().find("AutoRefresher"), std::string::npos) << program.threadNames();
  // The mail library (and the twenty libraries it brings) is loaded by the first mail, not by a start.
  const std::string maps = test::ScratchFolder::read("/proc/" + std::to_string(program.pid()) + "/maps");
  EXPECT_NE(maps.find("libQt6Core"), std::string::npos);
  EXPECT_EQ(maps.find("libcurl"), std::string::npos);
  EXPECT_EQ(maps.find("libQt6PrintSupport"), std::string::npos);
  // Qt Multimedia comes with the start's gong, once the first window is up.
  ASSERT_TRUE(program.waitForEvent("sound player loaded")) << program.events();
  EXPECT_LT(program.events().find(" main window shown\n"), program.events().find(" sound player loaded\n"));
  EXPECT_NE(test::ScratchFolder::read("/proc/" + std::to_string(program.pid()) + "/maps").find("libQt6Multimedia"),
            std::string::npos);

  program.signal(SIGTERM);
  ASSERT_EQ(program.waitForExit(30000), 0) << program.events();
  EXPECT_NE(program.events().find(" termination requested\n"), std::string::npos);
  EXPECT_NE(program.events().find(" refresh thread ended\n"), std::string::npos) << program.events();
  EXPECT_FALSE(userListHasUser(userList(data.path()), user)) << userList(data.path());
  EXPECT_TRUE(fs::exists(data.path() / "UserData" / (user + ".CFG")));
}

}  // namespace
}  // namespace vt
