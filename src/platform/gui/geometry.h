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
class QString;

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

// The drawing-area width a window needs for `title` to show whole in its title bar: the text (see
// titleTextWidth) and a sixteenth more, and a title bar's height each for the window icon and the
// minimise, maximise and close buttons, and one more for the margins around the text. Window
// managers draw those buttons on a window of fixed size too.
int titleBarWidth(const QString& title);

// Widens a framed window of fixed size whose title would be cut, to titleBarWidth of its title but
// never wider than the desktop; a window that is wide enough, or not of fixed size, stays as it is.
// The controls keep their places to each other: a window without a layout gets the added width
// half on each side of them (also controls the layer places later), a layout spreads them. A window
// that stands centred on the desktop stays centred; another keeps its left edge while it fits on
// the desktop.
void fitWidthToTitle(QWidget* window);

// While one stands, the windows built fit their titles when they are first painted, not at once:
// for a window that may close unpainted (the loading notice closes before the start's first
// pass of the event loop), as measuring a title is the first use of the fonts, which waits for
// the font list.
class TitleFitAtFirstPaint {
 public:
  TitleFitAtFirstPaint();
  ~TitleFitAtFirstPaint();
  TitleFitAtFirstPaint(const TitleFitAtFirstPaint&) = delete;
  TitleFitAtFirstPaint& operator=(const TitleFitAtFirstPaint&) = delete;
};

// What a window's controls are laid out in, for code that places them from the window's size:
// currentSize (outer size) or the drawing area's width, less what fitWidthToTitle added. For any
// other widget its currentSize and its width.
Size layoutSize(const QWidget* widget);
int layoutWidth(const QWidget* widget);

}  // namespace vt
