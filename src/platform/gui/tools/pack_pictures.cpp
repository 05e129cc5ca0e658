// Build step: turns the program's PNG pictures and pointers into the pixels a QPixmap holds (the
// pixel format this Qt picks for a pixmap of each), written as a C++ source that the GUI layer
// compiles in. A picture then costs the program no image decoding at all: no PNG reader, no image
// plug-ins, no conversion. The pixels are the same (the colour space a PNG file names, which
// drawing does not use, is not kept).
//   pack_pictures <output.cpp> <kind>:<number>:<file.png> ...   (kind: picture or pointer)
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  struct Entry {
    std::string kind;
    int number;
    QImage image;
    size_t offset;
  };
  std::vector<Entry> entries;
  size_t size = 0;
  for (int i = 2; i < argc; ++i) {
    const QString entry = QString::fromLocal8Bit(argv[i]);
    const qsizetype first = entry.indexOf(':');
    const qsizetype second = entry.indexOf(':', first + 1);
    if (first < 0 || second < 0) return 2;
    // Loaded as the program loaded its pictures before they were packed, so the pixels are those.
    QPixmap pixmap;
    pixmap.load(entry.mid(second + 1));
    const QImage image = pixmap.toImage();
    if (image.isNull()) {
      std::fprintf(stderr, "pack_pictures: cannot read %s\n", argv[i]);
      return 1;
    }
    entries.push_back({entry.left(first).toStdString(), entry.mid(first + 1, second - first - 1).toInt(), image, size});
    size += (size_t(image.sizeInBytes()) + 63) / 64 * 64;  // each picture starts on a 64-byte boundary
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "// Made by pack_pictures from resources/pictures and resources/pointers; do not edit.\n"
         "#include \"platform/gui/picture_pack.h\"\n\nnamespace vt {\n\nnamespace {\n\n"
         "alignas(64) const unsigned char kPixels[] =\n";
  for (const Entry& e : entries) {
    std::vector<unsigned char> bytes(size_t(e.image.sizeInBytes()), 0);
    for (int y = 0; y < e.image.height(); ++y)
      std::copy_n(e.image.constScanLine(y), e.image.bytesPerLine(), bytes.begin() + ptrdiff_t(y) * e.image.bytesPerLine());
    bytes.resize((bytes.size() + 63) / 64 * 64, 0);
    for (size_t k = 0; k < bytes.size(); k += 32) {
      out << "    \"";
      for (size_t j = k; j < k + 32 && j < bytes.size(); ++j) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", bytes[j]);
        out << octal;
      }
      out << "\"\n";
    }
  }
  out << "    \"\";\n\n}  // namespace\n\nconst PackedPicture kPackedPictures[] = {\n";
  for (const Entry& e : entries)
    out << "    {PackedPicture::" << (e.kind == "pointer" ? "Pointer" : "Picture") << ", " << e.number << ", "
        << e.image.width() << ", " << e.image.height() << ", " << e.image.bytesPerLine() << ", "
        << int(e.image.format()) << ", kPixels + " << e.offset << "},\n";
  out << "};\nconst int kPackedPictureCount = " << entries.size() << ";\n\n}  // namespace vt\n";
  return out.good() ? 0 : 1;
}
