#include "ui/common/progress_bar.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/gui/colors.h"
#include "platform/gui/widgets.h"

namespace vt {

namespace {

constexpr int kPumpIntervalMs = 50;

// One axis of the drawing: the bar's length L along it and its thickness T across it. Squares of
// side T - 2 stand at a pitch of T + 1, the row centred, from 2 pixels inside the frame.
struct Axis {
  int squares = 0;
  std::vector<std::pair<int, int>> spans;  // start and end of each square painted, along the axis
  int clearFrom = 1;
};

Axis layoutAxis(int length, int thickness, double position) {
  Axis axis;
  const int pitch = thickness + 1;
  axis.squares = pitch > 0 ? length / pitch : 0;
  const int x0 = std::max(2, 2 + (length - axis.squares * pitch) / 2);
  int k = 0;
  auto end = [&](int i) { return x0 + i * pitch + thickness - 2; };
  for (; end(k) < position; ++k) axis.spans.push_back({x0 + k * pitch, end(k)});
  // The square in progress always shows, so a bar at its start already has one.
  if (end(k) < length) axis.spans.push_back({x0 + k * pitch, end(k)});
  return axis;
}

}  // namespace

BarDrawing progressBarDrawing(Size inner, double counter, double minimum, double maximum) {
  const int w = inner.w;
  const int h = inner.h;
  const bool horizontal = w > h;
  const int length = horizontal ? w : h;
  const double range = maximum - minimum;
  double position = range > 0 ? length * counter / range : length;
  position = std::min(position, static_cast<double>(length));
  const int p = static_cast<int>(std::floor(position));

  BarDrawing drawing;
  const Axis axis = layoutAxis(length, horizontal ? h : w, position);
  drawing.squares = axis.squares;
  if (horizontal) {
    drawing.cleared = {std::max(1, p + 1), 1, w, h};
    for (auto [a, b] : axis.spans) drawing.filled.push_back({a, 2, b, h - 1});
  } else {
    drawing.cleared = {1, std::max(1, p), w, h};
    for (auto [a, b] : axis.spans) drawing.filled.push_back({2, a, w - 1, b});
  }
  return drawing;
}

ProgressBar::ProgressBar(QWidget* parent, QWidget* /*owner*/, Pos pos, Size size, bool visible)
    : QWidget(parent) {
  setClassName(this, "ProgressBar");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setPosAndSize(this, pos, size);
  // The order the bounds are first set in leaves the units per square at the whole range.
  color = 2;
  squares = 1;
  current(0);
  every = 1;
  maxWait = 100;
  minimum(0);
  maximum(100);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] {
    signalled_ = false;
    update();
    restartTimer();  // maxWait may have changed
  });
  setVisible(visible);
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::create() {
  const Size full = currentSize(this);
  squares = full.w / (full.h + 1);
  show();
  restartTimer();
  lastPump_.start();
}

void ProgressBar::restartTimer() {
  const int ms = std::max(10, maxWait * 10);
  if (timer_->interval() != ms || !timer_->isActive()) timer_->start(ms);
}

ProgressBar& ProgressBar::destroy() {
  timer_->stop();
  hide();
  deleteLater();
  return *this;
}

ProgressBar& ProgressBar::setSize(Size size) {
  vt::setSize(this, size);
  update();
  return *this;
}

ProgressBar& ProgressBar::display() {
  repaint();
  return *this;
}

ProgressBar& ProgressBar::minimum(const Value& n) {
  if (!n.isNumber()) return *this;
  if (maximum_ && n.number() > *maximum_) {
    minimum_ = maximum_;
    maximum_ = n.number();
  } else {
    minimum_ = n.number();
  }
  current(*minimum_);
  return *this;
}

ProgressBar& ProgressBar::maximum(const Value& n) {
  if (!n.isNumber()) return *this;
  if (minimum_ && n.number() < *minimum_) {
    maximum_ = minimum_;
    minimum_ = n.number();
  } else {
    maximum_ = n.number();
  }
  current(minimum_ ? Value(*minimum_) : Value());
  return *this;
}

double ProgressBar::current(const Value& n) {
  if (!n.isNumber()) return current_;
  current_ = n.number();
  if (minimum_ && maximum_ && squares > 0)
    every = static_cast<int>((*maximum_ - *minimum_) / squares);
  _current = current_;
  return current_;
}

void ProgressBar::increment(const Value& step) {
  const double by = step.isNumber() ? step.number() : 1;
  const double now = _current.load() + by;
  _current = now;
  // A range narrower than the squares gives no units per square: the timer alone redraws then.
  const int units = every;
  if (units > 0 && static_cast<long long>(std::fmod(now, units)) == 0) signalled_ = true;
  if (QThread::currentThread() != thread()) {
    if (signalled_.exchange(false)) QMetaObject::invokeMethod(this, [this] { update(); });
    return;
  }
  if (signalled_.exchange(false)) update();
  pumpEvents();
}

void ProgressBar::pumpEvents() {
  if (lastPump_.isValid() && lastPump_.elapsed() < kPumpIntervalMs) return;
  lastPump_.start();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressBar::paintEvent(QPaintEvent*) {
  ++paints_;
  QPainter painter(this);
  const int w = width();
  const int h = height();
  // The raised frame, then the drawing inside it. Pixel rows count from the bottom.
  painter.fillRect(rect(), palette().window());
  painter.setPen(palette().light().color());
  painter.drawLine(0, 0, w - 1, 0);
  painter.drawLine(0, 0, 0, h - 1);
  painter.setPen(palette().dark().color());
  painter.drawLine(0, h - 1, w - 1, h - 1);
  painter.drawLine(w - 1, 0, w - 1, h - 1);

  const BarDrawing drawing =
      progressBarDrawing({w - 2, h - 2}, _current.load(), minimum(), maximum());
  squares = drawing.squares;
  auto qtRect = [h](const PixelRect& r) {
    return QRect(r.x1, h - 1 - r.y2, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
  };
  // The part behind the position keeps what an earlier drawing left, which from a bar's start
  // on is white as well.
  painter.fillRect(QRect(1, 1, w - 2, h - 2), colorOf(clr::kWhite));
  QColor fill = colorOf(color);
  if (!fill.isValid()) fill = colorOf(clr::kRed);
  for (const PixelRect& square : drawing.filled) painter.fillRect(qtRect(square), fill);
}

}  // namespace vt
