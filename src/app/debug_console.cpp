#include "app/debug_console.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "app/debug_console_window.h"
#include "app/run_context.h"
#include "app/secret_mask.h"
#include "app/services.h"
#include "core/qt_text.h"
#include "core/xstring.h"

namespace vt {

namespace {

int colourCode(std::string_view letters, bool& ok) {
  // Letters combine: B 1, G 2, R 4 (so BG cyan, RG yellow/brown, BR magenta); N black, W white.
  if (letters == "N" || letters.empty()) return 0;
  if (letters == "W") return 7;
  int code = 0;
  for (char c : letters) {
    switch (c) {
      case 'B': code |= 1; break;
      case 'G': code |= 2; break;
      case 'R': code |= 4; break;
      default: ok = false; return 0;
    }
  }
  return code;
}

std::mutex gKeyMutex;
std::condition_variable gKeyPressed;
std::uint64_t gKeyPresses = 0;

// The window lives on the GUI thread; only DEBUGONOFF (GUI thread) creates and destroys it.
QPointer<DebugConsoleWindow> gWindow;

bool onGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void pauseHundredths(int hundredths) {
  const auto ms = std::chrono::milliseconds(hundredths * 10);
  if (onGuiThread()) {
    // Keep the console painting while the GUI thread pauses.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  } else {
    std::this_thread::sleep_for(ms);
  }
}

std::string programFile() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string volumeText(std::uint64_t serial) { return PadL(std::to_string(serial), 10); }

// The console window, new and shown; only DEBUGONOFF calls it, when a window can be made here.
DebugConsoleWindow* DEBUGWINDOW() {
  auto* window =
      new DebugConsoleWindow(debugConsoleModel(), toQt(" " + debugConsoleShortName()() + " Background Viewer"));
  window->show();
  return window;
}

}  // namespace

std::uint8_t consoleAttribute(std::string_view pair) {
  bool ok = true;
  size_t slash = pair.find('/');
  std::string_view fg = pair.substr(0, slash);
  std::string_view bg = slash == std::string_view::npos ? std::string_view() : pair.substr(slash + 1);
  bool bright = false;
  if (!fg.empty() && fg.back() == '+') {
    bright = true;
    fg.remove_suffix(1);
  }
  bool bgBright = false;
  if (!bg.empty() && bg.back() == '+') {
    bgBright = true;
    bg.remove_suffix(1);
  }
  int f = colourCode(fg, ok) | (bright ? 8 : 0);
  int b = colourCode(bg, ok) | (bgBright ? 8 : 0);
  if (!ok) return 0x0E;  // an unknown pair shows in the default colour
  return static_cast<std::uint8_t>((b << 4) | f);
}

DebugConsoleModel::DebugConsoleModel() { grid_.fill(Cell{}); }

void DebugConsoleModel::writeLine(const std::string* text, std::uint8_t attribute, bool clear) {
  std::lock_guard lock(mutex_);
  if (clear) {
    row_ = 1;
    grid_.fill(Cell{});
  } else if (row_ == kRows - 2) {
    // Rows 0..23, columns 0..148 move up by one; the bottom row of the region becomes blank.
    for (int r = 0; r < kRows - 2; ++r)
      for (int c = 0; c < kColumns - 1; ++c) grid_[r * kColumns + c] = grid_[(r + 1) * kColumns + c];
    for (int c = 0; c < kColumns - 1; ++c) grid_[(kRows - 2) * kColumns + c] = Cell{};
  } else {
    ++row_;
  }
  if (text) {
    const size_t width = kColumns - 2;  // columns 1..148
    for (size_t i = 0; i < width; ++i) {
      Cell& cell = grid_[row_ * kColumns + 1 + static_cast<int>(i)];
      cell.ch = i < text->size() ? static_cast<unsigned char>((*text)[i]) : ' ';
      cell.attribute = attribute;
    }
  }
  version_.fetch_add(1, std::memory_order_release);
}

int DebugConsoleModel::currentRow() const {
  std::lock_guard lock(mutex_);
  return row_;
}

DebugConsoleModel::Cell DebugConsoleModel::cell(int row, int column) const {
  std::lock_guard lock(mutex_);
  return grid_[row * kColumns + column];
}

std::string DebugConsoleModel::rowText(int row) const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (int c = 0; c < kColumns; ++c) out += static_cast<char>(grid_[row * kColumns + c].ch);
  return out;
}

std::vector<DebugConsoleModel::Cell> DebugConsoleModel::snapshot() const {
  std::lock_guard lock(mutex_);
  return {grid_.begin(), grid_.end()};
}

DebugConsoleModel& debugConsoleModel() {
  static DebugConsoleModel model;
  return model;
}

std::function<std::string()>& debugConsoleShortName() {
  static std::function<std::string()> name = [] { return std::string("Vantrel"); };
  return name;
}

bool DEBUG(std::string_view text, std::string_view colour, bool clear, bool wait, int pause) {
  if (!runState().Debugging) return false;
  const std::string line = maskSmtpPassword(std::string(text));
  debugConsoleModel().writeLine(text.empty() ? nullptr : &line, consoleAttribute(colour), clear);
  if (onGuiThread() && gWindow) gWindow->follow();
  if (wait || pause < 0)
    debugConsoleWaitForKey();
  else if (pause > 0)
    pauseHundredths(pause);
  return false;
}

bool DEBUG() {
  if (!runState().Debugging) return false;
  debugConsoleModel().writeLine(nullptr, consoleAttribute("RG+/N"), false);
  return false;
}

bool DEBUG(const std::vector<std::string>& values, std::string_view colour) {
  if (!runState().Debugging) return false;
  std::string line;
  for (const auto& v : values) {
    if (!line.empty()) line += ' ';
    line += v;
  }
  return DEBUG(line, colour);
}

void DEBUGONOFF(bool onlyOpen) {
  RunState& rs = runState();
  if (rs.Debugging && onlyOpen) return;
  if (rs.Debugging) {
    {
      std::lock_guard lock(gKeyMutex);
      rs.Debugging = false;
    }
    gKeyPressed.notify_all();  // a trace waiting for a key returns
    if (gWindow) delete gWindow.data();
  } else {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && onGuiThread()) gWindow = DEBUGWINDOW();
    rs.Debugging = true;
    DEBUG("UserName=" + rs.cUserName, "RG+/N", true);
    DEBUG("Operating System=" +
          fromQt(QSysInfo::prettyProductName() + " " + QSysInfo::kernelType() + " " +
                 QSysInfo::kernelVersion()));
    DEBUG("Start-In Directory=" + rs.cDataPathName);
    DEBUG("Target=" + programFile());
    DEBUG("VolSer(Default)=" + volumeText(rs.nVolumeSerialData));
    DEBUG("VolSer(Local)=" + volumeText(rs.nVolumeSerialLocal));
    DEBUG("Build: " + GETBUILD());
    DEBUG(std::string(36, static_cast<char>(196)));
    DEBUG();
  }
  STOPSOUND();
  PLAYWAVEFILE("Ding.Wav");
}

void DEBUGWAIT(std::string_view text, std::string_view colour, bool clear) {
  if (!runState().Debugging) return;
  DEBUG(text, colour, clear);
  debugConsoleWaitForKey();
}

void debugConsoleKeyPressed() {
  {
    std::lock_guard lock(gKeyMutex);
    ++gKeyPresses;
  }
  gKeyPressed.notify_all();
}

void debugConsoleWaitForKey() {
  if (!runState().Debugging) return;
  std::unique_lock lock(gKeyMutex);
  const std::uint64_t start = gKeyPresses;
  if (onGuiThread()) {
    if (!gWindow) return;  // no window, no key to wait for
    lock.unlock();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      std::lock_guard inner(gKeyMutex);
      if (gKeyPresses != start || !runState().Debugging || !gWindow) loop.quit();
    });
    poll.start(10);
    loop.exec();
    return;
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  gKeyPressed.wait(lock, [&] { return gKeyPresses != start || !runState().Debugging; });
}

}  // namespace vt
