#pragma once
// What the week view's files share: the state the view keeps for the run (the window and its
// controls, the shown week, one schedule column per working day) and the operations they call on
// each other. Private to the week view.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "views/common/ui/column_window.h"

class QMenuBar;

namespace vt {

namespace week {

// The week's window: one column per working day of the shown week (all of them in use).
struct WeekParts final : ColumnWindow {
  WeekParts() : ColumnWindow(2, "Week") {}

  Date weekStart;          // dWeek_Start
  std::vector<Date> days;  // Week_Days

  void showTitle() override;  // SETWEEKWINDOWTITLE
  void showHeader(int c) override;
  void makeCurrent(int c, const ScheduleColumn& col) override;
};
WeekParts& parts();

// The week's operations by their names.
void LOADWEEKLYSCHEDULE(int mode);
int LOCATIONOFTHEDAY(Date d);
void SETWEEKWINDOWTITLE();
void SELECTPERSON(int item);
void CHANGEWEEK(QWidget* button, Pos pos, int step);
void WEEKBUTTONMANAGER(ClickStatic* button, std::string clientCode = "", Date date = Date());
void WEEKRBUTTONMANAGER(ClickStatic* button, Pos pos);
// Shows the week of `weekStart` (Week_Days recomputed) and loads it (mode 1).
void showWeek(Date weekStart);

// The week's edits (week_edits.cpp): installed as view 2 of the views' operations.
void installWeekEdits();
// OKTOMOVE(kind) of day column c: 1 to the previous day, 2 one row up, 3 to the next day, 4 one
// row down or longer. A locked day clinks and answers false.
bool OKTOMOVE(int c, int kind);
// MOVEAPPOINTMENTDAY(step): the cursor's entry to the previous (-1) or next (1) day column.
void MOVEAPPOINTMENTDAY(int c, int step);
// The week's own paste buffer, for the whole run.
PasteBuffer& weekPasteBuffer();

// The week's slot menu (week_slot_menu.cpp): the facts of the cursor's cell in day column c, the
// menu model built from them, SLOTOPTIONS of a right press (column 0: the time column; shift: the
// Shift key was held) and its installation as view 2's "SLOTOPTIONS".
MenuModel weekSlotMenu(int c);
void SLOTOPTIONS(Pos pos, int c, int clickedRow, bool shift);

// The set-up of the window (week_window.cpp): the browse column of day column c, its button
// maker and the one-time build.
std::unique_ptr<BrowseColumn> DAYCOLUMN(int c, int width, bool largeFont);
ClickStatic* MAKEWEEKBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize = std::nullopt);
void SETUPWEEKLYVIEW();
// The week's Print menu: the shared Print-menu builder with the week's flags.
MenuModel weekPrintMenuModel(const MenuFacts& f);

}  // namespace week
}  // namespace vt
