// Shows the menu bar, the button bar, the day grid with a booked day, the month calendar, the
// person box, the client button and the move-day strip on a window of the main window's size, so
// that a person can look at them. Quits by itself after the given seconds. A second argument opens
// the slot menu of the first appointment ("menu") or the summary of the task ("summary").
#include "data/time_grid.h"

#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <map>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets.h"
#include "ui/common/common_services.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/daily/daily_edits.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/daily_navigation.h"
#include "views/daily/day_grid.h"
#include "views/daily/main_button_bar.h"
#include "views/common/ui/main_menu.h"
#include "views/daily/daily_menus.h"
#include "views/daily/month_calendar.h"
#include "views/daily/slot_options.h"
#include "views/common/ui/slot_summary_window.h"

namespace {

using namespace vt;

// Puts the daily view's widgets on screen over made-up data, with no database behind them. The
// main function installs settings, preferences and the current position, then gives Store and View
// to the schedule column, builds the widgets, loads the day and shows the window. Store answers
// every read with the one text in day and reports a save as stored without keeping it, so an edit
// lasts only until the day is read again. View passes redraw and showLocation on and leaves its
// other calls empty. Two timers then open the requested menu or summary and end the program.
class Store : public DayStore {
 public:
  std::string day;
  std::optional<std::string> readDay(std::string_view, Date) override { return day; }
  StoreOutcome storeDay(std::string_view, Date, std::string_view, const std::string*) override {
    return StoreOutcome::Stored;
  }
};

class View : public ColumnView {
 public:
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {
    // Does nothing while dayBrowse() is null, so a redraw asked for before the grid is made does
    // no harm.
    if (dayBrowse()) dayBrowse()->refreshAll();
  }
  void showLocation() override { showDailyLocation(); }
  void showDayLock(bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(StoreOutcome, const std::string&) override {}
};

// Builds one schedule token: nine fields, each closed by F, and then T. Empty fields still get
// their F, since a field is known by its place.
std::string entry(long start, const std::string& key, long type, long length, const std::string& notes = "") {
  const std::string T(1, dayrec::kTokenEnd), F(1, dayrec::kFieldEnd);
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + notes + F +
         "Ann" + F + "" + F + "" + F + " " + F + T;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  installCommonServices();
  prefs().Play_Sounds = false;
  Settings s;
  s.IsSystemAdmin = true;
  s.Show_ToDo_List = true;
  s.aGroupNames = {"Front Desk"};
  s.Schedule_Interval = 20;
  // Times are minutes after midnight: 420 is 7:00 and 1140 is 19:00. With 20 minutes a row that
  // makes 36 rows, and a start time falls on row (start - 420) / 20 + 1.
  s.Day_Start = 420;
  s.Day_End = 1140;
  for (int d = 1; d <= 5; ++d) s.aOfficeHours[size_t(d)] = {480, 1080};
  s.aLocationList = {{1, "Main Office", 1, false}, {2, "Annex", 4, false}};
  s.aApptTypeList = {{1, "Consultation", -1, 20, 0, ""}};
  s.aDayBreaks = {{"Lunch", 60, 3}};
  s.Show_Confirmations = true;
  s.aPersonList = {{"Ann Smith", "SMITH000", "", 1}, {"Bob & Co", "BOBCO000", "", 1}};
  installSettings(s);
  runState().cUserName = "Ann";
  currentPosition().Person_Name = "Ann Smith";
  currentPosition().Person_Code = "SMITH000";
  currentPosition().Schedule_Date = Date::fromYmd(2026, 12, 14);
  buildTimeGrid();

  // Taken from the installed settings, so it must come after installSettings. The four objects are
  // static because the column context keeps their addresses in use until the window is gone, and
  // the timer's lambda can use column without capturing it.
  static ColumnSettings columnSettings = ColumnSettings::from(settings());
  static Store store;
  static View view;
  static ScheduleColumn column;
  const std::string T(1, dayrec::kTokenEnd);
  // The \xF7 is a string of its own because the "ab" of "about" would otherwise be read as more
  // hex digits of the escape.
  store.day = dayrec::stampToken("45296.37") + T + dayrec::locationToken(1) + T + entry(540, "SMTH0001", 1, 60) +
              entry(600, "%Task010", 0, 40, "Call the bank" + std::string(1, '\xF7') + "about the loan") +
              entry(660, "%Break01", 0, 60) + entry(780, "DOEJ0001", 1, 20);
  column.personCode = "SMITH000";
  column.date = Date::fromYmd(2026, 12, 14);
  installDailySchedule(&column, ColumnContext{&columnSettings, &store, &view, nullptr, {}});
  CLEARCOLUMN(0);

  QWidget window;
  window.setWindowTitle("  Vantrel Appointment Manager: Appointments for Ann Smith");
  setBackground(&window, clr::kWhite);
  auto* bar = new QMenuBar(&window);
  CREATEMENUSYSTEM(bar);
  const int barHeight = bar->sizeHint().height();
  window.setFixedSize(634, 432 + barHeight);
  bar->setGeometry(0, 0, 634, barHeight);
  auto* area = new QWidget(&window);
  area->setGeometry(0, barHeight, 634, 432);
  QWidget* strip = MAINBUTTONBAR(area);
  makeMainButtons(strip);
  QWidget* panel = makeStatic(area, {6, 8}, {620, 377}, st::kRaisedBox);
  setBackground(panel, clr::kWhite);
  COLUMNHEADERS(panel);
  installDailyNavigation();
  installMonthCalendar();
  MAKECALENDAR(panel);
  MAKEPERSONBOX(panel);
  MAKECLIENTBUTTON(panel);
  MAKEMOVEDAYBUTTONS(panel);
  makeDayBrowse(panel, false);
  LOADDAILYSCHEDULE(0);
  addDayColumns();
  // Row 8 is the middle of the first appointment, which starts at 540 and fills rows 7 to 9.
  dayBrowse()->cargo = 8;
  OFFICEHOURS();
  SNAP_TO_START(ev::kBrowseItemMarked);
  window.show();
  // A first argument that is no number gives 0, which ends the program as soon as the event loop
  // runs.
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 3;
  const std::string open = argc > 2 ? argv[2] : "";
  installDailyEdits();
  QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
  // Waits until the event loop has shown the window, as the grid's row positions are read here.
  // The window is captured by reference, which holds because it lives until exec returns.
  QTimer::singleShot(300, &window, [open, &window] {
    Browse* b = dayBrowse();
    if (open == "menu") {
      // Model rows count from 0, so index 6 is row 7, the one passed to SLOTOPTIONS. The y value
      // is turned round to count up from the grid's bottom edge.
      QRect r = b->visualRect(b->model()->index(6, 1));
      SLOTOPTIONS({r.center().x(), b->height() - r.center().y()}, 7);
    } else if (open == "summary") {
      // The task starts at 600, which is row 10 and so rows[9].
      displaySlotSummary(&window, column.rows[9]);
    }
  });
  return app.exec();
}
