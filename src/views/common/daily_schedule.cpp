#include "views/common/daily_schedule.h"

#include <cstdio>
#include <cstdlib>

#include "app/process_events.h"
#include "app/settings.h"
#include "core/date.h"

namespace vt {

namespace {

struct Daily {
  ScheduleColumn* column = nullptr;
  ColumnContext context;
};

Daily& daily() {
  static Daily d;
  return d;
}

Daily& installed() {
  Daily& d = daily();
  if (!d.column) {
    std::fputs("The daily schedule is used before it was installed\n", stderr);
    std::abort();
  }
  return d;
}

}  // namespace

void installDailySchedule(ScheduleColumn* column, ColumnContext context) {
  daily().column = column;
  daily().context = std::move(context);
}

ScheduleColumn* dailyColumn() { return daily().column; }

const ColumnContext* dailyContext() { return daily().column ? &daily().context : nullptr; }

void LOADDAILYSCHEDULE(int mode, std::string_view stamp) {
  Daily& d = installed();
  // A load after a change of day or person, or on coming back to the view, shows the day the
  // program navigates by: the column never keeps a day of its own that a save or the next step
  // would go on from.
  if (mode == 0 || mode == 1 || mode == 4) {
    const CurrentPosition& shown = currentPosition();
    d.column->personCode = shown.Person_Code;
    d.column->date = shown.Schedule_Date;
    if (mode == 1) noteProcessEvent("day shown " + DTOS(shown.Schedule_Date));
  }
  loadColumn(*d.column, mode, stamp, d.context);
}

void LOADONEDAYSCHEDULE(int mode, std::string_view stamp) { LOADDAILYSCHEDULE(mode, stamp); }

StoreOutcome SAVEDAILYSCHEDULE() {
  Daily& d = installed();
  return saveColumn(*d.column, d.context);
}

int CLEARCOLUMN(std::optional<int> background, bool all) {
  Daily& d = installed();
  return clearColumn(*d.column, *d.context.settings, background.value_or(d.column->columnColor()), all);
}

int COLUMNCOLOR() { return installed().column->columnColor(); }

}  // namespace vt
