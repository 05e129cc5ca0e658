#pragma once
// Key codes as the program compares them. A character key's code is its character (the code-page
// byte: Backspace 8, Tab 9, Enter 13, Esc 27); Ctrl with a letter is the control character 1 to 26;
// any other key is 65536 plus its virtual-key number (Up 65574, Delete 65582, F1 65648); a held
// Shift adds 131072, Alt 262144 and Ctrl 524288 to that extended code (Shift+Tab 131081, Alt+D
// 327748, Ctrl+Home 589860, Alt+F4 327795). Every Qt key event is translated in one place here.
//
// The keyboard-state value is the sum of modifier flags the modifier tests compare whole: Shift 2,
// Ctrl 4 + 256, Alt 8 + 512 (Qt does not tell the left key from the right one, so each modifier
// always reports the same one of its pair).

#include <Qt>

class QKeyEvent;

namespace vt {

namespace key {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kSpace = 32;

inline constexpr int kExtended = 65536;
inline constexpr int kShift = 131072;
inline constexpr int kAlt = 262144;
inline constexpr int kCtrl = 524288;

inline constexpr int kPgUp = kExtended + 33;
inline constexpr int kPgDn = kExtended + 34;
inline constexpr int kEnd = kExtended + 35;
inline constexpr int kHome = kExtended + 36;
inline constexpr int kLeft = kExtended + 37;
inline constexpr int kUp = kExtended + 38;
inline constexpr int kRight = kExtended + 39;
inline constexpr int kDown = kExtended + 40;
inline constexpr int kInsert = kExtended + 45;
inline constexpr int kDelete = kExtended + 46;
inline constexpr int kF1 = kExtended + 112;  // F2 ... F12 follow
inline constexpr int kShiftTab = kShift + kTab;
inline constexpr int kCtrlBackspace = kCtrl + 127;

constexpr int fKey(int n) { return kF1 + n - 1; }
}  // namespace key

// The key code of a Qt key event; 0 for a key the program has no code for (a lone modifier, a
// character that the code page cannot hold).
int keyCodeOf(const QKeyEvent& event);

// A key press event that translates back to `code` (for posting keys to a control).
QKeyEvent* makeKeyEvent(int code);

// Keyboard-state flags.
namespace kbd {
inline constexpr int kShift = 2;
inline constexpr int kCtrl = 4 + 256;
inline constexpr int kAlt = 8 + 512;
}  // namespace kbd

int keyboardStateOf(Qt::KeyboardModifiers modifiers);
// The modifiers held right now, asked of the window system.
int keyboardState();

// The code of the last key the application received (0 before the first).
int lastKey();
void recordLastKey(int code);

}  // namespace vt
