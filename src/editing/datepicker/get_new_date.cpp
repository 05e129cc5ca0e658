/*
 * Runs a modal calendar window and hands back the day picked, or nothing on a cancel. runPicker
 * keeps the state in a local DatePickerParts and points gPicker and gHover at it and at the hover
 * memory, so that the mouse handlers, which are plain functions, can reach both. The anchor
 * decides which month is built into the grid, while chosen holds the day that a pick returns.
 * Handlers report the end through nSelectionStatus, above zero for a pick and below for Esc, and
 * the event callback passes it to the window after each event.
 */
#include "editing/datepicker/get_new_date.h"

#include <QEvent>
#include <QPointer>
#include <memory>
#include <string>
#include <variant>

#include "core/xstring.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/hover_highlight.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/slepic.h"

namespace vt {

namespace {

constexpr Size kPickerSize{224, 290};

// The one picker state of the program (the picker is modal: at most one is open).
DatePickerParts* gPicker = nullptr;

// Outlives the single picker; runPicker must fill it before buildWindow, which reads it unchecked.
std::optional<Pos> gPosition;

// Valid only while a picker is open, as gPicker is null otherwise.
DatePickerParts& P() { return *gPicker; }
// Cells are numbered from 1 to kMonthCells, the vector from 0; a selection of 0 means no cell is
// marked and must not be passed here.
ClickStatic* cell(int n) { return P().days[n - 1]; }

void setColour(QWidget* w, int colour) { setTextColour(w, colour); }
int colourOf(const QWidget* w) { return textColour(w); }

// The frame a label sits in carries the frame type.
void setFrameOf(QWidget* label, int type) {
  if (label->parentWidget()) setFrameLook(label->parentWidget(), type);
}

// The hover memory of the open picker: none when a picker opens.
HoverHighlight* gHover = nullptr;
void BUTTONSENSE() {
  if (gHover) gHover->end();
}

// ---- the calendar ----

void CALENDARSELECTDATE(ClickStatic* label);

void showMonthAndYear() {
  const Date start = P().sheet.monthStart;
  setStaticText(P().oSelectMonthButton, monthName(start.month()));
  setStaticText(P().oSelectYearButton, std::to_string(start.year()));
}

// CHANGECALENDARMONTH: builds the grid of the anchor's month (after the anchor was set).
void buildMonth() {
  CLICK();
  DatePickerParts& p = P();
  Dialog* window = p.window;
  // Painting is held back until the grid is filled, so the old and new month are not seen mixed.
  window->setUpdatesEnabled(false);
  p.sheet = monthSheet(p.anchor, p.chosen);
  showMonthSheet(p, p.sheet, [&p](ClickStatic* label, int n) {
    // The label carries its date as a day number, which CALENDARSELECTDATE turns back into the
    // chosen date; it has to be renewed with each month because the labels are reused.
    label->cargo = p.sheet.cells[size_t(n - 1)].date.dayNumber();
    label->lbDown = [label](Pos) { CALENDARSELECTDATE(label); };
  });
  window->setUpdatesEnabled(true);
  window->update();
  // Ends the hover, whose remembered looks belong to the grid before this change.
  BUTTONSENSE();
}

// Shows the month of the chosen day again, dropping any paging done with the arrows or menus.
void CHANGECALENDARMONTH() {
  P().anchor = P().chosen;
  buildMonth();
}
void CHANGECALENDARMONTH(Date date) {
  P().anchor = date;
  P().chosen = date;
  buildMonth();
}
// Paging moves only the anchor; chosen stays as it was until a day is clicked or the caption jumps
// to today.
void CHANGECALENDARMONTH(int months) {
  P().anchor = moveAnchor(P().anchor, months);
  buildMonth();
}

void unmark(int k) {
  ClickStatic* label = cell(k);
  setColour(label, -3);
  setFrameOf(label, 1);
  // A label under the mouse gives back these looks when the mouse leaves it.
  if (gHover->control == label) {
    gHover->type = 1;
    gHover->colour = -3;
  }
}

void mark(int k) {
  ClickStatic* label = cell(k);
  setColour(label, 3);
  setFrameOf(label, 13);
  if (gHover->control == label) {
    gHover->type = 13;
    gHover->colour = 3;
  }
}

// Needs a marked cell: with selected at 0 the index would wrap round to a huge number.
Date markedDate() { return P().sheet.cells[size_t(P().sheet.selected - 1)].date; }

bool ISCALENDARMONTH(Date date) {
  // Without a marked cell there is no date to compare, so the answer is false and CALENDARHOME
  // rebuilds the month.
  if (P().sheet.selected == 0) return false;
  const Date m = markedDate();
  return date.month() == m.month() && date.year() == m.year();
}

// CHANGECALENDARDAY: the mark moves within the shown month.
void CHANGECALENDARDAY(Date date) {
  // Kept because moveSelection overwrites it. CALENDARHOME calls this only after ISCALENDARMONTH
  // answered true, which guarantees a marked cell to clear.
  const int old = P().sheet.selected;
  if (!moveSelection(P().sheet, date)) return;
  unmark(old);
  mark(P().sheet.selected);
}

void CALENDARSELECTDATE(ClickStatic* label) {
  CLICK();
  DatePickerParts& p = P();
  // Must come before selected is changed below, or the former cell would keep its mark.
  if (p.sheet.selected > 0) unmark(p.sheet.selected);
  p.chosen = Date::fromDayNumber(label->cargo);
  for (int k = 1; k <= kMonthCells; ++k)
    if (cell(k) == label) p.sheet.selected = k;
  mark(p.sheet.selected);
  // A value above zero is what makes runPicker return the chosen date.
  p.nSelectionStatus = 1;
}

void CALENDARHOME() {
  CLICK();
  DatePickerParts& p = P();
  const Date today = Date::today();
  // The grid is rebuilt only when today's month is not the one shown; otherwise just the mark
  // moves. nSelectionStatus is left alone, so jumping to today does not pick it and the window
  // stays open.
  if (p.chosen == today && ISCALENDARMONTH(today)) {
    CHANGECALENDARDAY(p.chosen);
  } else if (p.chosen == today) {
    CHANGECALENDARMONTH(p.chosen);
  } else if (ISCALENDARMONTH(today)) {
    p.chosen = today;
    CHANGECALENDARDAY(today);
  } else {
    CHANGECALENDARMONTH(today);
  }
  showMonthAndYear();
}

// SELECTMONTHBLOCK / SELECTYEARBLOCK: the action of one menu entry.
std::function<void()> SELECTMONTHBLOCK(int change) {
  return [change] {
    CLICK();
    CHANGECALENDARMONTH(change);
    setStaticText(P().oSelectMonthButton, monthName(P().sheet.monthStart.month()));
  };
}
std::function<void()> SELECTYEARBLOCK(int change) {
  return [change] {
    CLICK();
    CHANGECALENDARMONTH(change);
    setStaticText(P().oSelectYearButton, std::to_string(P().sheet.monthStart.year()));
  };
}

void popUp(ClickStatic* label, const PopUpItems& items, const std::vector<std::function<void()>>& actions, Pos pos) {
  Menu menu;
  // Captions and actions are paired by position, so there must be an action for each caption. The
  // ticked entry counts from 1, hence the i + 1.
  for (size_t i = 0; i < items.captions.size(); ++i)
    menu.addItem(items.captions[i], actions[i], int(i) + 1 == items.ticked ? mia::kChecked : 0);
  CLICK();
  menu.popUp(label, pos, 1);
}

std::vector<std::function<void()>> monthActions() {
  std::vector<std::function<void()>> a;
  for (int i = 1; i <= 12; ++i) a.push_back(SELECTMONTHBLOCK(monthMenuChange(P().sheet.monthStart, i)));
  return a;
}
std::vector<std::function<void()>> yearActions() {
  std::vector<std::function<void()>> a;
  for (int i = 1; i <= 11; ++i) a.push_back(SELECTYEARBLOCK(yearMenuChange(i)));
  return a;
}

void SELECTMONTH(Pos pos) {
  popUp(P().oSelectMonthButton, monthPopUpItems(P().sheet.monthStart), monthActions(), pos);
}
void SELECTYEAR(Pos pos) { popUp(P().oSelectYearButton, yearPopUpItems(P().sheet.monthStart), yearActions(), pos); }

void arrow(ClickStatic* a, int months) {
  setFrameOf(a, 15);  // LOWERBUTTON
  // Ctrl as it was held when the button went down.
  CHANGECALENDARMONTH(ISCTRLKEY(keyboardStateOf(a->pressModifiers())) ? months * 12 : months);
}

// ---- the window ----

std::unique_ptr<Dialog> buildWindow(QWidget* parent, std::string_view title, HoverHighlight* hover) {
  auto window = std::make_unique<Dialog>(parent, *gPosition, kPickerSize, " " + std::string(title));
  window->setObjectName("DatePicker");
  window->setCloseBox(true);
  setBackground(window.get(), -2);
  window->setAutoFillBackground(true);
  window->setWindowIcon(QIcon(picture(1025)));
  window->setModalState(2);
  DatePickerParts& p = P();
  p.window = window.get();

  QWidget* panel = makeStatic(window->drawingArea(), {8, 10}, {199, 249}, st::kRaisedBox);
  setFrameLook(panel, 12);
  hover->watch(panel);
  MonthPanelLook look;
  look.captionName = "PickerCaption";
  look.dayName = "PickerDay";
  look.captionHeight = 26;
  look.ruleColour = -1;
  look.watch = [hover](QWidget* w) { hover->watch(w); };
  // Assigns only the MonthPanel part, so the window, anchor and chosen day already stored in the
  // picker state survive.
  static_cast<MonthPanel&>(p) = buildMonthPanel(panel, look);
  p.caption->lbDown = [](Pos) { CALENDARHOME(); };
  p.oSelectMonthButton->setHelpText("Select Target Month");
  p.oSelectYearButton->setHelpText("Select Target Year");

  p.prior->lbDown = [](Pos) { arrow(P().prior, -1); };
  p.next->lbDown = [](Pos) { arrow(P().next, 1); };
  // Undoes the lowered frame that arrow sets on the press.
  for (ClickStatic* b : {p.prior, p.next}) b->lbUp = [b](Pos) { setFrameOf(b, 14); };
  for (ClickStatic* b : {p.oSelectMonthButton, p.oSelectYearButton}) {
    b->lbUp = [b](Pos) { setFrameOf(b, 14); };
    b->rbUp = b->lbUp;
  }
  p.oSelectMonthButton->lbDown = [](Pos pos) { SELECTMONTH(pos); };
  p.oSelectMonthButton->rbDown = p.oSelectMonthButton->lbDown;
  p.oSelectYearButton->lbDown = [](Pos pos) { SELECTYEAR(pos); };
  p.oSelectYearButton->rbDown = p.oSelectYearButton->lbDown;

  window->onClose = [] { P().nSelectionStatus = CLICK(-1); };
  return window;
}

// Runs one picker from `start`; the chosen date when a day was picked.
std::optional<Date> runPicker(QWidget* parent, Date start, std::string_view title) {
  const std::string caption = title.empty() ? DATETOWORDS(Date::today()) : std::string(title);
  if (!gPosition) gPosition = CENTERPOS(kPickerSize, desktopSize());

  DatePickerParts parts;
  // An empty start date opens the picker on today.
  parts.chosen = start.isEmpty() ? Date::today() : start;
  DatePickerParts* outer = gPicker;
  gPicker = &parts;
  HoverHighlight hover;
  HoverHighlight* outerHover = gHover;
  gHover = &hover;
  std::unique_ptr<Dialog> window = buildWindow(parent, caption, &hover);
  // Has to follow buildWindow, as it fills labels and uses the window made there.
  CHANGECALENDARMONTH();

  window->exec([](AppEvent& e) {
    // Esc is taken here and not passed on to the window's controls.
    if (e.number == ev::kKeyboard && e.mp1 == key::kEsc) {
      P().nSelectionStatus = -1;
    } else {
      EventLoop::handle(e);
    }
    // Handlers only set nSelectionStatus; copying it after each event lets the window learn of a
    // pick or cancel.
    P().window->status = P().nSelectionStatus;
  });
  *gPosition = currentPos(window.get());
  window->hide();  // while still modal, so that the windows it blocked take input again
  window->setModalState(1);
  // Copied before the window is destroyed, and gPicker is put back only afterwards, because the
  // window's handlers reach the state through it.
  const DatePickerParts result = parts;
  window.reset();
  gPicker = outer;
  gHover = outerHover;
  if (result.nSelectionStatus > 0) return result.chosen;
  return std::nullopt;
}

}  // namespace

bool GETNEWDATE(QWidget* parent, Date& target, const std::string& title) {
  const std::optional<Date> picked = runPicker(parent, target, title);
  if (picked) target = *picked;
  return picked.has_value();
}

bool GETNEWDATE(QWidget* parent, SLEPic* field, const std::string& title) {
  if (!field) return false;
  const FieldValue value = field->GetData();
  // A field that holds no date gives a null pointer here, and the picker then starts on today.
  const Date* start = std::get_if<Date>(&value);
  QPointer<SLEPic> target = field;
  const std::optional<Date> picked = runPicker(parent, start ? *start : Date(), title);
  // The field may have been destroyed while the picker ran; its QPointer is then null, and even a
  // picked day is reported as false.
  if (!target) return false;
  if (picked) target->SetData(*picked);
  target->setFocus(Qt::OtherFocusReason);
  // Posted rather than handled at once, so the new date and the focus are in place before the Tab
  // arrives. After a cancel the field gets the focus but no Tab.
  if (picked) postAppEvent(ev::kKeyboard, key::kTab, target);
  return picked.has_value();
}

const DatePickerParts* openDatePicker() { return gPicker; }

int datePickerCellColour(int n) {
  // 0 stands for no open picker or a cell number out of range.
  return gPicker && n >= 1 && n <= kMonthCells ? colourOf(cell(n)) : 0;
}

void chooseDatePickerMonth(int item) {
  // Builds the actions for the month now shown and runs one, the same path a menu choice takes; an
  // item out of range does nothing.
  if (gPicker && item >= 1 && item <= 12) monthActions()[size_t(item - 1)]();
}

void chooseDatePickerYear(int item) {
  if (gPicker && item >= 1 && item <= 11) yearActions()[size_t(item - 1)]();
}

// Returned by reference, so a caller can also set the position, or empty it to have the next
// picker centred.
std::optional<Pos>& datePickerPosition() { return gPosition; }

}  // namespace vt
