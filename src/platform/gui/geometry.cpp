#include "platform/gui/geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace vt {

namespace {

// A child's y-up position is kept as a property; the anchor re-places the parent's children from it
// whenever the parent's height changes.
constexpr const char* kPosX = "vtPosX";
constexpr const char* kPosY = "vtPosY";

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
        w->move(x.toInt(), parent->height() - y.toInt() - w->height());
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
  widget->setGeometry(toQtRect(pos, size, parent ? parent->height() : size.h));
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
  return {widget->x(), parentHeight - widget->y() - widget->height()};
}

Size currentSize(const QWidget* widget) {
  Size size{widget->width(), widget->height()};
  return framed(widget) ? outerSizeOf(size) : size;
}

Size desktopSize() {
  const QRect r = desktopRect();
  return {r.width(), r.height()};
}

}  // namespace vt
