#pragma once
// Positions and sizes as the program's dialogs speak them: pixels from the lower-left corner of the
// parent's drawing area, y counting upwards, and a window's size being its outer size (frame and
// title bar included). Qt places widgets from the top-left corner and sizes a top-level window by
// its client area, so every placement goes through this one conversion.
//
// Qt learns the real frame of a window only after the window manager has shown it, and the
// offscreen platform has none at all; a fixed frame and title-bar allowance keeps a dialog's
// layout the same everywhere.

class QWidget;
class QRect;

namespace vt {

struct Pos {
  int x = 0;
  int y = 0;
  friend bool operator==(const Pos&, const Pos&) = default;
};

struct Size {
  int w = 0;
  int h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The allowance between a top-level window's outer size and its drawing area.
inline constexpr int kFrameWidth = 4;    // left, right and bottom border
inline constexpr int kTitleHeight = 23;  // title bar above the drawing area

Size clientSizeOf(Size outer);
Size outerSizeOf(Size client);

// The Qt rectangle of a child at `pos` with `size` inside a parent whose drawing area is
// `parentHeight` pixels high.
QRect toQtRect(Pos pos, Size size, int parentHeight);

// Places a child widget, or a top-level window on the screen (its outer size; a frameless window,
// such as a panel put straight on the desktop, has none). A child keeps its distance from the
// parent's lower edge when the parent is resized.
void setPosAndSize(QWidget* widget, Pos pos, Size size);
void setPos(QWidget* widget, Pos pos);
void setSize(QWidget* widget, Size size);

// Where a widget stands and how large it is, in the same terms (outer size for a top-level window).
Pos currentPos(const QWidget* widget);
Size currentSize(const QWidget* widget);

// The size of the desktop (the primary screen's available area).
Size desktopSize();

}  // namespace vt
