/*
 * Computes where labels and post cards go on a sheet and draws text there. A label passes from its
 * cell through the line positions to the single-string drawing, which also aligns it; the word
 * wrap works on its own from the surface's current position. Cells run down a column before moving
 * to the next one.
 */
#include "mail/labels/label_layout.h"

#include <sstream>

#include "app/debug_console.h"
#include "core/xstring.h"

namespace vt::labels {

int PRINTOUTAT(PrintSurface& ps, std::optional<PrintPoint> at, std::string_view text,
               const std::optional<PrintFont>& font, int alignment) {
  PrintPoint pos = at.value_or(ps.currentPosition());
  if (font) ps.setFont(*font);
  std::string t = AllTrim(text);
  TextBox box = ps.textBox(t);
  if (alignment == -1) pos.x -= box.point(3).x;
  else if (alignment == 0) pos.x -= box.point(3).x / 2;
  // With the current y 1000, corner 3 at y 30, corner 4 at y 5 and a given y of -10, the text goes
  // to 1000 - 5 - 30 - 10 = 955.
  if (pos.y < 0) pos.y = ps.currentPosition().y - box.point(4).y - box.point(3).y + pos.y;
  ps.drawText(pos, t);
  return ps.currentPosition().y;
}

void PARAGRAPH(PrintSurface& ps, const std::optional<PrintFont>& font, int& x, int startY, int width,
               int pitch, std::string_view text, bool noFinalBlank) {
  const int limit = startY - width;
  if (font) ps.setFont(*font);
  std::vector<std::string> words;
  // The added blank makes the loop store the last word too; runs of blanks yield no empty words.
  std::string t = Trim(text) + " ";
  std::string word;
  for (char ch : t) {
    if (ch != ' ') {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  for (size_t i = 0; i < words.size(); ++i) {
    PrintPoint here = ps.currentPosition();
    TextBox box = ps.textBox(words[i]);
    // The line runs towards smaller y. With startY 1000 and width 600 the limit is 400: a word at
    // y 450 whose corner 3 lies at -80 would end at 370, so it wraps. The blank after the word is
    // not measured.
    if (here.y + box.point(3).y < limit) {
      x -= pitch;
      ps.moveTo({x, startY});
    }
    bool last = i + 1 == words.size();
    ps.drawText(last && noFinalBlank ? words[i] : words[i] + " ");
  }
}

int labelTop(const PaperSizes& paper, const Settings& s) { return paper[6] - 214 - s.nTopMarginOffset; }

PrintPoint labelOffset(const Settings& s) {
  std::ostringstream trace;
  trace << "{" << s.aLabelOffset.x << ", " << s.aLabelOffset.y << "}";
  DEBUG(std::vector<std::string>{"User Label Offsets", trace.str()});
  return {units(s.aLabelOffset.x * kInch), units(s.aLabelOffset.y * kInch)};
}

PrintPoint labelCell(int k, int top) {
  // Label 23 lies in column 23 / 10 = 2 and row 3: x 1420, y top - 762. From label 30 on the
  // columns start over.
  return {kLabelColumnX[(k / kLabelRows) % kLabelColumns], top - kLabelPitch * (k % kLabelRows)};
}

std::vector<PrintPoint> labelLinePositions(PrintPoint cell, int lineCount, PrintPoint offset) {
  // For a cell y of 2000, three lines lie at 1978, 1933 and 1888, and five run from 2005 down to
  // 1845, before the offset is added.
  int y = cell.y;
  if (lineCount == 3) y -= 22;
  if (lineCount == 5) y += 5;
  const int step = lineCount == 5 ? 40 : 45;
  std::vector<PrintPoint> out;
  for (int i = 0; i < lineCount; ++i, y -= step) out.push_back({cell.x + offset.x, y + offset.y});
  return out;
}

void drawLabel(PrintSurface& ps, PrintPoint cell, const LabelData& label, PrintPoint offset,
               const PrintFont& bold, const PrintFont& regular) {
  auto at = labelLinePositions(cell, static_cast<int>(label.lines.size()), offset);
  for (size_t i = 0; i < label.lines.size(); ++i)
    PRINTOUTAT(ps, at[i], label.lines[i], LABELFONT(label, static_cast<int>(i) + 1) == 1 ? bold : regular);
}

bool LabelSheet::advance() {
  // Must be tested before the plain column change: a full last column meets both conditions, and a
  // fourth column would index past kLabelColumnX.
  if (count == kLabelRows && column == kLabelColumns) {
    y = top;
    column = 1;
    count = 1;
    ++sheet;
    return true;
  }
  if (count == kLabelRows) {
    y = top;
    ++column;
    count = 1;
    return false;
  }
  // `count` is still the number of labels already placed in the column, so the first call gives y
  // = top and the second top - 254.
  y = top - kLabelPitch * count;
  ++count;
  return false;
}

CardAnchors cardAnchors(int position, int paperBottom, double indentInches, int addressLines) {
  // Odd positions take the smaller x values, and positions 1 and 2 lie 5.5 inches below 3 and 4.
  const bool odd = position % 2 == 1;
  const bool lower = position <= 2;
  const double indent = indentInches * kInch;
  CardAnchors a;
  a.messageX = odd ? 3.25 * kInch : 7.5 * kInch;
  a.messageY = 20 + (lower ? 5.0 : 10.5) * kInch - indent;
  a.dividerX = (odd ? 0.5 : 4.75) * kInch - 10;
  a.dividerY = (lower ? 2.75 : 8.25) * kInch - paperBottom + 10 - indent;
  a.returnX = (odd ? 3.75 : 8.0) * kInch - 25;
  // Three address lines give 120 + 254 + 20 = 394 in an odd position, four give 160 + 254 = 414.
  a.mailX = 40.0 * addressLines + (odd ? 1.0 : 5.25) * kInch + (addressLines < 4 ? 20 : 0);
  a.mailY = a.dividerY - 0.25 * kInch;
  return a;
}

}  // namespace vt::labels
