#include "platform/gui/fonts.h"

#include <QWidget>
#include <cctype>
#include <charconv>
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

}  // namespace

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
  QFont font(QString::fromStdString(name->family), name->pointSize);
  font.setBold(name->bold);
  font.setItalic(name->italic);
  return font;
}

void setFontName(QWidget* widget, std::string_view compound) {
  if (auto font = fontFromName(compound)) widget->setFont(*font);
}

}  // namespace vt
