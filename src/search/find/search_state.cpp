#include "search/find/search_state.h"

namespace vt {

SearchState& searchState() {
  static SearchState state;
  return state;
}

SearchSwitches changeSearch(int box, bool past, bool future) {
  if (box == 1 && !past && !future) future = true;
  if (box == 2 && !future && !past) past = true;
  return {past, future};
}

std::string hitListCaption(const SearchSwitches& s) {
  if (s.past && s.future) return "All Appointments";
  if (s.past) return "Past Appointments";
  return "Future Appointments";
}

int preselectedHit(const std::vector<SearchHit>& hits, Date preselect) {
  if (preselect.isEmpty()) return 0;
  int chosen = 0;
  for (size_t i = 0; i < hits.size(); ++i)
    if (hits[i].date == preselect) chosen = int(i);
  return chosen;
}

}  // namespace vt
