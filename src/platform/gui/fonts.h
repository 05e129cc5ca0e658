#pragma once
// Compound font names: the point size, a full stop and the face ("9.Arial", "7.ArialBld",
// "10.Arial Bold", "11.Verdana Bold", "10.Courier"). A face ending in "Bold" or "Bld" (with or
// without a blank) is the bold cut of the face before it; "Italic" likewise. The empty name means
// the control's own default font.
//
// The windows were laid out for the faces of an office desktop at 96 dots per inch. A face is
// therefore mapped to its metric twin (Liberation Sans for Arial and the old sans-serif screen
// faces, Liberation Serif for Times, Liberation Mono for Courier, DejaVu Sans for Verdana, whose
// widths it shares) and sized in pixels as that desktop sized it (a point is 96/72 pixel), so a
// caption takes the width its box was made for whatever the screen's own resolution.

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

// The family that draws `face` (its metric twin where it has one; else the face itself).
QString fontFamilyFor(std::string_view face);

// The font of `face` at `pointSize` desktop points, as fontFromName makes it.
QFont desktopFont(std::string_view face, int pointSize, bool bold = false, bool italic = false);

// The font every control has unless it names its own: the desktop's dialog font.
inline constexpr const char* kDefaultFontName = "8.Arial";

// Makes kDefaultFontName the application's default font (at start, before any window).
void installDefaultFont();

// How wide `title` is drawn in a window's title bar, as near as the program can tell: Qt knows no
// window manager's title font, so the text is measured in the desktop's sans-serif face in bold at
// the size of the application's font (what the window managers we meet draw by default) and in the
// application's own font in bold, and the wider of the two counts.
int titleTextWidth(const QString& title);
// Reads the machine's font configuration (its files and the caches of the installed faces) on a
// thread of its own, from the first line of the program: it is most of what reading the font list
// costs, and it needs no application object. Once, before the QApplication.
void readFontConfigurationAhead();
// Waits until the configuration readFontConfigurationAhead reads is in place. The font library
// reads a configuration of its own for whoever asks for fonts before it is: the window that
// measures the first text waits here instead, so that the configuration is read once.
void awaitFontConfiguration();
// Reads the machine's font list on a pool thread now, while the start goes on: the first text a
// window measures waits for that list, and reading it is the largest single step before the first
// window. The pool thread takes the configuration readFontConfigurationAhead reads (waiting for
// it, not reading it a second time). Once, after the QApplication.
void readFontListAhead();

}  // namespace vt
