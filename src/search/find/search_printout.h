#pragma once
// The printed hits of a search and the page heading they share with the report of clients
// without future appointments.
//
// The printout re-reads each hit's day record in the GUI thread's schedule work area and prints
// one line per entry of that day that mentions the searched code: weekday, date, start time,
// person and appointment type, with the entry's disposition below it when asked. The searched
// code and name come from the search run, never from wherever the client table stands. The days
// the search could not read, and those the printout cannot read, are named after the hits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"
#include "platform/print/print_surface.h"
#include "search/find/find_appointment.h"

class QWidget;

namespace vt {

class FontTable;
namespace tables {
class WorkArea;
}

// Starts a page (a new one from the second on: `page` counts this printout's pages) and draws its
// heading and footing; returns the row value of the page's first line (the heading's base line
// less 65). The footing reads `today` in words and the page number.
int PRINTTITLES(PrintSurface& ps, const PaperSizes& size, const FontTable& fonts, int& page,
                const std::string& title, Date today = Date::today());

// Prints the lines that name `days` (which cannot be read) under the lines of `heading`, with
// Repair Databases as the cure, from the row value `row` on (a page starts where the row value is
// below the page break, as for every line of these printouts); returns the row value of the last.
int printDaysNotRead(PrintSurface& ps, const PaperSizes& size, const FontTable& fonts, int& page,
                     const std::string& title, Date today, int row, const std::vector<std::string>& heading,
                     const std::vector<UnreadableDay>& days);

// What one printout of hits prints.
struct SearchPrintout {
  std::string code;                 // the searched client's code
  std::string clientName;           // first name first: the title's "Appointments for " + name
  std::vector<SearchHit> hits;      // latest first
  bool printDispositions = false;
  int mode = 1;                     // `nSearchPrintMode`: 1 all, 2 after today, 3 before today
  Date today = Date::today();
  std::vector<UnreadableDay> notSearched;  // the days the search could not read
};

// The lines of the printout on an open presentation space. The schedule work area's position is
// kept. A hit whose record has been retired since the search prints nothing. The days not
// searched that the mode prints, and the hits' days that cannot be read now, are named after the
// hits; returns the latter (the printout's own finding, not yet told).
std::vector<UnreadableDay> printSearchHits(PrintSurface& ps, tables::WorkArea& schedule, const SearchPrintout& out);

// The Print button's job: the last search's hits (searchState()) on a printer. `enable` switches
// the find window's four controls off for the run and on again after it, also when the printer
// dialog is cancelled. A hit's day that cannot be read by then is told over `owner`.
void PRINTSEARCHRESULTS(QWidget* owner = nullptr, const std::function<void(bool on)>& enable = {});

}  // namespace vt
