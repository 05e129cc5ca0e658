#pragma once
// Compound font names: the point size, a full stop and the face ("9.Arial", "7.ArialBld",
// "10.Arial Bold", "11.Verdana Bold", "10.Courier"). A face ending in "Bold" or "Bld" (with or
// without a blank) is the bold cut of the face before it; "Italic" likewise. The empty name means
// the control's own default font. Faces resolve through fontconfig, where the Liberation fonts
// stand in metrically for Arial, Times and Courier.

#include <QFont>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace vt {

struct FontName {
  int pointSize = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The parts of a compound name; nothing for the empty name or one without a size.
std::optional<FontName> parseFontName(std::string_view compound);

// The Qt font of a compound name; nothing for the empty name (keep the control's font).
std::optional<QFont> fontFromName(std::string_view compound);

// Sets a widget's font by compound name; the empty name leaves its font as it is.
void setFontName(QWidget* widget, std::string_view compound);

}  // namespace vt
