#pragma once
// The debug console: a text window of 25 rows and 150 columns in which every part of the program
// traces what it does. It is closed at start; while it is closed a trace costs one atomic test, so
// traces stay in the code everywhere. Nothing traced goes to a file.
//
// The text lives in DebugConsoleModel, a character grid with colour attributes guarded by a mutex,
// so that any thread may trace. The window (debug_console_window.h) belongs to the GUI thread and
// only paints the model; threads never touch it.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// A colour pair in the console notation, "RG+/N": foreground and background from N black,
// B blue, G green, BG cyan, R red, BR magenta, RG yellow (brown without "+"), W white; "+" after
// the foreground makes it bright. Packed as the 16-colour attribute byte (background << 4 | fg).
std::uint8_t consoleAttribute(std::string_view colourPair);

class DebugConsoleModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 150;

  struct Cell {
    unsigned char ch = ' ';
    std::uint8_t attribute = 0x07;
  };

  DebugConsoleModel();

  // Writes one line as DEBUG does: clear restarts at row 1 after blanking the grid; at row 23 the
  // region of rows 0..23 and columns 0..148 scrolls up by one; otherwise the row advances. The
  // text (when given) goes to column 1, padded or cut to 148 characters.
  void writeLine(const std::string* text, std::uint8_t attribute, bool clear);

  // The row of the last line written (0 at start; kept while the console is closed).
  int currentRow() const;
  Cell cell(int row, int column) const;
  // One row as text (150 characters).
  std::string rowText(int row) const;
  // Copies the whole grid (for painting).
  std::vector<Cell> snapshot() const;
  // Bumped on every change; the window repaints when it moved.
  std::uint64_t version() const { return version_.load(std::memory_order_acquire); }

 private:
  mutable std::mutex mutex_;
  std::array<Cell, kRows * kColumns> grid_;
  int row_ = 0;
  std::atomic<std::uint64_t> version_{0};
};

// The one console of the process.
DebugConsoleModel& debugConsoleModel();

// Writes one line while the console is open; returns false always, so it can stand inside an
// expression. Without text the row advances and nothing is written. wait, or a negative pause,
// waits for a key pressed in the console; a positive pause waits that many hundredths of a second.
bool DEBUG(std::string_view text, std::string_view colour = "RG+/N", bool clear = false,
           bool wait = false, int pause = 0);
bool DEBUG();  // an empty row
// A list of values on one line, separated by one blank.
bool DEBUG(const std::vector<std::string>& values, std::string_view colour = "RG+/N");

// Toggles the console (onlyOpen: opens it when closed, else does nothing). Opening builds a fresh
// window and writes the banner; both ways "Ding.Wav" plays whatever the sound switch says.
void DEBUGONOFF(bool onlyOpen = false);

// Writes a line and waits for a key in the console, only while it is open.
void DEBUGWAIT(std::string_view text = "Hit any Key to Continue...", std::string_view colour = "BG+/N",
               bool clear = false);

// The product's short name for the console's title (the branding value, "Vantrel" until the
// branding file is read).
std::function<std::string()>& debugConsoleShortName();

// Key presses in the console window reach here (the window calls it); a waiting trace returns.
void debugConsoleKeyPressed();
// Waits for the next key press in the console, processing GUI events when called on the GUI
// thread; returns at once when the console is closed or there is no window to press a key in.
void debugConsoleWaitForKey();

}  // namespace vt
