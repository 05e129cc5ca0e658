#pragma once
// The daily view's column and its loader and writer under the names the rest of the program
// calls. The daily view installs its column and context once at set-up (tests install their own).
// The column's person and date follow the shown person and date (`currentPosition()`): every load
// after a change of either takes them from there.

#include "views/common/column_loader.h"

#include <optional>
#include <string_view>

namespace vt {

void installDailySchedule(ScheduleColumn* column, ColumnContext context);
// The installed column (null before installation).
ScheduleColumn* dailyColumn();
// The context installed with it (null before installation).
const ColumnContext* dailyContext();

// Loads the shown day into the daily column (modes -1 to 5, see loadColumn); modes 0, 1 and 4
// first set the column's person and date to the shown ones.
void LOADDAILYSCHEDULE(int mode, std::string_view stamp = {});
// The entry point for callers outside the daily view (bulk removal: modes 1 and 5).
void LOADONEDAYSCHEDULE(int mode, std::string_view stamp = {});
// Packs and stores the daily column; the outcome says whether the day was stored.
StoreOutcome SAVEDAILYSCHEDULE();
// Resets rows of the daily column: background defaults to COLUMNCOLOR(), all to true.
int CLEARCOLUMN(std::optional<int> background = std::nullopt, bool all = true);
// The background of free rows of the daily column: -2 when its location or day is locked.
int COLUMNCOLOR();

}  // namespace vt
