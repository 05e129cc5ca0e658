#include "views/daily/daily_schedule.h"

#include <QDateTime>
#include <QLabel>
#include <QMenuBar>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/branding.h"
#include "core/qt_text.h"
#include "app/configure.h"
#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/process_events.h"
#include "app/quit.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/user_list.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "data/time_grid.h"
#include "platform/gui/browse.h"
#include "views/common/ui/view_grid.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/menu.h"
#include "platform/gui/widgets.h"
#include "ui/common/current_view.h"
#include "ui/common/display.h"
#include "ui/common/folder_mount_notice.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "ui/common/tool_tips.h"
#include "ui/common/window_helpers.h"
#include "ui/fields/picture_format.h"
#include "views/common/auto_refresh_columns.h"
#include "views/common/client_table_directory.h"
#include "views/common/daily_schedule.h"
#include "views/common/schedule_store.h"
#include "views/daily/daily_edits.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/open_tables.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_menus.h"
#include "views/common/ui/main_window.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/month_calendar.h"

namespace vt {

namespace {

// The daily view as the column core and the refresh thread see it.
class DailyColumnView final : public ColumnView, public RefreshTarget {
 public:
  void pauseRefresh() override { AUTOREFRESHPAUSE(); }
  void resumeRefresh() override { AUTOREFRESHRESUME(); }
  void setTitle() override { SETMAINWINDOWTITLE(); }
  // Only a day read (or shown as stored) comes here: the rows under the cursor may have changed.
  void redraw() override {
    dayBrowserRefreshAll();
    settleDayCursor();
  }
  void showLocation() override { showDailyLocation(); }
  void showDayLock(bool locked) override {
    if (Menu* menu = oLocationMenu(); menu && menu->numItems() > 0) menu->checkItem(menu->numItems(), locked);
  }
  void cue(Cue c) override {
    switch (c) {
      case Cue::Clink: CLINK(); break;
      case Cue::Ding: DING(); break;
      case Cue::Cricket: CRICKET(); break;
    }
  }
  void trace(const std::string& text, const std::string& colour) override { DEBUG(text, colour); }
  // Over the view's own window: another station's window may stand beside it.
  void saveRefused(StoreOutcome, const std::string& text) override {
    alertOverWindow(MainWindow, text, 1004, "Whistle.Wav");
  }
  void cannotRead(const std::vector<UnreadableDay>& days) override { tellUnreadableShown(MainWindow, days); }

  bool isMinimized() override { return MainWindow && MainWindow->isMinimized(); }
  std::vector<ShownColumn> shownColumns() override {
    if (!dailyColumn()) return {};
    return {ShownColumn{dailyColumn(), context}};
  }

  ColumnContext context;
};

// What the set-up makes for the whole run.
struct DailyParts {
  ColumnSettings columnSettings;
  ScheduleColumn column;
  OpenScheduleStore store;
  OpenClientDirectory clients;
  DailyColumnView view;
  QWidget* buttonBar = nullptr;
  QLabel* nameLabel = nullptr;
  QWidget* dayPanel = nullptr;
};

DailyParts& parts() {
  static DailyParts* p = new DailyParts;  // lives until the process ends, as the window does
  return *p;
}

struct DailyState {
  bool lFirstCall = true;
  Date dLastDate;
  std::string cLastPerson;
};

DailyState& state() {
  static DailyState s;
  return s;
}

void installColumn(bool withTables) {
  DailyParts& p = parts();
  ColumnContext context;
  context.settings = &p.columnSettings;
  context.view = &p.view;
  if (withTables) {
    context.store = &p.store;
    context.clients = &p.clients;
  }
  p.view.context = context;
  p.column.personCode = currentPosition().Person_Code;
  p.column.date = currentPosition().Schedule_Date;
  installDailySchedule(&p.column, context);
  installDailyEdits();
}

void endStart() {
  dataFilesEndProcess()(1);
}

// DAILYSETUP: false only when a step ended the program and the end hook returned (tests).
bool DAILYSETUP() {
  if (!CONFIGURE(oLoadingBox)) {
    endStart();
    return false;
  }
  const Settings& s = settings();
  // Said before the tables open: a folder such a mount has damaged may not open at all.
  noteDataFolderMount();
  GONG();

  MainWindowFrame* window = CREATEMAINWINDOW();
  installDataQuitHooks();
  quitHooks().currentWindow = [] { return CURRENTWINDOW(); };
  QWidget* area = window->drawingArea();
  UseLargeFonts = ISLARGEFONTS();

  // Builds the shared menus; a view-only user's Location menu is disabled as a whole.
  CREATEMENUSYSTEM(window->menuBar());

  DailyParts& p = parts();
  p.buttonBar = MAINBUTTONBAR(area);
  makeMainButtons(p.buttonBar);
  p.nameLabel = mainButtons().nameLabel;

  setDateEpoch(defaultDateEpoch(Date::today().year()));

  buildTimeGrid();
  p.columnSettings = ColumnSettings::from(s);
  p.column.rows.assign(static_cast<size_t>(LastAppointment()), SlotRecord{});
  installColumn(false);
  CLEARCOLUMN(0);

  const Size panelSize{kMainWindowWidth - 20, kMainWindowHeight - (UseLargeFonts ? 113 : 103)};
  p.dayPanel = makeStatic(area, {6, 8}, panelSize, st::kRaisedBox);
  p.dayPanel->setObjectName("DayPanel");
  setBackground(p.dayPanel, -2);
  COLUMNHEADERS(p.dayPanel);

  if (!OPENSYSTEMDATAFILES(true)) return false;
  // From here on what the tables refuse (a record that cannot be locked or read) is told and the
  // start goes on: the station is then missing from the user list, or the day shows empty.
  onUserPath(joinUserList);
  installColumn(true);

  if (s.Show_ToDo_List) onUserPath(LOADTODOLIST);
  if (s.lIsAutoRefresh) {
    ColumnRefresher::Options options;
    options.clients = OpenClientDirectory::clientOptions();
    auto refresher = std::make_unique<ColumnRefresher>(std::move(options));
    ColumnRefresher* columns = refresher.get();
    if (AutoRefresher* refresh = createAutoRefresher(std::move(refresher))) {
      columns->setView(1, &p.view);
      theColumnRefresher() = columns;
      // The quit routine's stop, with its outcome noted for those who watch the run.
      quitHooks().autoRefreshStop = [refresh, stop = quitHooks().autoRefreshStop] {
        if (stop) stop();
        noteProcessEvent(refresh->running() ? "refresh thread still running" : "refresh thread ended");
      };
    }
  }
  if (s.lIsClientExchange) startClientExchange();

  installDailyNavigation();
  installMonthCalendar();
  MAKECALENDAR(p.dayPanel);
  MAKEPERSONBOX(p.dayPanel);
  MAKECLIENTBUTTON(p.dayPanel);
  MAKEMOVEDAYBUTTONS(p.dayPanel);

  makeDayBrowse(p.dayPanel, UseLargeFonts);
  onUserPath([] { LOADDAILYSCHEDULE(0); });
  SETMAINWINDOWTITLE();
  addDayColumns();
  ADJUSTBROWSERSIZE(p.dayPanel, dayBrowse());

  startToolTips();
  if (oLoadingBox) {
    CLOSELOADING_ALERT(oLoadingBox);
    oLoadingBox = nullptr;
  }
  return true;
}

// Walks the cursor to `nLastPeriod` from the first row, one row at a time, as far as the grid
// goes (a row outside the grid stops the walk at its end).
void walkToLastPeriod() {
  dayBrowserGoTop();
  dayBrowserRefreshAll();
  const int target = std::clamp(nLastPeriod, 1, std::max(1, LastAppointment()));
  while (dayBrowserRow() != target) {
    const int before = dayBrowserRow();
    dayBrowserSkip(1);
    dayBrowserRefreshAll();
    if (dayBrowserRow() == before) break;
  }
}

CursorFacts cursorFacts() {
  CursorFacts facts;
  ScheduleColumn* column = dailyColumn();
  const int row = dayBrowserRow();
  if (!column || row < 1 || row > static_cast<int>(column->rows.size())) return facts;
  const SlotRecord& slot = column->rows[static_cast<size_t>(row - 1)];
  facts.scheduled = !slot.key.empty();
  facts.appointment = facts.scheduled && slot.key.find('%') == std::string::npos;
  facts.claimed = slot.statusCode == std::string(1, '\xE8');
  facts.length = slot.length;
  return facts;
}

const SlotRecord* cursorSlot() {
  ScheduleColumn* column = dailyColumn();
  const int row = dayBrowserRow();
  if (!column || row < 1 || row > static_cast<int>(column->rows.size())) return nullptr;
  return &column->rows[static_cast<size_t>(row - 1)];
}

// Carries out a key's row; false when the key goes on to its control. The refresh stays paused
// while it runs.
bool runKey(DailyKey action) {
  if (action == DailyKey::None) return false;
  RefreshPaused paused;
  const SlotRecord* slot = cursorSlot();
  switch (action) {
    case DailyKey::None: return false;
    case DailyKey::PressFind: BUTTONMANAGER(mainButtons().FindButton); return true;
    case DailyKey::JumpToDate:
      if (!GETSCHEDULEDATE()) return false;
      loadShownDay();  // the column follows the date jumped to
      UPDATECALENDARDATE(currentPosition().Schedule_Date);
      if (oMainBrowser) oMainBrowser->setFocus();
      DING();
      return true;
    case DailyKey::ActiveUsers:
      if (tables::WorkArea* schedule = dataTables().find(kScheduleAlias)) DISPLAYACTIVEUSERS(*schedule, MainWindow);
      return true;
    case DailyKey::Help: oHelpSystem().showContents(); return true;
    case DailyKey::Clear: CLEARAPPOINTMENT(); return true;
    case DailyKey::MoveUp: OKTOMOVE(1) ? MOVEAPPOINTMENTUP() : void(CLINK()); return true;
    case DailyKey::Clink: CLINK(); return true;
    case DailyKey::Compress: COMPRESSAPPOINTMENT(); return true;
    case DailyKey::MoveDown: OKTOMOVE(2) ? MOVEAPPOINTMENTDOWN() : void(CLINK()); return true;
    case DailyKey::Stretch: OKTOMOVE(2) ? STRETCHAPPOINTMENT() : void(CLINK()); return true;
    case DailyKey::Cut: CUTANDPASTE(1); return true;
    case DailyKey::Copy: CUTANDPASTE(2); return true;
    case DailyKey::Paste: CUTANDPASTE(3); return true;
    case DailyKey::ClipAddress: if (slot) CLIPADDRESS(*slot); return true;
    case DailyKey::Summary: if (slot) DISPLAYCLIENTSUMMARY(MainWindow, *slot); return true;
    case DailyKey::Mail:
      CLICK();
      if (slot) SENDCLIENTMAIL(*slot, MainWindow);
      return true;
    case DailyKey::PrintClient:
      CLICK();
      if (slot) PRINTCLIENTDATA(*slot);
      return true;
    case DailyKey::UpdateClient:
      CLICK();
      if (slot) UPDATECLIENTDATABASE(MainWindow, true, slot->key);
      return true;
    case DailyKey::FindClient: BUTTONMANAGER(mainButtons().FindButton, slot ? slot->key : std::string()); return true;
    case DailyKey::PressClientData:
    case DailyKey::MoveLeft:
    case DailyKey::MoveRight:
    case DailyKey::DumpPasteBuffer: return false;  // not rows of the daily table
  }
  return false;
}


}  // namespace

DailyViewHooks& dailyViewHooks() {
  static DailyViewHooks hooks;
  return hooks;
}

std::string notConfiguredText(const std::string& shortName) {
  const std::string divider(35, '\xC4');
  return shortName + " Must Be Configured.|" + divider +
         "|You Will Now Be Directed to the System Configuration Procedure.|" + divider +
         "|Modify the Example to Configure|Your Own Office Environment.";
}

void moveToHour(int hour) {
  const std::vector<TimePeriod>& periods = aTimePeriods();
  for (size_t i = 0; i < periods.size(); ++i) {
    if (periods[i].hour != hour) continue;
    const int row = static_cast<int>(i) + 1;
    if (dayBrowserRow() != row) {
      dayBrowserGoBottom();
      dayBrowserRefreshAll();
      dayBrowserSkip(-(LastAppointment() - row));
      dayBrowserRefreshAll();
      settleDayCursor();
    }
    return;
  }
}

void SETMAINWINDOWTITLE() {
  if (MainWindow)
    MainWindow->setWindowTitle(
        toQt("  " + branding().System_Name + ": Appointments for " + currentPosition().Person_Name));
}

QWidget* DAILYSCHEDULE(QWidget* oLastWindow) {
  DailyState& st = state();
  const bool firstCall = st.lFirstCall;
  if (firstCall) {
    if (!DAILYSETUP()) return MainWindow;
  } else {
    const CurrentPosition& pos = currentPosition();
    if (pos.Schedule_Date != st.dLastDate || pos.Person_Code != st.cLastPerson) {
      UPDATECALENDARDATE(pos.Schedule_Date);
      UPDATEPERSONMENU();
      walkToLastPeriod();
      // A day that cannot be read is told, and the view shows without it.
      onUserPath([] { LOADDAILYSCHEDULE(1); });
    } else {
      onUserPath([] { LOADDAILYSCHEDULE(4); });
    }
  }

  if (Menu* persons = oPersonMenu()) persons->itemSelected = [](int item) { SELECTPERSON(item, 1); };
  st.cLastPerson = currentPosition().Person_Code;
  st.dLastDate = currentPosition().Schedule_Date;

  Prefs& p = prefs();
  if (firstCall && p.nCurrentView == 1) {
    st.lFirstCall = false;
    MainWindow->show();
    noteProcessEvent("main window shown");
    if (Not_Configured()) {
      ALERTBOX(MainWindow, notConfiguredText(branding().System_ShortName), 1888, "Whistle.Wav");
      SYSTEM_CONFIGURE(MainWindow);
      clearNotConfigured();
    }
  } else if (firstCall) {
    st.lFirstCall = false;
  } else {
    MainWindow->show();
    if (oLastWindow && oLastWindow != MainWindow) oLastWindow->hide();
  }

  if (p.nCurrentView == 1) {
    AUTOREFRESHRESUME();
    if (oMainBrowser) oMainBrowser->setFocus();
    noteProcessEvent("daily view");
    ViewLoop loop;
    loop.view = 1;
    loop.window = MainWindow;
    loop.hooks = &dailyViewHooks();
    loop.claimedKeys = {ALT("F"), ALT("D")};
    loop.moveToHour = moveToHour;
    loop.cursorFacts = cursorFacts;
    loop.runKey = runKey;
    runViewLoop(loop);
  }

  // What the view shows as it is left, which its calendar marks: a day or person chosen inside
  // the view (the calendar, the day step, the person box) has changed it since it was entered.
  // Another view that comes back to the day recorded at the entry must not find the day unchanged.
  st.cLastPerson = currentPosition().Person_Code;
  st.dLastDate = currentPosition().Schedule_Date;
  nLastPeriod = dayBrowserRow();
  AUTOREFRESHPAUSE();
  return MainWindow;
}

}  // namespace vt
