// SETUPWEEKLYVIEW: the week window, built once: its menu bar, the button strip, the grid frame
// with the day headers, the browse with the time column and one day column per working day, the
// first load of every shown day and the title.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <optional>

#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/lookups.h"
#include "data/todo_list.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/menu.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "print/day_sheet.h"
#include "ui/common/display.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/button_strip.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/week/week_rules.h"

namespace vt::week {

namespace {

ClickStatic* MAKEWEEKBUTTON(QWidget* strip, int side, int id, int icon, const std::string& help,
                            std::optional<Size> iconSize = std::nullopt) {
  ClickStatic* b = MAKEMAINBUTTON(strip, side, id, icon, help, iconSize,
                                  [](ClickStatic* button) { WEEKBUTTONMANAGER(button); });
  b->rbDown = [b](Pos pos) { WEEKRBUTTONMANAGER(b, pos); };
  return b;
}

void makeButtons(WeekParts& p) {
  const Settings& s = settings();
  const std::string shortName = systemShortName();
  const std::string dot = "\xFA";
  QWidget* bar = p.buttonBar;
  WeekButtons& b = p.buttons;
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 201, 1001, "Edit Highlighted Appointment"));
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 202, 1002, "Clear Highlighted Appointment"));
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 204, 1004, "View/Update " + s.cClientLabel + " Database"));
  b.clientData = MAKEWEEKBUTTON(bar, 1, 209, 1007, "Display " + s.cClientLabel + " Data");
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 205, 1003, "Restore Daily View"));
  if (!s.aGroupNames.empty())
    b.list.push_back(MAKEWEEKBUTTON(bar, 1, 219, 1019, "Display Day's Schedule for " + s.cProfession + " Groups"));
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 206, 1012, "Move to Prior Week,|Right" + dot + "Click for Calendar"));
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 207, 1011, "Move to Current Week|Right" + dot + "Click for Calendar"));
  b.list.push_back(MAKEWEEKBUTTON(bar, 1, 208, 1013, "Move to Next Week,|Right" + dot + "Click for Calendar"));
  b.find = MAKEWEEKBUTTON(bar, 1, 216, 1008, "Find a Scheduled Appointment");
  b.print = MAKEWEEKBUTTON(bar, 1, 211, 2001, "Print Weekly Schedule", Size{32, 32});
  PrintButton[1] = b.print;
  ClickStatic* lastLeft = b.print;
  if (s.Show_ToDo_List) {
    b.toDo = MAKEWEEKBUTTON(bar, 1, 123, TODOLISTICON(), "\"To Do\" List for " + runState().cUserName);
    ToDoButton[1] = b.toDo;
    lastLeft = b.toDo;
  }
  if (s.IsSystemAdmin) {
    b.list.push_back(MAKEWEEKBUTTON(bar, 1, 210, 1888, "Change " + shortName + " Configuration"));
    lastLeft = b.list.back();
  }
  const int x = titleFieldStart(lastLeft, b.print);
  const int g = b.print->width() + 8;
  auto* title = static_cast<QLabel*>(makeStatic(bar, {x, 2}, {bar->width() - x - g - 3, bar->height() - 8},
                                                st::kText, currentPosition().Person_Name, st::kCenter | st::kVCenter));
  title->setObjectName("oWeekTitle");
  setForeground(title, clr::kDarkBlue);
  setFontName(title, "12.Arial Bold");
  b.title = title;
  b.list.push_back(MAKEWEEKBUTTON(bar, -1, 299, 1999, "Quit " + shortName));
}

void makeHeaders(WeekParts& p) {
  const Settings& s = settings();
  p.scrollMarks = ADDFRAMESPACER(p.frame);
  p.headers = makeHeaderStrip(p.frame, p.timeColWidth, p.dataColWidth, int(p.days.size()),
                              s.lShowHeaderLocation ? 44 : 38);
  for (size_t i = 0; i < p.headers.headers.size(); ++i) {
    ClickStatic* header = p.headers.headers[i];
    const int c = int(i) + 1;
    header->setHelpText(dayHeaderTip(p.days[i]));
    header->lbDown = [c](Pos) { JUMPTOCELL(c + 1); };
    header->rbDown = [header](Pos pos) { CHANGELOCATION(header, pos); };
  }
}

}  // namespace

MenuModel weekPrintMenuModel(const MenuFacts& f) {
  PrintMenuFlags flags;
  flags.menuNumber = 2;
  flags.printWeek = [] {
    if (!hasDailyOperation("PRINTWEEKLYSCHEDULE")) CLINK();
    runDailyOperation("PRINTWEEKLYSCHEDULE", {"Weekly_Data", "aColumnHeaders"});
  };
  flags.nonScheduledReport = true;
  flags.mailReminders = "Send E\xFAMail Reminders";
  flags.printDay = [](const std::string& name) {
    ScheduleColumn* col = column(cursorColumn());
    if (!col) return;
    currentPosition().Schedule_Date = col->date;
    if (name == "PRINTDAILYSCHEDULE")
      PRINTDAILYSCHEDULE(col->location, *col);
    else
      PRINTDAILYSUMMARY(col->location, *col);
  };
  flags.printClient = [] { PRINTCLIENTDATA(cursorSlot()); };
  return printMenuModel(f, flags);
}

void CREATEMENUSYSTEM(QMenuBar* bar) {
  Menu* print = makePrintMenu(2, weekPrintMenuModel(MenuFacts::current()));
  if (!bar) return;
  if (Menu* file = oFileSystemMenu()) addToMenuBar(bar, *file);
  if (Menu* persons = oPersonMenu()) addToMenuBar(bar, *persons);
  if (print) addToMenuBar(bar, *print);
  if (Menu* help = oMainHelpMenu()) addToMenuBar(bar, *help);
}

void SETUPWEEKLYVIEW() {
  WeekParts& p = parts();
  const Settings& s = settings();
  const CurrentPosition& pos = currentPosition();

  p.weekStart = weekStartOf(pos.Schedule_Date);
  p.days = WEEKDAYS(p.weekStart, s.Working_Days);
  const int count = int(p.days.size());
  WeekLayout l = weekLayout(desktopSize(), count, UseLargeFonts, prefs().lUseLargeFont, runState().Debugging);
  // The time labels are read whole: the time column takes the width of the widest in its font.
  {
    const QFont font = fontFromName(prefs().lUseLargeFont ? "12.ArialBold" : "").value_or(QApplication::font());
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const TimePeriod& t : aTimePeriods()) widest = std::max(widest, metrics.horizontalAdvance(toQt(t.label)));
    fitTimeColumn(l, count, widest + 8);
  }
  p.dataColWidth = l.dataColWidth;
  p.timeColWidth = l.timeColWidth;
  installWeekEdits();
  installWeekSlotMenu();

  auto* window = new MainWindowFrame;
  window->setObjectName("WeekWindow");
  const Size client = clientSizeOf(l.window);
  window->setFixedSize(client.w, client.h);
  setPosAndSize(window, l.windowPos, l.window);
  setBackground(window, -2);
  setBackground(window->drawingArea(), -2);
  if (hasPicture(1000)) window->setWindowIcon(QIcon(picture(1000)));
  window->onClose = [] { SYSTEMQUIT(); };
  p.window = window;
  WeekWindow = window;

  QMenuBar* bar = window->menuBar();
  CREATEMENUSYSTEM(bar);
  bar->setFixedHeight(bar->sizeHint().height());
  window->drawingArea()->setFixedSize(client.w, client.h - bar->height());
  window->layout()->activate();
  QWidget* area = window->drawingArea();

  p.buttonBar = MAINBUTTONBAR(area);
  makeButtons(p);

  p.frame = makeStatic(area, {6, 8}, l.frame, st::kRaisedBox);
  p.frame->setObjectName("oWeekFrame");
  setBackground(p.frame, -2);
  QWidget* line = makeStatic(p.frame, {8, l.frame.h - 65}, {l.frame.w - 16, 1}, st::kRecessedBox);
  line->setObjectName("oHeaderLine");

  p.locationLineSize = LOCATIONLINESIZE(p.dataColWidth);
  makeHeaders(p);

  auto* browse = new Browse(p.frame, {6, 9}, l.grid);
  browse->setObjectName("oWeekBrowser");
  browse->cursorMode = 2;
  browse->cargo = 1;
  attachScheduleRows(browse);
  browse->navigate = [](int code) { return SNAP_TO_START(int(GridEvent::Navigate), code); };
  browse->itemMarked = [] { SNAP_TO_START(int(GridEvent::ItemMarked)); };
  browse->wheel = [](int distance) { SNAP_TO_START(int(GridEvent::Wheel), distance); };
  browse->itemSelected = [] {
    CLICK();
    runViewOperationOrRefuse("EDITMANAGER", 2, cursorColumn(), "Edit");
  };
  browse->rightClick = [browse](Pos at, int row) {
    runViewOperationOrRefuse("SLOTOPTIONS", 2, std::max(0, browse->rightClickColumn - 1), "Slot Menu",
                             {std::to_string(at.x), std::to_string(at.y), std::to_string(row)});
  };
  p.browse = browse;
  oWeekBrowser = browse;
  const bool largeFont = prefs().lUseLargeFont;
  browse->addColumn(makeTimeColumn(p.timeColWidth, largeFont));

  p.settings = ColumnSettings::from(s);
  p.settings.unknownClientLabel = s.cClientLabel;
  for (int c = 1; c <= count; ++c) {
    auto col = std::make_unique<ScheduleColumn>();
    col->personCode = pos.Person_Code;
    col->date = p.days[size_t(c - 1)];
    col->rows.assign(size_t(LastAppointment()), SlotRecord{});
    // The header's first location: the stored location code's place in the list.
    col->location = p.settings.locationItem(LOCATIONOFTHEDAY(col->date));
    auto view = std::make_unique<ColumnOfView>(p.view, c);
    ColumnContext context{&p.settings, &p.store, view.get(), &p.clients, {}};
    p.viewColumns.push_back({col.get(), view.get(), context});
    p.columns.push_back(std::move(col));
    p.columnViews.push_back(std::move(view));
  }
  reloadColumns(p.viewColumns, 0, p.view);
  for (int c = 1; c <= count; ++c)
    browse->addColumn(makeSlotColumn("XbpWeekColumn", p.dataColWidth, largeFont, "12.Arial", [c] { return column(c); }));
  ADJUSTBROWSERSIZE(p.frame, browse);
  SETWEEKWINDOWTITLE();
  browse->show();
  browse->colPos = 2;
  browse->stabilize();
  browse->refreshAll();
  if (ColumnRefresher* refresher = theColumnRefresher()) refresher->setView(2, &p.view);
}

}  // namespace vt::week
