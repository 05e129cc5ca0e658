/*
 * Keeps the drawing state of a print job and leaves the output to the subclass. The public calls
 * work out boxes, corners and the new pen position here, then pass the painting to the virtual
 * paint methods, but only while the job is open. Measuring and the pen work on a closed surface
 * too.
 */
#include "platform/print/print_surface.h"

#include <algorithm>
#include <cmath>

namespace vt {

const std::array<const char*, 8> kPaperSizeLabels = {
    "Paper Width", "Paper Height",    "Left Margin",     "Bottom Margin",
    "Right Margin", "Top Margin", "Width in Pixels", "Height in Pixels"};

PaperForm paperForm(bool legal, bool landscape) {
  // At 254 units to the inch, 8.5 in is 2159, 11 in 2794 and 14 in 3556.
  PaperForm form{2159, legal ? 3556 : 2794};
  if (landscape) std::swap(form.width, form.height);
  return form;
}

namespace {

int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

TextBox turnedTextBox(double width, double ascent, double descent, TextDirection direction) {
  // Along the direction d lies the width; "up" for the glyphs is d turned a quarter to the left.
  double dx = direction.dx, dy = direction.dy;
  // Only the angle of the direction counts, so it is scaled to length 1; {0, 0} falls back to an
  // unturned string.
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;
    dy = 0;
  }
  // For {0, -1}, "up" is {1, 0}: width 100 and ascent 30 put point 1 at (30, 0) and point 5 at (0,
  // -100).
  const double ux = -dy, uy = dx;
  auto at = [&](double along, double up) {
    return PrintPoint{rounded(dx * along + ux * up), rounded(dy * along + uy * up)};
  };
  TextBox box;
  box.points[0] = at(0, ascent);
  box.points[1] = at(0, -descent);
  box.points[2] = at(width, ascent);
  box.points[3] = at(width, -descent);
  box.points[4] = at(width, 0);
  return box;
}

bool PrintSurface::end() {
  if (!open_) return error_.empty();
  // Cleared before `finish`, so a second `end` or a later `discard` does not finish the document
  // again.
  open_ = false;
  return finish();
}

void PrintSurface::discard() {
  if (!open_) return;
  open_ = false;
  abandon();
}

bool PrintSurface::newPage() {
  if (!open_) return false;
  return startNewPage();
}

void PrintSurface::setFont(const PrintFont& font) {
  // Stored first, so `fontChanged` already sees the new font through `font()`.
  font_ = font;
  fontChanged();
}

TextBox PrintSurface::textBox(std::string_view text) const { return textBox(text, font_); }

TextBox PrintSurface::textBox(std::string_view text, const std::optional<PrintFont>& font) const {
  const Extent e = measure(font, text);
  return turnedTextBox(e.width, e.ascent, e.descent, direction_);
}

void PrintSurface::drawText(PrintPoint at, std::string_view text) {
  const TextBox box = textBox(text);
  if (open_) paintText(at, text);
  // Point 5 is relative to the start: an unturned string 250 wide drawn at (100, 500) leaves the
  // pen at (350, 500).
  position_ = {at.x + box.point(5).x, at.y + box.point(5).y};
}

void PrintSurface::drawLine(PrintPoint from, PrintPoint to) {
  if (open_) paintLine(from, to);
  position_ = to;
}

void PrintSurface::drawBox(PrintPoint corner1, PrintPoint corner2) {
  // Each axis is sorted by itself, so either diagonal will do: (300, 100) and (100, 400) give
  // (100, 100) and (300, 400). The pen stays where it was.
  const PrintPoint lowerLeft{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y)};
  const PrintPoint upperRight{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y)};
  if (open_) paintBox(lowerLeft, upperRight, pattern_);
}

void PrintSurface::fillBox(PrintPoint corner1, PrintPoint corner2) {
  const PrintPoint lowerLeft{std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y)};
  const PrintPoint upperRight{std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y)};
  if (open_) paintFill(lowerLeft, upperRight, pattern_);
}

void PrintSurface::drawPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight) {
  // The corners go on unsorted, so the caller must give them in the order named.
  if (open_) paintPicture(picture, lowerLeft, upperRight);
}

}  // namespace vt
