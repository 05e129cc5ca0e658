#include "views/common/month_grid.h"

namespace vt {

Date BOW(Date d) { return d.isEmpty() ? d : d - (d.dow() - 1); }

MonthSheet monthSheet(Date anchor, Date selected) {
  MonthSheet sheet;
  sheet.monthStart = anchor.firstOfMonth();
  const int month = sheet.monthStart.month();
  Date d = BOW(sheet.monthStart);
  for (int n = 1; n <= kMonthCells; ++n, d = d + 1) {
    MonthCell& cell = sheet.cells[size_t(n - 1)];
    cell.date = d;
    cell.inMonth = d.month() == month;
    if (!cell.inMonth) {
      cell.colour = 8;
    } else if (d == selected) {
      cell.colour = 3;
      sheet.selected = n;
    } else {
      cell.colour = -3;
    }
  }
  return sheet;
}

bool moveSelection(MonthSheet& sheet, Date date) {
  if (sheet.selected == 0) return false;
  const Date current = sheet.cells[size_t(sheet.selected - 1)].date;
  if (date.month() != current.month() || date.year() != current.year()) return false;
  const int target = sheet.selected + int(date - current);
  sheet.cells[size_t(sheet.selected - 1)].colour = -3;
  sheet.selected = target;
  sheet.cells[size_t(target - 1)].colour = 3;
  return true;
}

int priorMonth(int month) { return month == 1 ? 12 : month - 1; }
int nextMonth(int month) { return month == 12 ? 1 : month + 1; }

std::string priorArrowTip(Date monthStart) { return "Move to " + monthName(priorMonth(monthStart.month())); }
std::string nextArrowTip(Date monthStart) { return "Move to " + monthName(nextMonth(monthStart.month())); }

PopUpItems monthPopUpItems(Date monthStart) {
  PopUpItems items;
  for (int m = 1; m <= 12; ++m) items.captions.push_back(monthName(m));
  items.ticked = monthStart.month();
  return items;
}

PopUpItems yearPopUpItems(Date monthStart) {
  PopUpItems items;
  const int y = monthStart.year();
  for (int j = y - 5; j <= y + 5; ++j) items.captions.push_back(std::to_string(j));
  items.ticked = 6;
  return items;
}

int monthMenuChange(Date monthStart, int item) { return item - monthStart.month(); }
int yearMenuChange(int item) { return (item - 6) * 12; }

}  // namespace vt
