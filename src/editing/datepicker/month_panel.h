#pragma once
// The month panel that the date picker and the daily view's month calendar show alike: a caption
// with the month and the year (a click jumps to today), seven weekday headers between two rules,
// 42 day cells in six weeks, the prior- and next-month arrows and the month and year buttons.
// Building it and showing a month sheet in it are here; what a click does is each owner's.

#include <functional>
#include <string>

#include "views/common/month_grid.h"

class QWidget;

namespace vt {

class ClickStatic;

struct MonthPanel {
  QWidget* panel = nullptr;
  ClickStatic* caption = nullptr;
  ClickStatic* days[kMonthCells] = {};
  ClickStatic* prior = nullptr;
  ClickStatic* next = nullptr;
  ClickStatic* oSelectMonthButton = nullptr;
  ClickStatic* oSelectYearButton = nullptr;
};

// Where one owner's panel differs from the other's.
struct MonthPanelLook {
  std::string captionName;      // the caption's object name
  std::string dayName;          // the day cells' object names, before the cell's number
  int captionHeight = 25;       // the caption's recessed frame
  int ruleColour = 1;           // the two rules
  // The owner's hover memory: every control that ends a highlight when the mouse moves on it.
  std::function<void(QWidget*)> watch;
};

// Builds the controls inside `panel` (a 199 x 249 raised box) and returns them with it. The
// caption, arrows and buttons get their looks and hover senses; their clicks are the owner's.
MonthPanel buildMonthPanel(QWidget* panel, const MonthPanelLook& look);

// Shows `sheet`: the caption, every day cell's number, plain frame, colour and hover sense, the
// arrows' tips and the month and year buttons. Each cell of the shown month is handed to `pickable`
// (with its number, 1 to 42) to be made clickable; the cells of other months lose their click.
void showMonthSheet(MonthPanel& p, const MonthSheet& sheet,
                    const std::function<void(ClickStatic* cell, int n)>& pickable);

}  // namespace vt
