// The day sheet's and day summary's print runs: empty-day alert, print job, focus and sound.

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "app/branding.h"
#include "app/services.h"
#include "data/lookups.h"
#include "data/time_grid.h"
#include "print/day_sheet.h"
#include "print/print_job.h"
#include "print/schedule_sheet.h"
#include "ui/common/sound_cues.h"

namespace vt {

namespace {

using Layout = void (*)(PrintSurface&, const FontTable&, const ScheduleColumn&, int, const DayPrintFacts&,
                        const Settings&, const ClientLookup&);

void printDay(int location, const ScheduleColumn& column, Layout layout) {
  QPointer<QWidget> focus = QApplication::focusWidget();
  auto giveFocusBack = [&] {
    if (focus) focus->setFocus();
  };
  const Settings& s = settings();
  // A day that cannot be read has nothing to print but that: the user is told, as a sheet of
  // several days tells it.
  if (column.unreadable) {
    tellUnreadablePrinted(unreadableDaysOf({column}));
    giveFocusBack();
    return;
  }
  const DayPrintFacts facts = dayPrintFacts(location);
  int lastRow = 0;
  if (NOAPPOINTMENTSSCHEDULED(column, lastRow, s)) {
    ALERTBOX(focus ? focus->window() : nullptr, noAppointmentsText(facts));
    giveFocusBack();
    return;
  }
  PrintJob job;
  if (!job) return;
  const FontTable fonts = LOADFONTS(*job);
  layout(*job, fonts, column, lastRow, facts, s, printClientLookup());
  const bool printed = job.close();
  giveFocusBack();
  if (printed) DING();
}

}  // namespace

DayPrintFacts dayPrintFacts(int location) {
  DayPrintFacts f;
  f.personName = currentPosition().Person_Name;
  f.scheduleDate = currentPosition().Schedule_Date;
  f.locationName = LOCATIONNAME(location);
  f.today = Date::today();
  f.systemName = branding().System_Name;
  for (const TimePeriod& t : aTimePeriods()) f.rowLabels.push_back(t.label);
  return f;
}

void PRINTDAILYSCHEDULE(int location, ScheduleColumn column) { printDay(location, column, layDailySchedule); }

void PRINTDAILYSUMMARY(int location, ScheduleColumn column) { printDay(location, column, layDailySummary); }

}  // namespace vt
