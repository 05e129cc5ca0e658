#include "views/daily/month_calendar.h"

#include <QEvent>
#include <QLabel>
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

bool built() { return gPanel && gCal.panel; }

// BUTTONSENSE's hover memory (the calendar's own).
HoverHighlight& hover() {
  static HoverHighlight* h = new HoverHighlight;
  return *h;
}
void watch(QWidget* w) { hover().watch(w); }
void setColour(QWidget* w, int colour) { setTextColour(w, colour); }
int colourOf(const QWidget* w) { return textColour(w); }
void setSense(QWidget* w, HoverSense s) { setHoverSense(w, s); }
void endHighlight() { hover().end(); }
void BUTTONSENSE() { hover().end(); }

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
  gCal.sheet = monthSheet(gCal.anchor, scheduleDate());
  const Date start = gCal.sheet.monthStart;
  setStaticText(gCal.caption, monthName(start.month()) + ", " + std::to_string(start.year()));
  for (int n = 1; n <= kMonthCells; ++n) {
    const MonthCell& c = gCal.sheet.cells[size_t(n - 1)];
    ClickStatic* b = cell(n);
    setStaticText(b, std::to_string(c.date.day()));
    setFrameLook(b->parentWidget(), 1);
    setColour(b, c.colour);
    if (c.inMonth) {
      b->cargo = n;
      b->lbDown = [n](Pos) { CALENDARSELECTDATE(n); };
      setSense(b, {true, 12, c.colour == 3 ? 3 : 12});
    } else {
      b->lbDown = nullptr;
      setSense(b, {});
    }
  }
  gCal.prior->setHelpText(priorArrowTip(start));
  gCal.next->setHelpText(nextArrowTip(start));
  setStaticText(gCal.month, monthName(start.month()));
  setStaticText(gCal.year, std::to_string(start.year()));
  panel->setUpdatesEnabled(true);
  panel->update();
}

void changeMonthTo(Date date) {
  gCal.anchor = date;
  scheduleDate() = date;
  redrawMonth();
}

void changeMonthBy(int months) {
  gCal.anchor = moveAnchor(gCal.anchor, months);
  redrawMonth();
}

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
    if (hover().control == cell(gCal.sheet.selected)) endHighlight();
    unselect(gCal.sheet.selected);
  }
  gCal.sheet.selected = n;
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
  changeMonthBy(ISCTRLKEY() ? months * 12 : months);
}

void popUp(ClickStatic* owner, const PopUpItems& items, void (*choose)(int), Pos pos) {
  CLICK();
  Menu menu;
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
  setStaticText(gCal.month, monthName(gCal.sheet.monthStart.month()));
}

void chooseCalendarYear(int item) {
  if (!built() || item < 1 || item > 11) return;
  CLICK();
  changeMonthBy(yearMenuChange(item));
  setStaticText(gCal.year, std::to_string(gCal.sheet.monthStart.year()));
}

int cellColour(int n) { return built() && n >= 1 && n <= kMonthCells ? colourOf(cell(n)) : 0; }

void MAKECALENDAR(QWidget* parent) {
  const int w = parent->width();
  const int h = parent->height();
  gCal = MonthCalendarParts{};
  hover().forget();

  QWidget* divider = makeStatic(parent, {w - 212, 10}, {1, 360}, st::kText);
  divider->setObjectName("CalendarDivider");
  setBackground(divider, -1);
  divider->setAutoFillBackground(true);

  QWidget* panel = makeStatic(parent, {w - 207, h - 256}, {199, 249}, st::kRaisedBox);
  setFrameLook(panel, 12);
  panel->setObjectName("oCalendarPanel");
  gCal.panel = panel;
  gPanel = panel;
  watch(panel);

  QWidget* captionFrame = makeStatic(panel, {5, 219}, {189, 25}, st::kRecessedBox);
  setFrameLook(captionFrame, 13);
  gCal.caption = new ClickStatic(captionFrame, {1, 1}, {187, 23}, st::kText, {}, st::kCenter | st::kVCenter);
  gCal.caption->setObjectName("oCalendarCaption");
  setFontName(gCal.caption, "10.Arial Bold");
  setColour(gCal.caption, 0);
  setBackground(gCal.caption, 9);
  gCal.caption->setAutoFillBackground(true);
  gCal.caption->setHelpText("Click to Jump to Today's Date");
  gCal.caption->lbDown = [](Pos) { CALENDARHOME(); };
  watch(gCal.caption);

  for (int k = 1; k <= 7; ++k) {
    QWidget* header = makeStatic(panel, {26 * k - 16, 197}, {23, 21}, st::kText, weekdayName(k).substr(0, 3),
                                 st::kCenter);
    setFontName(header, "7.Arial");
    static_cast<QLabel*>(header)->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    watch(header);
  }
  QWidget* upperRule = makeStatic(panel, {8, 193}, {183, 1}, st::kText);
  setBackground(upperRule, 1);
  upperRule->setAutoFillBackground(true);
  watch(upperRule);

  for (int n = 1; n <= kMonthCells; ++n) {
    const int c = (n - 1) % 7 + 1;
    const int r = (n - 1) / 7;
    QWidget* frame = makeStatic(panel, {26 * c - 16, 167 - 25 * r}, {23, 21}, st::kText);
    setFrameLook(frame, 1);
    auto* b = new ClickStatic(frame, {3, 2}, {17, 17}, st::kText, {}, st::kCenter | st::kVCenter);
    b->setObjectName(QStringLiteral("CalendarDay%1").arg(n));
    setFontName(b, "8.Arial Bold");
    watch(b);
    gCal.days[n - 1] = b;
  }
  QWidget* lowerRule = makeStatic(panel, {8, 36}, {183, 1}, st::kText);
  setBackground(lowerRule, 1);
  lowerRule->setAutoFillBackground(true);

  auto button = [panel](Pos framePos, Size frameSize, Pos pos, Size size, const char* text, const char* font,
                        int options, const char* help) {
    QWidget* frame = makeStatic(panel, framePos, frameSize, st::kText);
    setFrameLook(frame, 1);
    auto* b = new ClickStatic(frame, pos, size, st::kText, text, options);
    setFontName(b, font);
    setColour(b, 8);
    b->setHelpText(help);
    setSense(b, {true, 12, 9});
    watch(b);
    return b;
  };
  gCal.prior = button({10, 9}, {23, 21}, {3, 3}, {17, 17}, "\xAE", "12.Arial Bold", st::kCenter | st::kVCenter,
                      "Move to Prior Month");
  gCal.month = button({35, 9}, {80, 21}, {2, 3}, {76, 16}, "", "8.Arial Bold", st::kCenter, "Select Calendar Month");
  gCal.next = button({169, 9}, {21, 21}, {3, 3}, {17, 17}, "\xAF", "12.Arial Bold", st::kCenter | st::kVCenter,
                     "Move to Next Month");
  gCal.year = button({117, 9}, {50, 21}, {2, 3}, {46, 16}, "", "8.Arial Bold", st::kCenter, "Select Calendar Year");
  for (ClickStatic* b : {gCal.month, gCal.year}) b->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);

  gCal.prior->lbDown = [](Pos) { arrow(-1); };
  gCal.next->lbDown = [](Pos) { arrow(1); };
  for (ClickStatic* b : {gCal.prior, gCal.next, gCal.month, gCal.year}) {
    b->lbUp = [b](Pos) { RAISEBUTTON(b); };
    b->rbUp = b->lbUp;
  }
  auto monthPopUp = [](Pos pos) {
    popUp(gCal.month, monthPopUpItems(gCal.sheet.monthStart), chooseCalendarMonth, pos);
  };
  auto yearPopUp = [](Pos pos) { popUp(gCal.year, yearPopUpItems(gCal.sheet.monthStart), chooseCalendarYear, pos); };
  gCal.month->lbDown = monthPopUp;
  gCal.month->rbDown = monthPopUp;
  gCal.year->lbDown = yearPopUp;
  gCal.year->rbDown = yearPopUp;

  gCal.anchor = scheduleDate();
  redrawMonth();
  panel->show();
  panel->setFocus();
}

void UPDATECALENDARDATE_(Date date) {
  if (!built()) return;
  if (ISCALENDARMONTH(date))
    CHANGECALENDARDAY(date);
  else
    changeMonthTo(date);
}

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
  setStaticText(gCal.month, monthName(gCal.sheet.monthStart.month()));
  setStaticText(gCal.year, std::to_string(gCal.sheet.monthStart.year()));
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

void forgetMonthCalendar() {
  gCal = MonthCalendarParts{};
  gPanel = nullptr;
  hover().forget();
}

}  // namespace vt
