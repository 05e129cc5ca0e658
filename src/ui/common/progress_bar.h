#pragma once
// The program's one progress indicator: a raised box in which a row (or column) of coloured squares
// grows while a long job works through its items.
//
// The job only moves a counter (`increment`); the bar draws on the GUI thread, at once when the
// counter crosses a square's worth of units and at the latest every `maxWait` hundredths of a
// second from a timer. A job that runs on the GUI thread itself keeps the window painting because
// `increment` lets pending events (never user input) run, at most every 50 ms. Any thread may call
// `increment`; everything else belongs to the GUI thread.
//
// Where the squares go is a pure function of the inner size and the counter
// (progressBarDrawing), so the geometry is checked without a display.

#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <optional>
#include <vector>

#include "core/value.h"
#include "platform/gui/geometry.h"

class QTimer;

namespace vt {

// A rectangle of a control's pixels from its lower-left corner, both corners inclusive.
struct PixelRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct BarDrawing {
  PixelRect cleared;               // painted white: the part beyond the position
  int squares = 0;                 // how many squares fit
  std::vector<PixelRect> filled;   // the squares painted in the bar's colour, in order
};

// The drawing of a bar whose inner area (inside the raised frame) is `inner`: horizontal when
// wider than high, else vertical, growing upwards. The counter is scaled against the width of the
// range; a range of no width shows a full bar.
BarDrawing progressBarDrawing(Size inner, double counter, double minimum, double maximum);

class ProgressBar : public QWidget {
 public:
  // Constructed like a static: the dialog's drawing area as parent, an owner (unused), position
  // and size; an invisible bar shows when `create` starts it.
  ProgressBar(QWidget* parent, QWidget* owner, Pos pos, Size size, bool visible = true);
  ~ProgressBar() override;

  // Counts the squares of the full size, shows the bar and starts its drawing timer.
  void create();
  // Stops drawing and destroys the control (deleted once control returns to the event loop).
  ProgressBar& destroy();
  // Clears the inner area and resizes the bar.
  ProgressBar& setSize(Size size);
  // Draws the bar now.
  ProgressBar& display();

  // Bound setters: a bound that would cross the other swaps with it; both reset the counter to
  // the minimum and recompute the units per square.
  ProgressBar& minimum(const Value& n);
  ProgressBar& maximum(const Value& n);
  // Sets the counter when n is a number; returns the value last set.
  double current(const Value& n);

  double minimum() const { return minimum_.value_or(0); }
  double maximum() const { return maximum_.value_or(0); }
  double current() const { return current_; }
  double counter() const { return _current.load(); }
  int squareCount() const { return squares; }
  int unitsPerSquare() const { return every; }

  // Adds `step` (1 when it is not a number) to the counter.
  void increment(const Value& step = Value());

  // Longest pause between two drawings, in hundredths of a second, and the squares' colour number.
  int maxWait = 100;
  long color = 2;

  // How many times the bar has been painted (tests).
  int paintCount() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

  int squares = 1;
  std::atomic<int> every{100};
  std::atomic<double> _current{0};

 private:
  void restartTimer();
  void pumpEvents();

  std::optional<double> minimum_;
  std::optional<double> maximum_;
  double current_ = 0;
  std::atomic<bool> signalled_{false};
  QTimer* timer_ = nullptr;
  QElapsedTimer lastPump_;
  int paints_ = 0;
};

}  // namespace vt
