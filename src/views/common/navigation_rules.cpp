/*
 * Stateless answers to navigation questions: the functions work only from their arguments and
 * return a date, a row, relative moves or text, leaving it to the caller to apply them.
 */
#include "views/common/navigation_rules.h"

#include <algorithm>

#include "core/xstring.h"

namespace vt {

Date stepWorkingDay(Date from, int step, const std::array<bool, 7>& workingDays) {
  if (step == 0 || from.isEmpty()) return from;
  // With no working day in the week the loop below would never end, so it is skipped then.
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

int currentHourRow(const std::vector<int>& rowHours, int hour, int cursorRow) {
  for (size_t i = 0; i < rowHours.size(); ++i)
    if (rowHours[i] == hour) return int(i) + 1 == cursorRow ? 0 : int(i) + 1;
  return 0;
}

std::string headerLocationLine(const std::string& locationName, int lineSize) {
  if (lineSize <= 0) return {};
  std::string line = locationName;
  if (int(line.size()) > lineSize) {
    // Searching from index lineSize keeps a word that exactly fills the line: "North Clinic" at 5
    // gives "North". With no usable blank the text is cut at lineSize.
    const size_t cut = line.rfind(' ', size_t(lineSize));
    line = line.substr(0, cut == std::string::npos || cut == 0 ? size_t(lineSize) : cut);
  }
  return RTrim(line);
}

}  // namespace vt
