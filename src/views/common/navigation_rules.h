#pragma once
// Pure rules of moving through a schedule view, shared by the daily, week and group views: the next
// working day, the row of a client's entry, and the cursor moves that bring a whole entry into view.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"
#include "views/common/schedule_column.h"

namespace vt {

// The date `step` days on, then on in the same direction while its weekday (Sunday first) is not
// a working day. With no working day at all, the date one step on.
Date stepWorkingDay(Date from, int step, const std::array<bool, 7>& workingDays);

// The first row (1-based) whose key is exactly `key`; 1 when none is.
int clientSlot(const std::vector<SlotRecord>& rows, std::string_view key);

// The cursor moves that scroll an entry of `entryRows` rows fully into view once the cursor stands
// on its first row, on visible line `linePosition` of `lineCount`: on the last or the
// next-to-last line a move down over its other rows and back up; elsewhere none.
std::vector<int> revealMoves(int linePosition, int lineCount, int entryRows);

// MOVETOCURRENTHOUR's target: the first row whose hour is `hour` (hours by row, 1-based); 0 when
// none has it or the cursor already is on it.
int currentHourRow(const std::vector<int>& rowHours, int hour, int cursorRow);

// The first line of a location's name as a column header shows it, word-wrapped at lineSize
// characters, trailing blanks removed; empty when lineSize is below 1.
std::string headerLocationLine(const std::string& locationName, int lineSize);

}  // namespace vt
