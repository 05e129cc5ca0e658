// The week sheet: its form of the schedule sheet, its texts and its print run.

#include "print/week_sheet.h"

#include "app/branding.h"
#include "app/services.h"
#include "data/lookups.h"
#include "data/time_grid.h"
#include "print/print_job.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"

namespace vt {

SheetVariant weekSheetVariant() {
  SheetVariant v;
  v.landscape = true;
  v.maxRows = 20;
  v.runsOverInset = 10;
  v.taskBoxNarrower = 0;
  v.nameLine = SheetVariant::NameLine::NameThenType;
  v.notesLeft = 20;
  v.notesRightInset = 20;
  v.cells = SheetCellForm{Centring::WholeNumber, 40, 20};
  return v;
}

std::string weekSheetTitle(const std::string& personName, Date scheduleDate) {
  return "Schedule of " + personName + " for the Week Beginning " + DATETOWORDS(MONDAY(scheduleDate));
}

std::vector<std::string> weekColumnHeading(const ScheduleColumn& column, const std::string& locationName) {
  return {locationName, column.date.isEmpty() ? std::string() : DTOC(column.date), CDOW(column.date)};
}

SheetFacts weekSheetFacts(const SheetColumns& weeklyData) {
  SheetFacts f;
  f.title = weekSheetTitle(currentPosition().Person_Name, currentPosition().Schedule_Date);
  f.systemName = branding().System_Name;
  f.lastRow = LastAppointment();
  const int first = FIRSTAPPOINTMENTSLOT();
  for (int r = 0; r < f.lastRow; ++r) f.timeLabels.push_back(TIMESLOT(first + r));
  for (const ScheduleColumn& c : weeklyData) f.headings.push_back(weekColumnHeading(c, LOCATIONNAME(c.location)));
  f.printedAt = DTOC(Date::today()) + " @ " + AMPM();
  return f;
}

void layWeeklySchedule(PrintSurface& ps, const FontTable& fonts, const SheetColumns& weeklyData,
                       const SheetFacts& facts, const Settings& s, const ClientLookup& clients) {
  laySchedule(ps, fonts, weekSheetVariant(), weeklyData, facts, s, clients);
}

void PRINTWEEKLYSCHEDULE(SheetColumns weeklyData) {
  const Settings& s = settings();
  const SheetFacts facts = weekSheetFacts(weeklyData);
  if (facts.lastRow < 1 || weeklyData.empty()) return;
  PrintJob job(weekSheetVariant().landscape, s.UseLegalPaper);
  if (!job) return;
  const FontTable fonts = LOADFONTS(*job);
  layWeeklySchedule(*job, fonts, weeklyData, facts, s, printClientLookup());
  if (!job.close()) return;
  DING();
  tellUnreadablePrinted(unreadableDaysOf(weeklyData));
}

std::function<SheetColumns()>& shownWeekColumns() {
  static std::function<SheetColumns()> source;
  return source;
}

}  // namespace vt
