#pragma once
// GETNEWDATE: the one date picker of the program. A small modal window shows a month as six weeks
// of seven days, Sunday first; the arrows move a month (a year with Ctrl held), the month and year
// labels open pop-ups, a click on the caption jumps to today and a click on a day of the shown
// month picks it and closes the window at once. Esc and the close box end it without a pick.
//
// A pick writes the day into the target: a date passed by reference, or a date entry field,
// which then gets the focus and a Tab key so that it is left as after a typed Tab (its check
// runs). A cancel leaves the target as it was. The result tells the two apart: true for a pick.
//
// Every picker of the run opens where the last one was closed (the first one centred on the
// desktop). An empty title becomes today's date in words.

#include <optional>
#include <string>

#include "core/date.h"
#include "platform/gui/geometry.h"
#include "editing/datepicker/month_panel.h"
#include "views/common/month_grid.h"

class QWidget;

namespace vt {

class ClickStatic;
class Dialog;
class SLEPic;

bool GETNEWDATE(QWidget* parent, SLEPic* field, const std::string& title = {});
bool GETNEWDATE(QWidget* parent, Date& target, const std::string& title = {});

// The open picker, for tests: its controls and state (nullptr when no picker is open).
struct DatePickerParts : MonthPanel {
  Dialog* window = nullptr;
  MonthSheet sheet;  // the shown month and the marked cell
  Date anchor;
  Date chosen;
  int nSelectionStatus = 0;
};
const DatePickerParts* openDatePicker();
// The text colour a day label shows now.
int datePickerCellColour(int cell);
// Carries out the choice of item `item` of the open picker's month or year pop-up.
void chooseDatePickerMonth(int item);
void chooseDatePickerYear(int item);
// The screen position the next picker opens at (empty until a picker was closed).
std::optional<Pos>& datePickerPosition();

}  // namespace vt
