#pragma once
// Placing text on a presentation space (print_job.h, platform/print/print_surface.h).
//
// Positions are {x, y} in 0.1 mm, y upwards. A font argument, when given (an empty slot of the
// font table counts as not given), is set on the presentation space and stays set after the call.
//
// The next-line rule: a negative y given to PRINTOUTAT puts the string one line below the end of
// the previous string drawn on the presentation space: at the y of the current position, less the
// string's depth below and height above the baseline, plus the given (negative) y, which widens
// the gap.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/print_surface.h"

namespace vt {

// How PRINTOUTAT centres: by exactly half the text width, or by the whole-number part of half of
// it (the schedule sheets' centring).
enum class Centring { Exact, WholeNumber };

// Draws `text` without its leading and trailing blanks at `pos`: justification 1 (or any value
// other than 0 and -1) left from x, 0 centred on x, -1 ending at x. The text box is measured in
// the direction in force before the call; then `quarterTurns` > 0 turns the string direction by
// that many quarter turns clockwise (it stays turned for later strings; 4 turns give the normal
// direction, 5 or more leave it as it is). `pos` is changed: x when centred or right-aligned, y
// under the next-line rule. Returns the y of the current position after drawing.
int PRINTOUTAT(PrintSurface& ps, PrintPoint& pos, std::string_view text,
               const std::optional<PrintFont>& font = std::nullopt, int justification = 1,
               int quarterTurns = 0, Centring centring = Centring::Exact);
// The same for a position the caller does not keep.
int PRINTOUTAT(PrintSurface& ps, PrintPoint&& pos, std::string_view text,
               const std::optional<PrintFont>& font = std::nullopt, int justification = 1,
               int quarterTurns = 0, Centring centring = Centring::Exact);

// Word-wraps `text` from `start` (the current position when not given) between the left margin
// (the x of the start position last given in this job) and `right`, a line being `lineHeight`
// apart, down to `bottom`. Right limit and line height, when given, are kept for later calls of
// the job; the first call of a job without a line height takes the height of its first word.
// Words are cut at every single blank (two blanks make an empty word, drawn as one blank); a
// CR LF, or a word holding character 225, starts a new line (that word is not drawn). When a
// word does not fit and the next line would fall below `bottom`, "..." follows the last word and
// the rest is dropped. Each word but the last gets a blank appended (the last too unless
// `noTrailingBlank`). A start below `bottom` draws nothing and returns the current y. Returns the
// y of the line the last word was taken from (before its line change).
int PARAGRAPH(PrintSurface& ps, std::string_view text, const std::optional<PrintFont>& font = std::nullopt,
              std::optional<PrintPoint> start = std::nullopt, std::optional<int> right = std::nullopt,
              std::optional<int> lineHeight = std::nullopt, int bottom = 75, bool noTrailingBlank = false);

// The height of `text` above the baseline (y of text-box point 1).
int PRINTHEIGHT(PrintSurface& ps, const std::optional<PrintFont>& font = std::nullopt,
                std::string_view text = "Font Height Discovery");
// The width of `text` (x of text-box point 3). Note the argument order: text first.
int PRINTWIDTH(std::string_view text, PrintSurface& ps, const std::optional<PrintFont>& font = std::nullopt);

// Sets the string direction for an angle in degrees, positive clockwise: 0 {1, 0}, 45 {1, -1},
// 90 {0, -1} (down the page), 135 {-1, -1}, 180 {-1, 0}, 225 {-1, 1}, 270 {0, 1}, 315 {1, 1}; the
// same angles less 360 likewise, and 360 or -360 give {1, 0}. Any other angle leaves the direction
// as it is. Returns the direction in force before.
TextDirection ROTATETEXT(PrintSurface& ps, int degrees = 0);
// The direction for an angle; nothing for an angle outside the table.
std::optional<TextDirection> directionForAngle(int degrees);

// The words PARAGRAPH and the justified routines cut a text into: CR LF pairs become a blank,
// character 225 and a blank; trailing blanks go, one is appended; a word ends at every blank.
std::vector<std::string> paragraphWords(std::string_view text);
inline constexpr char kParagraphBreak = static_cast<char>(225);
// The start PARAGRAPH and JPARAGRAPH share, on kept-margin set `set` of the job: nothing when the
// start lies below `bottom` (nothing is drawn, kept or set); else the pen is at the start, the
// given values are kept, the font set, and the result is the left margin.
std::optional<int> beginParagraph(PrintSurface& ps, int set, const std::optional<PrintFont>& font,
                                  std::optional<PrintPoint> start, std::optional<int> right,
                                  std::optional<int> lineHeight, int bottom);
// The step of a line change on set `set`: the kept line height, else the current font's height.
int paragraphLineStep(PrintSurface& ps, int set);

}  // namespace vt
