#pragma once
// What the find window keeps from one opening to the next during a run: the two switches, the
// cut-off date, whether the printed hits show dispositions, and the last search's client and hits
// and the days it could not read (the printout takes the searched code and name from here, not
// from the client table).
#include <optional>
#include <string>
#include <vector>

#include "search/find/find_appointment.h"

namespace vt {

struct SearchState {
  SearchSwitches switches;
  Date cutOff;                              // empty until the window first opens
  std::optional<bool> lPrintDispositions;   // none until the window first opens
  std::string searchedCode;                 // the last search's client code
  std::string searchedName;                 // its client's name, first name first
  std::vector<SearchHit> hits;              // the last search's hits, latest first
  std::vector<UnreadableDay> unreadable;    // the days it could not read, in the order met
};

// The run's one copy (GUI thread only).
SearchState& searchState();

// CHANGESEARCH's rule: box 1 ("Past Appts.") or 2 ("Future Appts.") was just clicked and the
// boxes now show `past` and `future`; unticking the only ticked box ticks the other one. Returns
// the switches the boxes show afterwards.
SearchSwitches changeSearch(int box, bool past, bool future);

// The hit list's caption for the switches.
std::string hitListCaption(const SearchSwitches& switches);

// The line of the hit list chosen at the start (0-based): the last hit dated `preselect`, or the
// first line when none is (or no date is given).
int preselectedHit(const std::vector<SearchHit>& hits, Date preselect);

}  // namespace vt
