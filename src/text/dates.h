#pragma once
// Dates and times as the program writes them for people: "Monday,  December 21, 2009", "1:05pm",
// the date of typed numbers under the current date format, the Sunday that begins a week.
//
// The date format and the two-digit-year epoch are the process-wide ones of core/date.h.

#include <optional>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt {

// "December 21, 2009"; with the day name "Monday,  December 21, 2009" (two blanks after the comma).
// The year is right-aligned in five characters. "" for the empty date.
std::string DATETOWORDS();
std::string DATETOWORDS(Date d, bool dayName = false);

// A time of day "hh:mm:ss" (24-hour clock) on the 12-hour clock: "1:05pm", "12:00pm", "12:30am".
// Without an argument, the current time.
std::string AMPM();
std::string AMPM(std::string_view time);

// The date of month, day and year in the current date format's order, as if typed; a year below
// 100 falls into the date epoch. The empty date when there is no such day.
Date NUMTODATE(int month, int day, int year);

// The date in the current date format; `empty` (default "") for the empty date.
std::string DATEFIELD(Date d, std::string_view empty = {});

// The four-digit-year setting as it was before the call; switched to `on` when one is given.
bool SETCENTURY(std::optional<bool> on = std::nullopt);

// The first date reached from `d` in steps of `step` days that is a Sunday; `d` itself when it is
// one. With the default step, the Sunday that begins d's week (weeks run Sunday to Saturday). The
// empty date for the empty date, and for a step of a whole number of weeks from a day that is not a
// Sunday (no step would ever reach one).
Date MONDAY(Date d, int step = -1);

}  // namespace vt
