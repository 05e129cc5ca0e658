#include "views/daily/daily_navigation.h"

#include <QPointer>
#include <algorithm>
#include <cstdlib>

#include "app/prefs.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "platform/gui/click_static.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "text/dates.h"
#include "ui/common/sound_cues.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"
#include "views/common/ui/main_menu.h"

namespace vt {

namespace {

QPointer<ClickStatic> gPersonBox;
QPointer<ClickStatic> gDayBack;
QPointer<ClickStatic> gDayForward;
QPointer<ClickStatic> gClientButton;

int argInt(const OperationArgs& args, size_t i, int otherwise = 0) {
  return i < args.size() ? std::atoi(args[i].c_str()) : otherwise;
}

int personCount() { return static_cast<int>(settings().aPersonList.size()); }

// The person captions: the button bar's name label and the person box. Both are plain-text
// statics, so a name with "&" shows as typed.
void showPersonName() {
  const std::string& name = currentPosition().Person_Name;
  setButtonBarName(name);
  if (gPersonBox) setStaticText(gPersonBox, name);
}

// The person item carrying the tick in the person menu (0 when none does).
int tickedPerson() {
  Menu* menu = oPersonMenu();
  if (!menu) {
    const int current = prefs().nCurrentPerson;
    return current >= 1 && current <= personCount() ? current : 0;
  }
  for (int i = 1; i <= menu->numItems(); ++i)
    if (menu->isItemChecked(i)) return i;
  return 0;
}

void tickPerson(int from, int to) {
  Menu* menu = oPersonMenu();
  if (!menu) return;
  if (from >= 1 && from <= menu->numItems()) menu->checkItem(from, false);
  if (to >= 1 && to <= menu->numItems()) menu->checkItem(to, true);
}

void showPerson(int item) {
  const Person& p = settings().aPersonList[size_t(item - 1)];
  currentPosition().Person_Name = p.name;
  currentPosition().Person_Code = p.code;
}

void UPDATEPERSONMENU_() {
  Prefs& p = prefs();
  const int old = p.nCurrentPerson;
  const std::vector<Person>& persons = settings().aPersonList;
  int found = 0;
  for (size_t i = 0; i < persons.size(); ++i)
    if (Upper(persons[i].code) == Upper(currentPosition().Person_Code)) {
      found = int(i) + 1;
      break;
    }
  tickPerson(old, 0);
  p.nCurrentPerson = found;
  tickPerson(0, found);
  SETMAINWINDOWTITLE();
  showPersonName();
}

void SELECTPERSON_(int item) {
  if (item < 1 || item > personCount()) return;
  if (settings().aPersonList[size_t(item - 1)].code == currentPosition().Person_Code) return;
  CLICK();
  showPerson(item);
  UPDATEPERSONMENU_();
  loadShownDay();
}


}  // namespace

int steppedPerson(int ticked, int step, int count) {
  if (count < 1) return 0;
  if (ticked < 1 || ticked > count) return step < 0 ? count : 1;
  if (ticked == 1 && step < 0) return count;
  if (ticked == count && step > 0) return 1;
  return std::clamp(ticked + step, 1, count);
}

std::string locationHeaderCaption(Date date, const std::string& locationName, bool showLocation) {
  std::string caption = DATETOWORDS(date, true);
  if (showLocation) caption += "  -  " + locationName;
  return caption;
}

void loadShownDay() {
  if (dailyColumn()) LOADDAILYSCHEDULE(1);
}

void SKIPADAY(int step) {
  CLICK();
  Date& date = currentPosition().Schedule_Date;
  date = stepWorkingDay(date, step, settings().Working_Days);
  loadShownDay();
  UPDATECALENDARDATE(date);
}

void SKIPPERSON(int step) {
  CLICK();
  const int count = personCount();
  if (count < 1) return;
  const int from = tickedPerson();
  const int to = steppedPerson(from, step, count);
  tickPerson(from, to);
  prefs().nCurrentPerson = to;
  showPerson(to);
  SETMAINWINDOWTITLE();
  showPersonName();
  loadShownDay();
}

void SELECTLOCATION(int item) {
  ScheduleColumn* column = dailyColumn();
  if (!column) return;
  const int locations = static_cast<int>(settings().aLocationList.size());
  if (item > locations) {
    column->dayLocked = !column->dayLocked;
    if (Menu* menu = oLocationMenu(); menu && menu->numItems() > 0)
      menu->checkItem(menu->numItems(), column->dayLocked);
    CLEARCOLUMN(COLUMNCOLOR(), false);
    SAVEDAILYSCHEDULE();
    dayBrowserRefreshAll();
    CLICK();
    return;
  }
  if (item == column->location) return;
  CLICK();
  SETLOCATION(item);
  SAVEDAILYSCHEDULE();
}

void SETLOCATION(int index, bool clearDayLock) {
  ScheduleColumn* column = dailyColumn();
  const ColumnContext* context = dailyContext();
  if (!column || !context || !context->settings) return;
  // Position 0 (a stored location code no longer configured) counts as a place past the list.
  if (index == 0) index = 1;
  const bool refilled = setColumnLocation(*column, *context->settings, index, clearDayLock);
  showDailyLocation();
  if (clearDayLock)
    if (Menu* menu = oLocationMenu(); menu && menu->numItems() > 0) menu->checkItem(menu->numItems(), false);
  if (refilled) dayBrowserRefreshAll();
}

int CLIENTSLOT(std::string_view key) {
  const ScheduleColumn* column = dailyColumn();
  return column ? clientSlot(column->rows, key) : 1;
}

void JUMPTOAPPT(std::string_view key) {
  Browse* browse = dayBrowse();
  const ScheduleColumn* column = dailyColumn();
  const ColumnContext* context = dailyContext();
  if (!browse || !column) return;
  const int target = CLIENTSLOT(key);
  browse->moveCursorBy(target - browse->cargo);
  browse->stabilize();
  const int row = browse->cargo;
  if (row < 1 || row > static_cast<int>(column->rows.size())) return;
  const int interval = context && context->settings ? std::max(1, context->settings->interval) : 1;
  const int entryRows = static_cast<int>(column->rows[size_t(row - 1)].length / interval);
  for (int n : revealMoves(browse->rowPos(), browse->rowCount(), entryRows)) {
    browse->moveCursorBy(n);
    browse->stabilize();
  }
}

QLabel* oPersonBox() { return gPersonBox; }

ClickStatic* moveDayButton(int id) { return id == btn::kDayBack ? gDayBack : gDayForward; }

ClickStatic* clientButton() { return gClientButton; }

void MAKEPERSONBOX(QWidget* parent) {
  const int w = parent->width();
  QWidget* frame = makeStatic(parent, {w - 207, 82}, {199, 35}, st::kRaisedBox);
  setFrameLook(frame, 12);
  frame->setObjectName("PersonBoxFrame");
  auto* box = new ClickStatic(frame, {3, 3}, {193, 29}, st::kText, currentPosition().Person_Name,
                              st::kCenter | st::kVCenter);
  box->setObjectName("oPersonBox");
  gPersonBox = box;
  if (personCount() <= 1) return;
  box->setHelpText("Left/Right Click for|Prior/Next " + settings().cProfession);
  box->lbDown = [box](Pos) {
    setFrameLook(box->parentWidget(), 15);
    SKIPPERSON(-1);
  };
  box->rbDown = [box](Pos) {
    setFrameLook(box->parentWidget(), 15);
    SKIPPERSON(1);
  };
  box->lbUp = [box](Pos) { setFrameLook(box->parentWidget(), 14); };
  box->rbUp = box->lbUp;
}

void MAKEMOVEDAYBUTTONS(QWidget* parent) {
  const int w = parent->width();
  QWidget* frame = makeStatic(parent, {w - 207, 10}, {199, 35}, st::kRaisedBox);
  setFrameLook(frame, 12);
  frame->setObjectName("MoveDayFrame");
  // The caption first, so that the buttons stay on top where it reaches under the forward button.
  QWidget* caption = makeStatic(frame, {42, 4}, {115, 26}, st::kText, "Move -/+ 1 Day", st::kCenter | st::kVCenter);
  caption->setObjectName("MoveDayCaption");
  setForeground(caption, -3);
  setBackground(caption, -2);
  setFontName(caption, "9.Arial");
  auto makeButton = [frame](int x, int id, int icon, const char* way) {
    QWidget* buttonFrame = makeStatic(frame, {x, 3}, {34, 29}, st::kText);
    setFrameLook(buttonFrame, 1);
    auto* button = new ClickStatic(buttonFrame, {3, 2}, {27, 26}, st::kIcon, {}, 0, icon);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->cargo = id;
    button->setHelpText(std::string("Move ") + way + " 1 Day");
    button->lbDown = [button](Pos) { BUTTONMANAGER(button); };
    button->lbUp = [button](Pos) { RAISEBUTTON(button, 1); };
    return button;
  };
  gDayBack = makeButton(10, btn::kDayBack, 1009, "Back");
  gDayForward = makeButton(155, btn::kDayForward, 1010, "Forward");
}

void MAKECLIENTBUTTON(QWidget* parent) {
  const int w = parent->width();
  const std::string& label = settings().cClientLabel;
  QWidget* frame = makeStatic(parent, {w - 207, 46}, {199, 35}, st::kRaisedBox);
  setFrameLook(frame, 12);
  frame->setObjectName("ClientButtonFrame");
  auto* icon = new ClickStatic(frame, {15, 5}, {24, 24}, st::kIcon, {}, 0, 1007);
  auto* text = new ClickStatic(frame, {40, 3}, {150, 29}, st::kText, "Display " + label + " Information",
                               st::kCenter | st::kVCenter);
  text->setWordWrap(true);  // two lines where the caption is wider than its place
  icon->setObjectName("ClientButtonIcon");
  text->setObjectName("ClientButtonText");
  for (ClickStatic* c : {icon, text}) {
    c->cargo = btn::kClientButton;
    c->setHelpText("Display " + label + " Information Summary");
    c->lbDown = [c](Pos) { BUTTONMANAGER(c); };
    c->lbUp = [c](Pos) { RAISEBUTTON(c); };
  }
  gClientButton = text;
}

void forgetNavigationControls() {
  gPersonBox = nullptr;
  gDayBack = nullptr;
  gDayForward = nullptr;
  gClientButton = nullptr;
}

void installDailyNavigation() {
  setDailyOperation("SKIPADAY", [](const OperationArgs& a, std::string*) {
    SKIPADAY(argInt(a, 0, 1));
    return true;
  });
  setDailyOperation("SKIPPERSON", [](const OperationArgs& a, std::string*) {
    SKIPPERSON(argInt(a, 0, 1));
    return true;
  });
  setDailyOperation("SELECTPERSON", [](const OperationArgs& a, std::string*) {
    SELECTPERSON_(argInt(a, 0));
    return true;
  });
  setDailyOperation("UPDATEPERSONMENU", [](const OperationArgs&, std::string*) {
    UPDATEPERSONMENU_();
    return true;
  });
  setDailyOperation("SELECTLOCATION", [](const OperationArgs& a, std::string*) {
    SELECTLOCATION(argInt(a, 0));
    return true;
  });
  setDailyOperation("SETLOCATION", [](const OperationArgs& a, std::string*) {
    SETLOCATION(argInt(a, 0, -1), a.size() > 1 && a[1] == "true");
    return true;
  });
  setDailyOperation("JUMPTOAPPT", [](const OperationArgs& a, std::string*) {
    JUMPTOAPPT(a.empty() ? std::string_view() : std::string_view(a[0]));
    return true;
  });
}

}  // namespace vt
