#include "print/text_placement.h"

#include <cmath>

#include "core/xstring.h"
#include "text/pieces.h"

namespace vt {

namespace {

void setGivenFont(PrintSurface& ps, const std::optional<PrintFont>& font) {
  if (font) ps.setFont(*font);
}

}  // namespace

int PRINTOUTAT(PrintSurface& ps, PrintPoint& pos, std::string_view text, const std::optional<PrintFont>& font,
               int justification, int quarterTurns, Centring centring) {
  setGivenFont(ps, font);
  const std::string trimmed = AllTrim(text);
  const TextBox box = ps.textBox(trimmed);
  if (quarterTurns > 0) ROTATETEXT(ps, quarterTurns * 90);
  const int width = box.point(3).x;
  if (justification == 0) {
    if (centring == Centring::WholeNumber)
      pos.x -= width / 2;  // toward zero
    else
      pos.x = static_cast<int>(std::lround(pos.x - width / 2.0));
  } else if (justification == -1) {
    pos.x -= width;
  }
  if (pos.y < 0) pos.y = ps.currentPosition().y - box.point(4).y - box.point(3).y + pos.y;
  ps.drawText(pos, trimmed);
  return ps.currentPosition().y;
}

int PRINTOUTAT(PrintSurface& ps, PrintPoint&& pos, std::string_view text, const std::optional<PrintFont>& font,
               int justification, int quarterTurns, Centring centring) {
  PrintPoint kept = pos;
  return PRINTOUTAT(ps, kept, text, font, justification, quarterTurns, centring);
}

std::vector<std::string> paragraphWords(std::string_view text) {
  std::string t = StrTran(text, "\r\n", std::string(" ") + kParagraphBreak + " ");
  return endedPieces(RTrim(t) + " ", ' ');
}

std::optional<int> beginParagraph(PrintSurface& ps, int set, const std::optional<PrintFont>& font,
                                  std::optional<PrintPoint> start, std::optional<int> right,
                                  std::optional<int> lineHeight, int bottom) {
  KeptMargins& kept = ps.keptMargins(set);
  if (start) {
    if (start->y < bottom) return std::nullopt;
    ps.moveTo(*start);
    kept.left = start->x;
  }
  if (right) kept.right = right;
  if (lineHeight) kept.lineHeight = lineHeight;
  setGivenFont(ps, font);
  return kept.left.value_or(ps.currentPosition().x);
}

int paragraphLineStep(PrintSurface& ps, int set) {
  // A line change before any word was measured: the current font's height.
  return ps.keptMargins(set).lineHeight.value_or(PRINTHEIGHT(ps));
}

int PARAGRAPH(PrintSurface& ps, std::string_view text, const std::optional<PrintFont>& font,
              std::optional<PrintPoint> start, std::optional<int> right, std::optional<int> lineHeight,
              int bottom, bool noTrailingBlank) {
  const auto margin = beginParagraph(ps, 0, font, start, right, lineHeight, bottom);
  if (!margin) return ps.currentPosition().y;
  const int left = *margin;
  KeptMargins& kept = ps.keptMargins(0);
  auto lineStep = [&] { return paragraphLineStep(ps, 0); };
  const std::vector<std::string> words = paragraphWords(text);
  int lastY = ps.currentPosition().y;
  for (size_t i = 0; i < words.size(); ++i) {
    const PrintPoint wordStart = ps.currentPosition();
    lastY = wordStart.y;
    if (words[i].find(kParagraphBreak) != std::string::npos) {
      ps.moveTo({left, wordStart.y - lineStep()});
      continue;
    }
    std::string word = words[i];
    if (!(noTrailingBlank && i + 1 == words.size())) word += ' ';
    const TextBox box = ps.textBox(word);
    const int width = box.point(3).x - box.point(1).x;
    if (!kept.lineHeight) kept.lineHeight = box.point(1).y;
    if (kept.right && wordStart.x + width > *kept.right) {
      if (wordStart.y - *kept.lineHeight < bottom) {
        ps.drawText("...");
        break;
      }
      ps.moveTo({left, wordStart.y - *kept.lineHeight});
    }
    ps.drawText(word);
  }
  return lastY;
}

int PRINTHEIGHT(PrintSurface& ps, const std::optional<PrintFont>& font, std::string_view text) {
  setGivenFont(ps, font);
  return ps.textBox(text).point(1).y;
}

int PRINTWIDTH(std::string_view text, PrintSurface& ps, const std::optional<PrintFont>& font) {
  setGivenFont(ps, font);
  return ps.textBox(text).point(3).x;
}

std::optional<TextDirection> directionForAngle(int degrees) {
  switch (degrees) {
    case 0: case 360: case -360: return TextDirection{1, 0};
    case 45: case -315: return TextDirection{1, -1};
    case 90: case -270: return TextDirection{0, -1};
    case 135: case -225: return TextDirection{-1, -1};
    case 180: case -180: return TextDirection{-1, 0};
    case 225: case -135: return TextDirection{-1, 1};
    case 270: case -90: return TextDirection{0, 1};
    case 315: case -45: return TextDirection{1, 1};
    default: return std::nullopt;
  }
}

TextDirection ROTATETEXT(PrintSurface& ps, int degrees) {
  const TextDirection before = ps.direction();
  if (auto d = directionForAngle(degrees)) ps.setDirection(*d);
  return before;
}

}  // namespace vt
