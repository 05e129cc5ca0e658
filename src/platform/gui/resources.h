#pragma once
// The program's pictures by number: icons below 3000 (1000 ... 2009) and bitmaps from 3000, built
// into the program from resources/pictures/, and mouse pointers (2004, 2301 ... 2311) from
// resources/pointers/ (a pointer and an icon may share a number). A number without a picture gives
// an empty picture, never an error.

#include <QCursor>
#include <QPixmap>

namespace vt {

QPixmap picture(int number);
bool hasPicture(int number);
// A pointer resource as a mouse cursor; the busy pointer falls back to Qt's busy cursor and any
// other missing one to the arrow.
QCursor pointer(int number);

inline constexpr int kBusyPointer = 2004;

}  // namespace vt
