#pragma once
// Runs the real program on a virtual X display of its own (Xvfb), so that real key and mouse
// events reach it through xdotool, as a user's would; the program's milestone lines
// (VT_EVENT_LOG) tell the test where it stands.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace vt::test {

// Asks `done` every 50 ms until it holds or `seconds` have passed; its last answer.
bool waitUntil(const std::function<bool()>& done, int seconds);

// A child process with its environment, killed when it goes out of scope.
class ChildProcess {
 public:
  ChildProcess(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env,
               const std::filesystem::path& folder = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends `sig`, waits up to 30 s for the end, then kills.
  void stop(int sig);
  // The exit status once the process ended within `ms` (128 + signal when a signal ended it);
  // -1 when it is still running.
  int waitExit(int ms);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A scratch home (runtime and data folders of its own), a scratch data folder and a display.
class ProgramOnDisplay {
 public:
  enum class WindowManager { None, Openbox };
  // `program`: the program's executable. With a window manager, windows get frames, are placed,
  // raised and given the focus by it, as on a user's desktop.
  explicit ProgramOnDisplay(std::string program, WindowManager manager = WindowManager::None);
  ~ProgramOnDisplay();
  ProgramOnDisplay(const ProgramOnDisplay&) = delete;
  ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;
  // False when Xvfb (or the window manager asked for) did not come up.
  bool ready() const { return !display_.empty(); }

  // Starts the program in the data folder with `arguments`; `extraEnv` is added to the environment.
  std::unique_ptr<ChildProcess> start(const std::vector<std::pair<std::string, std::string>>& extraEnv = {},
                                      const std::vector<std::string>& arguments = {});
  // The first start of the data folder, which makes the tables, ended once its main window shows;
  // false when it did not show.
  bool makeTables();
  // The program running with its daily view shown.
  struct Running {
    std::unique_ptr<ChildProcess> process;
    std::string main;  // the main window's id; "" when the daily view or its window did not show
  };
  // Clears the milestone lines, starts the program as start() does and waits for its daily view.
  Running startToDailyView(const std::vector<std::pair<std::string, std::string>>& extraEnv = {},
                           const std::vector<std::string>& arguments = {});
  // The main window of `pid` once the daily view shows ("" when it does not within 90 s).
  std::string mainWindow(pid_t pid) const;
  // The first start of an office that has not been configured: the message that says so answered
  // and the configuration editor left with Escape; false unless the daily view shows after that.
  bool passConfigurationPrompt(pid_t pid) const;

  // The program's milestone lines so far.
  std::string events() const;
  bool event(const std::string& what) const;
  // How often the milestone `what` has been noted so far.
  long eventCount(const std::string& what) const;
  void clearEvents() const;

  // Runs xdotool on the display; what it printed.
  std::string xdotool(const std::string& args) const;
  // The first visible window of `pid` whose name holds `name` ("" when none shows within `seconds`;
  // long by default, as a first start on a loaded machine makes its tables first).
  std::string window(pid_t pid, const std::string& name, int seconds = 90) const;
  // Whether a window of `pid` whose name holds `name` shows now.
  bool shows(pid_t pid, const std::string& name) const;
  // The ids of the windows of `pid` that show now.
  std::set<std::string> shownWindows(pid_t pid) const;
  // The one window of `pid` that shows besides `known`, once one does ("" after 90 s). With a
  // `name`, only a window whose title holds it counts: a nameless pop-up that shows for a moment
  // (a tip, a menu) is not the window looked for.
  std::string newWindow(pid_t pid, const std::set<std::string>& known, const std::string& name = {}) const;
  // Clicks `button` (1 left, 3 right) at (x, y) in `window`; once it returns, the program has the
  // click before any key pressed after it.
  void click(const std::string& window, int x, int y, int button = 1) const;
  // Clicks `button` (1 left, 3 right) at (x, y) in `window` of `pid`, waits up to 30 s for the menu
  // it opens (a window bypassing the manager) to show, then presses `keys` (xdotool key names) unless empty.
  void openMenu(pid_t pid, const std::string& window, int x, int y, int button, const std::string& keys = {}) const;
  // Whether the display's keyboard focus comes to `window` (an id as window() gives it) within
  // `seconds`: a window shows before the keys typed go to it.
  bool focused(const std::string& window, int seconds = 30) const;
  // Whether window `id` shows now.
  bool showing(const std::string& id) const;
  // Gives `id` the keyboard and presses `keys`, again while the window stays (a key that came
  // before the window took the focus is lost); true once it has gone.
  bool pressUntilGone(const std::string& id, const std::string& keys) const;
  // Types into the focused control; presses keys (xdotool key names).
  void type(const std::string& text) const;
  void key(const std::string& keys) const;
  // Saves a picture of the screen as `name` in the folder VT_SCREENSHOTS names, if set.
  void screenshot(const std::string& name) const;
  // The same of one window (by its id), which shows also where the whole screen's picture would
  // leave a later window black.
  void screenshotWindow(const std::string& id, const std::string& name) const;

  // Another station of the same office: this display's program runs over `folder` (another
  // display's data folder) instead of its own scratch data folder.
  void shareDataFolder(const std::filesystem::path& folder) { sharedData_ = folder; }

  const ScratchFolder& data() const { return data_; }
  const std::string& display() const { return display_; }

 private:
  std::filesystem::path log() const { return home_.path() / "events.log"; }
  // Returns once the window manager has dealt with every event before the call.
  void windowManagerCaughtUp() const;

  std::string program_;
  ScratchFolder home_;
  ScratchFolder data_;
  std::filesystem::path sharedData_;
  std::unique_ptr<ChildProcess> xvfb_;
  std::unique_ptr<ChildProcess> windowManager_;
  std::string display_;
};

}  // namespace vt::test
