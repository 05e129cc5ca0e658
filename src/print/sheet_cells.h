#pragma once
// The pieces the printed schedule sheets and lists are made of: what kind an entry is, a task's
// title and description, a break's label, a time label, a telephone line, the booked-by line, the
// client behind a key, each drawing into a box of the page with the current y passed by
// reference; and the page flow of the printed lists (a new page before an entry once y has
// fallen below 250, with the page's titles drawn as it begins).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "data/client_record.h"
#include "platform/print/print_surface.h"
#include "print/report_fonts.h"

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
