#include "views/common/ui/view_layout.h"

namespace vt {

namespace {

constexpr int kScrollBarWidth = 16;

}  // namespace

ViewLayout viewLayout(Size desktop, bool useLargeFonts, bool debugging) {
  ViewLayout l;
  const int x = debugging ? desktop.w * 40 / 100 : 0;
  l.windowPos = {x, 0};
  // While the console takes the left of the screen the window keeps to the rest of it.
  l.window = {desktop.w - x, desktop.h};
  l.frame = {l.window.w - 20, l.window.h - (useLargeFonts ? 113 : 103)};
  l.grid = {l.frame.w - 12, l.frame.h - 80};
  return l;
}

int timeColumnBase(bool largeFontPref) { return largeFontPref ? 135 : 100; }

int columnRoom(const ViewLayout& layout) { return layout.grid.w - kScrollBarWidth; }

ColumnWidths splitColumns(int room, int timeWidth, int columns) {
  const int n = columns > 0 ? columns : 1;
  ColumnWidths w;
  w.column = (room - timeWidth) / n;
  w.timeColumn = room - w.column * n;
  return w;
}

}  // namespace vt
