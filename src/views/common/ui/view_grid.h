#pragma once
// The parts of the week and group grids' frames that both views build alike: fitting the browse
// to whole rows, the pressed and released look of a framed control, the spacer at the right end of
// the header row with its two scroll marks, the characters of a location name a header line holds,
// and the header strip (a time header and one header per column over the browse's columns) with
// the pop-up model of a column header (locations, day lock, the day's printouts, clearing the day).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "views/common/ui/main_menu.h"

class QLabel;
class QWidget;

namespace vt {

class Browse;
class BrowseColumn;
class ClickStatic;
struct ScheduleColumn;

// ADJUSTBROWSERSIZE's rule: n rows of height h in a browse H high keep n x h + 2 pixels, one row
// fewer when that is more than H; the top edge stays, the bottom edge rises by what was removed.
struct RowFit {
  int height = 0;
  int raise = 0;
};
RowFit fitToWholeRows(int browseHeight, int rowHeight, int rows);
void ADJUSTBROWSERSIZE(QWidget* frame, Browse* browse);

// The time column of a week or group grid: the grid's time labels, colour 9 on -2, the cursor row's
// label 3 on -2; rows 16 high, 24 in "12.ArialBold" with large fonts.
std::unique_ptr<BrowseColumn> makeTimeColumn(int width, bool largeFont);
// A column of schedule rows (a week's day, a group's member): each cell the row's text in the row's
// colour pair, 9 on 0 by default, the cursor cell 0 on 3; `largeFontName` with large fonts. The
// column is asked for at every paint, so a column re-pointed or reloaded shows at once.
std::unique_ptr<BrowseColumn> makeSlotColumn(const char* className, int width, bool largeFont,
                                             const char* largeFontName,
                                             std::function<const ScheduleColumn*()> column);

// The row source of a schedule browse: the grid's rows 1 to LastAppointment, moved by SKIPPER.
void attachScheduleRows(Browse* browse);

// SETSTYLE: the control's parent frame takes the frame type (12 raised box, 13 sunken box, 14
// released, 15 pressed) and is drawn again with the window's next paint (once, however many
// controls of the window were restyled meanwhile).
void SETSTYLE(QWidget* control, int frameType);

// The two marks beside the header row: [0] shows "*" while rows are hidden above the page, [1]
// while rows are hidden below it.
struct ScrollMarks {
  QLabel* upper = nullptr;
  QLabel* lower = nullptr;
};
// ADDFRAMESPACER: the raised box 15 x 50 at {w - 22, h - 58} of the frame with the two marks.
ScrollMarks ADDFRAMESPACER(QWidget* frame);
// The marks' texts for the cursor row (cargo), its line on the page (1 the top), the page's lines
// and the grid's last row.
std::pair<std::string, std::string> scrollMarkTexts(int cargo, int rowPos, int rowCount, int lastRow);
void showScrollMarks(const ScrollMarks& marks, const Browse& browse, int lastRow);

// LOCATIONLINESIZE: the characters of a location name that fit a header of that width, measured
// over the sample text in the header font (SCREENFONT(5)): n - 3 for the first n whose width is
// more than width - 5; 79 when all 81 fit.
int LOCATIONLINESIZE(int width);
int locationLineSize(int width, const std::function<int(std::string_view text)>& textWidth);

// The header strip: the time header and `count` column headers over a grid whose time column is
// timeWidth and whose columns are columnWidth wide, the row 58 below the frame's top, 50 high.
struct HeaderStrip {
  QWidget* timeHeader = nullptr;
  std::vector<ClickStatic*> headers;  // the header texts; each one's parent is its box
};
HeaderStrip makeHeaderStrip(QWidget* frame, int timeWidth, int columnWidth, int count, int headerHeight);
// SETCOLUMNHEADER: header i's box (1-based) moved over its column, x = 6 + timeWidth + (i - 1) x
// columnWidth, columnWidth wide, its text as wide as the box allows, and shown.
void placeColumnHeader(const HeaderStrip& strip, int i, int timeWidth, int columnWidth);
// The time header's box and text at a new time-column width.
void resizeTimeHeader(const HeaderStrip& strip, int timeWidth);
// A column header's caption (lines parted by CR LF) and tip. A line wider than the header is cut
// at its end with an ellipsis, never on both sides as a centred text too wide for its box would
// be; when the header shows less than `whole` (a line cut here, or a location cut to the header's
// line size), `whole` leads the tip.
void showHeaderCaption(ClickStatic* header, const std::string& caption, const std::string& whole,
                       const std::string& tip);

// What a column header's pop-up is built from.
struct HeaderMenuFacts {
  std::vector<std::string> locations;  // the names, in list order
  int location = 1;                    // the column's location (ticked)
  bool dayLocked = false;
  bool viewOnly = false;
  bool administrator = false;
};
// CHANGELOCATION's items: the locations (SELECTLOCBLOCK), a separator, "Lock Schedule Day", for
// every user "Print Daily Schedule" and "Print Daily Summary", for an administrator a separator and
// "Clear Entire Day". selectLocation gets the location's position, action the header action (1 lock,
// 2 print the day, 2.5 print the summary, 3 clear the day).
MenuModel headerMenuModel(const HeaderMenuFacts& facts, const std::function<void(int location)>& selectLocation,
                          const std::function<void(double action)>& action);

}  // namespace vt
