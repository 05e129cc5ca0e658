// The group view's columns, headers, cursor and buttons: one schedule column per member of the
// active group for `Schedule_Date`, loaded and saved through the column core, with the member
// headers above them.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/auto_refresh.h"
#include "data/lookups.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "print/day_sheet.h"
#include "print/print_job.h"
#include "ui/common/display.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/column_edit.h"
#include "views/common/navigation_rules.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/button_strip.h"
#include "views/common/ui/column_cursor.h"
#include "views/common/ui/column_header.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"
#include "views/group/group_rules.h"
#include "views/group/group_schedule.h"

namespace vt::group {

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

const ColumnContext& contextOf(int c) { return parts().allColumns[size_t(c - 1)].context; }

void focusBrowse() {
  if (Browse* b = parts().browse) b->setFocus();
}

std::string personName(int person) {
  const auto& persons = settings().aPersonList;
  return person >= 1 && person <= int(persons.size()) ? persons[size_t(person - 1)].name : std::string();
}

const std::vector<std::string>& activeCodes() {
  static const std::vector<std::string> none;
  const Settings& s = settings();
  const int g = activeGroupIn(prefs().nActiveGroup, int(s.aGroupCodes.size()));
  return g <= int(s.aGroupCodes.size()) ? s.aGroupCodes[size_t(g - 1)] : none;
}

}  // namespace

GroupParts& parts() {
  static GroupParts* p = new GroupParts;  // lives until the process ends, as the window does
  return *p;
}

std::vector<ViewColumn> memberColumns() {
  const GroupParts& p = parts();
  const size_t n = std::min(size_t(std::max(0, p.members)), p.allColumns.size());
  return {p.allColumns.begin(), p.allColumns.begin() + long(n)};
}

int cursorColumn() {
  Browse* b = parts().browse;
  const int c = b ? b->colPos - 1 : 1;
  return std::clamp(c, 1, std::max(1, parts().members));
}

int cursorRow() {
  Browse* b = parts().browse;
  return b ? b->cargo : 1;
}

ScheduleColumn* column(int c) {
  auto& columns = parts().columns;
  return c >= 1 && c <= parts().members && c <= int(columns.size()) ? columns[size_t(c - 1)].get() : nullptr;
}

const SlotRecord& cursorSlot() {
  static const SlotRecord empty;
  const auto& rows = rowsOf(cursorColumn());
  const int r = cursorRow();
  return r >= 1 && r <= int(rows.size()) ? rows[size_t(r - 1)] : empty;
}

bool ISSCHEDULED() { return isScheduledRow(cursorSlot()); }
bool ISAPPOINTMENT() { return isAppointmentRow(cursorSlot()); }
bool ISCLAIMED() { return cursorSlot().statusCode == std::string(1, '\xE8'); }

CursorFacts cursorFacts() {
  const SlotRecord& slot = cursorSlot();
  CursorFacts f;
  f.scheduled = ISSCHEDULED();
  f.appointment = ISAPPOINTMENT();
  f.claimed = ISCLAIMED();
  f.length = slot.length;
  f.lockState = LOCKSTATUS();
  return f;
}

int personOf(int c) {
  const auto& numbers = parts().personNumber;
  return c >= 1 && c <= int(numbers.size()) ? numbers[size_t(c - 1)] : 0;
}

void makeCursorMemberCurrent(int c) {
  const int p = personOf(c);
  const auto& persons = settings().aPersonList;
  if (p < 1 || p > int(persons.size())) return;
  currentPosition().Person_Name = persons[size_t(p - 1)].name;
  currentPosition().Person_Code = persons[size_t(p - 1)].code;
}

// ---- The group as the column core sees it ----

void GroupColumnsView::pauseRefresh() { AUTOREFRESHPAUSE(); }
void GroupColumnsView::resumeRefresh() { AUTOREFRESHRESUME(); }

void GroupColumnsView::setTitle() {
  if (GroupParts& p = parts(); p.window) p.window->setWindowTitle(toQt(GROUPPAGETITLE()));
}

void GroupColumnsView::redrawAll() {
  if (Browse* b = parts().browse) b->refreshAll();
}

// The rows under the cursor may now belong to another entry, or lie outside another day's hours.
void GroupColumnsView::redrawReadDays() {
  redrawAll();
  settleCursor(grid(), cursorColumn());
}

void GroupColumnsView::showLocation(int c) {
  GroupParts& p = parts();
  ClickStatic* header = headerOf(c);
  ScheduleColumn* col = column(c);
  if (!header || !col) return;
  const std::string name = personName(personOf(c));
  const std::string location = LOCATIONNAME(col->location);
  const bool withLocation = settings().lShowHeaderLocation;
  showHeaderCaption(header, memberHeaderCaption(name, location, withLocation, p.locationLineSize),
                    withLocation ? name + " (" + location + ")" : name, memberHeaderTip(name));
  setForeground(header, LOCATIONCOLOR(col->location));
  header->update();
}

void GroupColumnsView::showDayLock(int, bool) {}  // the header's pop-up reads the column itself

void GroupColumnsView::cue(Cue c) {
  switch (c) {
    case Cue::Clink: CLINK(); break;
    case Cue::Ding: DING(); break;
    case Cue::Cricket: CRICKET(); break;
  }
}

void GroupColumnsView::trace(const std::string& text, const std::string& colour) { DEBUG(text, colour); }

void GroupColumnsView::saveRefused(int, StoreOutcome, const std::string& text) {
  ALERTBOX(GroupWindow, text, 1004, "Whistle.Wav");
}

bool GroupColumnsView::isMinimized() { return GroupWindow && GroupWindow->isMinimized(); }

std::vector<ShownColumn> GroupColumnsView::shownColumns() {
  std::vector<ShownColumn> shown;
  for (const ViewColumn& c : memberColumns()) shown.push_back({c.column, c.context});
  return shown;
}

void GroupColumnsView::beginRefreshPass() { beginRefreshBatch(memberColumns()); }
void GroupColumnsView::endRefreshPass() { endRefreshBatch(memberColumns(), *this); }

// ---- Loading, saving, locations ----

void LOADGROUPSCHEDULE(int mode) {
  GroupParts& p = parts();
  const auto& codes = activeCodes();
  const Date date = currentPosition().Schedule_Date;
  for (int c = 1; c <= p.members && c <= int(codes.size()); ++c) {
    p.columns[size_t(c - 1)]->personCode = codes[size_t(c - 1)];
    p.columns[size_t(c - 1)]->date = date;
  }
  reloadColumns(memberColumns(), mode, p.view);
}

void SAVEDAILYSCHEDULE(int c) {
  if (ScheduleColumn* col = column(c)) saveColumn(*col, contextOf(c));
}

int LOCKSTATUS(int c) {
  const ScheduleColumn* col = column(c);
  return col ? columnLockStatus(*col) : 0;
}

int LOCKSTATUS() { return LOCKSTATUS(cursorColumn()); }

void SETLOCATION(int c, int person, int location) {
  ScheduleColumn* col = column(c);
  if (!col) return;
  if (c <= int(parts().personNumber.size())) parts().personNumber[size_t(c - 1)] = person;
  setColumnLocation(*col, parts().settings, location, true);
  parts().view.showLocation(c);
}

int COLUMNCOLOR(int c) {
  const ScheduleColumn* col = column(c);
  return col ? col->columnColor() : 0;
}

int CLEARCOLUMN(int c, int colour, bool all) {
  ScheduleColumn* col = column(c);
  return col ? clearColumn(*col, parts().settings, colour, all) : 1;
}

int CLEARCOLUMN(int c) { return CLEARCOLUMN(c, COLUMNCOLOR(c), true); }

std::vector<SlotRecord> DAYSCHEDULE(int c) { return rowsOf(c); }

std::string GROUPPAGETITLE() {
  const Settings& s = settings();
  prefs().nActiveGroup = activeGroupIn(prefs().nActiveGroup, int(s.aGroupLabels.size()));
  return groupPageTitle(branding().System_Name, s.aGroupLabels, prefs().nActiveGroup, currentPosition().Schedule_Date);
}

std::string GROUPNAME() {
  const Settings& s = settings();
  prefs().nActiveGroup = activeGroupIn(prefs().nActiveGroup, int(s.aGroupLabels.size()));
  return groupName(s.aGroupLabels, prefs().nActiveGroup, s.lGroupHeaderDate, currentPosition().Schedule_Date);
}

void showGroupName() {
  if (QLabel* label = parts().buttons.label) setStaticText(label, groupNameLabelText(GROUPNAME()));
}

namespace {

// The group as its column headers' actions reach it.
ColumnHeaderView headerView() {
  ColumnHeaderView v;
  v.owner = GroupWindow;
  v.view = &parts().view;
  v.settings = &parts().settings;
  v.column = [](int c) { return column(c); };
  v.cursorColumn = [] { return cursorColumn(); };
  v.clearColumn = [](int c, int colour, bool all) { return CLEARCOLUMN(c, colour, all); };
  v.save = [](int c) { SAVEDAILYSCHEDULE(c); };
  v.beforePrint = [](int c, const ScheduleColumn&) { makeCursorMemberCurrent(c); };
  v.jumpToCell = [](int browseColumn) { JUMPTOCELL(browseColumn); };
  return v;
}

}  // namespace

void SELECTLOCATION(ClickStatic* header, int location) { selectColumnLocation(headerView(), header, location); }

void ALTHEADERACTION(ClickStatic* header, double action) { columnHeaderAction(headerView(), header, action); }

void CHANGELOCATION(ClickStatic* header, Pos pos) { columnHeaderMenu(headerView(), header, pos); }

void SETCOLUMNHEADER(int c) {
  const GroupParts& p = parts();
  placeColumnHeader(p.headers, c, p.timeColumnWidth, p.columnWidth);
}

// ---- The cursor ----

void JUMPTOCELL(int browseColumn, int rowPos) { jumpToCell(grid(), browseColumn, rowPos); }

void JUMPTOAPPT(int c, int row) { jumpToEntry(grid(), c, row); }

int CLIENTSLOT(const std::string& key, int c) { return clientSlot(rowsOf(c), key); }

bool OFFICEHOURS(bool result) {
  officeHours(grid());
  return result;
}

bool SNAP_TO_START(int event, long mp1) { return snapToEntryStart(grid(), event, mp1); }

bool OKTOMOVE(int direction) {
  const int c = cursorColumn();
  ScheduleColumn* col = column(c);
  if (!col) return false;
  if (LOCKSTATUS(c) > 1) {
    CLINK();
    return false;
  }
  if (direction != 2 && direction != 4) return false;
  // A locked location keeps new client bookings out, not the entries already on the day: the
  // group moves and stretches them there.
  return mayMoveEntry(*col, parts().settings, cursorRow(), direction == 2 ? 1 : 2, false);
}

void MOVETOCURRENTHOUR(int hour) {
  std::vector<int> hours;
  for (const TimePeriod& t : aTimePeriods()) hours.push_back(t.hour);
  moveToHourRow(grid(), hours, hour);
}

Date NEXTWORKDATE(int step) { return stepWorkingDay(currentPosition().Schedule_Date, step, settings().Working_Days); }

// ---- Buttons ----

void printGroup() {
  if (!hasDailyOperation("PRINTGROUPSCHEDULE")) {
    DEBUG("Print Group Schedule: Not Available", "R+/N");
    CLINK();
  }
  runDailyOperation("PRINTGROUPSCHEDULE", {std::to_string(prefs().nActiveGroup)});
}

namespace {

// Find and jump: the search's hit shown in the group that holds its person.
void findAndJump(ClickStatic* button, std::string clientCode) {
  GroupParts& p = parts();
  CurrentPosition& pos = currentPosition();
  const Date keptDate = pos.Schedule_Date;
  const std::string keptCode = pos.Person_Code;
  const std::string keptName = pos.Person_Name;
  if (!runDailyOperation("FINDAPPOINTMENTS", {"GroupWindow", clientCode}, &clientCode)) {
    RAISEBUTTON(button);
    if (p.browse) p.browse->stabilize();
    return;
  }
  const GroupPlace place = groupOfPerson(settings().aGroupCodes, prefs().nActiveGroup, pos.Person_Code);
  if (!place.found) {
    RAISEBUTTON(button);
    WHISTLE();
    pos.Schedule_Date = keptDate;
    pos.Person_Code = keptCode;
    pos.Person_Name = keptName;
    return;
  }
  if (place.group != prefs().nActiveGroup) {
    SELECTGROUP(place.group);
    showGroupName();
    LOADGROUPSCHEDULE(1);
  }
  else if (pos.Schedule_Date != keptDate) {
    showGroupName();
    LOADGROUPSCHEDULE(1);
  }
  JUMPTOAPPT(place.column, CLIENTSLOT(clientCode, place.column));
  DING();
}

// The print button's right press: the printing indicator for a while, on a timer, so that the
// window keeps working meanwhile; a second press while it shows starts the while again.
void previewPrinting(ClickStatic* button) {
  static QPointer<QTimer> timer;
  CLICK();
  PRINTINGICON(true);
  if (!timer) {
    timer = new QTimer(button);
    timer->setObjectName("oPrintPreviewTimer");
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, [] { PRINTINGICON(false); });
  }
  timer->start(groupViewHooks().printPreviewMs);
}

}  // namespace

void GROUPBUTTONMANAGER(ClickStatic* button, std::string clientCode) {
  const int id = button ? int(button->cargo) : 0;
  CurrentPosition& pos = currentPosition();
  LOWERBUTTON(button);
  CLICK();
  const int c = cursorColumn();
  switch (id) {
    case 201: runViewOperationOrRefuse("EDITMANAGER", 3, c, "Edit"); break;
    case 202: runViewOperationOrRefuse("CLEARAPPOINTMENT", 3, c, "Clear"); break;
    case 204: UPDATECLIENTDATABASE(GroupWindow, false, ""); break;
    case 209: displaySlotSummary(GroupWindow, cursorSlot()); break;
    case 205: prefs().nCurrentView = 1; break;
    case 207: prefs().nCurrentView = 2; break;
    case 206:
    case 208:
      pos.Schedule_Date = NEXTWORKDATE(id == 206 ? -1 : 1);
      showGroupName();
      LOADGROUPSCHEDULE(1);
      break;
    case 220:
      if (pos.Schedule_Date == Date::today()) {
        CLINK();
        break;
      }
      pos.Schedule_Date = Date::today();
      showGroupName();
      LOADGROUPSCHEDULE(0);
      break;
    case 216: findAndJump(button, clientCode); break;
    case 211: printGroup(); break;
    case 123: runDailyOperation("TODOLIST", {"GroupWindow"}); break;
    case 210: SYSTEM_CONFIGURE(GroupWindow); break;
    case 299: SYSTEMQUIT(); break;
    default: break;
  }
  RAISEBUTTON(button);
  focusBrowse();
}

void GROUPRBUTTONMANAGER(ClickStatic* button, Pos) {
  const int id = button ? int(button->cargo) : 0;
  if (id == 206 || id == 208 || id == 220) {
    Date picked = currentPosition().Schedule_Date;
    if (!GETNEWDATE(GroupWindow, picked, "Select New Schedule Date")) return;
    currentPosition().Schedule_Date = picked;
    showGroupName();
    LOADGROUPSCHEDULE(1);
    focusBrowse();
  }
  else if (id == 211) {
    previewPrinting(button);
  }
  else if (id == 299 && keyboardStateOf(button->pressModifiers()) == kbd::kShift) {
    DEBUGONOFF();
  }
}

}  // namespace vt::group
