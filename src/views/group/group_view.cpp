// The group view's columns, headers, cursor and buttons: one schedule column per member of the
// active group for `Schedule_Date`, loaded and saved through the column core, with the member
// headers above them.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/lookups.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "print/print_job.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "views/common/navigation_rules.h"
#include "views/common/ui/button_strip.h"
#include "views/common/ui/column_window_build.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/group/group_rules.h"
#include "views/group/group_schedule.h"

namespace vt::group {

namespace {

// Keeps the group's columns, headers, titles and current person in step with two shared values:
// the active group number in the preferences and Schedule_Date in the current position. A button
// handler changes one of them first, then redraws the group name and calls LOADGROUPSCHEDULE,
// which stamps codes and date on the columns before the window core reloads them. Column and
// person numbers are 1-based, and a person number of 0 means nobody, whose name is the empty
// string.
std::string personName(int person) {
  const auto& persons = settings().aPersonList;
  return person >= 1 && person <= int(persons.size()) ? persons[size_t(person - 1)].name : std::string();
}

const std::vector<std::string>& activeCodes() {
  static const std::vector<std::string> none;
  const Settings& s = settings();
  // With no groups, a number of 1 or more fails the size test below, and callers get the static
  // empty list. It has to be static because a reference to it is returned.
  const int g = activeGroupIn(prefs().nActiveGroup, int(s.aGroupCodes.size()));
  return g <= int(s.aGroupCodes.size()) ? s.aGroupCodes[size_t(g - 1)] : none;
}

}  // namespace

GroupParts& parts() {
  static GroupParts* p = new GroupParts;  // lives until the process ends, as the window does
  return *p;
}

int personOf(int c) {
  const auto& numbers = parts().personNumber;
  // 0 also comes back for a column whose code is not in the person list, since
  // pointColumnsAtMembers stores 0 there. Callers must treat it as no person, not as an index.
  return c >= 1 && c <= int(numbers.size()) ? numbers[size_t(c - 1)] : 0;
}

std::string memberName(int c) { return personName(personOf(c)); }

void makeCursorMemberCurrent(int c) {
  const int p = personOf(c);
  const auto& persons = settings().aPersonList;
  // A column without a known person leaves the current person as it was. Otherwise name and code
  // are set from the same list entry, so they cannot name two people.
  if (p < 1 || p > int(persons.size())) return;
  currentPosition().Person_Name = persons[size_t(p - 1)].name;
  currentPosition().Person_Code = persons[size_t(p - 1)].code;
}

// ---- The group as its window core asks for it ----

void GroupParts::showTitle() {
  if (window) window->setWindowTitle(toQt(GROUPPAGETITLE()));
}

void GroupParts::showHeader(int c) {
  ClickStatic* header = headerOf(c);
  ScheduleColumn* col = column(c);
  if (!header || !col) return;
  const std::string name = memberName(c);
  const std::string location = LOCATIONNAME(col->location);
  const bool withLocation = vt::settings().lShowHeaderLocation;
  // The header gets both a caption built for locationLineSize and the plain text: name "A" at
  // location "B" gives "A (B)", or just "A" when locations are not shown in headers.
  showHeaderCaption(header, memberHeaderCaption(name, location, withLocation, locationLineSize),
                    withLocation ? name + " (" + location + ")" : name, memberHeaderTip(name));
  setReadableForeground(header, LOCATIONCOLOR(col->location));
  header->update();
}

void GroupParts::makeCurrent(int c, const ScheduleColumn&) { makeCursorMemberCurrent(c); }

// ---- Loading, saving, locations ----

void LOADGROUPSCHEDULE(int mode) {
  GroupParts& p = parts();
  const auto& codes = activeCodes();
  const Date date = currentPosition().Schedule_Date;
  // Both bounds are needed: with 4 columns in use and 3 codes, the fourth column keeps its old
  // code and date. The person numbers are not touched here, so a change of members has to go
  // through pointColumnsAtMembers.
  for (int c = 1; c <= p.columnsInUse && c <= int(codes.size()); ++c) {
    p.columns[size_t(c - 1)]->personCode = codes[size_t(c - 1)];
    p.columns[size_t(c - 1)]->date = date;
  }
  p.reload(mode);
}

int LOCKSTATUS() { return parts().LOCKSTATUS(parts().cursorColumn()); }

void SETLOCATION(int c, int person, int location) {
  GroupParts& p = parts();
  if (!p.column(c)) return;
  // The person goes in before the location, because showHeader takes the member's name from this
  // list.
  if (c <= int(p.personNumber.size())) p.personNumber[size_t(c - 1)] = person;
  p.SETLOCATION(c, location);
}

int COLUMNCOLOR(int c) {
  const ScheduleColumn* col = parts().column(c);
  return col ? col->columnColor() : 0;
}

std::vector<SlotRecord> DAYSCHEDULE(int c) { return parts().rowsOf(c); }

std::string GROUPPAGETITLE() {
  const Settings& s = settings();
  // Asking for the title also writes the adjusted group number back to the preferences, so later
  // readers see the number the title was made with.
  prefs().nActiveGroup = activeGroupIn(prefs().nActiveGroup, int(s.aGroupLabels.size()));
  return groupPageTitle(branding().System_Name, s.aGroupLabels, prefs().nActiveGroup, currentPosition().Schedule_Date);
}

std::string GROUPNAME() {
  const Settings& s = settings();
  prefs().nActiveGroup = activeGroupIn(prefs().nActiveGroup, int(s.aGroupLabels.size()));
  return groupName(s.aGroupLabels, prefs().nActiveGroup, s.lGroupHeaderDate, currentPosition().Schedule_Date);
}

void showGroupName() {
  if (QLabel* label = parts().buttons.title) setStaticText(label, groupNameLabelText(GROUPNAME()));
}

void SETCOLUMNHEADER(int c) {
  const GroupParts& p = parts();
  // The widths are read from the parts at this moment, so a caller that changes them must do so
  // before placing headers, as SELECTGROUP does.
  placeColumnHeader(p.headers, c, p.timeColumnWidth, p.columnWidth);
}

// ---- The cursor ----

bool OKTOMOVE(int direction) {
  GroupParts& p = parts();
  const int c = p.cursorColumn();
  ScheduleColumn* col = p.column(c);
  if (!col) return false;
  // Lock states 0 and 1 pass; anything higher refuses with a sound.
  if (p.LOCKSTATUS(c) > 1) {
    CLINK();
    return false;
  }
  // 2 is up and 4 is down, handed to the shared rule as 1 and 2. Sideways directions are refused,
  // since a neighbouring column is another member, not another day.
  if (direction != 2 && direction != 4) return false;
  // A locked location keeps new client bookings out, not the entries already on the day: the
  // group moves and stretches them there.
  return mayMoveEntry(*col, p.settings, p.cursorRow(), direction == 2 ? 1 : 2, false);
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
  // The search can change the current date and person, so they are kept here and put back when the
  // person found belongs to no group.
  const Date keptDate = pos.Schedule_Date;
  const std::string keptCode = pos.Person_Code;
  const std::string keptName = pos.Person_Name;
  // The string is both the search's input and, through the pointer, its result. It is this
  // function's own copy, so the caller's key stays unchanged.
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
  // SELECTGROUP compares with the active group itself, so the preference must not be changed
  // before the call. With the same group and the same date neither branch runs, and only the
  // cursor moves.
  if (place.group != prefs().nActiveGroup) {
    SELECTGROUP(place.group);
    showGroupName();
    LOADGROUPSCHEDULE(1);
  }
  else if (pos.Schedule_Date != keptDate) {
    showGroupName();
    LOADGROUPSCHEDULE(1);
  }
  // The client's row is looked up after the loads, so that it refers to the day now in the column.
  p.JUMPTOAPPT(place.column, p.CLIENTSLOT(clientCode, place.column));
  DING();
}

// The print button's right press: the printing indicator for a while, on a timer, so that the
// window keeps working meanwhile; a second press while it shows starts the while again.
void previewPrinting(ClickStatic* button) {
  // The button owns the timer and deletes it with itself; the QPointer then turns null, and the
  // next press makes a new one.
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
  CurrentPosition& pos = currentPosition();
  // The lambda answers true for an id it has dealt with, even when it only clinked, and false for
  // ids that are not the group's own.
  runViewButton(parts(), button, [&](int id) {
    switch (id) {
      case 207: prefs().nCurrentView = 2; return true;
      case 206:
      case 208:
        // Id 206 steps by -1 and 208 by +1. The date must be stored before the next two calls, as
        // both read it.
        pos.Schedule_Date = NEXTWORKDATE(id == 206 ? -1 : 1);
        showGroupName();
        LOADGROUPSCHEDULE(1);
        return true;
      case 220:
        if (pos.Schedule_Date == Date::today()) {
          CLINK();
          return true;
        }
        pos.Schedule_Date = Date::today();
        showGroupName();
        LOADGROUPSCHEDULE(0);
        return true;
      case 216: findAndJump(button, clientCode); return true;
      case 211: printGroup(); return true;
      default: return false;
    }
  });
}

void GROUPRBUTTONMANAGER(ClickStatic* button, Pos) {
  // Without a button the id is 0, which matches no branch.
  const int id = button ? int(button->cargo) : 0;
  if (id == 206 || id == 208 || id == 220) {
    // The dialog works on a copy, so cancelling it leaves the shown date alone.
    Date picked = currentPosition().Schedule_Date;
    if (!GETNEWDATE(GroupWindow, picked, "Select New Schedule Date")) return;
    currentPosition().Schedule_Date = picked;
    showGroupName();
    LOADGROUPSCHEDULE(1);
    parts().focusBrowse();
  }
  else if (id == 211) {
    previewPrinting(button);
  }
  else if (id == 299 && keyboardStateOf(button->pressModifiers()) == kbd::kShift) {
    DEBUGONOFF();
  }
}

}  // namespace vt::group
