#pragma once
// The month calendar in the top right corner of the day panel: a caption with the month and the
// year (a click jumps to today), seven weekday headers, 42 day cells drawn from the month sheet
// (views/common/month_grid.h), the prior- and next-month arrows (Ctrl: a year) and the month and
// year buttons with their pop-ups. The arrows and pop-ups only browse; a click on another day of
// the shown month and the jump to today change the shown date and load the day. A day under the
// mouse gets a raised box and dark green, the arrows and buttons dark blue.
//
// MAKECALENDAR is called once by the daily set-up; UPDATECALENDARDATE and CALENDARHOME are also
// installed by name (daily_later.h) by installMonthCalendar.

#include <string>
#include <vector>

#include "core/date.h"
#include "editing/datepicker/month_panel.h"
#include "views/common/month_grid.h"

class QWidget;

namespace vt {

class ClickStatic;
class Menu;

void CALENDARHOME();
void installMonthCalendar();

// The calendar's controls and state, for tests (null members before MAKECALENDAR).
struct MonthCalendarParts : MonthPanel {
  MonthSheet sheet;  // the shown month, its cells and nSelectedButton
  Date anchor;       // dCalendarAnchor
};
const MonthCalendarParts& monthCalendar();

// Carries out the choice of item `item` of the month or year pop-up (what a pick does).
void chooseCalendarMonth(int item);
void chooseCalendarYear(int item);
// The text colour a day cell shows (3, -3, 8, or 12 under the mouse).
int cellColour(int cell);

void forgetMonthCalendar();

}  // namespace vt
