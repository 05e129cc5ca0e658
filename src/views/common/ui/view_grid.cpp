/*
 * Builds and keeps in shape the widgets of a schedule grid: the browse columns that read time
 * labels and schedule rows, the header strip over them, the scroll marks and a column header's
 * pop-up model. The paint callbacks look their data up by row number, counted from 1, so the
 * widgets hold no copy of the schedule. The headers know the columns only through the widths
 * passed in, so a new column width has to reach placeColumnHeader and resizeTimeHeader too.
 * Positions count from the parent's lower-left corner, with y growing upward.
 */
#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/view_grid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <algorithm>

#include "core/qt_text.h"
#include "core/xstring.h"
#include "platform/gui/browse.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/window_helpers.h"
#include "views/common/schedule_cursor.h"

namespace vt {

// Height and raise add up to the old browse height. A browse 400 high with 25 rows of 16 would
// need 402 pixels, so it keeps 24 rows: height 386, raise 14. Just one row is dropped, so the
// caller's count may exceed what fits by one at most. A row height of 0 or less leaves the browse
// as it is.
RowFit fitToWholeRows(int browseHeight, int rowHeight, int rows) {
  if (rowHeight <= 0) return {browseHeight, 0};
  int n = rows;
  if (n * rowHeight + 2 > browseHeight) n -= 1;
  const int height = std::max(0, n) * rowHeight + 2;
  return {height, browseHeight - height};
}

namespace {

// The cells of a grid column share one look, set apart by the colour callbacks.
class SlotColumn : public BrowseColumn {
 public:
  explicit SlotColumn(const char* name) { className = name; }
};

}  // namespace

std::unique_ptr<BrowseColumn> makeTimeColumn(int width, bool largeFont) {
  auto c = std::make_unique<BrowseColumn>();
  c->rowHeight = largeFont ? 24 : 16;
  if (largeFont) c->font = "12.ArialBold";
  c->dataFg = 9;
  c->dataBg = -2;
  c->hiliteFg = 3;
  c->hiliteBg = -2;
  c->width = width;
  c->data = [](int row) -> std::string {
    const auto& periods = aTimePeriods();
    // Rows count from 1 and the periods from 0; a row outside the grid shows an empty label
    // instead of reading past the list.
    return row >= 1 && row <= int(periods.size()) ? periods[size_t(row - 1)].label : std::string();
  };
  return c;
}

std::unique_ptr<BrowseColumn> makeSlotColumn(const char* className, int width, bool largeFont,
                                             const char* largeFontName,
                                             std::function<const ScheduleColumn*()> column) {
  auto c = std::make_unique<SlotColumn>(className);
  c->rowHeight = largeFont ? 24 : 16;
  if (largeFont) c->font = largeFontName;
  c->dataFg = 9;
  c->dataBg = 0;
  c->hiliteFg = 0;
  c->hiliteBg = 3;
  c->width = width;
  c->readableText = true;
  // Both callbacks keep their own copy of the column getter and call it anew for each cell. The
  // getter may return null and a reloaded column may be shorter, so pointer and range are checked
  // before the row is read.
  c->data = [column](int row) -> std::string {
    const ScheduleColumn* col = column();
    return col && row >= 1 && row <= int(col->rows.size()) ? col->rows[size_t(row - 1)].text : std::string();
  };
  c->colors = [column](int row) -> std::pair<long, long> {
    const ScheduleColumn* col = column();
    // Without a row to take the colours from, the answer is the pair 1 on 0, not the column's
    // default 9 on 0.
    if (!col || row < 1 || row > int(col->rows.size())) return {1, 0};
    const ColourPair pair = col->rows[size_t(row - 1)].colours;
    return {pair.fg, pair.bg};
  };
  return c;
}

// Rounds the visible rows up before fitting, which is what lets fitToWholeRows get by with
// dropping a single row. With 398 pixels of data area and rows of 16, (398 + 15) / 16 counts 25
// rows. As y is the lower edge, adding the raise while the height shrinks by the same amount keeps
// the top edge in place.
void ADJUSTBROWSERSIZE(QWidget*, Browse* browse) {
  if (!browse) return;
  const int h = browse->verticalHeader()->defaultSectionSize();
  const int frame = browse->height() - browse->viewport()->height();
  // The rows the data area shows at this size, the last one counted even when cut.
  const int rows = h > 0 ? (browse->height() - frame + h - 1) / h : 0;
  const RowFit fit = fitToWholeRows(browse->height(), h, rows);
  const Pos pos = currentPos(browse);
  setPosAndSize(browse, {pos.x, pos.y + fit.raise}, {browse->width(), fit.height});
}

// The browse's cargo is the number of the current row. Going to the top or bottom sets it
// directly, while a skip hands it to SKIPPER with the number of rows to move. LastAppointment is
// asked again at each call, so the end of the grid is not fixed when the browse is attached.
void attachScheduleRows(Browse* browse) {
  browse->skip = [](int n, Browse& b) { return SKIPPER(n, b.cargo); };
  browse->goTop = [](Browse& b) {
    b.cargo = 1;
    LASTMOTION(-1);
  };
  browse->goBottom = [](Browse& b) {
    b.cargo = LastAppointment();
    LASTMOTION(-1);
  };
  browse->lastPosition = [] { return LastAppointment(); };
}

// The look goes to the box around the control, not to the control itself, so a control without a
// parent is left alone.
void SETSTYLE(QWidget* control, int frameType) {
  if (!control || !control->parentWidget()) return;
  setFrameLook(control->parentWidget(), frameType);
  // Drawn with the next paint of the window, not at once: a week load restyles seven headers
  // and then the grid, and each header drawn on its own cost a fifth of the load.
  control->parentWidget()->update();
}

ScrollMarks ADDFRAMESPACER(QWidget* frame) {
  const int w = frame->width();
  const int h = frame->height();
  QWidget* box = makeStatic(frame, {w - 22, h - 58}, {15, 50}, st::kRaisedBox);
  box->setObjectName("oFrameSpacer");
  auto mark = [box](Pos pos, const char* name) {
    // The cast relies on makeStatic giving a QLabel for the text style; a different widget type
    // there would break both marks.
    auto* m = static_cast<QLabel*>(makeStatic(box, pos, {10, 15}, st::kText, " ", st::kCenter | st::kVCenter));
    m->setObjectName(name);
    setForeground(m, 10);
    setFontName(m, "9.ArialBold");
    return m;
  };
  // With y growing upward, the mark at 27 stands above the one at 2.
  return {mark({3, 27}, "oUpperScrollMark"), mark({3, 2}, "oLowerScrollMark")};
}

std::pair<std::string, std::string> scrollMarkTexts(int cargo, int rowPos, int rowCount, int lastRow) {
  // Rows above the page: cargo - rowPos; the page ends at that plus rowCount.
  return {cargo == rowPos ? " " : "*", lastRow - rowCount <= cargo - rowPos ? " " : "*"};
}

void showScrollMarks(const ScrollMarks& marks, const Browse& browse, int lastRow) {
  if (!marks.upper || !marks.lower) return;
  const auto [upper, lower] = scrollMarkTexts(browse.cargo, browse.rowPos(), browse.rowCount(), lastRow);
  setStaticText(marks.upper, upper);
  setStaticText(marks.lower, lower);
}

// Measures ever longer beginnings of the sample until one is too wide. At 10 pixels a character
// and a width of 105, the limit is 100, the 11th character is the first to pass it, and the result
// is 8. If the loop runs out, n is 82, hence the 79.
int locationLineSize(int width, const std::function<int(std::string_view text)>& textWidth) {
  static const std::string sample =
      "() AaaBbbCvcDddEeeFffGggHhhIiiJjjKkkLllMmmNnnOooPppQqqRrrSssTttUuuVvvWwwXxxYyyZzz";
  int n = 1;
  for (; n <= int(sample.size()); ++n)
    if (textWidth(std::string_view(sample).substr(0, size_t(n))) > width - 5) break;
  return n - 3;
}

int LOCATIONLINESIZE(int width) {
  const std::string name = SCREENFONT(5);
  // An unknown font name falls back to the application's font, so there is always something to
  // measure with.
  const QFont font = fontFromName(name).value_or(QApplication::font());
  const QFontMetrics metrics(font);
  return locationLineSize(width, [&metrics](std::string_view text) { return metrics.horizontalAdvance(toQt(text)); });
}

HeaderStrip makeHeaderStrip(QWidget* frame, int timeWidth, int columnWidth, int count, int headerHeight) {
  HeaderStrip strip;
  // Set on the frame before its children are made, since Qt passes a parent's font down to
  // children that have none of their own.
  if (auto font = fontFromName(SCREENFONT(5))) frame->setFont(*font);
  const int y = frame->height() - 58;
  QWidget* timeBox = makeStatic(frame, {6, y}, {timeWidth, 50}, st::kRaisedBox);
  timeBox->setObjectName("oTimeHeaderBox");
  strip.timeHeader = makeStatic(timeBox, {2, 7}, {timeWidth - 5, 30}, st::kText, "Time of\r\nAppointment",
                                st::kCenter | st::kWordBreak);
  strip.timeHeader->setObjectName("oTimeHeader");
  setForeground(strip.timeHeader, clr::kBlue);
  for (int i = 1; i <= count; ++i) {
    // With a time column of 100 and columns of 120, the third box starts at 6 + 100 + 2 x 120 =
    // 346. placeColumnHeader repeats this formula, so the two must change together.
    QWidget* box = makeStatic(frame, {6 + timeWidth + (i - 1) * columnWidth, y}, {columnWidth, 50}, st::kRaisedBox);
    box->setObjectName(QStringLiteral("oColumnHeaderBox%1").arg(i));
    auto* header = new ClickStatic(box, {3, 1}, {columnWidth - 5, headerHeight}, st::kText, {},
                                   st::kCenter | st::kVCenter | st::kWordBreak);
    header->setObjectName(QStringLiteral("oColumnHeader%1").arg(i));
    setBackground(header, -2);
    // The header carries its column number, counted from 1, while its place in strip.headers is
    // one less.
    header->cargo = i;
    strip.headers.push_back(header);
  }
  return strip;
}

// Moves the box and only resizes the text, whose position is relative to the box. A number without
// a header is ignored, and the box keeps its height above the frame's lower edge.
void placeColumnHeader(const HeaderStrip& strip, int i, int timeWidth, int columnWidth) {
  if (i < 1 || i > int(strip.headers.size())) return;
  ClickStatic* header = strip.headers[size_t(i - 1)];
  QWidget* box = header->parentWidget();
  setPosAndSize(box, {6 + timeWidth + (i - 1) * columnWidth, currentPos(box).y}, {columnWidth, 50});
  setPosAndSize(header, currentPos(header), {columnWidth - 5, currentSize(header).h});
  box->show();
}

void resizeTimeHeader(const HeaderStrip& strip, int timeWidth) {
  if (!strip.timeHeader) return;
  QWidget* box = strip.timeHeader->parentWidget();
  // Hidden while box and text take their new widths; the box ends up shown even if it was hidden
  // before.
  box->hide();
  setPosAndSize(box, currentPos(box), {timeWidth, 50});
  setPosAndSize(strip.timeHeader, currentPos(strip.timeHeader), {timeWidth - 5, currentSize(strip.timeHeader).h});
  box->show();
}

void showHeaderCaption(ClickStatic* header, const std::string& caption, const std::string& whole,
                       const std::string& tip) {
  if (!header) return;
  const QFontMetrics metrics(header->font());
  // The room for text is what the label's frame and its margin on both sides leave.
  const int width = header->contentsRect().width() - 2 * header->margin();
  QStringList lines = toQt(caption).split(QStringLiteral("\r\n"));
  bool cut = false;
  for (QString& line : lines) {
    if (metrics.horizontalAdvance(line) <= width) continue;
    line = metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
    cut = true;
  }
  // Plain text keeps Qt from reading a name that contains angle brackets as markup.
  header->setTextFormat(Qt::PlainText);
  header->setText(lines.join(QStringLiteral("\r\n")));
  // Compares the caption as passed in, with line breaks turned into spaces. "North" over "Office"
  // equals the whole "North Office" and leaves the tip alone, while "North" over "Off" puts the
  // whole name before it.
  cut = cut || StrTran(caption, "\r\n", " ") != whole;
  header->setHelpText(cut ? whole + "|" + tip : tip);
}

// A view-only user gets just the two printouts, even as an administrator. An administrator with
// three locations gets nine entries, two of them separators. The items hold copies of both
// callbacks, so whatever those refer to must live as long as the menu.
MenuModel headerMenuModel(const HeaderMenuFacts& f, const std::function<void(int location)>& selectLocation,
                          const std::function<void(double action)>& action) {
  using Kind = MenuItemModel::Kind;
  MenuModel m;
  auto item = [](std::string caption, std::function<void()> run, int attributes = 0) {
    return MenuItemModel{Kind::Action, std::move(caption), attributes, std::move(run), nullptr};
  };
  const MenuItemModel separator{Kind::Separator, {}, 0, {}, nullptr};
  if (!f.viewOnly) {
    // The position n is captured by value, so each item keeps its own number; a location outside
    // the list ticks none.
    for (size_t n = 1; n <= f.locations.size(); ++n)
      m.items.push_back(item(f.locations[n - 1], [selectLocation, n] { selectLocation(int(n)); },
                             CHECKITEMIF(int(n) == f.location)));
    m.items.push_back(separator);
    m.items.push_back(item("Lock Schedule Day", [action] { action(1); }, CHECKITEMIF(f.dayLocked)));
  }
  m.items.push_back(item("Print Daily Schedule", [action] { action(2); }));
  m.items.push_back(item("Print Daily Summary", [action] { action(2.5); }));
  if (f.administrator && !f.viewOnly) {
    m.items.push_back(separator);
    m.items.push_back(item("Clear Entire Day", [action] { action(3); }));
  }
  return m;
}

}  // namespace vt
