/*
 * Builds the month calendar of the day panel and keeps its shown month, selection and colours in
 * step with the schedule date. The state is one set of parts, gCal; calls that change the calendar
 * from outside do nothing until MAKECALENDAR has filled it. A change of month goes through
 * redrawMonth, which computes a new sheet from the anchor and the schedule date, while a change of
 * day within the month recolours just two cells. The mouse highlight remembers a colour to give
 * back, so code that recolours a cell has to keep that memory in step.
 */
#include "views/daily/month_calendar.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <optional>

#include "app/settings.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/hover_highlight.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/main_button_bar.h"

namespace vt {

namespace {

MonthCalendarParts gCal;
QPointer<QWidget> gPanel;  // tells when the window that held the calendar is gone

// gCal.panel is a plain pointer that would dangle once the window is destroyed; the QPointer turns
// null by itself, so both are asked.
bool built() { return gPanel && gCal.panel; }

// BUTTONSENSE's hover memory (the calendar's own).
HoverHighlight& hover() {
  // Allocated once and not deleted, so no destructor runs on it at program exit.
  static HoverHighlight* h = new HoverHighlight;
  return *h;
}
void watch(QWidget* w) { hover().watch(w); }
void setColour(QWidget* w, int colour) { setTextColour(w, colour); }
int colourOf(const QWidget* w) { return textColour(w); }
void setSense(QWidget* w, HoverSense s) { setHoverSense(w, s); }
void endHighlight() { hover().end(); }
void BUTTONSENSE() { hover().end(); }

// Cells count from 1 and the array from 0, so n = 0, the sheet's mark for no selection, must not
// get here.
ClickStatic* cell(int n) { return gCal.days[n - 1]; }

Date& scheduleDate() { return currentPosition().Schedule_Date; }

void CALENDARSELECTDATE(int n);

// CHANGECALENDARMONTH: redraws the month of the anchor.
void redrawMonth() {
  QWidget* panel = gCal.panel;
  panel->setUpdatesEnabled(false);
  // A highlighted control gets its looks back before the cells are coloured for the new month:
  // given back afterwards, a cell would keep the colour it had in the month shown before (the
  // magenta of a day once selected, the grey of a day of another month).
  BUTTONSENSE();
  // Both dates must be set before this call, as the sheet is computed from them.
  gCal.sheet = monthSheet(gCal.anchor, scheduleDate());
  showMonthSheet(gCal, gCal.sheet, [](ClickStatic* b, int n) {
    b->cargo = n;
    b->lbDown = [n](Pos) { CALENDARSELECTDATE(n); };
  });
  panel->setUpdatesEnabled(true);
  panel->update();
}

// Stores the schedule date before the redraw, so that the new sheet is computed with it. The day
// is not loaded here; CALENDARHOME does that itself where it is needed.
void changeMonthTo(Date date) {
  gCal.anchor = date;
  scheduleDate() = date;
  redrawMonth();
}

void changeMonthBy(int months) {
  gCal.anchor = moveAnchor(gCal.anchor, months);
  redrawMonth();
}

// Compares with the month of the selected cell, not of the anchor. Without a selection the answer
// is false even for a date in view, which sends the callers to a full redraw: CHANGECALENDARDAY
// needs an old cell to unselect.
bool ISCALENDARMONTH(Date d) {
  if (gCal.sheet.selected == 0) return false;
  const Date s = gCal.sheet.cells[size_t(gCal.sheet.selected - 1)].date;
  return d.month() == s.month() && d.year() == s.year();
}

void unselect(int n) {
  ClickStatic* b = cell(n);
  setColour(b, -3);
  setFrameLook(b->parentWidget(), 1);
  setSense(b, {true, 12, 12});
  gCal.sheet.cells[size_t(n - 1)].colour = -3;
}

void select(int n) {
  ClickStatic* b = cell(n);
  setColour(b, 3);
  setSense(b, {true, 12, 3});
  gCal.sheet.cells[size_t(n - 1)].colour = 3;
}

// CHANGECALENDARDAY: the selection moves within the shown month.
void CHANGECALENDARDAY(Date d) {
  // Read before moveSelection changes it. The callers have checked ISCALENDARMONTH, so it is at
  // least 1.
  const int old = gCal.sheet.selected;
  if (!moveSelection(gCal.sheet, d)) return;
  unselect(old);
  select(gCal.sheet.selected);
  // The previous cell may be the one under the mouse: its colour to give back is plain now.
  if (hover().control == cell(old)) hover().colour = -3;
}

void CALENDARSELECTDATE(int n) {
  if (n == gCal.sheet.selected) return;
  CLICK();
  if (gCal.sheet.selected > 0) {
    // The highlight has to end first: it gives the cell its remembered looks back, which after
    // unselect would undo the plain ones.
    if (hover().control == cell(gCal.sheet.selected)) endHighlight();
    unselect(gCal.sheet.selected);
  }
  gCal.sheet.selected = n;
  // Stored ahead of loadShownDay below, so the new date is in place when the day is loaded.
  scheduleDate() = gCal.sheet.cells[size_t(n - 1)].date;
  ClickStatic* b = cell(n);
  if (hover().control == b) {
    // Under the mouse: the highlight gives back the selected colour and, once the mouse leaves,
    // a plain frame.
    setColour(b, 3);
    setSense(b, {true, 12, 3});
    gCal.sheet.cells[size_t(n - 1)].colour = 3;
    hover().sense(b, 0, 3, true);
    hover().type = 1;
  } else {
    select(n);
  }
  setFrameLook(b->parentWidget(), 13);
  loadShownDay();
}

void arrow(int months) {
  CLICK();
  ClickStatic* a = months < 0 ? gCal.prior : gCal.next;
  LOWERBUTTON(a);
  // With Ctrl held, -1 becomes -12, the same month one year earlier.
  changeMonthBy(ISCTRLKEY() ? months * 12 : months);
}

void popUp(ClickStatic* owner, const PopUpItems& items, void (*choose)(int), Pos pos) {
  CLICK();
  Menu menu;
  // Items count from 1: the caption at index 2 is item 3, and a ticked value of 0 ticks nothing.
  for (size_t i = 0; i < items.captions.size(); ++i)
    menu.addItem(items.captions[i], {}, int(i) + 1 == items.ticked ? mia::kChecked : 0);
  const int item = menu.popUp(owner, pos, 1);
  if (item > 0) choose(item);
}

}  // namespace

const MonthCalendarParts& monthCalendar() { return gCal; }

void chooseCalendarMonth(int item) {
  if (!built() || item < 1 || item > 12) return;
  CLICK();
  changeMonthBy(monthMenuChange(gCal.sheet.monthStart, item));
  // Read after the change, when redrawMonth has replaced the sheet and monthStart belongs to the
  // new month.
  setStaticText(gCal.oSelectMonthButton, monthName(gCal.sheet.monthStart.month()));
}

void chooseCalendarYear(int item) {
  if (!built() || item < 1 || item > 11) return;
  CLICK();
  changeMonthBy(yearMenuChange(item));
  setStaticText(gCal.oSelectYearButton, std::to_string(gCal.sheet.monthStart.year()));
}

int cellColour(int n) { return built() && n >= 1 && n <= kMonthCells ? colourOf(cell(n)) : 0; }

void MAKECALENDAR(QWidget* parent) {
  const int w = parent->width();
  const int h = parent->height();
  // The parts and the hover memory both drop their pointers to controls of an earlier build before
  // new ones are made.
  gCal = MonthCalendarParts{};
  hover().forget();

  QWidget* divider = makeStatic(parent, {w - 212, 10}, {1, 360}, st::kText);
  divider->setObjectName("CalendarDivider");
  setBackground(divider, -1);
  divider->setAutoFillBackground(true);

  // For a parent 1000 wide, the divider stands at x 788 and the panel runs from 793 to 992, which
  // leaves 8 at the right.
  QWidget* panel = makeStatic(parent, {w - 207, h - 256}, {199, 249}, st::kRaisedBox);
  setFrameLook(panel, 12);
  panel->setObjectName("oCalendarPanel");
  gPanel = panel;
  watch(panel);

  MonthPanelLook look;
  look.captionName = "oCalendarCaption";
  look.dayName = "CalendarDay";
  look.watch = watch;
  // Assigns only the MonthPanel part of gCal; the anchor and the sheet are filled at the end of
  // the set-up.
  static_cast<MonthPanel&>(gCal) = buildMonthPanel(panel, look);
  gCal.caption->lbDown = [](Pos) { CALENDARHOME(); };
  // The arrows' tips until the first redraw puts the months' names in them.
  gCal.prior->setHelpText("Move to Prior Month");
  gCal.next->setHelpText("Move to Next Month");
  gCal.oSelectMonthButton->setHelpText("Select Calendar Month");
  gCal.oSelectYearButton->setHelpText("Select Calendar Year");

  gCal.prior->lbDown = [](Pos) { arrow(-1); };
  gCal.next->lbDown = [](Pos) { arrow(1); };
  for (ClickStatic* b : {gCal.prior, gCal.next, gCal.oSelectMonthButton, gCal.oSelectYearButton}) {
    b->lbUp = [b](Pos) { RAISEBUTTON(b); };
    b->rbUp = b->lbUp;
  }
  // The sheet is read at each press, so the items fit the month shown then, not the one at set-up.
  auto monthPopUp = [](Pos pos) {
    popUp(gCal.oSelectMonthButton, monthPopUpItems(gCal.sheet.monthStart), chooseCalendarMonth, pos);
  };
  auto yearPopUp = [](Pos pos) {
    popUp(gCal.oSelectYearButton, yearPopUpItems(gCal.sheet.monthStart), chooseCalendarYear, pos);
  };
  gCal.oSelectMonthButton->lbDown = monthPopUp;
  gCal.oSelectMonthButton->rbDown = monthPopUp;
  gCal.oSelectYearButton->lbDown = yearPopUp;
  gCal.oSelectYearButton->rbDown = yearPopUp;

  gCal.anchor = scheduleDate();
  redrawMonth();
  panel->show();
  panel->setFocus();
}

// Moves the calendar without loading the day. Within the selected month the schedule date is left
// as it is; otherwise changeMonthTo stores the date there.
void UPDATECALENDARDATE_(Date date) {
  if (!built()) return;
  if (ISCALENDARMONTH(date))
    CHANGECALENDARDAY(date);
  else
    changeMonthTo(date);
}

// Loads the day only when the schedule date is not yet today. If today is loaded and the user has
// merely browsed to a month without a selection, the calendar alone returns.
void CALENDARHOME() {
  if (!built()) return;
  const Date today = Date::today();
  const int selected = gCal.sheet.selected;
  if (selected > 0 && gCal.sheet.cells[size_t(selected - 1)].date == today) {
    CLINK();
    return;
  }
  CLICK();
  if (scheduleDate() == today && ISCALENDARMONTH(today)) {
    CHANGECALENDARDAY(today);
  } else if (scheduleDate() == today) {
    changeMonthTo(today);
  } else if (ISCALENDARMONTH(today)) {
    scheduleDate() = today;
    loadShownDay();
    CHANGECALENDARDAY(today);
  } else {
    scheduleDate() = today;
    loadShownDay();
    changeMonthTo(today);
  }
  setStaticText(gCal.oSelectMonthButton, monthName(gCal.sheet.monthStart.month()));
  setStaticText(gCal.oSelectYearButton, std::to_string(gCal.sheet.monthStart.year()));
}

void installMonthCalendar() {
  setDailyOperation("UPDATECALENDARDATE", [](const OperationArgs& a, std::string*) {
    UPDATECALENDARDATE_(a.empty() ? Date() : STOD(a[0]));
    return true;
  });
  setDailyOperation("CALENDARHOME", [](const OperationArgs&, std::string*) {
    CALENDARHOME();
    return true;
  });
}

// Lets go of the pointers without deleting the controls; built() is false from here until the next
// MAKECALENDAR.
void forgetMonthCalendar() {
  gCal = MonthCalendarParts{};
  gPanel = nullptr;
  hover().forget();
}

}  // namespace vt
