#pragma once
// The month sheet of a calendar: six weeks of seven days, Sunday first, starting at the Sunday on
// or before the first day of the shown month. Days of the shown month are plain (-3) or, for the
// selected date, pink (3); days of the neighbouring months are dark grey (8). The daily view's
// month calendar and the date picker draw their 42 day cells from this; no widgets in here.

#include <array>
#include <string>
#include <vector>

#include "core/date.h"

namespace vt {

inline constexpr int kMonthCells = 42;

// BOW: the Sunday on or before d.
Date BOW(Date d);

struct MonthCell {
  Date date;
  bool inMonth = false;  // the day belongs to the shown month (it can be clicked)
  int colour = 8;        // 3 the selected day, -3 another day of the month, 8 another month
};

struct MonthSheet {
  Date monthStart;                       // the first day of the shown month
  std::array<MonthCell, kMonthCells> cells;
  int selected = 0;                      // 1..42: the cell of the selected date; 0 when not shown
};

// The sheet of the month that holds `anchor`, with `selected` marked when the month holds it.
MonthSheet monthSheet(Date anchor, Date selected);

// The anchor moved by whole months; the day clamps to the target month's last day.
inline Date moveAnchor(Date anchor, int months) { return anchor.addMonths(months); }

// The sheet's selection moved to another date of the same month (the selection move); false and
// nothing changed when the sheet has no selection or the date lies in another month.
bool moveSelection(MonthSheet& sheet, Date date);

// The months before and after a month (December before January, January after December).
int priorMonth(int month);
int nextMonth(int month);

// The tips of the month arrows while the month of `monthStart` shows: "Move to " and the month
// before it (prior) or after it (next).
std::string priorArrowTip(Date monthStart);
std::string nextArrowTip(Date monthStart);

// The month and year pop-ups as they are built: captions and the ticked item (1-based). The month
// pop-up lists the twelve months with the shown one ticked, the year pop-up the shown year and
// five years either side. Item i of either moves the shown month by menuChange(...) months.
struct PopUpItems {
  std::vector<std::string> captions;
  int ticked = 0;
};
PopUpItems monthPopUpItems(Date monthStart);
PopUpItems yearPopUpItems(Date monthStart);
// The move of the shown month that item `item` of the month (or year) pop-up stands for.
int monthMenuChange(Date monthStart, int item);
int yearMenuChange(int item);

}  // namespace vt
