#pragma once
// The client database button of the running program's main window, the way the client program
// tests open the client editor.

#include <string>

#include "program_on_display.h"

namespace vt::test {

// Clicks the client database button of `main`: the fourth on the button strip under the menu bar,
// its centre 6 + 3 + 3 x 39 + 18 from the left and 22 below the menu bar. A click that came before
// the strip was laid out is given again. Whether the client editor showed.
inline bool openClientDatabase(const ProgramOnDisplay& screen, const std::string& main) {
  screen.xdotool("windowactivate --sync " + main);
  for (int tries = 0; tries < 6 && !screen.event("client editor shown"); ++tries) {
    screen.xdotool("mousemove --window " + main + " 144 46 click 1");
    waitUntil([&] { return screen.event("client editor shown"); }, 10);
  }
  return screen.event("client editor shown");
}

}  // namespace vt::test
