#pragma once
// What a click on a column header of a view of several columns (the week's days, the group's
// members) does: the header's pop-up with the locations and the day's actions, the location chosen
// from it, the day locked, printed or cleared. One set of actions; each view says how its columns
// are reached.

#include <functional>

#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class ClickStatic;
class ColumnsView;
class ColumnSettings;
struct ColumnContext;
struct OfferedDay;
struct ScheduleColumn;

// The view as its header actions reach it.
struct ColumnHeaderView {
  QWidget* owner = nullptr;                   // the window the questions stand over
  ColumnsView* view = nullptr;                // shows a column's location, redraws the grid
  const ColumnSettings* settings = nullptr;   // which locations are locked
  std::function<ScheduleColumn*(int c)> column;
  std::function<const ColumnContext*(int c)> context;
  std::function<int()> cursorColumn;
  std::function<int(int c, int colour, bool all)> clearColumn;
  std::function<void(int c)> save;
  // Before a column's day is printed: the view makes that day, or that member, the current one.
  std::function<void(int c, const ScheduleColumn& col)> beforePrint;
  std::function<void(int browseColumn)> jumpToCell;
};

// SELECTLOCATION: column `header`'s (the cursor's without a header) day goes to `location`; when
// that changes the location lock, the free rows take the new lock's colour before the day is
// stored, so the stored day and the rows shown agree. From the header's pop-up, `offered` is the
// day the pop-up was built on: a day read again since is not changed (the user is told).
void selectColumnLocation(const ColumnHeaderView& v, ClickStatic* header, int location,
                          const OfferedDay* offered = nullptr);
// ALTHEADERACTION: 1 locks or unlocks the day, 2 prints the day, 2.5 its summary, 3 clears the
// whole day after the question; `offered` as above. The day cleared is the one the question was
// answered for.
void columnHeaderAction(const ColumnHeaderView& v, ClickStatic* header, double action,
                        const OfferedDay* offered = nullptr);
// CHANGELOCATION: the header's pop-up at `pos`, the cursor on the header's column meanwhile.
void columnHeaderMenu(const ColumnHeaderView& v, ClickStatic* header, Pos pos);

}  // namespace vt
