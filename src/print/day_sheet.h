#pragma once
// The printed day: the day sheet (every entry of one person's day with what a receptionist needs
// at the desk) and the day summary (one line per entry with one telephone), with the page titles
// and the empty-day test they share.
//
// A run prints a copy of the column it is given, so a refresh of the view during the run cannot
// change what is printed. The layouts draw on any presentation space (tests use the recording
// surface); PRINTDAILYSCHEDULE and PRINTDAILYSUMMARY add the print job, the empty-day alert, the
// focus and the sound.

#include <string>
#include <vector>

#include "app/settings.h"
#include "core/date.h"
#include "platform/print/print_surface.h"
#include "print/report_fonts.h"
#include "print/sheet_cells.h"
#include "views/common/schedule_column.h"

namespace vt {

// What a day's printout shows besides its rows.
struct DayPrintFacts {
  std::string personName;   // Person_Name
  Date scheduleDate;        // Schedule_Date
  std::string locationName; // the location's name ("* Unknown *" outside the list)
  Date today;
  std::string systemName;   // System_Name
  std::vector<std::string> rowLabels;  // the grid's row labels (aTimePeriods)
};
// The facts of the shown person and day at a location position.
DayPrintFacts dayPrintFacts(int location);

// True when the column holds nothing to print (no keyed row; with `ShortSheets` on, breaks do not
// count); otherwise the number of the last row to print goes to `lastRow` (untouched when true).
bool NOAPPOINTMENTSSCHEDULED(const ScheduleColumn& column, int& lastRow, const Settings& s);

// Begins page `page` (a new device page from page 2 on): titles, date line, rules and footer.
// Returns the y of the page's first row.
int PAGETITLES(PrintSurface& ps, int page, const FontTable& fonts, const DayPrintFacts& f, const Settings& s);

// The alert of an empty day.
std::string noAppointmentsText(const DayPrintFacts& f);

// The layouts of rows 1 to lastRow on an open presentation space.
void layDailySchedule(PrintSurface& ps, const FontTable& fonts, const ScheduleColumn& column, int lastRow,
                      const DayPrintFacts& f, const Settings& s, const ClientLookup& clients);
void layDailySummary(PrintSurface& ps, const FontTable& fonts, const ScheduleColumn& column, int lastRow,
                     const DayPrintFacts& f, const Settings& s, const ClientLookup& clients);

// The printouts of a column at a location position (a place in the locations).
void PRINTDAILYSCHEDULE(int location, ScheduleColumn column);
void PRINTDAILYSUMMARY(int location, ScheduleColumn column);

}  // namespace vt
