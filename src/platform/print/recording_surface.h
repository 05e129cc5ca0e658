#pragma once
// A presentation space that draws nothing and writes each operation as one line of text, with
// fixed metrics, so that tests can check a report's layout exactly.
//
// Metrics: every character is 10 units wide in every font; ascent 32, descent 8.
// The paper is letter portrait unless given, printable from x 64 to 2096 and y 64 to 2730
// (`paper` gives the other forms with the same margins).
//
// Lines (numbers in page units):
//   font Arial 10 [bold] [italic]
//   direction DX DY                    when it differs from the last one recorded
//   pattern N                          when it differs from the last one recorded
//   text X Y "TEXT"
//   line X1 Y1 X2 Y2
//   box X1 Y1 X2 Y2                    lower-left and upper-right corner
//   picture X1 Y1 X2 Y2 WxH            the picture's own size in pixels
//   page
//   end

#include <string>
#include <vector>

#include "platform/print/print_surface.h"

namespace vt {

class RecordingSurface : public PrintSurface {
 public:
  static constexpr int kCharWidth = 10;
  static constexpr int kAscent = 32;
  static constexpr int kDescent = 8;

  explicit RecordingSurface(PaperSizes sizes = letterPortrait(), std::string deviceName = "Recorder");

  static PaperSizes letterPortrait();
  // Letter or legal paper, portrait or landscape, with the margins of letter portrait.
  static PaperSizes paper(bool legal, bool landscape);

  PaperSizes paperSizes() const override { return sizes_; }
  std::string deviceName() const override { return deviceName_; }

  // Every operation so far, one line each.
  const std::vector<std::string>& operations() const { return operations_; }
  // Only the "text" lines' texts, in order.
  std::vector<std::string> texts() const;
  // Makes the next end fail with `error` (a failing printer).
  void failOnEnd(std::string error) { failEnd_ = std::move(error); }

 protected:
  Extent measure(const std::optional<PrintFont>& font, std::string_view text) const override;
  void paintText(PrintPoint at, std::string_view text) override;
  void paintLine(PrintPoint from, PrintPoint to) override;
  void paintBox(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) override;
  void paintFill(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) override;
  void paintPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight) override;
  void fontChanged() override;
  bool startNewPage() override;
  bool finish() override;
  void abandon() override;

 private:
  void record(std::string line);

  PaperSizes sizes_;
  std::string deviceName_;
  std::vector<std::string> operations_;
  TextDirection recordedDirection_;
  int recordedPattern_ = kPatternNone;
  std::string failEnd_;
};

}  // namespace vt
