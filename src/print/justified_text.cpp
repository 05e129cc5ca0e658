#include "print/justified_text.h"

#include <numeric>

#include "core/xstring.h"
#include "print/text_placement.h"
#include "text/pieces.h"

namespace vt {

namespace {

int totalWidth(const std::vector<JustifiedWord>& words) {
  return std::accumulate(words.begin(), words.end(), 0,
                         [](int sum, const JustifiedWord& w) { return sum + w.width; });
}

int widthOf(const PrintSurface& ps, const std::string& word) {
  const TextBox box = ps.textBox(word);
  return box.point(3).x - box.point(1).x;
}

}  // namespace

void stretchWords(std::vector<JustifiedWord>& words, int x, std::optional<int> right) {
  if (!right || words.size() < 2) return;
  int total = totalWidth(words);
  for (size_t i = 0; x + total < *right; i = (i + 1) % (words.size() - 1)) {
    ++words[i].width;
    ++total;
  }
}

void JUSTPRINTLINE(PrintSurface& ps, PrintPoint& pos, std::vector<JustifiedWord> words, std::optional<int> right) {
  stretchWords(words, pos.x, right);
  for (const JustifiedWord& w : words) {
    ps.drawText(pos, w.text);
    pos.x += w.width;
  }
}

void AWRITEJLINE(PrintSurface& ps, const PrintPoint& pos, std::vector<JustifiedWord> words,
                 std::optional<int> right) {
  PrintPoint at = pos;
  JUSTPRINTLINE(ps, at, std::move(words), right);
}

PrintPoint JUSTPRINT(PrintSurface& ps, std::string_view text, int, PrintPoint start, int right,
                     std::optional<int> lineHeight) {
  std::vector<JustifiedWord> line;
  PrintPoint pos = start;
  int lineX = start.x;
  for (const std::string& piece : endedPieces(RTrim(text) + " ", ' ')) {
    JustifiedWord word{piece + " ", 0};
    word.width = widthOf(ps, word.text);
    if (!lineHeight) lineHeight = ps.textBox(word.text).point(1).y;
    if (!line.empty() && lineX + totalWidth(line) + word.width > right) {
      PrintPoint at{lineX, pos.y};
      JUSTPRINTLINE(ps, at, std::move(line), right);
      line.clear();
      pos = {start.x, pos.y - *lineHeight};
      lineX = start.x;
    }
    line.push_back(std::move(word));
  }
  PrintPoint at{lineX, pos.y};
  JUSTPRINTLINE(ps, at, std::move(line));
  return ps.currentPosition();
}

int JPARAGRAPH(PrintSurface& ps, std::string_view text, const std::optional<PrintFont>& font,
               std::optional<PrintPoint> start, std::optional<int> right, std::optional<int> lineHeight,
               int bottom, bool noTrailingBlank) {
  const auto margin = beginParagraph(ps, 1, font, start, right, lineHeight, bottom);
  if (!margin) return ps.currentPosition().y;
  const int left = *margin;
  KeptMargins& kept = ps.keptMargins(1);
  auto lineStep = [&] { return paragraphLineStep(ps, 1); };
  PrintPoint lineStart = ps.currentPosition();
  std::vector<JustifiedWord> line;
  auto flush = [&](bool stretched) {
    AWRITEJLINE(ps, lineStart, line, stretched ? kept.right : std::nullopt);
    if (!line.empty()) ps.moveTo({lineStart.x + totalWidth(line), lineStart.y});
    line.clear();
  };
  const std::vector<std::string> words = paragraphWords(text);
  int lastY = lineStart.y;
  for (size_t i = 0; i < words.size(); ++i) {
    lastY = lineStart.y;
    if (words[i].find(kParagraphBreak) != std::string::npos) {
      flush(false);
      lineStart = {left, lineStart.y - lineStep()};
      ps.moveTo(lineStart);
      continue;
    }
    JustifiedWord word{words[i], 0};
    if (!(noTrailingBlank && i + 1 == words.size())) word.text += ' ';
    word.width = widthOf(ps, word.text);
    if (!kept.lineHeight) kept.lineHeight = ps.textBox(word.text).point(1).y;
    if (kept.right && lineStart.x + totalWidth(line) + word.width > *kept.right) {
      if (lineStart.y - *kept.lineHeight < bottom) {
        flush(false);
        ps.drawText("...");
        return lastY;
      }
      flush(true);
      lineStart = {left, lineStart.y - *kept.lineHeight};
      ps.moveTo(lineStart);
    }
    line.push_back(std::move(word));
  }
  flush(false);
  return lastY;
}

}  // namespace vt
