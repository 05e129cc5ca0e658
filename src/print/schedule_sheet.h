#pragma once
// The schedule sheets: a page with a time column on the left and one column per day (the week
// sheet) or per member (the group sheet), the time grid running down the page over as many pages
// as it needs. Every booked item of a column is one box over its rows, its text written by the
// cell printers (sheet_cells.h); an item that runs past a page's last row is resumed at the top of
// the next page; a closed column (its location or its day locked) is one box.
//
// One engine lays out both sheets; a `SheetVariant` says where they differ (orientation and rows
// per page, the runs-over mark's place, the task box, the appointment's first line and notes, the
// cell printers' form). The caller hands value copies of the columns, so nothing that changes the
// view during a run changes what prints, and the texts of the page (title, column headings, time
// labels) in `SheetFacts`. A column whose day could not be read is one grey box that says so; the
// other columns print as they are.
//
// Positions are 0.1 mm, y upwards; the bottom line of the grid is at y 75.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "data/day_reading.h"
#include "platform/print/print_surface.h"
#include "print/report_fonts.h"
#include "print/sheet_cells.h"

namespace vt {

struct SheetVariant {
  bool landscape = true;
  int maxRows = 20;          // rows on a page at most
  int runsOverInset = 10;    // the runs-over mark ends this far left of the box's right edge
  int taskBoxNarrower = 0;   // a task's box ends this much left of the column's right edge
  // An appointment's first line: the name with the type on the line below (week), or the name and
  // the type on one line as far as they fit (group).
  enum class NameLine { NameThenType, NameAndType };
  NameLine nameLine = NameLine::NameThenType;
  int notesLeft = 20;        // an appointment's notes paragraph from x + this
  int notesRightInset = 20;  // to x + C - this
  SheetCellForm cells;
};

// The geometry of a sheet on its paper: printable width PW, grid top Y0, rows a page N, pages P,
// row height H, the rows' top G (= 75 + N × H), header band height B (= Y0 - G), column width C and
// time column width Tw (never below 350; the last column ends at PW - 20).
struct SheetGeometry {
  static constexpr int kBottom = 75;
  int PW = 0, Y0 = 0, N = 0, P = 0, H = 0, G = 0, B = 0, C = 0, Tw = 0;
  int columns = 0;
  int lastRow = 0;  // the grid's rows (LastAppointment)

  // The top edge of row r (1 to N) of a page.
  int rowTop(int r) const { return kBottom + (N + 1 - r) * H; }
  // The left edge of column j (from 1); column n + 1's is the frame's right edge less 20.
  int columnLeft(int j) const { return 20 + Tw + (j - 1) * C; }
  // The grid row of row r of page p.
  int gridRow(int page, int r) const { return (page - 1) * N + r; }
  // The bottom of a box that runs from row r of page p over `rows` rows: the bottom line at most.
  int boxBottom(int r, int rows) const { return std::max(kBottom, rowTop(r) - rows * H); }
  // The bottom of a closed column on page p: the bottom line, or on a last page that the grid does
  // not fill, the bottom edge of the grid's last row.
  int closedBottom(int page) const {
    return gridRow(page, N) <= lastRow ? kBottom : kBottom + (P * N - lastRow) * H;
  }
};

// Nothing for a grid without rows or a sheet without columns (it has nothing to print).
std::optional<SheetGeometry> sheetGeometry(const PaperSizes& paper, int columns, int lastRow,
                                           const SheetVariant& variant);

// The texts of a sheet besides its entries.
struct SheetFacts {
  std::string title;
  std::string systemName;  // System_Name
  int lastRow = 0;         // the grid's rows (LastAppointment)
  // The time label of each grid row (TIMESLOT of the first row's period onwards).
  std::vector<std::string> timeLabels;
  // Per column its heading lines, the lowest first.
  std::vector<std::vector<std::string>> headings;
  // The date and time the sheet is printed: "12/20/2009 @ 2:35pm".
  std::string printedAt;
};

// The days of the columns that cannot be read (their places on the sheet say so), in column order.
std::vector<UnreadableDay> unreadableDaysOf(const SheetColumns& columns);
// Tells the days of a print that cannot be read, once for the print, over the active window; nothing
// when every day was read.
void tellUnreadablePrinted(const std::vector<UnreadableDay>& days);

// Lays out every page of the sheet on an open presentation space (a new page between pages).
void laySchedule(PrintSurface& ps, const FontTable& fonts, const SheetVariant& variant, const SheetColumns& columns,
                 const SheetFacts& facts, const Settings& s, const ClientLookup& clients);

}  // namespace vt
