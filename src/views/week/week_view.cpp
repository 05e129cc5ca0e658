// The week view's columns, headers, cursor and buttons: one schedule column per working day of
// the shown week, loaded and saved through the column core, with the day headers above them.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include <QLabel>
#include <QMenu>
#include <algorithm>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "print/day_sheet.h"
#include "ui/common/display.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/day_record.h"
#include "views/common/navigation_rules.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/button_strip.h"
#include "views/common/ui/column_cursor.h"
#include "views/common/ui/column_header.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/week/week_rules.h"
#include "views/week/week_view.h"

namespace vt::week {

namespace {

ClickStatic* headerOf(int c) {
  const auto& headers = parts().headers.headers;
  return c >= 1 && c <= int(headers.size()) ? headers[size_t(c - 1)] : nullptr;
}

const std::vector<SlotRecord>& rowsOf(int c) {
  static const std::vector<SlotRecord> none;
  ScheduleColumn* col = column(c);
  return col ? col->rows : none;
}

ColumnGrid grid() { return {parts().browse, rowsOf, parts().settings.interval}; }

// An operation of a later part reached by its name: the clink and a trace while it is not there.
bool runOrRefuse(const char* name, const char* what, const OperationArgs& args = {}, std::string* inOut = nullptr) {
  const bool installed = hasDailyOperation(name);
  const bool result = runDailyOperation(name, args, inOut);
  if (!installed) {
    DEBUG(std::string(what) + ": Not Available", "R+/N");
    CLINK();
  }
  return result;
}

void focusBrowse() {
  if (Browse* b = parts().browse) b->setFocus();
}

}  // namespace

WeekParts& parts() {
  static WeekParts* p = new WeekParts;  // lives until the process ends, as the window does
  return *p;
}

int dayCount() { return int(parts().columns.size()); }

int cursorColumn() {
  Browse* b = parts().browse;
  const int c = b ? b->colPos - 1 : 1;
  return std::clamp(c, 1, std::max(1, dayCount()));
}

int cursorRow() {
  Browse* b = parts().browse;
  return b ? b->cargo : 1;
}

ScheduleColumn* column(int c) {
  auto& columns = parts().columns;
  return c >= 1 && c <= int(columns.size()) ? columns[size_t(c - 1)].get() : nullptr;
}

const ColumnContext* contextOf(int c) {
  auto& columns = parts().viewColumns;
  return c >= 1 && c <= int(columns.size()) ? &columns[size_t(c - 1)].context : nullptr;
}

const SlotRecord& cursorSlot() {
  static const SlotRecord empty;
  const auto& rows = rowsOf(cursorColumn());
  const int r = cursorRow();
  return r >= 1 && r <= int(rows.size()) ? rows[size_t(r - 1)] : empty;
}

CursorFacts cursorFacts() {
  const SlotRecord& slot = cursorSlot();
  CursorFacts f;
  f.scheduled = isScheduledRow(slot);
  f.appointment = isAppointmentRow(slot);
  f.claimed = slot.statusCode == std::string(1, '\xE8');
  f.length = slot.length;
  f.lockState = LOCKSTATUS(cursorColumn());
  return f;
}

// ---- The week as the column core sees it ----

void WeekColumnsView::pauseRefresh() { AUTOREFRESHPAUSE(); }
void WeekColumnsView::resumeRefresh() { AUTOREFRESHRESUME(); }
void WeekColumnsView::setTitle() { SETWEEKWINDOWTITLE(); }

void WeekColumnsView::redrawAll() {
  if (Browse* b = parts().browse) b->refreshAll();
}

// The rows under the cursor may now belong to another entry, or lie outside another day's hours.
void WeekColumnsView::redrawReadDays() {
  redrawAll();
  settleCursor(grid(), cursorColumn());
}

void WeekColumnsView::showLocation(int c) {
  WeekParts& p = parts();
  ClickStatic* header = headerOf(c);
  ScheduleColumn* col = column(c);
  if (!header || !col) return;
  const std::string location = LOCATIONNAME(col->location);
  const bool withLocation = settings().lShowHeaderLocation;
  const std::string caption = dayHeaderCaption(col->date, location, withLocation, p.locationLineSize);
  // The whole text: the location's name uncut.
  const std::string whole = StrTran(dayHeaderCaption(col->date, location, withLocation, int(location.size()) + 2),
                                    "\r\n", " ");
  showHeaderCaption(header, caption, whole, dayHeaderTip(col->date));
  setForeground(header, LOCATIONCOLOR(col->location));
  SETSTYLE(header, 14);
  header->update();
}

void WeekColumnsView::showDayLock(int, bool) {}  // the header's pop-up reads the column itself

void WeekColumnsView::cue(Cue c) {
  switch (c) {
    case Cue::Clink: CLINK(); break;
    case Cue::Ding: DING(); break;
    case Cue::Cricket: CRICKET(); break;
  }
}

void WeekColumnsView::trace(const std::string& text, const std::string& colour) { DEBUG(text, colour); }

void WeekColumnsView::saveRefused(int, StoreOutcome, const std::string& text) {
  ALERTBOX(WeekWindow, text, 1004, "Whistle.Wav");
}

bool WeekColumnsView::isMinimized() { return WeekWindow && WeekWindow->isMinimized(); }

std::vector<ShownColumn> WeekColumnsView::shownColumns() {
  std::vector<ShownColumn> shown;
  for (const ViewColumn& c : parts().viewColumns) shown.push_back({c.column, c.context});
  return shown;
}

void WeekColumnsView::beginRefreshPass() { beginRefreshBatch(parts().viewColumns); }
void WeekColumnsView::endRefreshPass() { endRefreshBatch(parts().viewColumns, *this); }

// ---- Loading, saving, locations ----

void LOADWEEKLYSCHEDULE(int mode) {
  WeekParts& p = parts();
  const std::string person = currentPosition().Person_Code;
  for (size_t c = 0; c < p.columns.size() && c < p.days.size(); ++c) {
    p.columns[c]->personCode = person;
    p.columns[c]->date = p.days[c];
  }
  reloadColumns(p.viewColumns, mode, p.view);
}

void SAVEDAILYSCHEDULE(int c) {
  ScheduleColumn* col = column(c);
  if (const ColumnContext* context = contextOf(c); col && context) saveColumn(*col, *context);
}

int LOCKSTATUS(int c) {
  const ScheduleColumn* col = column(c);
  return col ? columnLockStatus(*col) : 0;
}

void SETLOCATION(int c, int location) {
  ScheduleColumn* col = column(c);
  if (!col) return;
  setColumnLocation(*col, parts().settings, location, true);
  parts().view.showLocation(c);
}

int CLEARCOLUMN(int c, int colour, bool all) {
  ScheduleColumn* col = column(c);
  return col ? clearColumn(*col, parts().settings, colour, all) : 1;
}

int CLEARCOLUMN(int c) {
  ScheduleColumn* col = column(c);
  return col ? CLEARCOLUMN(c, col->columnColor(), true) : 1;
}

int LOCATIONOFTHEDAY(Date d) {
  const std::optional<std::string> text = parts().store.readDay(currentPosition().Person_Code, d);
  if (!text) return 1;
  const dayrec::DayRecord day = dayrec::parseDayRecord(*text);
  return day.hasLocation ? int(day.locationCode) : 1;
}

void SETWEEKWINDOWTITLE() {
  WeekParts& p = parts();
  const std::string& name = currentPosition().Person_Name;
  if (p.window && !p.days.empty()) p.window->setWindowTitle(toQt(weekTitle(branding().System_Name, name, p.days[0])));
  if (p.buttons.title) setStaticText(p.buttons.title, name);
}

void showWeek(Date weekStart) {
  WeekParts& p = parts();
  p.weekStart = weekStart;
  p.days = WEEKDAYS(weekStart, settings().Working_Days);
  LOADWEEKLYSCHEDULE(1);
}

void SELECTPERSON(int item) {
  const auto& persons = settings().aPersonList;
  if (item < 1 || item > int(persons.size())) return;
  const Person& person = persons[size_t(item - 1)];
  CurrentPosition& pos = currentPosition();
  if (person.code == pos.Person_Code) return;
  CLICK();
  pos.Person_Name = person.name;
  pos.Person_Code = person.code;
  UPDATEPERSONMENU();
  SETWEEKWINDOWTITLE();
  LOADWEEKLYSCHEDULE(1);
  if (Browse* b = parts().browse) {
    b->moveToTop();
    b->colPos = 2;
    b->stabilize();
    settleCursor(grid(), 1);
  }
}

namespace {

// The week as its column headers' actions reach it.
ColumnHeaderView headerView() {
  ColumnHeaderView v;
  v.owner = WeekWindow;
  v.view = &parts().view;
  v.settings = &parts().settings;
  v.column = [](int c) { return column(c); };
  v.cursorColumn = [] { return cursorColumn(); };
  v.clearColumn = [](int c, int colour, bool all) { return CLEARCOLUMN(c, colour, all); };
  v.save = [](int c) { SAVEDAILYSCHEDULE(c); };
  v.beforePrint = [](int, const ScheduleColumn& col) { currentPosition().Schedule_Date = col.date; };
  v.jumpToCell = [](int browseColumn) { JUMPTOCELL(browseColumn); };
  return v;
}

}  // namespace

void SELECTLOCATION(ClickStatic* header, int location) { selectColumnLocation(headerView(), header, location); }

void ALTHEADERACTION(ClickStatic* header, double action) { columnHeaderAction(headerView(), header, action); }

void CHANGELOCATION(ClickStatic* header, Pos pos) { columnHeaderMenu(headerView(), header, pos); }

// ---- The cursor ----

void JUMPTOCELL(int browseColumn, int rowPos) { jumpToCell(grid(), browseColumn, rowPos); }

void JUMPTOAPPT(int c, int row) { jumpToEntry(grid(), c, row); }

int CLIENTSLOT(const std::string& key, int c) { return clientSlot(rowsOf(c), key); }

bool OFFICEHOURS() {
  officeHours(grid());
  return true;
}

bool SNAP_TO_START(int event, long mp1) { return snapToEntryStart(grid(), event, mp1); }

void MOVETOCURRENTHOUR(int hour) {
  std::vector<int> hours;
  for (const TimePeriod& t : aTimePeriods()) hours.push_back(t.hour);
  moveToHourRow(grid(), hours, hour);
}

// ---- Week steps and buttons ----

void CHANGEWEEK(QWidget* button, Pos pos, int step) {
  CLICK();
  WeekParts& p = parts();
  Menu menu;
  menu.addItem(" Jump To", {}, DISABLEITEMIF(true));
  menu.addSeparator();
  const std::vector<Date> dates = changeWeekDates(p.weekStart, step);
  for (size_t k = 1; k <= dates.size(); ++k)
    menu.addItem(DTOC(dates[k - 1]), [k, step] {
      CLICK();
      const long days = long(k) * step;
      currentPosition().Schedule_Date = currentPosition().Schedule_Date + days;
      showWeek(parts().weekStart + days);
    });
  QObject::connect(menu.qmenu(), &QMenu::aboutToShow, menu.qmenu(), [] { CLICK(); });
  menu.popUp(button, pos, 1);
}

void WEEKBUTTONMANAGER(ClickStatic* button, std::string clientCode, Date date) {
  WeekParts& p = parts();
  const int id = button ? int(button->cargo) : 0;
  CurrentPosition& pos = currentPosition();
  const Date keptDate = pos.Schedule_Date;
  const std::string keptPerson = pos.Person_Code;
  if (date.isEmpty()) date = Date::today();
  LOWERBUTTON(button);
  CLICK();
  const int c = cursorColumn();
  switch (id) {
    case 201: runViewOperationOrRefuse("EDITMANAGER", 2, c, "Edit"); break;
    case 202: runViewOperationOrRefuse("CLEARAPPOINTMENT", 2, c, "Clear"); break;
    case 203: LOADWEEKLYSCHEDULE(3); break;
    case 204: UPDATECLIENTDATABASE(WeekWindow, false, ""); break;
    case 205: prefs().nCurrentView = 1; break;
    case 219: prefs().nCurrentView = 3; break;
    case 206:
    case 208: {
      const int step = id == 206 ? -7 : 7;
      pos.Schedule_Date = pos.Schedule_Date + step;
      showWeek(p.weekStart + step);
      break;
    }
    case 207: {
      const Date today = Date::today();
      if (p.weekStart == weekStartOf(today)) {
        CLINK();
        break;
      }
      pos.Schedule_Date = today;
      showWeek(weekStartOf(today));
      break;
    }
    case 209: displaySlotSummary(WeekWindow, cursorSlot()); break;
    case 210: SYSTEM_CONFIGURE(WeekWindow); break;
    case 211: runOrRefuse("PRINTWEEKLYSCHEDULE", "Print Weekly Schedule", {"Weekly_Data", "aColumnHeaders"}); break;
    case 216: {
      if (!runDailyOperation("FINDAPPOINTMENTS", {"WeekWindow", clientCode, DTOS(date)}, &clientCode)) {
        RAISEBUTTON(button);
        if (p.browse) p.browse->stabilize();
        focusBrowse();
        return;
      }
      if (pos.Schedule_Date != keptDate || pos.Person_Code != keptPerson) {
        UPDATEPERSONMENU();
        showWeek(weekStartOf(pos.Schedule_Date));
      }
      const int day = dayColumnOf(p.days, pos.Schedule_Date);
      JUMPTOAPPT(day, CLIENTSLOT(clientCode, day));
      DING();
      break;
    }
    case 123: runDailyOperation("TODOLIST", {"WeekWindow"}); break;
    case 299: SYSTEMQUIT(); break;
    default: break;
  }
  RAISEBUTTON(button);
  focusBrowse();
}

void WEEKRBUTTONMANAGER(ClickStatic* button, Pos pos) {
  WeekParts& p = parts();
  const int id = button ? int(button->cargo) : 0;
  if ((id == 206 || id == 208) && settings().nWeekCalendarMode == 2) {
    CHANGEWEEK(button, pos, id == 206 ? -7 : 7);
  }
  else if (id == 206 || id == 207 || id == 208) {
    CurrentPosition& shown = currentPosition();
    Date picked = shown.Schedule_Date;
    if (GETNEWDATE(WeekWindow, picked, "Select New Schedule Week")) {
      shown.Schedule_Date = picked;
      if (weekStartOf(picked) != p.weekStart) showWeek(weekStartOf(picked));
    }
  }
  else if (id == 299) {
    if (keyboardStateOf(button->pressModifiers()) == kbd::kShift) DEBUGONOFF();
    return;
  }
  else {
    return;
  }
  JUMPTOAPPT(dayColumnOf(p.days, currentPosition().Schedule_Date), 1);
  focusBrowse();
}

}  // namespace vt::week
