#include "views/common/navigation_rules.h"

#include <algorithm>

namespace vt {

Date stepWorkingDay(Date from, int step, const std::array<bool, 7>& workingDays) {
  if (step == 0 || from.isEmpty()) return from;
  const bool anyWorking = std::any_of(workingDays.begin(), workingDays.end(), [](bool b) { return b; });
  Date d = from + step;
  while (anyWorking && !workingDays[size_t(d.dow() - 1)]) d = d + step;
  return d;
}

int clientSlot(const std::vector<SlotRecord>& rows, std::string_view key) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].key == key) return int(i) + 1;
  return 1;
}

std::vector<int> revealMoves(int linePosition, int lineCount, int entryRows) {
  if (entryRows > 1 && linePosition >= lineCount - 1) return {entryRows - 1, -(entryRows - 1)};
  return {};
}

}  // namespace vt
