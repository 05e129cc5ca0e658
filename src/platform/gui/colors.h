#pragma once
// Colour numbers as the program's dialogs name them: a small palette (-3 the default text colour,
// -2 white, -1 black, 0 the background, 1 blue ... 15 pale grey), one system colour (-56, the
// tool-tip text) and RGB numbers
// (16777216 + red + 256 x green + 65536 x blue). One table maps them to Qt.

#include <QColor>

class QWidget;

namespace vt {

namespace clr {
inline constexpr long kDefaultText = -3;
inline constexpr long kWhite = -2;
inline constexpr long kBlack = -1;
inline constexpr long kBackground = 0;
inline constexpr long kBlue = 1;
inline constexpr long kRed = 2;
inline constexpr long kPink = 3;
inline constexpr long kGreen = 4;
inline constexpr long kCyan = 5;
inline constexpr long kYellow = 6;
inline constexpr long kNeutral = 7;
inline constexpr long kDarkGray = 8;
inline constexpr long kDarkBlue = 9;
inline constexpr long kDarkRed = 10;
inline constexpr long kDarkPink = 11;
inline constexpr long kDarkGreen = 12;
inline constexpr long kDarkCyan = 13;
inline constexpr long kBrown = 14;
inline constexpr long kPaleGray = 15;
inline constexpr long kToolTipText = -56;
inline constexpr long kRgbBase = 16777216;
}  // namespace clr

// The RGB colour number of three components (each 0 to 255).
constexpr long rgbColorNumber(int red, int green, int blue) {
  return clr::kRgbBase + red + 256L * green + 65536L * blue;
}

// The Qt colour of a colour number; an unknown number gives an invalid QColor.
QColor colorOf(long number);

// The contrast of two colours as the web's accessibility guidelines measure it: from 1 (alike) to
// 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// The colour a text of colour `fg` is drawn in on `bg`: `fg` while the two keep a contrast of at
// least 4.5:1, else black or white, whichever stands out more (one of them always does so by more
// than 4.5:1).
QColor readableOn(const QColor& fg, const QColor& bg);

// Sets a widget's text (foreground) or background colour by number. The default text colour gives
// each role back the colour the application's palette has for the widget, whatever was set before.
void setForeground(QWidget* widget, long number);
// The text colour by number as readableOn gives it on the widget's background: a caption in a
// colour that keeps too little contrast there shows in black or white instead.
void setReadableForeground(QWidget* widget, long number);
void setBackground(QWidget* widget, long number);

}  // namespace vt
