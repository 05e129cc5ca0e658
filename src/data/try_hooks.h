#pragma once
// What a store does while it tries again and again to take a record or a table that another
// station holds: it waits between tries, clinks at a failed try and traces its tries on the debug
// console while that is open. Tests give their own; the program's stand in for any left empty.

#include <functional>
#include <string>

namespace vt {

struct TryHooks {
  // Waits the given hundredths of a second.
  std::function<void(int hundredths)> pause;
  // CLINK, the cue of a failed try.
  std::function<void()> clink;
  // A line on the debug console, and whether the console is open.
  std::function<void(const std::string& text, const std::string& colour)> trace;
  std::function<bool()> debugging;

  // Gives every hook left empty what the program does: sleep, play "Update.Wav" (when sounds are
  // on), write to the debug console, ask whether it is open.
  void fillEmpty();
};

}  // namespace vt
