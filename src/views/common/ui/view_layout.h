#pragma once
// The sizes the week and the group window share, free of widgets: where the window stands on the
// desktop, its grid frame and browse, and how the browse's width is split between the time column
// and the equally wide schedule columns. Each view keeps its own names for the two widths.

#include "platform/gui/geometry.h"

namespace vt {

// The window and its grid, from the desktop's available area.
struct ViewLayout {
  Pos windowPos;  // from the desktop's lower-left corner
  Size window;    // W x H, less the console's room while debugging
  Size frame;     // the grid frame: W - 20 x H - 103 (H - 113 with large fonts)
  Size grid;      // the browse before it is fitted to whole rows
};
// useLargeFonts is the screen's large-font mode (the frame's height); while debugging the console
// takes the left 40 % of the desktop.
ViewLayout viewLayout(Size desktop, bool useLargeFonts, bool debugging);

// The width of the time column the schedule columns are measured from: 135 pixels with the user's
// preference lUseLargeFont, else 100.
int timeColumnBase(bool largeFontPref);

// The room the time column and the schedule columns share: the browse's width less its scroll bar.
int columnRoom(const ViewLayout& layout);

// `room` pixels shared by the time column and `columns` schedule columns (fewer than one count as
// one): each schedule column takes the whole part of what `timeWidth` leaves, divided among them,
// and the time column takes the rest.
struct ColumnWidths {
  int timeColumn;
  int column;
};
ColumnWidths splitColumns(int room, int timeWidth, int columns);

}  // namespace vt
