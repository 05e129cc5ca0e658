#include "platform/gui/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QThreadPool>
#include <QWidget>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>
#include <future>
#include <string>

#include "core/xstring.h"

namespace vt {

namespace {

// Removes `suffix` (case-insensitive) from the end of `face`, with a blank before it or not.
bool takeSuffix(std::string& face, std::string_view suffix) {
  if (face.size() <= suffix.size()) return false;
  std::string tail = Upper(face.substr(face.size() - suffix.size()));
  if (tail != Upper(suffix)) return false;
  face = AllTrim(face.substr(0, face.size() - suffix.size()));
  return true;
}

struct Twin {
  const char* face;  // upper case, blanks removed
  const char* family;
};

// The faces the windows name and the faces that take exactly (or, for Verdana, nearly) their
// widths on this system.
constexpr Twin kTwins[] = {
    {"ARIAL", "Liberation Sans"},         {"HELV", "Liberation Sans"},
    {"HELVETICA", "Liberation Sans"},     {"MSSANSSERIF", "Liberation Sans"},
    {"SYSTEM", "Liberation Sans"},        {"TAHOMA", "Liberation Sans"},
    {"TIMES", "Liberation Serif"},        {"TIMESNEWROMAN", "Liberation Serif"},
    {"TMSRMN", "Liberation Serif"},       {"COURIER", "Liberation Mono"},
    {"COURIERNEW", "Liberation Mono"},    {"VERDANA", "DejaVu Sans"},
};

}  // namespace

QString fontFamilyFor(std::string_view face) {
  std::string key;
  for (char c : face)
    if (c != ' ') key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const Twin& t : kTwins)
    if (key == t.face) return QString::fromLatin1(t.family);
  return QString::fromStdString(std::string(face));
}

QFont desktopFont(std::string_view face, int pointSize, bool bold, bool italic) {
  QFont font(fontFamilyFor(face));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0))));
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

void installDefaultFont() { QApplication::setFont(*fontFromName(kDefaultFontName)); }

int titleTextWidth(const QString& title) {
  QFont own = QApplication::font();
  own.setBold(true);
  QFont desktop(QStringLiteral("sans"));
  if (own.pixelSize() > 0) desktop.setPixelSize(own.pixelSize());
  else desktop.setPointSizeF(own.pointSizeF());
  desktop.setBold(true);
  return std::max(QFontMetrics(own).horizontalAdvance(title), QFontMetrics(desktop).horizontalAdvance(title));
}

namespace {

std::shared_future<void>& fontConfiguration() {
  static std::shared_future<void> reading;
  return reading;
}

}  // namespace

void readFontConfigurationAhead() {
  // The font library keeps the configuration it read as the current one; the font list Qt reads
  // later takes that one.
  fontConfiguration() = std::async(std::launch::async, [] { FcInit(); }).share();
}

void awaitFontConfiguration() {
  if (fontConfiguration().valid()) fontConfiguration().wait();
}

void readFontListAhead() {
  // The font list is the application's, guarded by Qt: a window that measures text meanwhile
  // waits for the list being read.
  QThreadPool::globalInstance()->start([configuration = fontConfiguration()] {
    if (configuration.valid()) configuration.wait();
    (void)QFontDatabase::families();
  });
}

std::optional<FontName> parseFontName(std::string_view compound) {
  std::string text = AllTrim(compound);
  size_t dot = text.find('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  for (size_t i = 0; i < dot; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  FontName name;
  // A size too large to read is no size (the name is then not a font name).
  if (std::from_chars(text.data(), text.data() + dot, name.pointSize).ec != std::errc()) return std::nullopt;
  std::string face = AllTrim(text.substr(dot + 1));
  // Style words may stand in either order ("Arial Bold Italic").
  for (bool again = true; again;) {
    again = false;
    if (takeSuffix(face, "Italic")) again = name.italic = true;
    if (takeSuffix(face, "Bold") || takeSuffix(face, "Bld")) again = name.bold = true;
  }
  if (face.empty() || name.pointSize <= 0) return std::nullopt;
  name.family = face;
  return name;
}

std::optional<QFont> fontFromName(std::string_view compound) {
  auto name = parseFontName(compound);
  if (!name) return std::nullopt;
  return desktopFont(name->family, name->pointSize, name->bold, name->italic);
}

void setFontName(QWidget* widget, std::string_view compound) {
  if (auto font = fontFromName(compound)) widget->setFont(*font);
}

}  // namespace vt
