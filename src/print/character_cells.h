#pragma once
// Text on a grid of character cells, the older way of laying out a page. No report uses these;
// they remain for printouts that think in rows and columns.
//
// The cell is the text box of the letter "L" in the reference font: its width is the x of point
// 3, its height the y of point 1. Row r, column c stands at x = c × cell width and y = paper
// height (element 2) − 100 − r × (cell height + 5). The defaults these routines read (default
// font, reference font, default presentation space) are set by SETFONT, SETREFERENCE and
// SETOPRESSPACE (print_job.h) and by the routines below when given one.

#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"
#include "print/print_job.h"

namespace vt {

struct CellPosition {
  int row = 0;
  int column = 0;
};

// Draws `value` at the cell in the default font: a number right-aligned in ten characters, a date
// in the current date format, a logical as "Yes" or "No", a text as it is. Given presentation
// space, font and reference font become the defaults. With a default still missing:
// "ERROR no defined font in printit! " and the row and column; another type of value: "ERROR
// incorrect data type in printit! " likewise; nothing is drawn then.
void PRINTOUT(const PresentationSpace& ps, int row, int column, const Value& value,
              const std::optional<PrintFont>& font = std::nullopt,
              const std::optional<PrintFont>& reference = std::nullopt);
// Draws `value` cut into lines of `lineLength` characters, line k lowered by k × the height of "L"
// in the font. Returns row + number of lines + 1; nothing when a font is missing (after the error
// box).
std::optional<int> PRNMEMO(int row, int column, const Value& value, const PresentationSpace& ps = nullptr,
                           const std::optional<PrintFont>& font = std::nullopt, int lineLength = 0);
// A line between two cells, drawn twice, the second time one unit to the right.
void PRVLINE(CellPosition from, CellPosition to, const PresentationSpace& ps = nullptr,
             const std::optional<PrintFont>& reference = std::nullopt);
// The width of `text` in `font` in cell widths (0 without text); the default font is set again
// afterwards.
double FONTHMETRIC(const std::optional<PrintFont>& font, std::string_view text);
// The height of `text` in `font` in cell heights, likewise.
double FONTVMETRIC(const std::optional<PrintFont>& font, std::string_view text);
// Draws "This text was rotated N degrees!" in each of the eight directions at `pos`.
void ROTATEDEMO(PrintPoint pos = {1500, 800}, const PresentationSpace& ps = nullptr);

}  // namespace vt
