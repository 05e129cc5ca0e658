// The time grid first: Qt defines SLOT as a macro.
#include "data/time_grid.h"
#include "views/daily/day_grid.h"

#include <QPointer>

#include "app/settings.h"
#include "core/date.h"
#include "data/lookups.h"
#include "platform/gui/colors.h"
#include "platform/gui/menu.h"
#include "platform/gui/events.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/daily_schedule.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/column_cursor.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_navigation.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/view_grid.h"

namespace vt {

namespace {

QPointer<Browse> gBrowser;
QPointer<ClickStatic> gLocationHeader;

const std::vector<SlotRecord>& dailyRows() {
  static const std::vector<SlotRecord> none;
  ScheduleColumn* column = dailyColumn();
  return column ? column->rows : none;
}

template <class Column>
void present(Column& column, int kind) {
  for (const PresParam& p : PRESPARAM(kind)) column.setPresentation(p.code, p.number, p.text);
}

void moveAndSettle(Browse* browse, const std::vector<int>& moves) {
  for (int n : moves) {
    browse->moveCursorBy(n);
    browse->stabilize();
  }
}

GridEvent gridEventOf(int event) {
  switch (event) {
    case ev::kKeyboard: return GridEvent::Keyboard;
    case ev::kMotion: return GridEvent::Motion;
    case ev::kBrowseNavigate: return GridEvent::Navigate;
    case ev::kBrowseItemMarked: return GridEvent::ItemMarked;
    case ev::kWheel: return GridEvent::Wheel;
    default: return GridEvent::Other;
  }
}

}  // namespace

Browse* dayBrowse() { return gBrowser; }
ClickStatic* oLocationHeader() { return gLocationHeader; }

LocationHeaderCargo locationHeaderCargo() {
  ScheduleColumn* column = dailyColumn();
  if (!column) return {};
  return {column->location, column->locationLocked, column->dayLocked};
}

std::unique_ptr<BrowseColumn> TIMECOLUMN() {
  auto column = std::make_unique<BrowseColumn>();
  present(*column, 1);
  column->data = [](int row) -> std::string {
    const auto& periods = aTimePeriods();
    return row >= 1 && row <= int(periods.size()) ? periods[size_t(row - 1)].label : std::string();
  };
  return column;
}

std::unique_ptr<XbpDayColumn> APPTCOLUMN() {
  auto column = std::make_unique<XbpDayColumn>();
  present(*column, 2);
  column->readableText = true;
  column->data = [](int row) -> std::string {
    const auto& rows = dailyRows();
    return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)].text : std::string();
  };
  return column;
}

void COLUMNHEADERS(QWidget* parent) {
  const int h = parent->height();
  QWidget* timeFrame = makeStatic(parent, {8, h - 31}, {100, 24}, st::kRaisedBox);
  timeFrame->setObjectName("oTimeHeaderFrame");
  QWidget* time = makeStatic(timeFrame, {2, 2}, {92, 20}, st::kText, "Time", st::kCenter | st::kVCenter);
  time->setObjectName("oTimeHeader");
  setForeground(time, clr::kBlue);

  QWidget* locationFrame = makeStatic(parent, {108, h - 31}, {295, 24}, st::kRaisedBox);
  locationFrame->setObjectName("oLocationHeaderFrame");
  gLocationHeader = new ClickStatic(locationFrame, {2, 2}, {291, 20}, st::kText, {}, st::kCenter | st::kVCenter);
  gLocationHeader->setObjectName("oLocationHeader");
  fitCaptionToBox(gLocationHeader);  // the date and a long location name
  gLocationHeader->lbDown = [](Pos) { runDailyOperation("SKIPADAY", {"-1"}); };
  gLocationHeader->rbDown = [](Pos) { runDailyOperation("SKIPADAY", {"1"}); };
  gLocationHeader->setHelpText("Left/Right Click to Move -/+ 1 Day");
}

Browse* makeDayBrowse(QWidget* panel, bool useLargeFonts) {
  auto* browse = new Browse(panel, {8, 10}, {395, useLargeFonts ? 322 : 332});
  browse->setObjectName("oMainBrowser");
  attachScheduleRows(browse);
  browse->navigate = [](int code) { return SNAP_TO_START(ev::kBrowseNavigate, code); };
  browse->itemMarked = [] { SNAP_TO_START(ev::kBrowseItemMarked); };
  browse->wheel = [](int distance) { SNAP_TO_START(ev::kWheel, distance); };
  browse->rightClick = [](Pos pos, int row) {
    runViewOperation("SLOTOPTIONS", 1, 1, {std::to_string(pos.x), std::to_string(pos.y), std::to_string(row)});
  };
  browse->cargo = 1;
  gBrowser = browse;
  oMainBrowser = browse;
  return browse;
}

void addDayColumns() {
  Browse* browse = gBrowser;
  if (!browse) return;
  browse->addColumn(TIMECOLUMN());
  auto appt = APPTCOLUMN();
  appt->colors = [](int row) -> std::pair<long, long> {
    const auto& rows = dailyRows();
    if (row < 1 || row > int(rows.size())) return {1, 0};
    const ColourPair c = rows[size_t(row - 1)].colours;
    return {c.fg, c.bg};
  };
  browse->addColumn(std::move(appt));
  browse->itemSelected = [] {
    CLICK();
    EDITMANAGER();
  };
  browse->show();
  browse->stabilize();
  browse->setFocus();
}

void forgetDayGrid() {
  gBrowser = nullptr;
  oMainBrowser = nullptr;
  gLocationHeader = nullptr;
}

int LOCKSTATUS() {
  const LocationHeaderCargo c = locationHeaderCargo();
  return (c.locationLocked ? 1 : 0) + (c.dayLocked ? 2 : 0);
}

bool SNAP_TO_START(int event, long mp1, long) {
  Browse* browse = gBrowser;
  if (!browse) return true;
  const GridEvent kind = gridEventOf(event);
  // Pointer motion comes in bulk: hand it on before looking at anything.
  if (kind == GridEvent::Motion) return true;
  const Snap snap = snapToStart(dailyRows(), browse->cargo, LASTMOTION(), kind, int(mp1));
  if (snap.wheel) {
    ISMOUSEWHEEL(ev::kWheel, int(mp1), browse);
    return false;
  }
  if (!snap.moves.empty()) moveAndSettle(browse, snap.moves);
  return snap.handOn;
}

bool OFFICEHOURS() {
  Browse* browse = gBrowser;
  if (!browse) return true;
  browse->stabilize();
  moveAndSettle(browse, officeHoursMoves(dailyRows(), browse->cargo));
  return true;
}

void settleDayCursor() {
  const ColumnGrid grid{gBrowser, [](int) -> const std::vector<SlotRecord>& { return dailyRows(); },
                        settings().Schedule_Interval};
  settleCursor(grid, 1);
}

const SlotRecord& cursorSlot() {
  static const SlotRecord empty;
  const auto& rows = dailyRows();
  const int r = gBrowser ? gBrowser->cargo : 1;
  return r >= 1 && r <= int(rows.size()) ? rows[size_t(r - 1)] : empty;
}

bool ISAPPOINTMENT() { return isAppointmentRow(cursorSlot()); }

int dayBrowserRow() { return gBrowser ? gBrowser->cargo : 1; }

void dayBrowserGoTop() {
  if (gBrowser) gBrowser->moveToTop();
}

void dayBrowserGoBottom() {
  if (gBrowser) gBrowser->moveToBottom();
}

void dayBrowserSkip(int rows) {
  if (gBrowser) gBrowser->moveCursorBy(rows);
}

void dayBrowserRefreshAll() {
  if (gBrowser) gBrowser->refreshAll();
}

bool SNAP_TO_START(const AppEvent& event) {
  return SNAP_TO_START(event.number, event.number == ev::kWheel ? event.wheel : event.mp1);
}

void showDailyLocation() {
  const ScheduleColumn* column = dailyColumn();
  if (!gLocationHeader || !column) return;
  setStaticText(gLocationHeader, locationHeaderCaption(column->date, LOCATIONNAME(column->location),
                                                       settings().lShowHeaderLocation));
  setReadableForeground(gLocationHeader, LOCATIONCOLOR(column->location));
  gLocationHeader->update();
  if (Menu* menu = oLocationMenu())
    for (int i = 1; i < menu->numItems(); ++i) menu->checkItem(i, i == column->location);
}
bool ISSCHEDULED() { return isScheduledRow(cursorSlot()); }

}  // namespace vt
