#include "platform/gui/resources.h"

#include <QImage>

#include "platform/gui/picture_pack.h"

namespace vt {

namespace {

const PackedPicture* packed(PackedPicture::Kind kind, int number) {
  for (int i = 0; i < kPackedPictureCount; ++i)
    if (kPackedPictures[i].kind == kind && kPackedPictures[i].number == number) return &kPackedPictures[i];
  return nullptr;
}

// The pixmap over the compiled-in pixels (shared, not copied; a painter on the pixmap copies them
// first).
QPixmap pixmapOf(const PackedPicture* p) {
  if (!p) return {};
  return QPixmap::fromImage(QImage(p->pixels, p->width, p->height, p->bytesPerLine, QImage::Format(p->format)));
}

}  // namespace

bool hasPicture(int number) { return packed(PackedPicture::Picture, number) != nullptr; }

QPixmap picture(int number) { return pixmapOf(packed(PackedPicture::Picture, number)); }

QCursor pointer(int number) {
  const QPixmap pixmap = pixmapOf(packed(PackedPicture::Pointer, number));
  if (!pixmap.isNull()) return QCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
  return QCursor(number == kBusyPointer ? Qt::BusyCursor : Qt::ArrowCursor);
}

}  // namespace vt
