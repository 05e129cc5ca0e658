#pragma once
// The printed hits of a search and the page heading they share with the report of clients
// without future appointments.
//
// The printout re-reads each hit's day record in the GUI thread's schedule work area and prints
// one line per entry of that day that mentions the searched code: weekday, date, start time,
// person and appointment type, with the entry's disposition below it when asked. The searched
// code and name come from the search run, never from wherever the client table stands.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "platform/print/print_surface.h"
#include "search/find/find_appointment.h"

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

// What one printout of hits prints.
struct SearchPrintout {
  std::string code;                 // the searched client's code
  std::string clientName;           // first name first: the title's "Appointments for " + name
  std::vector<SearchHit> hits;      // latest first
  bool printDispositions = false;
  int mode = 1;                     // `nSearchPrintMode`: 1 all, 2 after today, 3 before today
  Date today = Date::today();
};

// The lines of the printout on an open presentation space. The schedule work area's position is
// kept. A hit whose record has been retired since the search prints nothing.
void printSearchHits(PrintSurface& ps, tables::WorkArea& schedule, const SearchPrintout& out);

// The Print button's job: the last search's hits (searchState()) on a printer. `enable` switches
// the find window's four controls off for the run and on again after it, also when the printer
// dialog is cancelled.
void PRINTSEARCHRESULTS(const std::function<void(bool on)>& enable = {});

}  // namespace vt
