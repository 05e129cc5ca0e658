#pragma once
// The presentation space of one print job: the page as reports see it.
//
// Coordinates are whole units of 0.1 mm (254 to the inch), with the origin at the lower-left
// corner of the printer's printable area, x growing to the right and y growing upwards. A report
// reads the paper-size values (`paperSizes()`), starts near the top (element 6) and moves down by
// subtracting from y.
//
// The surface keeps what a drawing session keeps besides the page:
//   - a current position (the pen): drawing a string moves it to the string's end on the baseline,
//     drawing a line to the line's end; `moveTo` sets it;
//   - the current font (a `PrintFont`; none until one is set: measuring or drawing text without a
//     font uses the surface's default face, Arial 10);
//   - the string direction, a vector {dx, dy} in page coordinates ({1, 0} normal, {0, -1} running
//     down the page); it stays in force for every later string until it is set again;
//   - the area pattern of boxes (1007 light shade, 65536 none, 131075 closed hatch);
//   - the margins that paragraph routines keep between calls (`keptMargins()`), one set per job.
//
// Texts are the program's 8-bit strings (code page 437). Glyphs and pictures always stand upright
// on the page; a font keeps its point size whatever the page unit.
//
// Two implementations: QtPrintSurface draws on a QPrinter, RecordingSurface writes each operation
// as a line of text with fixed metrics, for tests of report layout.

#include <QImage>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

struct PrintPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PrintPoint&, const PrintPoint&) = default;
};

// The string direction.
struct TextDirection {
  int dx = 1;
  int dy = 0;
  friend bool operator==(const TextDirection&, const TextDirection&) = default;
};

// A font for a presentation space: family as the reports name it ("Arial", "Times New Roman",
// "Wingdings"), nominal point size, bold and italic. The surface maps the family to a face that is
// installed here (Liberation Sans, Liberation Serif; Wingdings to DejaVu Sans with its marks).
struct PrintFont {
  std::string family;
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const PrintFont&, const PrintFont&) = default;
};

// The measure of a string in the current font and direction: five points relative to the string's
// start point on the baseline. Point 1 upper-left, 2 lower-left, 3 upper-right, 4 lower-right,
// 5 the concatenation point (where the next string would start). For an unturned string the x of
// point 3 is the width, the y of point 1 the height above the baseline and the y of point 2 the
// depth below it (negative).
struct TextBox {
  std::array<PrintPoint, 5> points{};
  // Point n, 1 to 5.
  const PrintPoint& point(int n) const { return points.at(static_cast<size_t>(n - 1)); }
};

// A box's fill, by the area-pattern codes the reports use.
inline constexpr int kPatternLightShade = 1007;
inline constexpr int kPatternNone = 65536;
inline constexpr int kPatternClosedHatch = 131075;

// The paper-size values of a printer, 0.1 mm unless said otherwise. Element numbers 1 to 8:
// 1 paper width, 2 paper height, 3 left edge of the printable area (from the paper's left edge),
// 4 its bottom edge (from the paper's bottom edge), 5 its right edge, 6 its top edge, 7 and 8 the
// printable width and height in printer pixels.
struct PaperSizes {
  std::array<int, 8> values{};
  // Element n, 1 to 8.
  int operator[](int n) const { return values.at(static_cast<size_t>(n - 1)); }
  int paperWidth() const { return values[0]; }
  int paperHeight() const { return values[1]; }
  int left() const { return values[2]; }
  int bottom() const { return values[3]; }
  int right() const { return values[4]; }
  int top() const { return values[5]; }
  int pixelWidth() const { return values[6]; }
  int pixelHeight() const { return values[7]; }
  friend bool operator==(const PaperSizes&, const PaperSizes&) = default;
};

// The labels of the eight values, as a trace writes them ("Paper Width" ... "Height in Pixels").
extern const std::array<const char*, 8> kPaperSizeLabels;

// The paper of a form: letter (8.5 × 11 in) or legal (8.5 × 14 in), width and height in 0.1 mm,
// swapped in landscape.
struct PaperForm {
  int width = 0;
  int height = 0;
};
PaperForm paperForm(bool legal, bool landscape);

// Margins kept by the paragraph routines from one call to the next within a job.
struct KeptMargins {
  std::optional<int> left;
  std::optional<int> right;
  std::optional<int> lineHeight;
};

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  PrintSurface(const PrintSurface&) = delete;
  PrintSurface& operator=(const PrintSurface&) = delete;

  // The device's paper-size values (see PaperSizes).
  virtual PaperSizes paperSizes() const = 0;
  // The printer's name as the system knows it (for a PDF file: its path).
  virtual std::string deviceName() const = 0;

  // A job is open from a successful start until `end`. Drawing on a surface that is not open
  // does nothing.
  bool isOpen() const { return open_; }
  // Ends the document. False when the output failed (the file could not be written, the printer
  // went away); `errorText()` then says why. Ending twice does nothing the second time.
  bool end();
  // Ends the document without its output: a job the user cancelled before anything was printed
  // leaves no page behind, neither on a printer nor as a file.
  void discard();
  // Begins a new page. False when the device refused.
  bool newPage();
  const std::string& errorText() const { return error_; }

  void setFont(const PrintFont& font);
  const std::optional<PrintFont>& font() const { return font_; }

  void setDirection(TextDirection direction) { direction_ = direction; }
  TextDirection direction() const { return direction_; }

  void setAreaPattern(int pattern) { pattern_ = pattern; }
  int areaPattern() const { return pattern_; }

  PrintPoint currentPosition() const { return position_; }
  void moveTo(PrintPoint p) { position_ = p; }

  // The text box of `text` in the current font and direction.
  TextBox textBox(std::string_view text) const;
  // The same in another font (the current font stays).
  TextBox textBox(std::string_view text, const std::optional<PrintFont>& font) const;

  // Draws `text` with its start point on the baseline at `at` (at the current position when not
  // given) in the current font and direction; the current position moves to its end (point 5).
  void drawText(PrintPoint at, std::string_view text);
  void drawText(std::string_view text) { drawText(position_, text); }

  // A straight line; the current position moves to `to`.
  void drawLine(PrintPoint from, PrintPoint to);
  // A rectangle between two opposite corners, filled with the area pattern and outlined.
  void drawBox(PrintPoint corner1, PrintPoint corner2);
  // The same area filled with the area pattern, without an outline (shaded bands behind lines).
  void fillBox(PrintPoint corner1, PrintPoint corner2);
  // A picture scaled into the rectangle between `lowerLeft` and `upperRight`, upright.
  void drawPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight);

  // The margins kept between paragraph calls of this job: set 0 for plain paragraphs, set 1 for
  // fully justified ones.
  KeptMargins& keptMargins(int set = 0) { return kept_.at(static_cast<size_t>(set)); }

 protected:
  PrintSurface() = default;
  // The subclass reports a started document.
  void setOpen(bool open) { open_ = open; }
  void setErrorText(std::string text) { error_ = std::move(text); }

  // Width, ascent and descent (all >= 0, in page units) of an unturned string in `font`.
  struct Extent {
    double width = 0;
    double ascent = 0;
    double descent = 0;
  };
  virtual Extent measure(const std::optional<PrintFont>& font, std::string_view text) const = 0;
  virtual void paintText(PrintPoint at, std::string_view text) = 0;
  virtual void paintLine(PrintPoint from, PrintPoint to) = 0;
  virtual void paintBox(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) = 0;
  // A fill without outline; a surface that cannot leave the outline off draws the box.
  virtual void paintFill(PrintPoint lowerLeft, PrintPoint upperRight, int pattern) {
    paintBox(lowerLeft, upperRight, pattern);
  }
  virtual void paintPicture(const QImage& picture, PrintPoint lowerLeft, PrintPoint upperRight) = 0;
  virtual void fontChanged() {}
  virtual bool startNewPage() = 0;
  virtual bool finish() = 0;
  // Ends the document so that none of it comes out; the surfaces that keep nothing just end.
  virtual void abandon() { finish(); }

 private:
  bool open_ = false;
  std::string error_;
  std::optional<PrintFont> font_;
  TextDirection direction_;
  int pattern_ = kPatternNone;
  PrintPoint position_;
  std::array<KeptMargins, 2> kept_{};
};

// The text box of a string of the given extent turned into `direction` (exposed for tests).
TextBox turnedTextBox(double width, double ascent, double descent, TextDirection direction);

}  // namespace vt
