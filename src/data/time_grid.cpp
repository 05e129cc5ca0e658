#include "data/time_grid.h"

#include <cstdio>

#include "app/settings.h"

namespace vt {

namespace {

struct Grid {
  std::vector<TimePeriod> rows;
};

Grid& grid() {
  static Grid instance;
  return instance;
}

// The periods of `interval` minutes that make grid rows for the settings' day.
bool isGridPeriod(int period, int interval, const Settings& s) {
  const int start = period * interval;
  return start >= s.Day_Start && start < s.Day_End && start < kGridEndMinute;
}

int validInterval(int interval) {
  return interval > 0 ? interval : 20;
}

}  // namespace

std::vector<TimePeriod> TIMEPERIODS(int interval) {
  const Settings& s = settings();
  interval = validInterval(interval);
  std::vector<TimePeriod> rows;
  for (int p = 0; p < kGridEndMinute / interval; ++p) {
    if (!isGridPeriod(p, interval, s)) continue;
    rows.push_back({TIMESLOT(p), {9, -2}, p * interval / 60});
  }
  return rows;
}

std::string TIMESLOT(int period) {
  const int interval = validInterval(settings().Schedule_Interval);
  const int start = period * interval;
  const int end = (period + 1) * interval;
  // The suffix follows the row's end: noon to midnight reads pm, midnight to noon am, on either
  // day (the row that ends at noon of the next day reads pm, like the one that ends at noon).
  const char* suffix = end % 1440 >= 720 ? " pm" : " am";
  return CLOCKTIME(start) + " - " + CLOCKTIME(end) + suffix;
}

std::string CLOCKTIME(int m) {
  // A time outside the grid's range is read on the clock it would show (no negative hours).
  if (m < 0 || m > kGridEndMinute) m = ((m % 1440) + 1440) % 1440;
  if (m % 720 == 0)
    m = 720;
  else if (m < 60)
    m += 720;
  else if (m >= 1500)
    m -= 1440;
  else if (m >= 780)
    m -= 720;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", (m / 60) % 100, m % 60);
  return text;
}

double SLOT(double minute) {
  const Settings& s = settings();
  const int interval = validInterval(s.Schedule_Interval);
  return (minute - s.Day_Start + interval) / interval;
}

int FIRSTAPPOINTMENTSLOT(int interval) {
  const Settings& s = settings();
  interval = validInterval(interval > 0 ? interval : s.Schedule_Interval);
  for (int p = 0; p < kGridEndMinute / interval; ++p)
    if (isGridPeriod(p, interval, s)) return p;
  return 0;
}

void buildTimeGrid() {
  grid().rows = TIMEPERIODS(settings().Schedule_Interval);
}

const std::vector<TimePeriod>& aTimePeriods() { return grid().rows; }

int LastAppointment() { return static_cast<int>(grid().rows.size()); }

}  // namespace vt
