#pragma once
// The printed week: the week the week view shows for one person on a landscape sheet, a column per
// shown day, every entry a box over its rows, carried over from page to page (schedule_sheet.h).
//
// A run prints value copies of the week's day columns taken when it starts; each column carries
// its day (`date`) and its header's state (`location`, `locationLocked`, `dayLocked`), so a
// refresh of the view during the run cannot change what prints.

#include <functional>
#include <string>

#include "core/date.h"
#include "print/schedule_sheet.h"

namespace vt {

// The week sheet's form of the schedule sheet.
SheetVariant weekSheetVariant();

// "Schedule of " + name + " for the Week Beginning " + the Sunday that begins the date's week.
std::string weekSheetTitle(const std::string& personName, Date scheduleDate);
// A day column's heading, lowest line first: the location's name, the date, the weekday.
std::vector<std::string> weekColumnHeading(const ScheduleColumn& column, const std::string& locationName);
// The facts of the shown person's week from the program's state: title, grid rows, time labels,
// headings, and now as the moment of printing.
SheetFacts weekSheetFacts(const SheetColumns& weeklyData);

// The week sheet laid out on an open presentation space.
void layWeeklySchedule(PrintSurface& ps, const FontTable& fonts, const SheetColumns& weeklyData,
                       const SheetFacts& facts, const Settings& s, const ClientLookup& clients);

// Prints the week: landscape, legal with `UseLegalPaper`; nothing and no sound when the printer
// dialog is cancelled, or when the grid has no rows or the week no days.
void PRINTWEEKLYSCHEDULE(SheetColumns weeklyData);

// The week view's shown day columns with their headers' state (Weekly_Data and aColumnHeaders);
// the week view installs it. The operation "PRINTWEEKLYSCHEDULE" prints what it gives.
std::function<SheetColumns()>& shownWeekColumns();

}  // namespace vt
