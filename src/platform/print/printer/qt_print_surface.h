#pragma once
// The presentation space on a QPrinter: a CUPS queue or a PDF file.
//
// Page units map to device pixels once: x_dev = x · dpi / 254, y_dev = printable height − y ·
// dpi / 254, over the painter's own origin at the top-left corner of the printable area. Strings
// and pictures are drawn at the mapped point without any page scaling, so glyphs keep their point
// size at the printer's resolution and stand upright (a direction turns them about their start
// point); text is measured with the printer as the paint device, never the screen.

#include <QFont>
#include <QPainter>
#include <memory>

#include "platform/print/print_surface.h"

class QPageLayout;
class QPrinter;

namespace vt {

class QtPrintSurface : public PrintSurface {
 public:
  // Takes the printer as it is configured (orientation, form, bin set beforehand). With
  // `startOnFirstDrawing` the document begins with the first thing drawn, so that a job ended
  // without drawing anything (cancelled before its first page) sends nothing to the printer: no
  // blank sheet comes out.
  explicit QtPrintSurface(std::unique_ptr<QPrinter> printer, bool startOnFirstDrawing = false);
  ~QtPrintSurface() override;

  // Opens the job (and starts the document unless it waits for the first drawing). False, with
  // errorText(), when the printer or file cannot take it.
  bool begin();

  PaperSizes paperSizes() const override;
  std::string deviceName() const override;
  QPrinter& printer() { return *printer_; }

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
  QPointF toDevice(PrintPoint p) const;
  double unitsToPixels() const;
  bool startDocument();
  // Whether drawing may go on: the document is started (now, when it waited for this).
  bool drawing();

  std::unique_ptr<QPrinter> printer_;
  bool startOnFirstDrawing_ = false;
  bool started_ = false;
  bool failed_ = false;
  QPainter painter_;
  QFont qfont_;
};

// The paper-size values of a page layout at a resolution in dots per inch.
PaperSizes paperSizesFor(const QPageLayout& layout, int resolution);

// The installed face for a report font ("Arial" → Liberation Sans, "Times New Roman" → Liberation
// Serif, "Wingdings" → DejaVu Sans), at its point size, bold and italic as given.
QFont qtFontFor(const PrintFont& font);
// The text as drawn in that font: code page 437, except that in Wingdings byte 149 (the mark of an
// item running on past the page) and byte 164 (the mark of an item carried over from the page
// before) become two arrows.
QString printableText(const std::optional<PrintFont>& font, std::string_view text);

}  // namespace vt
