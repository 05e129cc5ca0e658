#pragma once
// The program's pictures and pointers as the pixels a QPixmap holds, made from the PNG files of
// resources/ when the program is built (tools/pack_pictures.cpp) and compiled in. resources.h is
// the way to them.

namespace vt {

struct PackedPicture {
  enum Kind { Picture, Pointer };
  Kind kind;
  int number;
  int width;
  int height;
  int bytesPerLine;
  int format;  // a QImage::Format
  const unsigned char* pixels;
};

extern const PackedPicture kPackedPictures[];
extern const int kPackedPictureCount;

}  // namespace vt
