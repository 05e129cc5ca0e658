#pragma once
// The pieces the printed schedule sheets and lists are made of: what kind an entry is, a task's
// title and description, a break's label, a time label, a telephone line, the booked-by line, the
// client behind a key, each drawing into a box of the page with the current y passed by
// reference; the page flow of the printed lists (a new page before an entry once y has fallen
// below 250, with the page's titles drawn as it begins); and the cell printers of the week and
// group sheets, which write an entry's text into the box the sheet drew for it.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "data/client_record.h"
#include "platform/print/print_surface.h"
#include "print/report_fonts.h"
#include "print/text_placement.h"
#include "views/common/schedule_column.h"

namespace vt {

// What a row holds, by its key: nothing, a task, a break or a client's appointment.
enum class RowKind { Free, Task, Break, Appointment };
RowKind rowKind(std::string_view key);

// A task's notes hold its title and description separated by character 247 (a run of separators
// counts as one).
inline constexpr char kTaskTextSeparator = '\xF7';
struct TaskText {
  std::string title;
  std::string description;
};
TaskText taskText(std::string_view notes);

// The label of the break a key names ("%Break" and its two-digit place in the breaks).
std::string breakLabelOfKey(std::string_view key, const Settings& s);

// The time label of a grid row: the first five characters of its row label (its start time).
std::string timeLabel(const std::vector<std::string>& rowLabels, int row);

// A telephone as printed: the number through its picture and the suffix (" (Work)"); empty when
// the number is blank.
std::string phoneLine(std::string_view number, std::string_view picture, std::string_view suffix);

// The telephones of a client in the order the printouts give them: business, home, cell, and in
// the long form the fax too, each through its picture with its label: " (Work)", " (Home)",
// " (Cell)", " (Fax)" in the long form, " (B)", " (H)", " (C)" in the short form of the schedule
// sheets. Blank numbers are left out.
enum class PhoneLabels { Long, Short };
enum class Phone { Business = 0, Home = 1, Cell = 2, Fax = 3 };
struct PhoneText {
  Phone phone;
  std::string text;
};
std::vector<PhoneText> phoneTexts(const ClientRecord& c, const Settings& s, PhoneLabels labels);

// The client behind an appointment key; nothing for a client not on file. The default reads the
// GUI thread's client table without changing its order; tests install their own.
using ClientLookup = std::function<std::optional<ClientRecord>(std::string_view clientId)>;
ClientLookup& printClientLookup();
void resetPrintClientLookup();

// Where a cell prints: its left x, top and bottom y, and width.
struct CellBox {
  int x = 0;
  int top = 0;
  int bottom = 0;
  int width = 0;
};

// Each prints at the box's left (plus the offset the sheet gives) on the line of y.
void printTimeLabel(PrintSurface& ps, const FontTable& fonts, const CellBox& box, std::string_view label, int y,
                    int font = 7);
// The title at y; with a description, "(Note: " + description + ")" wrapped at `wrapWidth`
// characters in font 10, the first line 25 below, the others 11 below the line before; y ends on
// the last line printed.
void printTaskText(PrintSurface& ps, const FontTable& fonts, const CellBox& box, const TaskText& task, int& y,
                   bool withDescription, size_t wrapWidth = 80);
// The telephone lines of a client ending at the box's right edge, one line below the other in
// font 8 with `gap` widening the line step, in the order work, home, cell, fax; y ends on the last
// line printed (unchanged when none). Returns how many lines were printed.
int printPhoneLines(PrintSurface& ps, const FontTable& fonts, const CellBox& box, const ClientRecord& c,
                    const Settings& s, int& y, int gap = -15, bool withFax = true);
// "Booked By " and the booked-by text ending at the box's right edge on y, in font 9.
void printBookedBy(PrintSurface& ps, const FontTable& fonts, const CellBox& box, std::string_view stamp,
                   const Settings& s, int y);

// ---- The cells of the week and group sheets ----
//
// A sheet prints value copies of its columns (a day or a member each) and hands its cell printers
// the column being printed (`nDay`, from 1) and the grid row of the entry's first row. The client
// of an appointment is found through the print's client look-up, never by the position of a
// table, and handed on to the telephones.

using SheetColumns = std::vector<ScheduleColumn>;
// The slot record at grid row `row` of column `column` (both from 1); a free row outside them.
const SlotRecord& sheetSlot(const SheetColumns& columns, int row, int column);

// The telephones of a column's appointment still to print: business, home, cell.
using PhoneFlags = std::array<bool, 3>;

// Where the week and group sheets place their cell texts differently.
struct SheetCellForm {
  Centring centring = Centring::WholeNumber;  // how the sheet centres texts
  int shortNameBelow = 40;                    // the short name once the full one is wider than width less this
  int descriptionRightInset = 20;             // a task's description ends this far inside the box
};

// The marks of the sheets, in font 14: the runs-over mark at the bottom right of a box whose item
// runs past the page, the carried-over mark opening the part of an item continued from a page before.
inline constexpr char kRunsOverMark = static_cast<char>(149);
inline constexpr char kCarriedOverMark = static_cast<char>(164);

// The client's name at {x + 15, y} in font 6, last name first; the short form ("Last, F.") when the
// full one is wider than the width less the form's margin. Neither is clipped. A key not on file
// prints an empty name. Returns the client found (for its telephones).
std::optional<ClientRecord> PRINTCLIENTNAME(const SheetColumns& columns, int row, int nDay, PrintSurface& ps,
                                            const FontTable& fonts, int width, int y, int x,
                                            const ClientLookup& clients, const SheetCellForm& form = {});
// An appointment's first line on the group sheet: the client's name at {x + 15, y} in font 6 and
// the appointment type ending at x + width - 20 in font 9, the full name when both fit in the width
// less 45, else the short name with the type; when neither fits with the type, the full name alone
// while it leaves 35, else the short name alone. Nothing is clipped; y is not changed. A key not
// on file prints an empty name and the type. Returns the client found (for its telephones).
std::optional<ClientRecord> PRINTNAMEANDTYPE(const SheetColumns& columns, int row, int nDay, PrintSurface& ps,
                                             const FontTable& fonts, int width, int y, int x,
                                             const ClientLookup& clients, const Settings& s,
                                             const SheetCellForm& form = {});
// With `Print_Phone_Numbers` on: the business, home and cell numbers still flagged, each one line
// (font 16's height + 5) further down at x + 20 in font 16 with " (B)", " (H)", " (C)", while the
// line stays at or above the box's bottom; a printed number's flag is cleared, so the part of the
// appointment on the next page prints only the rest. y ends on the last line printed.
void PRINTPHONENUMBERS(PhoneFlags& flags, PrintSurface& ps, int& y, int x, int bottom, const FontTable& fonts,
                       const std::optional<ClientRecord>& client, const Settings& s,
                       const SheetCellForm& form = {});
// A task's title 40 below y in font 6 at x + 20 (after the carried-over mark at x + 10, at x + 45,
// when continued); with `lPrintComments` on, its description as a paragraph in font 15 30 lower,
// 22 apart, the lowest line at the bottom + 10. y ends on the last line printed.
void PRINTTASKTEXT(PrintSurface& ps, std::string_view notes, int x, int& y, int bottom, int width,
                   const FontTable& fonts, bool continued, const Settings& s, const SheetCellForm& form = {});
// A break's label centred in its box in font 13 (the carried-over mark 40 below the top when
// continued). A key outside the breaks prints "* Unknown Break".
void PRINTCENTERBREAK(PrintSurface& ps, int x, int width, int top, int bottom, const SheetColumns& columns, int row,
                      int nDay, const FontTable& fonts, bool continued, const Settings& s,
                      const SheetCellForm& form = {});

// The page flow of a printed list: the current y, the page number, and the page start that draws a
// page's titles and returns the y of its first entry.
class PageFlow {
 public:
  explicit PageFlow(std::function<int(int page)> startPage, int newPageBelow = 250)
      : startPage_(std::move(startPage)), below_(newPageBelow) {}
  // Begins the next page when y has fallen below the limit (the first entry of a run always
  // does, y starting at 0). True when a page was begun.
  bool check() {
    if (y >= below_) return false;
    newPage();
    return true;
  }
  void newPage() {
    ++page;
    y = startPage_(page);
  }
  int y = 0;
  int page = 0;

 private:
  std::function<int(int page)> startPage_;
  int below_;
};

}  // namespace vt
