#include "platform/gui/colors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>

namespace vt {

namespace {

struct PaletteEntry {
  int red, green, blue;
};

// Colour numbers 1 to 15.
constexpr std::array<PaletteEntry, 15> kPalette{{
    {0, 0, 255},      // 1 blue
    {255, 0, 0},      // 2 red
    {255, 0, 255},    // 3 pink
    {0, 255, 0},      // 4 green
    {0, 255, 255},    // 5 cyan
    {255, 255, 0},    // 6 yellow
    {0, 0, 0},        // 7 neutral: the default text colour
    {128, 128, 128},  // 8 dark grey
    {0, 0, 128},      // 9 dark blue
    {128, 0, 0},      // 10 dark red
    {128, 0, 128},    // 11 dark pink
    {0, 128, 0},      // 12 dark green
    {0, 128, 128},    // 13 dark cyan
    {128, 128, 0},    // 14 brown
    {204, 204, 204},  // 15 pale grey
}};

}  // namespace

QColor colorOf(long number) {
  if (number >= clr::kRgbBase && number <= clr::kRgbBase + 0xFFFFFF) {
    long rgb = number - clr::kRgbBase;
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
  }
  if (number >= 1 && number <= 15) {
    const PaletteEntry& e = kPalette[size_t(number - 1)];
    return QColor(e.red, e.green, e.blue);
  }
  switch (number) {
    case clr::kWhite: return QColor(255, 255, 255);
    case clr::kBlack: return QColor(0, 0, 0);
    case clr::kDefaultText: return QApplication::palette().color(QPalette::WindowText);
    case clr::kBackground: return QApplication::palette().color(QPalette::Window);
    case clr::kToolTipText: return QApplication::palette().color(QPalette::ToolTipText);
    default: return QColor();
  }
}

namespace {

double luminance(const QColor& c) {
  auto channel = [](int v) {
    const double x = v / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& fg, const QColor& bg) {
  if (contrastRatio(fg, bg) >= 4.5) return fg;
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  return contrastRatio(black, bg) >= contrastRatio(white, bg) ? black : white;
}

namespace {

// `standard`: the colour is the default text colour, given back as the palette's own in every state.
void setRole(QWidget* widget, const QColor& color, std::initializer_list<QPalette::ColorRole> roles,
             bool standard = false) {
  if (!color.isValid()) return;
  QPalette palette = widget->palette();
  if (standard) {
    // The standard look in every state, the disabled one included.
    const QPalette own = QApplication::palette(widget);
    for (auto role : roles)
      for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, own.color(group, role));
  } else {
    for (auto role : roles) palette.setColor(role, color);
  }
  widget->setPalette(palette);
}

constexpr std::initializer_list<QPalette::ColorRole> kTextRoles = {QPalette::WindowText, QPalette::Text,
                                                                   QPalette::ButtonText};

}  // namespace

void setForeground(QWidget* widget, long number) {
  setRole(widget, colorOf(number), kTextRoles, number == clr::kDefaultText);
}

void setReadableForeground(QWidget* widget, long number) {
  const QColor color = colorOf(number);
  if (!color.isValid()) return;
  setRole(widget, readableOn(color, widget->palette().color(QPalette::Window)), kTextRoles);
}

void setBackground(QWidget* widget, long number) {
  widget->setAutoFillBackground(true);
  setRole(widget, colorOf(number), {QPalette::Window, QPalette::Base, QPalette::Button},
          number == clr::kDefaultText);
}

}  // namespace vt
