#pragma once
// The GUI boundary: program text (code page 437 bytes) to QString and back. Header-only so that
// the core library itself never links Qt; only code that already uses Qt includes this.

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "core/codepage.h"

namespace vt {

inline QString toQt(std::string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (unsigned char b : text) out.append(QChar(cp437ToUnicode(b)));
  return out;
}

// Characters the code page cannot hold become `replacement`; *ok tells whether any did.
inline std::string fromQt(const QString& text, char replacement = '?', bool* ok = nullptr) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  bool clean = true;
  for (char32_t cp : text.toUcs4())
    if (!appendCp437(cp, out, replacement)) clean = false;
  if (ok) *ok = clean;
  return out;
}

// The name of a file or folder between a dialog and the program: the file system's bytes, never
// the code page (core/codepage.h). A name the code page cannot hold still names its file.
inline std::string pathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString pathToQt(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace vt
