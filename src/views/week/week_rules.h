#pragma once
// The arithmetic of the week view, free of widgets: the shown working days of a week, the stepping
// between weeks, the week-jump dates, the window's and the grid's sizes, the title and the day
// headers' captions.

#include <array>
#include <string>
#include <vector>

#include "core/date.h"
#include "platform/gui/geometry.h"
#include "views/common/ui/view_layout.h"

namespace vt::week {

// WEEKDAYS: base + i for i = 1 to 7 (Sunday first) where that working day is on; the callers pass
// the day before the week's Sunday.
std::vector<Date> WEEKDAYS(Date base, const std::array<bool, 7>& workingDays);

// The day before the Sunday of the date's week (the date minus its weekday number, Sunday 1).
Date weekStartOf(Date date);

// The position (1-based) of the date among the shown days; 1 when it is not one of them.
int dayColumnOf(const std::vector<Date>& days, Date date);

// CHANGEWEEK's eight dates: the Sundays weekStart + k x step + 1, k = 1 to 8.
std::vector<Date> changeWeekDates(Date weekStart, int step);

// The sizes of SETUPWEEKLYVIEW, from the desktop's available area.
struct WeekLayout : ViewLayout {
  int dataColWidth;   // nDataColWidth
  int timeColWidth;   // nTimeColWidth
};
// largeFontPref is the user's preference lUseLargeFont (the columns' widths).
WeekLayout weekLayout(Size desktop, int dayCount, bool useLargeFonts, bool largeFontPref, bool debugging);

// The time column made wide enough for its labels (`needed` pixels, measured in its font), the day
// columns sharing what is left; nothing changes when the labels fit already.
void fitTimeColumn(WeekLayout& layout, int dayCount, int needed);

// SETWEEKWINDOWTITLE's title.
std::string weekTitle(const std::string& systemName, const std::string& personName, Date firstDay);

// A day header's caption: weekday, CR LF, the date and, when shown, CR LF and the first line of the
// location's name word-wrapped at lineSize characters, trailing blanks removed.
std::string dayHeaderCaption(Date day, const std::string& locationName, bool showLocation, int lineSize);

// A day header's tip.
std::string dayHeaderTip(Date day);

}  // namespace vt::week
