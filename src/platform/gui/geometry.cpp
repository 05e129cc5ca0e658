#include "platform/gui/geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "platform/gui/fonts.h"

namespace vt {

namespace {

// A child's y-up position is kept as a property; the anchor re-places the parent's children from it
// whenever the parent's height changes.
constexpr const char* kPosX = "vtPosX";
constexpr const char* kPosY = "vtPosY";
// The width a window was widened by for its title; its controls stand half that to the right.
constexpr const char* kAddedWidth = "vtAddedWidth";

int addedWidth(const QWidget* window) { return window ? window->property(kAddedWidth).toInt() : 0; }
int contentShift(const QWidget* parent) { return addedWidth(parent) / 2; }

class BottomAnchor : public QObject {
 public:
  explicit BottomAnchor(QWidget* parent) : QObject(parent) {
    setObjectName(QStringLiteral("vtBottomAnchor"));
    parent->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* parent = static_cast<QWidget*>(watched);
      for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        QVariant x = w->property(kPosX), y = w->property(kPosY);
        if (!x.isValid() || !y.isValid()) continue;
        w->move(x.toInt() + contentShift(parent), parent->height() - y.toInt() - w->height());
      }
    }
    return false;
  }
};

void ensureAnchor(QWidget* parent) {
  if (!parent->findChild<QObject*>(QStringLiteral("vtBottomAnchor"), Qt::FindDirectChildrenOnly))
    new BottomAnchor(parent);
}

QRect desktopRect() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->availableGeometry();
  return QRect(0, 0, 1024, 768);
}

}  // namespace

namespace {

// A frameless top-level window (a panel put straight on the desktop) has no frame allowance.
bool framed(const QWidget* widget) {
  return widget->isWindow() && !(widget->windowFlags() & Qt::FramelessWindowHint);
}

}  // namespace

Size clientSizeOf(Size outer) {
  return {outer.w - 2 * kFrameWidth, outer.h - 2 * kFrameWidth - kTitleHeight};
}

Size outerSizeOf(Size client) {
  return {client.w + 2 * kFrameWidth, client.h + 2 * kFrameWidth + kTitleHeight};
}

QRect toQtRect(Pos pos, Size size, int parentHeight) {
  return QRect(pos.x, parentHeight - pos.y - size.h, size.w, size.h);
}

void setPosAndSize(QWidget* widget, Pos pos, Size size) {
  if (widget->isWindow()) {
    const QRect desk = desktopRect();
    const bool frame = framed(widget);
    Size client = frame ? clientSizeOf(size) : size;
    int top = desk.y() + desk.height() - pos.y - size.h;
    widget->setGeometry(desk.x() + pos.x + (frame ? kFrameWidth : 0),
                        top + (frame ? kTitleHeight + kFrameWidth : 0), client.w, client.h);
    return;
  }
  QWidget* parent = widget->parentWidget();
  widget->setProperty(kPosX, pos.x);
  widget->setProperty(kPosY, pos.y);
  widget->setGeometry(toQtRect(pos, size, parent ? parent->height() : size.h).translated(contentShift(parent), 0));
  if (parent) ensureAnchor(parent);
}

void setPos(QWidget* widget, Pos pos) { setPosAndSize(widget, pos, currentSize(widget)); }

void setSize(QWidget* widget, Size size) { setPosAndSize(widget, currentPos(widget), size); }

Pos currentPos(const QWidget* widget) {
  if (widget->isWindow()) {
    const QRect desk = desktopRect();
    const QRect g = widget->geometry();
    const int frame = framed(widget) ? kFrameWidth : 0;
    int outerBottom = g.y() + g.height() + frame;
    return {g.x() - frame - desk.x(), desk.y() + desk.height() - outerBottom};
  }
  // The layer's own record wins: a hidden parent's resize reaches its children only once shown.
  QVariant x = widget->property(kPosX), y = widget->property(kPosY);
  if (x.isValid() && y.isValid()) return {x.toInt(), y.toInt()};
  const QWidget* parent = widget->parentWidget();
  int parentHeight = parent ? parent->height() : widget->height();
  return {widget->x() - contentShift(parent), parentHeight - widget->y() - widget->height()};
}

Size currentSize(const QWidget* widget) {
  Size size{widget->width(), widget->height()};
  return framed(widget) ? outerSizeOf(size) : size;
}

Size desktopSize() {
  const QRect r = desktopRect();
  return {r.width(), r.height()};
}

int titleBarWidth(const QString& title) {
  // A window manager may draw the face at the screen's own resolution where Qt takes 96 dots per
  // inch, and without Qt's rounding of each letter: a sixteenth more covers both.
  const int text = titleTextWidth(title);
  return text + text / 16 + 5 * kTitleHeight;
}

namespace {

int titleFitsDeferred = 0;

// Fits its window's title once, after the window's first paint.
class TitleFitAfterPaint : public QObject {
 public:
  explicit TitleFitAfterPaint(QWidget* window) : QObject(window) {
    setObjectName(kName);
    window->installEventFilter(this);
  }
  static constexpr const char* kName = "vtTitleFitAfterPaint";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == parent()) {
      auto* window = static_cast<QWidget*>(parent());
      window->removeEventFilter(this);
      // Not within the paint: the new width is painted next.
      QMetaObject::invokeMethod(window, [window] { fitWidthToTitle(window); }, Qt::QueuedConnection);
      deleteLater();
    }
    return false;
  }
};

}  // namespace

TitleFitAtFirstPaint::TitleFitAtFirstPaint() { ++titleFitsDeferred; }
TitleFitAtFirstPaint::~TitleFitAtFirstPaint() { --titleFitsDeferred; }

void fitWidthToTitle(QWidget* window) {
  if (!framed(window) || window->minimumWidth() != window->maximumWidth()) return;
  if (titleFitsDeferred > 0) {
    if (!window->findChild<QObject*>(TitleFitAfterPaint::kName, Qt::FindDirectChildrenOnly))
      new TitleFitAfterPaint(window);
    return;
  }
  const QRect desk = desktopRect();
  const int width = std::min(titleBarWidth(window->windowTitle()), desk.width() - 2 * kFrameWidth);
  const int added = width - window->width();
  if (added <= 0) return;
  const QRect was = window->geometry();
  const bool centred = std::abs(was.center().x() - desk.center().x()) <= 1;
  window->setFixedWidth(width);
  if (!window->layout()) {
    const int before = contentShift(window);
    window->setProperty(kAddedWidth, addedWidth(window) + added);
    const int shift = contentShift(window) - before;
    for (QObject* child : window->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow()) continue;
      const QVariant x = w->property(kPosX);
      w->move(x.isValid() ? x.toInt() + contentShift(window) : w->x() + shift, w->y());
    }
  }
  if (!window->testAttribute(Qt::WA_Moved)) return;  // the window system places it when it shows
  const int left = std::clamp(centred ? was.x() - added / 2 : was.x(), desk.left() + kFrameWidth,
                              desk.left() + desk.width() - kFrameWidth - width);
  window->setGeometry(left, was.y(), width, was.height());
}

Size layoutSize(const QWidget* widget) {
  const Size size = currentSize(widget);
  return {size.w - addedWidth(widget), size.h};
}

int layoutWidth(const QWidget* widget) { return widget->width() - addedWidth(widget); }

}  // namespace vt
