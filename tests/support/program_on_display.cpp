#include "program_on_display.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <chrono>
#include <sstream>
#include <thread>

#include "run_command.h"

namespace vt::test {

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

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           const std::vector<std::pair<std::string, std::string>>& env, const fs::path& folder) {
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

ChildProcess::~ChildProcess() { stop(SIGKILL); }

void ChildProcess::stop(int sig) {
  if (pid_ <= 0) return;
  ::kill(pid_, sig);
  waitExit(30000);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

int ChildProcess::waitExit(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (pid_ > 0) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

ProgramOnDisplay::ProgramOnDisplay(std::string program, WindowManager manager) : program_(std::move(program)) {
  fs::create_directories(home_.path() / "rt");
  fs::permissions(home_.path() / "rt", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directories(home_.path() / "xdg");
  // A display of our own: Xvfb picks a free number and writes it to a file. It is ours once its
  // server still runs and answers there; servers of parallel tests start, probe and end beside it,
  // and a display that does not answer is given up for another. The server does not reset when its
  // last client leaves: the test's own short xdotool and xprop calls come and go while the program
  // connects, and a program that connected during such a reset found no display.
  const fs::path displayFile = home_.path() / "display";
  for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
    fs::remove(displayFile);
    if (xvfb_) xvfb_->stop(SIGTERM);
    xvfb_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c",
                                 "exec Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>" + displayFile.string()},
        std::vector<std::pair<std::string, std::string>>{});
    if (!waitUntil([&] { return !ScratchFolder::read(displayFile).empty(); }, 30)) continue;
    std::string display = ":";
    display += ScratchFolder::read(displayFile);
    display.erase(display.find_last_not_of("\n ") + 1);
    const bool answers = runCommand("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>&1")
                             .find("unable to open display") == std::string::npos;
    if (answers && xvfb_->waitExit(0) < 0) display_ = display;
    else std::fprintf(stderr, "ProgramOnDisplay: the server of display %s went away; starting another\n",
                      display.c_str());
  }
  if (display_.empty()) return;
  if (manager == WindowManager::None) return;
  // Openbox with its defaults, in the scratch home so that no user's configuration counts; it is
  // in charge once it owns the screen's window-manager selection.
  windowManager_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
      std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display_},
                                                       {"HOME", home_.path().string()},
                                                       {"XDG_CONFIG_HOME", (home_.path() / "config").string()}});
  const bool managing = waitUntil(
      [&] {
        return runCommand("DISPLAY=" + display_ + " xprop -root _NET_SUPPORTING_WM_CHECK 2>&1").find("window id") !=
               std::string::npos;
      },
      30);
  if (!managing) display_.clear();
}

ProgramOnDisplay::~ProgramOnDisplay() {
  // Ended as a user's session ends them: a server killed outright leaves its lock and socket
  // files behind for the next server that probes the number.
  if (windowManager_) windowManager_->stop(SIGTERM);
  if (xvfb_) xvfb_->stop(SIGTERM);
}

std::unique_ptr<ChildProcess> ProgramOnDisplay::start(
    const std::vector<std::pair<std::string, std::string>>& extraEnv, const std::vector<std::string>& arguments) {
  std::vector<std::pair<std::string, std::string>> env{{"QT_QPA_PLATFORM", "xcb"},
                                                       {"DISPLAY", display_},
                                                       {"XDG_RUNTIME_DIR", (home_.path() / "rt").string()},
                                                       {"XDG_DATA_HOME", (home_.path() / "xdg").string()},
                                                       {"VT_EVENT_LOG", log().string()},
                                                       // A desktop names its session bus. With none named, the
                                                       // D-Bus library starts one for the display by forking from
                                                       // the program's threads, and a sanitized program's fork
                                                       // child can spin for ever on a lock another thread held:
                                                       // the program never got past its first window. Here the
                                                       // bus is a socket that is not there, refused at once.
                                                       {"DBUS_SESSION_BUS_ADDRESS",
                                                        "unix:path=" + (home_.path() / "rt" / "no-bus").string()}};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<std::string> argv{program_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<ChildProcess>(argv, env, sharedData_.empty() ? data_.path() : sharedData_);
}

bool ProgramOnDisplay::makeTables() {
  auto first = start();
  const bool shown = waitUntil([&] { return event("main window shown"); }, 90);
  first->stop(SIGTERM);
  return shown;
}

ProgramOnDisplay::Running ProgramOnDisplay::startToDailyView(
    const std::vector<std::pair<std::string, std::string>>& extraEnv, const std::vector<std::string>& arguments) {
  clearEvents();
  Running running{start(extraEnv, arguments), {}};
  running.main = mainWindow(running.process->pid());
  return running;
}

std::string ProgramOnDisplay::mainWindow(pid_t pid) const {
  if (!waitUntil([&] { return event("daily view"); }, 90)) return "";
  return window(pid, "Vantrel Appointment Manager");
}

bool ProgramOnDisplay::passConfigurationPrompt(pid_t pid) const {
  const std::string alert = window(pid, "An Important Message");
  if (alert.empty() || !pressUntilGone(alert, "Return")) return false;
  const std::string editor = window(pid, "Configuration File");
  if (editor.empty() || !pressUntilGone(editor, "Escape")) return false;
  return waitUntil([&] { return event("daily view"); }, 90);
}

std::string ProgramOnDisplay::events() const { return ScratchFolder::read(log()); }

bool ProgramOnDisplay::event(const std::string& what) const {
  return events().find(" " + what + "\n") != std::string::npos;
}

long ProgramOnDisplay::eventCount(const std::string& what) const {
  const std::string all = events(), line = " " + what + "\n";
  long n = 0;
  for (size_t at = all.find(line); at != std::string::npos; at = all.find(line, at + 1)) ++n;
  return n;
}

void ProgramOnDisplay::clearEvents() const { fs::remove(log()); }

std::string ProgramOnDisplay::xdotool(const std::string& args) const {
  return runCommand("DISPLAY=" + display_ + " xdotool " + args + " 2>&1");
}

namespace {

// The first window id xdotool's search lists. Its warnings (a window that went while it looked, a
// property a window lacks) come on lines of their own, before the ids as often as after them.
std::string firstWindowListed(const std::string& listed) {
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
  return {};
}

}  // namespace

std::string ProgramOnDisplay::window(pid_t pid, const std::string& name, int seconds) const {
  std::string found;
  waitUntil(
      [&] {
        found = firstWindowListed(
            xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + name + "'"));
        return !found.empty();
      },
      seconds);
  return found;
}

bool ProgramOnDisplay::shows(pid_t pid, const std::string& name) const {
  return !firstWindowListed(
              xdotool("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + name + "'"))
              .empty();
}

bool ProgramOnDisplay::focused(const std::string& window, int seconds) const {
  return !window.empty() && waitUntil(
                                [&] {
                                  std::string focus = xdotool("getwindowfocus -f");
                                  focus.erase(focus.find_last_not_of("\n ") + 1);
                                  return focus == window;
                                },
                                seconds);
}

bool ProgramOnDisplay::showing(const std::string& id) const {
  // Whole ids only: another window's id may end in this one's digits.
  std::string listed = "\n";
  listed += xdotool("search --onlyvisible --name ''");
  return listed.find("\n" + id + "\n") != std::string::npos;
}

bool ProgramOnDisplay::pressUntilGone(const std::string& id, const std::string& keys) const {
  for (int tries = 0; tries < 6; ++tries) {
    xdotool("windowfocus --sync " + id);
    key(keys);
    if (waitUntil([&] { return !showing(id); }, 5)) return true;
  }
  return false;
}

void ProgramOnDisplay::type(const std::string& text) const { xdotool("type --delay 30 '" + text + "'"); }

void ProgramOnDisplay::key(const std::string& keys) const { xdotool("key --delay 50 " + keys); }

void ProgramOnDisplay::screenshot(const std::string& name) const {
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    runCommand("DISPLAY=" + display_ + " import -window root " + (fs::path(keep) / name).string() + " 2>&1");
}

std::set<std::string> ProgramOnDisplay::shownWindows(pid_t pid) const {
  std::set<std::string> ids;
  const std::string out = xdotool("search --onlyvisible --pid " + std::to_string(pid) + " --name ''");
  for (size_t at = 0, end; at < out.size(); at = end + 1) {
    end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    const std::string id = out.substr(at, end - at);
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) ids.insert(id);
  }
  return ids;
}

std::string ProgramOnDisplay::newWindow(pid_t pid, const std::set<std::string>& known,
                                        const std::string& name) const {
  std::string found;
  waitUntil(
      [&] {
        for (const std::string& id : shownWindows(pid))
          if (!known.count(id) && (name.empty() || xdotool("getwindowname " + id).find(name) != std::string::npos))
            found = id;
        return !found.empty();
      },
      90);
  return found;
}

void ProgramOnDisplay::click(const std::string& window, int x, int y, int button) const {
  xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click " +
          std::to_string(button));
  windowManagerCaughtUp();
}

void ProgramOnDisplay::windowManagerCaughtUp() const {
  // The manager holds every click in a window until it has given that window the focus, then
  // passes it on; keys are not held. A key pressed after a click can thus reach the program
  // before the click does when the manager is slow to run: Enter opened the editor of the row
  // the cursor was on, not of the row clicked. The manager deals with events in their order, so
  // once it has carried out a request sent now (one desktop more, then as many as before), it has
  // passed the click on.
  if (!windowManager_) return;
  std::string count = xdotool("get_num_desktops");
  count.erase(count.find_last_not_of("\n ") + 1);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return;
  for (const std::string& n : {std::to_string(std::stoi(count) + 1), count}) {
    xdotool("set_num_desktops " + n);
    waitUntil([&] { return xdotool("get_num_desktops").substr(0, n.size() + 1) == n + "\n"; }, 30);
  }
}

void ProgramOnDisplay::openMenu(pid_t pid, const std::string& window, int x, int y, int button,
                                const std::string& keys) const {
  // The keys wait for the menu itself: a window of the program's own that bypasses the manager.
  // Any new window was taken for it before, yet a main window that has just come up maps its
  // inner windows a little after itself; on a loaded machine they came after the click, the keys
  // went to the day's grid, and the menu opened after them.
  // A click made while the main window was still coming up (on a loaded machine, seconds after
  // it showed) may open nothing: where no menu came within a few seconds the menu is clicked
  // again, until it shows or the bound is spent. A menu that opened late and was closed by the
  // next click shows again at the click after.
  const std::set<std::string> before = shownWindows(pid);
  const auto bypassesManager = [&](const std::string& id) {
    return runCommand("DISPLAY=" + display_ + " xwininfo -id " + id + " 2>&1").find("Override Redirect State: yes") !=
           std::string::npos;
  };
  const auto menuShown = [&] {
    for (const std::string& id : shownWindows(pid))
      if (!before.count(id) && bypassesManager(id)) return true;
    return false;
  };
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    xdotool("windowfocus --sync " + window);
    click(window, x, y, button);
  } while (!waitUntil(menuShown, 5) && std::chrono::steady_clock::now() < bound);
  if (!keys.empty()) key(keys);
}

void ProgramOnDisplay::screenshotWindow(const std::string& id, const std::string& name) const {
  if (const char* keep = std::getenv("VT_SCREENSHOTS"))
    runCommand("DISPLAY=" + display_ + " xwd -silent -id " + id + " | convert xwd:- png:" +
               (fs::path(keep) / name).string() + " 2>&1");
}

}  // namespace vt::test
