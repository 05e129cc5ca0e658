#pragma once
// The time grid: a schedule day as a list of rows of `Schedule_Interval` minutes from `Day_Start`
// to `Day_End`, the row labels of the time column and the printouts, and the conversions between
// minutes, periods, rows and clock texts.
//
// Times are minutes after midnight of the schedule date, 0 to 2160 (a day may run on to noon of
// the next day). Period p covers the minutes p * interval up to (p + 1) * interval; the grid rows
// are the periods that start at or after `Day_Start`, before `Day_End` and before minute 2160.
// Row r starts at minute `Day_Start` + (r - 1) * interval.
//
// The operations read the installed settings at the moment of the call and keep no state; the
// row table and the row count are built once at start (buildTimeGrid) and read everywhere after.

#include <string>
#include <vector>

#include "data/colour_pair.h"

namespace vt {

// One grid row (`aTimePeriods` entry).
struct TimePeriod {
  std::string label;            // 1: TIMESLOT of the row's period
  ColourPair colors{9, -2};     // 2: the same for every row
  int hour = 0;                 // 3: the row's start minute / 60, 0 to 35
};

inline constexpr int kGridEndMinute = 2160;

// The row table for the settings' day, in `interval` minutes (the program always passes
// `Schedule_Interval`; the labels count periods in `Schedule_Interval` whatever is passed).
std::vector<TimePeriod> TIMEPERIODS(int interval);
// The label of period p: "hh:mm - hh:mm am" or "... pm", the suffix following the row's end.
std::string TIMESLOT(int period);
// Minutes as a 12-hour clock text "hh:mm" (0, 720, 1440 and 2160 read "12:00").
std::string CLOCKTIME(int minutes);
// The grid row of a start minute, unrounded: whole for a minute on the grid, with a fraction
// between row starts, below 1 before the grid and above the row count after it.
// (The name in parentheses: Qt defines a SLOT macro, and GUI code includes this header too.)
double(SLOT)(double minute);
// The period of the first grid row in `interval` minutes (0 or less: `Schedule_Interval`); 0
// when the grid has no row. A grid that begins at midnight answers period 0, its true first row.
int FIRSTAPPOINTMENTSLOT(int interval = 0);

// The process-wide row table and row count, built from the installed settings by the daily
// view's set-up (and by tests); empty until then.
void buildTimeGrid();
const std::vector<TimePeriod>& aTimePeriods();
int LastAppointment();

}  // namespace vt
