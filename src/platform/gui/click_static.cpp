#include "platform/gui/click_static.h"

#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "core/qt_text.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"

namespace vt {

ClickStatic::ClickStatic(QWidget* parent, Pos pos, Size size, int kind, std::string_view caption,
                         int options, int pictureNumber)
    : QLabel(parent), picture_(pictureNumber) {
  setClassName(this, "XbpStatic");
  setProperty("vtStaticKind", kind);
  setTextFormat(Qt::PlainText);
  if (kind == st::kIcon) {
    resize(size.w, size.h);
    setPicture(pictureNumber);
    setAlignment(Qt::AlignCenter);
  }
  else {
    setText(toQt(caption));
    Qt::Alignment a = (options & st::kCenter) ? Qt::AlignHCenter : (options & st::kRight) ? Qt::AlignRight : Qt::AlignLeft;
    a |= (options & st::kVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    setAlignment(a);
  }
  setPosAndSize(this, pos, size);
  show();
}

void ClickStatic::setPicture(int number) {
  picture_ = number;
  setProperty("vtPicture", number);
  const QPixmap p = vt::picture(number);
  if (p.isNull()) clear();
  else setPixmap(p.scaled(width(), height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ClickStatic::paintEvent(QPaintEvent* event) {
  const QPixmap shown = pixmap();
  if (isEnabled() || shown.isNull()) return QLabel::paintEvent(event);
  QImage grey = shown.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      const int g = qGray(line[x]);
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  QPainter painter(this);
  const QSize size = shown.deviceIndependentSize().toSize();
  painter.drawImage(QStyle::alignedRect(layoutDirection(), alignment(), size, contentsRect()), grey);
}

void ClickStatic::setHelpText(std::string_view text) {
  help_ = std::string(text);
  // The program's tool tips show it; Qt's own never do.
  setProperty("helpLink", toQt(text));
}

namespace {

Pos yUp(const QWidget* w, const QMouseEvent* e) {
  return {int(e->position().x()), w->height() - int(e->position().y())};
}

}  // namespace

void ClickStatic::mousePressEvent(QMouseEvent* event) {
  event->accept();
  modifiers_ = event->modifiers();
  if (event->button() == Qt::LeftButton && lbDown) lbDown(yUp(this, event));
  else if (event->button() == Qt::RightButton && rbDown) rbDown(yUp(this, event));
}

void ClickStatic::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton && lbUp) lbUp(yUp(this, event));
  else if (event->button() == Qt::RightButton && rbUp) rbUp(yUp(this, event));
}

void setFrameLook(QWidget* frame, int style) {
  frame->setProperty("vtFrameStyle", style);
  auto* f = qobject_cast<QFrame*>(frame);
  if (!f) return;
  switch (style) {
    case 12: f->setFrameStyle(QFrame::Panel | QFrame::Raised); f->setLineWidth(2); break;
    case 13: f->setFrameStyle(QFrame::Panel | QFrame::Sunken); f->setLineWidth(2); break;
    case 14: f->setFrameStyle(QFrame::Panel | QFrame::Raised); f->setLineWidth(1); break;
    case 15: f->setFrameStyle(QFrame::Panel | QFrame::Sunken); f->setLineWidth(1); break;
    default: f->setFrameStyle(QFrame::NoFrame); break;
  }
  f->update();
}

int frameLook(const QWidget* frame) {
  QVariant v = frame->property("vtFrameStyle");
  return v.isValid() ? v.toInt() : frame->property("vtStaticKind").toInt();
}

}  // namespace vt
