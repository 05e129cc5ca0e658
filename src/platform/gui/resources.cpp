#include "platform/gui/resources.h"

#include <QFile>
#include <QString>

namespace vt {

namespace {

QString pathOf(int number) { return QStringLiteral(":/vantrel/pictures/%1.png").arg(number); }

QString pointerPathOf(int number) {
  return QStringLiteral(":/vantrel/pointers/%1.png").arg(number);
}

}  // namespace

bool hasPicture(int number) { return QFile::exists(pathOf(number)); }

QPixmap picture(int number) {
  QPixmap pixmap;
  if (hasPicture(number)) pixmap.load(pathOf(number));
  return pixmap;
}

QCursor pointer(int number) {
  QPixmap pixmap;
  if (QFile::exists(pointerPathOf(number))) pixmap.load(pointerPathOf(number));
  if (!pixmap.isNull()) return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
  return QCursor(number == kBusyPointer ? Qt::BusyCursor : Qt::ArrowCursor);
}

}  // namespace vt
