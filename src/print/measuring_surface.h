#pragma once
// A presentation space that draws nothing and notes how far down the page a layout reaches,
// measuring text as the real surface does: a report lays a piece out on it first to learn whether
// the piece still fits above the bottom of the page.

#include <algorithm>
#include <climits>

#include "platform/print/print_surface.h"

namespace vt {

class MeasuringSurface final : public PrintSurface {
 public:
  // Starts where `real` stands: its pen, font and kept paragraph margins.
  explicit MeasuringSurface(PrintSurface& real) : real_(real) {
    setOpen(true);
    moveTo(real.currentPosition());
    if (real.font()) setFont(*real.font());
    keptMargins(0) = real.keptMargins(0);
    keptMargins(1) = real.keptMargins(1);
  }
  PaperSizes paperSizes() const override { return real_.paperSizes(); }
  std::string deviceName() const override { return real_.deviceName(); }
  // The lowest y anything reached (a text's lowest point, a line's, a box's); INT_MAX when nothing
  // was drawn.
  int lowest() const { return lowest_; }

 protected:
  Extent measure(const std::optional<PrintFont>& font, std::string_view text) const override {
    const TextBox b = real_.textBox(text, font);
    return {static_cast<double>(b.point(3).x), static_cast<double>(b.point(1).y),
            static_cast<double>(-b.point(2).y)};
  }
  void paintText(PrintPoint at, std::string_view text) override {
    lowest_ = std::min(lowest_, at.y + real_.textBox(text, font()).point(2).y);
  }
  void paintLine(PrintPoint from, PrintPoint to) override { lowest_ = std::min({lowest_, from.y, to.y}); }
  void paintBox(PrintPoint lowerLeft, PrintPoint, int) override { lowest_ = std::min(lowest_, lowerLeft.y); }
  void paintPicture(const QImage&, PrintPoint lowerLeft, PrintPoint) override {
    lowest_ = std::min(lowest_, lowerLeft.y);
  }
  bool startNewPage() override { return true; }
  bool finish() override { return true; }

 private:
  PrintSurface& real_;
  int lowest_ = INT_MAX;
};

}  // namespace vt
