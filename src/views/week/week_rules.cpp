#include "views/week/week_rules.h"

#include "core/xstring.h"
#include "views/common/navigation_rules.h"
#include "text/dates.h"

namespace vt::week {

std::vector<Date> WEEKDAYS(Date base, const std::array<bool, 7>& workingDays) {
  std::vector<Date> days;
  for (int i = 1; i <= 7; ++i)
    if (workingDays[size_t(i - 1)]) days.push_back(base + i);
  return days;
}

Date weekStartOf(Date date) { return date - date.dow(); }

int dayColumnOf(const std::vector<Date>& days, Date date) {
  for (size_t i = 0; i < days.size(); ++i)
    if (days[i] == date) return int(i) + 1;
  return 1;
}

std::vector<Date> changeWeekDates(Date weekStart, int step) {
  std::vector<Date> dates;
  for (int k = 1; k <= 8; ++k) dates.push_back(weekStart + long(k) * step + 1);
  return dates;
}

WeekLayout weekLayout(Size desktop, int dayCount, bool useLargeFonts, bool largeFontPref, bool debugging) {
  const ViewLayout l = viewLayout(desktop, useLargeFonts, debugging);
  const ColumnWidths w = splitColumns(columnRoom(l), timeColumnBase(largeFontPref), dayCount);
  return {l, w.column, w.timeColumn};
}

void fitTimeColumn(WeekLayout& l, int dayCount, int needed) {
  if (needed <= l.timeColWidth || dayCount < 1) return;
  const ColumnWidths w = splitColumns(columnRoom(l), needed, dayCount);
  l.dataColWidth = w.column;
  l.timeColWidth = w.timeColumn;
}

std::string weekTitle(const std::string& systemName, const std::string& personName, Date firstDay) {
  return "  " + systemName + ":  Schedule of " + personName + " for the Week Beginning " + DATETOWORDS(firstDay);
}

std::string dayHeaderCaption(Date day, const std::string& locationName, bool showLocation, int lineSize) {
  std::string caption = CDOW(day) + "\r\n" + DTOC(day);
  if (!showLocation) return caption;
  return caption + "\r\n" + headerLocationLine(locationName, lineSize);
}

std::string dayHeaderTip(Date day) {
  return "Right\xFA" "Click to Change " + CDOW(day) + "'s Location,|Lock the Day or Print Daily Schedule";
}

}  // namespace vt::week
