#pragma once
// A foreground/background pair of palette colour numbers (-2 white, -1 black, 0 the window's
// default background, 1 blue ... 15 pale grey), as the grid rows, breaks and slot records carry it.

namespace vt {

struct ColourPair {
  int fg = 1;
  int bg = 0;
  friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

}  // namespace vt
