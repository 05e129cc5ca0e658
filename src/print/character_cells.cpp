#include "print/character_cells.h"

#include "app/services.h"
#include "core/date.h"
#include "core/xstring.h"
#include "text/format.h"
#include "print/text_placement.h"

namespace vt {

namespace {

struct Cell {
  int width = 0;
  int height = 0;
};

Cell cellOf(const PrintSurface& ps, const std::optional<PrintFont>& reference) {
  const TextBox box = ps.textBox("L", reference);
  return {box.point(3).x, box.point(1).y};
}

PrintPoint cellPoint(const PrintSurface& ps, const Cell& cell, int row, int column) {
  return {column * cell.width, ps.paperSizes()[2] - 100 - row * (cell.height + 5)};
}

std::string rowAndColumn(int row, int column) { return Str(row, 3) + "," + Str(column, 3); }

void noFontError(int row, int column) {
  ALERTBOX(nullptr, "ERROR no defined font in printit! " + rowAndColumn(row, column));
}

// The value as the cell routines print it; nothing for a type they do not print.
std::optional<std::string> cellText(const Value& value, const char* yes, const char* no) {
  if (value.isNumber()) return Str(value.number());
  if (value.isDate()) return DTOC(value.date());
  if (value.isLogical()) return std::string(value.logical() ? yes : no);
  if (value.isText() || value.isMemo()) return value.text();
  return std::nullopt;
}

}  // namespace

void PRINTOUT(const PresentationSpace& ps, int row, int column, const Value& value,
              const std::optional<PrintFont>& font, const std::optional<PrintFont>& reference) {
  if (ps) SETOPRESSPACE(ps);
  if (font) SETFONT(font);
  if (reference) SETREFERENCE(reference);
  const PresentationSpace target = defaultPresentationSpace();
  if (!target || !defaultPrintFont() || !referencePrintFont()) return noFontError(row, column);
  const auto text = cellText(value, "Yes", "No");
  if (!text) {
    ALERTBOX(nullptr, "ERROR incorrect data type in printit! " + rowAndColumn(row, column));
    return;
  }
  const Cell cell = cellOf(*target, referencePrintFont());
  target->setFont(*defaultPrintFont());
  target->drawText(cellPoint(*target, cell, row, column), *text);
}

std::optional<int> PRNMEMO(int row, int column, const Value& value, const PresentationSpace& ps,
                           const std::optional<PrintFont>& font, int lineLength) {
  if (font) SETFONT(font);
  const PresentationSpace target = ps ? ps : defaultPresentationSpace();
  if (!target || !referencePrintFont() || !defaultPrintFont()) {
    noFontError(row, column);
    return std::nullopt;
  }
  const std::string text = cellText(value, "Y", "N").value_or("");
  const std::vector<std::string> lines = memoLines(text, lineLength);
  const Cell cell = cellOf(*target, referencePrintFont());
  target->setFont(*defaultPrintFont());
  const int lineHeight = target->textBox("L").point(1).y;
  const PrintPoint at = cellPoint(*target, cell, row, column);
  for (size_t k = 0; k < lines.size(); ++k)
    target->drawText({at.x, at.y - static_cast<int>(k) * lineHeight}, lines[k]);
  return row + static_cast<int>(lines.size()) + 1;
}

void PRVLINE(CellPosition from, CellPosition to, const PresentationSpace& ps,
             const std::optional<PrintFont>& reference) {
  if (ps) SETOPRESSPACE(ps);
  if (reference) SETREFERENCE(reference);
  const PresentationSpace target = defaultPresentationSpace();
  if (!target || !referencePrintFont()) return;
  const Cell cell = cellOf(*target, referencePrintFont());
  const PrintPoint a = cellPoint(*target, cell, from.row, from.column);
  const PrintPoint b = cellPoint(*target, cell, to.row, to.column);
  target->drawLine(a, b);
  target->drawLine({a.x + 1, a.y}, {b.x + 1, b.y});
}

namespace {

// Measures `text` in `font` against the cell on the default presentation space, `pick` choosing
// the dimension; the default font is set again afterwards.
template <class Pick>
double cellMetric(const std::optional<PrintFont>& font, std::string_view text, Pick pick) {
  const PresentationSpace ps = defaultPresentationSpace();
  if (text.empty() || !ps || !referencePrintFont()) return 0;
  const TextBox measured = ps->textBox(text, font ? font : ps->font());
  const TextBox cell = ps->textBox("L", referencePrintFont());
  if (defaultPrintFont()) ps->setFont(*defaultPrintFont());
  const double unit = pick(cell);
  return unit != 0 ? pick(measured) / unit : 0;
}

}  // namespace

double FONTHMETRIC(const std::optional<PrintFont>& font, std::string_view text) {
  return cellMetric(font, text, [](const TextBox& b) { return static_cast<double>(b.point(3).x); });
}

double FONTVMETRIC(const std::optional<PrintFont>& font, std::string_view text) {
  return cellMetric(font, text, [](const TextBox& b) { return static_cast<double>(b.point(3).y); });
}

void ROTATEDEMO(PrintPoint pos, const PresentationSpace& ps) {
  const PresentationSpace target = ps ? ps : defaultPresentationSpace();
  if (!target) return;
  for (int n = 45; n <= 360; n += 45) {
    ROTATETEXT(*target, n);
    target->drawText(pos, Space(10) + "This text was rotated " + AllTrim(Str(n, 3)) + " degrees!");
  }
}

}  // namespace vt
