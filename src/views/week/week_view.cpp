// The week view's columns, headers, cursor and buttons: one schedule column per working day of
// the shown week, loaded and saved through the column core, with the day headers above them.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include <QLabel>
#include <QMenu>

#include "app/branding.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "editing/datepicker/get_new_date.h"
#include "platform/gui/colors.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/day_record.h"
#include "views/common/ui/button_strip.h"
#include "views/common/ui/column_window_build.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/week/week_rules.h"
#include "views/week/week_view.h"

namespace vt::week {

namespace {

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

}  // namespace

WeekParts& parts() {
  static WeekParts* p = new WeekParts;  // lives until the process ends, as the window does
  return *p;
}

void WeekParts::showTitle() { SETWEEKWINDOWTITLE(); }

void WeekParts::showHeader(int c) {
  ClickStatic* header = headerOf(c);
  ScheduleColumn* col = column(c);
  if (!header || !col) return;
  const std::string location = LOCATIONNAME(col->location);
  const bool withLocation = vt::settings().lShowHeaderLocation;
  const std::string caption = dayHeaderCaption(col->date, location, withLocation, locationLineSize);
  // The whole text: the location's name uncut.
  const std::string whole = StrTran(dayHeaderCaption(col->date, location, withLocation, int(location.size()) + 2),
                                    "\r\n", " ");
  showHeaderCaption(header, caption, whole, dayHeaderTip(col->date));
  setReadableForeground(header, LOCATIONCOLOR(col->location));
  SETSTYLE(header, 14);
  header->update();
}

void WeekParts::makeCurrent(int, const ScheduleColumn& col) { currentPosition().Schedule_Date = col.date; }

// ---- Loading, saving, locations ----

void LOADWEEKLYSCHEDULE(int mode) {
  WeekParts& p = parts();
  const std::string person = currentPosition().Person_Code;
  for (size_t c = 0; c < p.columns.size() && c < p.days.size(); ++c) {
    p.columns[c]->personCode = person;
    p.columns[c]->date = p.days[c];
  }
  p.reload(mode);
}

int LOCATIONOFTHEDAY(Date d) {
  // A day that cannot be read has the first location, as one without a record.
  const std::optional<std::string> text = parts().store.readShownDay(currentPosition().Person_Code, d).text;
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
    settleCursor(parts().grid(), 1);
  }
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
  CurrentPosition& pos = currentPosition();
  const Date keptDate = pos.Schedule_Date;
  const std::string keptPerson = pos.Person_Code;
  if (date.isEmpty()) date = Date::today();
  runViewButton(p, button, [&](int id) {
    switch (id) {
      case 203: LOADWEEKLYSCHEDULE(3); return true;
      case 219: prefs().nCurrentView = 3; return true;
      case 206:
      case 208: {
        const int step = id == 206 ? -7 : 7;
        pos.Schedule_Date = pos.Schedule_Date + step;
        showWeek(p.weekStart + step);
        return true;
      }
      case 207: {
        const Date today = Date::today();
        if (p.weekStart == weekStartOf(today)) {
          CLINK();
          return true;
        }
        pos.Schedule_Date = today;
        showWeek(weekStartOf(today));
        return true;
      }
      case 211:
        runOrRefuse("PRINTWEEKLYSCHEDULE", "Print Weekly Schedule", {"Weekly_Data", "aColumnHeaders"});
        return true;
      case 216: {
        if (!runDailyOperation("FINDAPPOINTMENTS", {"WeekWindow", clientCode, DTOS(date)}, &clientCode)) {
          RAISEBUTTON(button);
          if (p.browse) p.browse->stabilize();
          return true;
        }
        if (pos.Schedule_Date != keptDate || pos.Person_Code != keptPerson) {
          UPDATEPERSONMENU();
          showWeek(weekStartOf(pos.Schedule_Date));
        }
        const int day = dayColumnOf(p.days, pos.Schedule_Date);
        p.JUMPTOAPPT(day, p.CLIENTSLOT(clientCode, day));
        DING();
        return true;
      }
      default: return false;
    }
  });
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
  p.JUMPTOAPPT(dayColumnOf(p.days, currentPosition().Schedule_Date), 1);
  p.focusBrowse();
}

}  // namespace vt::week
