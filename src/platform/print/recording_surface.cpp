/*
 * Keeps a print job as a list of text lines instead of drawing it. The paint overrides turn their
 * arguments into lines and append them through record(), and texts() reads the strings back out of
 * those lines, so both sides must agree on the format. Direction and pattern are written only when
 * something is painted with a value that differs from the last recorded one.
 */
#include "platform/print/recording_surface.h"

namespace vt {

namespace {

std::string num(int v) { return std::to_string(v); }

std::string corners(PrintPoint a, PrintPoint b) {
  return num(a.x) + " " + num(a.y) + " " + num(b.x) + " " + num(b.y);
}

}  // namespace

RecordingSurface::RecordingSurface(PaperSizes sizes, std::string deviceName)
    : sizes_(sizes), deviceName_(std::move(deviceName)) {
  // Open from the start, as there is no printer that could refuse the job.
  setOpen(true);
}

PaperSizes RecordingSurface::letterPortrait() { return paper(false, false); }

PaperSizes RecordingSurface::paper(bool legal, bool landscape) {
  const PaperForm form = paperForm(legal, landscape);
  // The printable area of a 600 dpi printer: 64 in from the left, bottom and top edges, 63 from the
  // right one; its size in pixels.
  const int left = 64, bottom = 64, right = form.width - 63, top = form.height - 64;
  // Cuts off fractions: on letter portrait the width of 2032 units gives 4800 pixels, and the
  // height of 2666 gives 6297.
  auto pixels = [](int units) { return static_cast<int>(units * 600L / 254); };
  return PaperSizes{{form.width, form.height, left, bottom, right, top, pixels(right - left), pixels(top - bottom)}};
}

std::vector<std::string> RecordingSurface::texts() const {
  std::vector<std::string> out;
  for (const auto& line : operations_) {
    if (line.rfind("text ", 0) != 0) continue;
    const size_t quote = line.find('"');
    // The first quote opens the text and the last character closes it, so quotes inside the text
    // survive. In a line of 13 characters with the quote at 9, two characters are taken.
    out.push_back(line.substr(quote + 1, line.size() - quote - 2));
  }
  return out;
}

PrintSurface::Extent RecordingSurface::measure(const std::optional<PrintFont>&,
                                               std::string_view text) const {
  // Counts bytes, whatever the font: a text of three bytes is 30 units wide.
  return {static_cast<double>(kCharWidth * static_cast<int>(text.size())), kAscent, kDescent};
}

void RecordingSurface::record(std::string line) { operations_.push_back(std::move(line)); }

void RecordingSurface::paintText(PrintPoint at, std::string_view text) {
  // Checked only when text is painted, so a direction that is set and changed back in between
  // leaves no line.
  if (direction() != recordedDirection_) {
    recordedDirection_ = direction();
    record("direction " + num(recordedDirection_.dx) + " " + num(recordedDirection_.dy));
  }
  record("text " + num(at.x) + " " + num(at.y) + " \"" + std::string(text) + "\"");
}

void RecordingSurface::paintLine(PrintPoint from, PrintPoint to) { record("line " + corners(from, to)); }

void RecordingSurface::paintBox(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) {
  // paintFill() shares this remembered pattern, so a fill after a box with the same pattern adds
  // no new pattern line.
  if (pattern != recordedPattern_) {
    recordedPattern_ = pattern;
    record("pattern " + num(pattern));
  }
  record("box " + corners(lowerLeft, upperRight));
}

void RecordingSurface::paintFill(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) {
  if (pattern != recordedPattern_) {
    recordedPattern_ = pattern;
    record("pattern " + num(pattern));
  }
  record("fill " + corners(lowerLeft, upperRight));
}

void RecordingSurface::paintPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight) {
  record("picture " + corners(lowerLeft, upperRight) + " " + num(picture.width()) + "x" +
         num(picture.height()));
}

void RecordingSurface::fontChanged() {
  const auto& f = font();
  if (!f) return;
  std::string size = std::to_string(f->pointSize);
  // std::to_string() writes a floating-point size with six decimals. Stripping zeros turns
  // "10.000000" into "10.", and the next step drops the point; "9.500000" becomes "9.5".
  size.erase(size.find_last_not_of('0') + 1);
  if (!size.empty() && size.back() == '.') size.pop_back();
  record("font " + f->family + " " + size + (f->bold ? " bold" : "") + (f->italic ? " italic" : ""));
}

bool RecordingSurface::startNewPage() {
  record("page");
  return true;
}

// A different word from finish(), so a test can tell a dropped job from a completed one.
void RecordingSurface::abandon() { record("discard"); }

bool RecordingSurface::finish() {
  // Recorded before the failure check, so a job whose end fails still shows its "end" line.
  record("end");
  if (failEnd_.empty()) return true;
  setErrorText(failEnd_);
  return false;
}

}  // namespace vt
