// The client editor in the running program: a user opens it from the client database button,
// types a client and saves, twice; the table read back by the engine and by python3-dbf holds both
// clients under consecutive codes, found on the name tag.
//
// The program runs on a virtual X display of its own (Xvfb), so that real key and mouse events
// reach it through xdotool, as a user's would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool waitUntil(const std::function<bool()>& done, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A child process with its environment.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env,
        const fs::path& folder = {}) {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(120);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(121);
    }
  }
  ~Child() { stop(SIGKILL); }
  void stop(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    waitExit(30000);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  int waitExit(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

class ClientEditorInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home.path() / "rt");
    fs::permissions(home.path() / "rt", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(home.path() / "xdg");
    data.write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\n");
    // A display of our own: Xvfb picks a free number and writes it to a file.
    const fs::path displayFile = home.path() / "display";
    xvfb = std::make_unique<Child>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + displayFile.string()},
        std::vector<std::pair<std::string, std::string>>{});
    ASSERT_TRUE(waitUntil([&] { return !ScratchFolder::read(displayFile).empty(); }, 30));
    display = ":" + ScratchFolder::read(displayFile);
    display.erase(display.find_last_not_of("\n ") + 1);
  }

  std::unique_ptr<Child> start() {
    return std::make_unique<Child>(
        std::vector<std::string>{VT_VANTREL},
        std::vector<std::pair<std::string, std::string>>{{"QT_QPA_PLATFORM", "xcb"},
                                                         {"DISPLAY", display},
                                                         {"XDG_RUNTIME_DIR", (home.path() / "rt").string()},
                                                         {"XDG_DATA_HOME", (home.path() / "xdg").string()},
                                                         {"VT_EVENT_LOG", log().string()}},
        data.path());
  }
  fs::path log() const { return home.path() / "events.log"; }
  bool event(const std::string& what) const {
    return ScratchFolder::read(log()).find(" " + what + "\n") != std::string::npos;
  }
  std::string xdotool(const std::string& args) {
    return runCommand("DISPLAY=" + display + " xdotool " + args + " 2>&1");
  }
  void screenshot(const std::string& name) {
    if (const char* keep = std::getenv("VT_SCREENSHOTS"))
      runCommand("DISPLAY=" + display + " import -window root " + (fs::path(keep) / name).string() + " 2>&1");
  }
  // Types into the focused control, then waits for the program to take it.
  void type(const std::string& text) { xdotool("type --delay 30 '" + text + "'"); }
  void key(const std::string& keys) { xdotool("key --delay 50 " + keys); }

  ScratchFolder home;
  ScratchFolder data;
  std::unique_ptr<Child> xvfb;
  std::string display;
};

TEST_F(ClientEditorInTheProgram, AddsTwoClientsFromTheClientDatabaseButton) {
  {
    // The first start makes the tables.
    auto first = start();
    ASSERT_TRUE(waitUntil([&] { return event("main window shown"); }, 90)) << ScratchFolder::read(log());
    first->stop(SIGTERM);
  }
  fs::remove(log());
  auto program = start();
  ASSERT_TRUE(waitUntil([&] { return event("daily view"); }, 90)) << ScratchFolder::read(log());

  // The client database button: the fourth on the button strip under the menu bar.
  const std::string window = xdotool("search --sync --onlyvisible --pid " + std::to_string(program->pid()) + " --name Vantrel");
  ASSERT_FALSE(window.empty());
  const std::string id = window.substr(0, window.find('\n'));
  xdotool("windowactivate --sync " + id);
  runCommand("sleep 0.3");
  // Its centre: 6 + 3 + 3 x 39 + 18 from the left; the strip's buttons stand 22 below the menu bar.
  // A click that came before the strip was laid out is given again.
  for (int tries = 0; tries < 6 && !event("client editor shown"); ++tries) {
    xdotool("mousemove --window " + id + " 144 46 click 1");
    waitUntil([&] { return event("client editor shown"); }, 10);
  }
  ASSERT_TRUE(event("client editor shown")) << ScratchFolder::read(log());
  screenshot("client-editor-add.png");

  // John Smith with a home phone, then Save (Alt+S); the form empties for the next client.
  for (int round = 1; round <= 2; ++round) {
    type("John");
    key("Tab");
    type("Smith");
    key("Tab Tab Tab Tab Tab Tab");
    type("5551234567");
    key("Tab");
    key("alt+s");
    ASSERT_TRUE(waitUntil([&] { return event("client saved " + std::to_string(round)); }, 30))
        << ScratchFolder::read(log());
  }
  key("Escape");
  ASSERT_TRUE(waitUntil([&] { return event("client editor closed"); }, 30)) << ScratchFolder::read(log());
  program->stop(SIGTERM);

  // Read back with the engine: two clients, found by code and by name.
  auto clients = tables::WorkArea::open(data.file("Clients.DBF"), "Clients", {.shared = true, .readOnly = true});
  ASSERT_EQ(clients->recCount(), 2u);
  clients->setOrder("Name");
  ASSERT_TRUE(clients->seek(tables::Value("SMITH, JOHN"), true));
  EXPECT_EQ(clients->get("ClientID").text(), "SMTH0001");
  clients->setOrder("ClientCode");
  ASSERT_TRUE(clients->seek(tables::Value("SMTH0002")));
  EXPECT_EQ(clients->get("FirstName").text().substr(0, 5), "John ");
  EXPECT_EQ(clients->get("DayPhone").text().substr(0, 10), "5551234567");

  // And with an independent reader.
  const std::string rows = runCommand(
      "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + data.file("Clients.DBF").string() +
      "\")\nt.open()\nfor r in t: print(r.clientid.strip(), r.firstname.strip(), r.lastname.strip())' 2>&1");
  EXPECT_EQ(rows, "SMTH0001 John Smith\nSMTH0002 John Smith\n");
}

}  // namespace
}  // namespace vt::test
