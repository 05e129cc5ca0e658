#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/column_header.h"

#include "app/services.h"
#include "app/settings.h"
#include "platform/gui/click_static.h"
#include "platform/gui/menu.h"
#include "print/day_sheet.h"
#include "ui/common/sound_cues.h"
#include "views/common/column_loader.h"
#include "views/common/column_settings.h"
#include "views/common/schedule_column.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/view_grid.h"
#include "views/common/view_reload.h"

namespace vt {

namespace {

int columnOf(const ColumnHeaderView& v, const ClickStatic* header) {
  return header ? int(header->cargo) : v.cursorColumn();
}

// The column still shows the day that was offered; otherwise the user has been told and the day is
// shown as stored.
bool stillOfferedIn(const ColumnHeaderView& v, int c, ScheduleColumn& col, const OfferedDay& offered) {
  const ColumnContext* context = v.context ? v.context(c) : nullptr;
  return !context || stillOffered(offered, col, *context);
}

}  // namespace

void selectColumnLocation(const ColumnHeaderView& v, ClickStatic* header, int location, const OfferedDay* offered) {
  const int c = columnOf(v, header);
  ScheduleColumn* col = v.column(c);
  if (!col || (offered && !stillOfferedIn(v, c, *col, *offered))) return;
  col->location = location;
  v.view->showLocation(c);
  CLICK();
  const bool lockChanged = col->locationLocked != v.settings->locationLocked(location);
  if (lockChanged) {
    col->locationLocked = v.settings->locationLocked(location);
    v.clearColumn(c, col->columnColor(), false);
  }
  // A refused store shows the day as stored.
  v.save(c);
  if (lockChanged) v.view->redrawAll();
}

void columnHeaderAction(const ColumnHeaderView& v, ClickStatic* header, double action, const OfferedDay* offered) {
  const int c = columnOf(v, header);
  ScheduleColumn* col = v.column(c);
  CLICK();
  if (!col) return;
  const bool changes = action == 1 || action == 3;
  if (changes && offered && !stillOfferedIn(v, c, *col, *offered)) return;
  if (action == 1) {
    col->dayLocked = !col->dayLocked;
    v.clearColumn(c, col->columnColor(), false);
    v.save(c);
    v.view->redrawAll();
  } else if (action == 2 || action == 2.5) {
    v.beforePrint(c, *col);
    if (action == 2)
      PRINTDAILYSCHEDULE(col->location, *col);
    else
      PRINTDAILYSUMMARY(col->location, *col);
  } else if (action == 3) {
    // The day may be read again while the question is open: only the day it asked about is cleared.
    const OfferedDay asked(*col);
    if (!ISCONFIRMED(v.owner, "Are You Sure You Want to|Clear the Entire Day?")) return;
    if (!stillOfferedIn(v, c, *col, asked)) return;
    col->dayLocked = false;
    v.clearColumn(c, col->columnColor(), true);
    v.save(c);
    v.view->redrawAll();
    DING();
  }
}

void columnHeaderMenu(const ColumnHeaderView& v, ClickStatic* header, Pos pos) {
  const int c = int(header->cargo);
  const ScheduleColumn* col = v.column(c);
  if (!col) return;
  const Settings& s = settings();
  HeaderMenuFacts facts;
  for (const Location& l : s.aLocationList) facts.locations.push_back(l.name);
  facts.location = col->location;
  facts.dayLocked = col->dayLocked;
  facts.viewOnly = s.IsViewOnly;
  facts.administrator = s.IsSystemAdmin;
  // Its items change only the day it was built on.
  const OfferedDay offered(*col);
  const MenuModel model = headerMenuModel(
      facts, [&v, header, offered](int n) { selectColumnLocation(v, header, n, &offered); },
      [&v, header, offered](double a) { columnHeaderAction(v, header, a, &offered); });
  CLICK();
  SETSTYLE(header, 15);
  v.jumpToCell(c + 1);
  Menu menu;
  fillMenu(menu, model);
  menu.popUp(header, pos, 1);
  SETSTYLE(header, 14);
}

}  // namespace vt
