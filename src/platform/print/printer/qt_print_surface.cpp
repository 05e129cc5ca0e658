/*
 * Draws a print job with a QPainter on a QPrinter that the surface owns. begin() opens the
 * surface, and startDocument() starts the painter, either at once or, through drawing(), when the
 * first text, line, box, fill, picture or new page comes. started_ and failed_ record how that
 * went: nothing is painted without a start, and drawing() does not retry a failed one. Page
 * positions pass through toDevice(), and finish() or abandon() closes the painter and settles what
 * becomes of the output.
 */
#include "platform/print/printer/qt_print_surface.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <cmath>

#include "core/qt_text.h"

namespace vt {

namespace {

// A page unit is a tenth of a millimetre, and an inch is 25.4 mm.
constexpr double kUnitsPerInch = 254.0;
constexpr double kLineWidthUnits = 2.0;  // 0.2 mm
constexpr double kHatchSpacingUnits = 20.0;

bool isWingdings(const std::optional<PrintFont>& font) {
  return font && QString::fromStdString(font->family).compare("Wingdings", Qt::CaseInsensitive) == 0;
}

// Rounds to the nearest unit, so 215.9 mm becomes 2159 even if the product falls just short of it.
int tenths(double millimetres) { return static_cast<int>(std::lround(millimetres * 10.0)); }

}  // namespace

PaperSizes paperSizesFor(const QPageLayout& layout, int resolution) {
  const QRectF full = layout.fullRect(QPageLayout::Millimeter);
  const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
  const QRect pixels = layout.paintRectPixels(resolution);
  PaperSizes s;
  // Qt measures down from the top edge, while these values measure up from the bottom, hence the
  // subtractions from the full height. On a page 279.4 mm high, a printable area starting 10 mm
  // from the top gives a top value of 2694. The last two values are pixels, not page units.
  s.values = {tenths(full.width()),
              tenths(full.height()),
              tenths(paint.left()),
              tenths(full.height() - paint.bottom()),
              tenths(paint.right()),
              tenths(full.height() - paint.top()),
              pixels.width(),
              pixels.height()};
  return s;
}

QFont qtFontFor(const PrintFont& font) {
  const QString family = QString::fromStdString(font.family);
  QString face = family;
  // Families not named here are passed to Qt unchanged.
  if (family.compare("Arial", Qt::CaseInsensitive) == 0)
    face = "Liberation Sans";
  else if (family.compare("Times New Roman", Qt::CaseInsensitive) == 0)
    face = "Liberation Serif";
  else if (family.compare("Courier New", Qt::CaseInsensitive) == 0)
    face = "Liberation Mono";
  else if (family.compare("Wingdings", Qt::CaseInsensitive) == 0)
    face = "DejaVu Sans";
  QFont f(face);
  // Qt accepts only point sizes above zero, so zero or a negative size falls back to 10.
  f.setPointSizeF(font.pointSize > 0 ? font.pointSize : 10);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

QString printableText(const std::optional<PrintFont>& font, std::string_view text) {
  QString out = toQt(text);
  if (isWingdings(font)) {
    for (qsizetype i = 0; i < out.size(); ++i) {
      // One index serves both strings, so this relies on toQt() giving exactly one QChar for each
      // byte.
      const auto byte = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
      if (byte == 149) out[i] = QChar(0x25BC);       // ▼ runs on below
      else if (byte == 164) out[i] = QChar(0x25B2);  // ▲ carried over from above
    }
  }
  return out;
}

// Starts with Arial 10, so that text can be measured and painted before a font is chosen.
QtPrintSurface::QtPrintSurface(std::unique_ptr<QPrinter> printer, bool startOnFirstDrawing)
    : printer_(std::move(printer)),
      startOnFirstDrawing_(startOnFirstDrawing),
      qfont_(qtFontFor(PrintFont{"Arial", 10})) {}

QtPrintSurface::~QtPrintSurface() {
  // Must happen in this destructor: in the base class's, virtual calls would no longer reach
  // finish() and abandon() here, and the painter and printer would be gone.
  if (isOpen()) end();
}

bool QtPrintSurface::begin() {
  if (!printer_->isValid()) {
    setErrorText("The printer " + printer_->printerName().toStdString() + " cannot start the document.");
    return false;
  }
  // When the start is put off, a printer that refuses the document is noticed only at the first
  // drawing, not here.
  if (!startOnFirstDrawing_ && !startDocument()) return false;
  // Set only after success, so a surface that failed to begin is not ended by the destructor.
  setOpen(true);
  return true;
}

bool QtPrintSurface::startDocument() {
  if (!painter_.begin(printer_.get())) {
    // Remembered so that later drawing calls do nothing instead of starting again, and finish()
    // reports the failure.
    failed_ = true;
    if (printer_->outputFormat() == QPrinter::PdfFormat)
      setErrorText("The file " + printer_->outputFileName().toStdString() + " cannot be written.");
    else
      setErrorText("The printer " + printer_->printerName().toStdString() + " cannot start the document.");
    return false;
  }
  // QPainter::begin() resets the painter's settings, so the hints have to be set after it.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
  started_ = true;
  return true;
}

bool QtPrintSurface::drawing() {
  if (started_) return true;
  return !failed_ && startDocument();
}

PaperSizes QtPrintSurface::paperSizes() const {
  return paperSizesFor(printer_->pageLayout(), printer_->resolution());
}

std::string QtPrintSurface::deviceName() const {
  if (printer_->outputFormat() == QPrinter::PdfFormat) return printer_->outputFileName().toStdString();
  return printer_->printerName().toStdString();
}

// At 600 dpi a unit is about 2.36 pixels.
double QtPrintSurface::unitsToPixels() const { return printer_->resolution() / kUnitsPerInch; }

QPointF QtPrintSurface::toDevice(PrintPoint p) const {
  const double s = unitsToPixels();
  // Page y grows upwards from the bottom of the printable area. At 600 dpi with 6300 pixels of
  // height, the point (254, 254) lands at (600, 5700).
  const double heightPx = printer_->pageLayout().paintRectPixels(printer_->resolution()).height();
  return {p.x * s, heightPx - p.y * s};
}

PrintSurface::Extent QtPrintSurface::measure(const std::optional<PrintFont>& font,
                                             std::string_view text) const {
  const QFont qf = font ? qtFontFor(*font) : qfont_;
  // Needs the printer but no running painter, so measuring does not start a waiting document.
  // Dividing by the scale turns pixels back into page units.
  const QFontMetricsF metrics(qf, printer_.get());
  const double s = unitsToPixels();
  return {metrics.horizontalAdvance(printableText(font, text)) / s, metrics.ascent() / s,
          metrics.descent() / s};
}

void QtPrintSurface::fontChanged() {
  // Without a font the previous one stays in use.
  if (font()) qfont_ = qtFontFor(*font());
}

void QtPrintSurface::paintText(PrintPoint at, std::string_view text) {
  if (!drawing()) return;
  painter_.save();
  painter_.resetTransform();
  // Moving the origin to the start point before rotating makes the text turn about that point
  // rather than about the corner of the page.
  painter_.translate(toDevice(at));
  const TextDirection d = direction();
  if (d.dx != 1 || d.dy != 0)  // page y runs up, device y down
    painter_.rotate(std::atan2(-static_cast<double>(d.dy), static_cast<double>(d.dx)) * 180.0 / M_PI);
  painter_.setFont(qfont_);
  painter_.setPen(Qt::black);
  // The point is the left end of the baseline, not the top of the letters.
  painter_.drawText(QPointF(0, 0), printableText(font(), text));
  painter_.restore();
}

void QtPrintSurface::paintLine(PrintPoint from, PrintPoint to) {
  if (!drawing()) return;
  painter_.save();
  // Flat caps end the stroke exactly at its end points.
  painter_.setPen(QPen(Qt::black, kLineWidthUnits * unitsToPixels(), Qt::SolidLine, Qt::FlatCap));
  painter_.drawLine(toDevice(from), toDevice(to));
  painter_.restore();
}

void QtPrintSurface::paintBox(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) {
  if (!drawing()) return;
  // Filled first, so that the outline lies on top of the shading.
  paintFill(lowerLeft, upperRight, pattern);
  const QRectF rect(toDevice({lowerLeft.x, upperRight.y}), toDevice({upperRight.x, lowerLeft.y}));
  const double s = unitsToPixels();
  painter_.save();
  painter_.setPen(QPen(Qt::black, kLineWidthUnits * s, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(rect);
  painter_.restore();
}

void QtPrintSurface::paintFill(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) {
  if (!drawing()) return;
  // The page's upper-left corner becomes the rectangle's top-left on the device, which keeps its
  // height positive; the hatch loop below depends on that. A pattern other than the two handled
  // here paints nothing.
  const QRectF rect(toDevice({lowerLeft.x, upperRight.y}), toDevice({upperRight.x, lowerLeft.y}));
  const double s = unitsToPixels();
  painter_.save();
  if (pattern == kPatternLightShade) {
    painter_.fillRect(rect, QColor(225, 225, 225));
  } else if (pattern == kPatternClosedHatch) {
    // Diagonal strokes, spaced evenly on paper whatever the printer's resolution.
    painter_.setClipRect(rect);
    painter_.setPen(QPen(QColor(110, 110, 110), s, Qt::SolidLine, Qt::FlatCap));
    const double step = kHatchSpacingUnits * s;
    // Each stroke rises at 45 degrees and so shifts right by the full height; starting at minus
    // the height covers the upper-left part. A box 100 units wide and 60 high gets offsets -60,
    // -40 and so on up to 80. The clip cuts off what sticks out.
    for (double offset = -rect.height(); offset < rect.width(); offset += step)
      painter_.drawLine(QPointF(rect.left() + offset, rect.bottom()),
                        QPointF(rect.left() + offset + rect.height(), rect.top()));
    painter_.setClipping(false);
  }
  painter_.restore();
}

void QtPrintSurface::paintPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight) {
  if (!drawing()) return;
  const QRectF rect(toDevice({lowerLeft.x, upperRight.y}), toDevice({upperRight.x, lowerLeft.y}));
  // The picture is stretched to fill the rectangle, so its proportions follow the corners given.
  painter_.drawImage(rect, picture);
}

// drawing() comes first because newPage() needs an active painter; a page break therefore also
// starts a waiting document.
bool QtPrintSurface::startNewPage() { return drawing() && printer_->newPage(); }

void QtPrintSurface::abandon() {
  if (!started_) return;  // nothing went to the printer or the file yet
  if (printer_->outputFormat() == QPrinter::PdfFormat) {
    // Closes the file before it is removed.
    painter_.end();
    QFile::remove(printer_->outputFileName());
    return;
  }
  // Aborting has to come before the painter ends, since a normal end would hand the job to the
  // printer.
  printer_->abort();
  painter_.end();
}

bool QtPrintSurface::finish() {
  if (!started_) return !failed_;  // nothing was drawn, nothing is sent; or the start failed (told)
  // The painter must end before the state is read, because errors can still arise while the output
  // is completed.
  if (painter_.end() && printer_->printerState() != QPrinter::Error) return true;
  setErrorText(printer_->outputFormat() == QPrinter::PdfFormat
                   ? "The file " + printer_->outputFileName().toStdString() + " could not be written."
                   : "The printer " + printer_->printerName().toStdString() +
                         " did not take the document.");
  return false;
}

}  // namespace vt
