#pragma once
// The arithmetic of a read over a window, without widgets: moving along the focus order (wrapping
// at both ends, skipping controls that are not shown) and the read controller's key table.

#include <optional>
#include <vector>

namespace vt {

// The position (from 1) that a move of one step in `direction` (+1 down, -1 up) from `current`
// reaches: it moves at least once, wraps at both ends and goes on until it reaches a shown
// control. Nothing when no control is shown (after one full round). `current` may be 0 (no
// control is current).
std::optional<int> focusStep(const std::vector<bool>& shown, int current, int direction);

// How a read ends on the control it is on.
namespace exit_state {
inline constexpr int kNothing = 0;
inline constexpr int kUp = 1;
inline constexpr int kDown = 2;
inline constexpr int kTop = 3;
inline constexpr int kBottom = 4;
inline constexpr int kLeft = 6;        // left without a movement key
inline constexpr int kRefused = 8;     // the control refused to be entered
inline constexpr int kGoBack = 10;     // the focus must return to the previous control
}  // namespace exit_state

enum class ReadAction {
  None,             // nothing runs
  PostClose,        // the close event goes to the read's window
  Down,
  Up,
  First,
  Last,
  PostActivate,     // the activate event goes to the current push button
  ControlCallback,  // the current control's own keyboard callback
};

struct ReadKeyRule {
  int exitState = exit_state::kNothing;
  ReadAction action = ReadAction::None;
  bool setHome = true;
};

// The row of the key table for `key`, tested from the top: Alt+F4, Tab, Shift+Tab; then, when the
// current control has child controls, nothing for any other key; Enter on a current push button;
// Enter, Down, Up, Ctrl+Home, Ctrl+End; any other key runs the control's own callback.
ReadKeyRule readKeyRule(long key, bool currentHasChildren, bool currentIsPushButton);

}  // namespace vt
