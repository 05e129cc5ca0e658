#pragma once
// Drawing the labels and post cards on a presentation space: this module's own placement of one
// string and its own word wrap (both work in any string direction), the label sheet's geometry
// and its advance from label to label, and the anchors of a post card on its sheet.
//
// Units are 0.1 mm, y upwards (platform/print/print_surface.h); one inch is 254.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "mail/labels/label_text.h"
#include "platform/print/print_surface.h"

namespace vt::labels {

// Draws `text` trimmed at both ends at `at` (the current position when not given): alignment 1
// starts it at x, 0 centres it and -1 ends it there (by the x of its box's top-right corner); a
// negative y is taken from the current position, one line lower. Returns the current y after it.
int PRINTOUTAT(PrintSurface& ps, std::optional<PrintPoint> at, std::string_view text,
               const std::optional<PrintFont>& font = std::nullopt, int alignment = 1);

// Draws `text` word by word from the current position; a word whose box would reach below
// `startY - width` starts a new line `pitch` further to smaller x, at `startY`. `x` ends as the x
// of the last line begun. Each word is followed by a blank, the last one too unless
// `noFinalBlank`. A word longer than a whole line moves to a new line once and is drawn in full.
void PARAGRAPH(PrintSurface& ps, const std::optional<PrintFont>& font, int& x, int startY, int width,
               int pitch, std::string_view text, bool noFinalBlank = false);

// ---- Mailing labels --------------------------------------------------------------------------

inline constexpr int kLabelRows = 10;
inline constexpr int kLabelColumns = 3;
inline constexpr int kLabelPitch = 254;
inline constexpr int kLabelColumnX[kLabelColumns] = {20, 720, 1420};

// The y of the first row: the printable top (paper value 6) less 214 less `nTopMarginOffset`.
int labelTop(const PaperSizes& paper, const Settings& s);
// `aLabelOffset` in page units (inches × 254, rounded); traced once per call.
PrintPoint labelOffset(const Settings& s);
// The cell of label k (0-based) of a sheet: its column's x and its row's y.
PrintPoint labelCell(int k, int top);

// The positions of the lines of a label of `lineCount` lines in the cell at `cell`: 3 lines
// start 22 lower, 5 lines 5 higher and 40 apart, otherwise 45 apart.
std::vector<PrintPoint> labelLinePositions(PrintPoint cell, int lineCount, PrintPoint offset);

// Draws a label: each line in the font LABELFONT names (fonts[0] bold, fonts[1] regular).
void drawLabel(PrintSurface& ps, PrintPoint cell, const LabelData& label, PrintPoint offset,
               const PrintFont& bold, const PrintFont& regular);

// The label run's position on its sheets. `advance` moves to the next label's cell; it returns
// true when that cell is on a new sheet (the caller starts a new page), which happens only
// after 30 labels, never before the first.
struct LabelSheet {
  int top = 0;
  int column = 1;
  int count = 0;
  int y = 0;
  int sheet = 1;
  bool advance();
  PrintPoint cell() const { return {kLabelColumnX[column - 1], y}; }
};

// ---- Post cards ------------------------------------------------------------------------------

// Where the parts of the card in position 1 to 4 of a sheet lie (sideways text, running down).
struct CardAnchors {
  double messageX = 0, messageY = 0;  // "Dear ..." and the paragraphs' line start
  double dividerX = 0, dividerY = 0;  // start of the 825.5 long divider
  double returnX = 0;                 // x before the first return-address line (less 25 each)
  double mailX = 0, mailY = 0;        // the client's name line of the mailing address
};
inline constexpr double kInch = 254;
inline constexpr double kDividerLength = 825.5;
// `paperBottom` is paper value 4, `indentInches` the `PostCardIndent` setting, `addressLines`
// the number of the client's address lines.
CardAnchors cardAnchors(int position, int paperBottom, double indentInches, int addressLines);

inline int units(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace vt::labels
