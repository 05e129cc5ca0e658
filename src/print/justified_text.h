#pragma once
// Fully justified text: lines stretched to the right limit by widening the gaps between words a
// unit at a time. No report uses these; they stand beside PARAGRAPH (text_placement.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_surface.h"

namespace vt {

struct JustifiedWord {
  std::string text;
  int width = 0;
};

// Widens the words but the last by one unit each in turn, from the first, until x plus the total
// width reaches `right` (nothing without a limit, or for a line of one word, which cannot widen).
void stretchWords(std::vector<JustifiedWord>& words, int x, std::optional<int> right);

// Draws the words stretched to `right` from `pos`, moving pos.x on by each word's width.
void JUSTPRINTLINE(PrintSurface& ps, PrintPoint& pos, std::vector<JustifiedWord> words,
                   std::optional<int> right = std::nullopt);
// The same, each word at {running x, pos.y}; `pos` is left as it is.
void AWRITEJLINE(PrintSurface& ps, const PrintPoint& pos, std::vector<JustifiedWord> words,
                 std::optional<int> right = std::nullopt);
// A justified paragraph from `start` to `right`: words (cut at single blanks, each with a blank)
// fill a line until the next would pass the limit; full lines are stretched, the last is not.
// New lines start at the start x, `lineHeight` lower (without one: the first word's height above
// the baseline). The third argument is not used. Returns the current position.
PrintPoint JUSTPRINT(PrintSurface& ps, std::string_view text, int unused, PrintPoint start, int right,
                     std::optional<int> lineHeight = std::nullopt);
// PARAGRAPH (same arguments and result) with full lines stretched to the right limit. Its kept
// margins are its own, apart from PARAGRAPH's; a line ended by a line break and the last line
// stay unstretched.
int JPARAGRAPH(PrintSurface& ps, std::string_view text, const std::optional<PrintFont>& font = std::nullopt,
               std::optional<PrintPoint> start = std::nullopt, std::optional<int> right = std::nullopt,
               std::optional<int> lineHeight = std::nullopt, int bottom = 75, bool noTrailingBlank = false);

}  // namespace vt
