// The set-up of the week and the group window, and the button cases they share.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/common/ui/column_window_build.h"

#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <optional>

#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "data/todo_list.h"
#include "platform/gui/colors.h"
#include "platform/gui/events.h"
#include "platform/gui/fonts.h"
#include "platform/gui/resources.h"
#include "platform/gui/widgets.h"
#include "ui/common/display.h"
#include "ui/common/message_boxes.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_cursor.h"
#include "views/common/ui/column_window.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/slot_summary_window.h"

namespace vt {

namespace {

// Creates the strip's buttons from left to right and fits the title into the space that is left.
// lastLeft must follow the last button made on side 1, since the title field starts from it; a new
// button on that side has to update it too.
void makeStripButtons(ColumnWindow& w, const ViewStripPlan& plan) {
  const Settings& s = settings();
  const std::string shortName = systemShortName();
  QWidget* bar = w.buttonBar;
  ViewButtons& b = w.buttons;
  auto make = [&](int side, int id, int icon, const std::string& help, std::optional<Size> iconSize = std::nullopt) {
    return plan.makeButton(bar, side, id, icon, help, iconSize);
  };
  b.list.push_back(make(1, 201, 1001, "Edit Highlighted Appointment"));
  b.list.push_back(make(1, 202, 1002, "Clear Highlighted Appointment"));
  b.list.push_back(make(1, 204, 1004, "View/Update " + s.cClientLabel + " Database"));
  b.clientData = make(1, 209, 1007, "Display " + s.cClientLabel + " Data");
  b.list.push_back(make(1, 205, 1003, "Restore Daily View"));
  for (const StripButton& step : plan.steps) b.list.push_back(make(1, step.id, step.icon, step.help));
  b.find = make(1, 216, 1008, "Find a Scheduled Appointment");
  b.print = make(1, 211, 2001, plan.printHelp, Size{32, 32});
  // View numbers start at 1 and the shared button arrays at 0, so the week (2) uses element 1 and
  // the group (3) element 2.
  const size_t index = size_t(w.viewNumber - 1);
  PrintButton[index] = b.print;
  ClickStatic* lastLeft = b.print;
  if (s.Show_ToDo_List) {
    b.toDo = make(1, 123, TODOLISTICON(), "\"To Do\" List for " + runState().cUserName);
    ToDoButton[index] = b.toDo;
    lastLeft = b.toDo;
  }
  if (s.IsSystemAdmin) {
    b.list.push_back(make(1, 210, 1888, "Change " + shortName + " Configuration"));
    lastLeft = b.list.back();
  }
  const int x = titleFieldStart(lastLeft, b.print);
  // Keeps room at the right for the quit button, using the print button's width as the measure.
  // With a bar of 1000, a print button of 40 and x = 500, g is 48 and the title is 1000 - 500 - 48
  // - 3 = 449 wide.
  const int g = b.print->width() + 8;
  auto* title = static_cast<QLabel*>(makeStatic(bar, {x, 2}, {bar->width() - x - g - 3, bar->height() - 8},
                                                st::kText, plan.title, st::kCenter | st::kVCenter));
  title->setObjectName(QString::fromStdString(plan.titleName));
  setForeground(title, plan.titleColour);
  setFontName(title, "12.Arial Bold");
  b.title = title;
  b.list.push_back(make(-1, 299, 1999, "Quit " + shortName));
}

// The time header and the column headers; a left press jumps to the header's column, a right
// press opens its pop-up.
void makeHeaders(ColumnWindow& w, const ColumnWindowPlan& plan) {
  w.scrollMarks = ADDFRAMESPACER(w.frame);
  w.headers = makeHeaderStrip(w.frame, w.timeColumnWidth, w.columnWidth, plan.headerCount,
                              settings().lShowHeaderLocation ? 44 : 38);
  for (size_t i = 0; i < w.headers.headers.size(); ++i) {
    ClickStatic* header = w.headers.headers[i];
    // The handlers below copy c and header, which change with each turn of the loop, but hold w by
    // reference, so w must outlive the headers.
    const int c = int(i) + 1;
    if (plan.prepareHeader) plan.prepareHeader(header, c);
    // One further than c, because browse column 1 is the time column.
    header->lbDown = [&w, c](Pos) { w.JUMPTOCELL(c + 1); };
    header->rbDown = [&w, header](Pos pos) { w.CHANGELOCATION(header, pos); };
  }
}

Browse* makeBrowse(ColumnWindow& w, const ColumnWindowPlan& plan) {
  auto* browse = new Browse(w.frame, {6, 9}, plan.geometry.grid);
  browse->setObjectName(QString::fromStdString("o" + w.viewName + "Browser"));
  browse->cursorMode = 2;
  // Grid rows are counted from 1, so a cargo of 0 would stand for no row.
  browse->cargo = 1;
  attachScheduleRows(browse);
  // Only navigation passes the answer back, which tells the browse whether to go on with the key
  // itself. The mark and wheel handlers below drop it, as nothing waits for a result there.
  browse->navigate = [&w](int code) { return w.SNAP_TO_START(int(GridEvent::Navigate), code); };
  browse->itemMarked = [&w] { w.SNAP_TO_START(int(GridEvent::ItemMarked)); };
  browse->wheel = [&w](int distance) { w.SNAP_TO_START(int(GridEvent::Wheel), distance); };
  browse->itemSelected = [&w] {
    CLICK();
    runViewOperationOrRefuse("EDITMANAGER", w.viewNumber, w.cursorColumn(), "Edit");
  };
  browse->rightClick = [&w, browse](Pos at, int row) {
    // A right click in browse column 3 is passed on as schedule column 2. A click in the time
    // column becomes 0, not the first column, so the operation can tell the two apart. The
    // position and the row travel as text.
    runViewOperationOrRefuse("SLOTOPTIONS", w.viewNumber, std::max(0, browse->rightClickColumn - 1), "Slot Menu",
                             {std::to_string(at.x), std::to_string(at.y), std::to_string(row)});
  };
  return browse;
}

}  // namespace

ClickStatic* makeViewButton(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize, ButtonPress press,
                            std::function<void(ClickStatic* button, Pos pos)> rightPress) {
  ClickStatic* button = MAKEMAINBUTTON(strip, side, id, icon, helpText, iconSize, std::move(press));
  // Adds the button to the arguments, so one function can serve several buttons. It is always
  // installed, and a right press does nothing when no function was given.
  button->rbDown = [button, right = std::move(rightPress)](Pos pos) {
    if (right) right(button, pos);
  };
  return button;
}

// Builds the window from the outside in: the frame and menu, the button strip, the headers, the
// browse and last the schedule columns. Later steps measure or use what earlier ones made, so the
// order matters. Widgets and handlers keep references to w, which therefore has to live as long as
// the window does.
void buildColumnWindow(ColumnWindow& w, const ColumnWindowPlan& plan) {
  const ColumnWindowGeometry& g = plan.geometry;
  auto* window = new MainWindowFrame;
  window->setObjectName(QString::fromStdString(w.windowName));
  const Size client = clientSizeOf(g.window);
  window->setFixedSize(client.w, client.h);
  setPosAndSize(window, g.windowPos, g.window);
  setBackground(window, -2);
  setBackground(window->drawingArea(), -2);
  if (hasPicture(1000)) window->setWindowIcon(QIcon(picture(1000)));
  window->onClose = [] { SYSTEMQUIT(); };
  w.window = window;
  (w.viewNumber == 2 ? WeekWindow : GroupWindow) = window;

  QMenuBar* bar = window->menuBar();
  if (plan.menus) plan.menus(bar);
  // Fixed only after the menus are in, since the size hint depends on them. The drawing area gets
  // the rest: a client height of 700 and a bar of 22 leave 678.
  bar->setFixedHeight(bar->sizeHint().height());
  window->drawingArea()->setFixedSize(client.w, client.h - bar->height());
  // Applies the layout now instead of at the next turn of the event loop, because the strip and
  // the frame are placed by sizes read directly below.
  window->layout()->activate();
  QWidget* area = window->drawingArea();

  w.buttonBar = MAINBUTTONBAR(area);
  w.pressButton = plan.strip.press;
  makeStripButtons(w, plan.strip);

  w.frame = makeStatic(area, {6, 8}, g.frame, st::kRaisedBox);
  w.frame->setObjectName(QString::fromStdString("o" + w.viewName + "Frame"));
  setBackground(w.frame, -2);
  // Placed 65 above the lower edge of the frame and 8 in from each side: a frame 600 high has it
  // at 535.
  QWidget* line = makeStatic(w.frame, {8, g.frame.h - 65}, {g.frame.w - 16, 1}, st::kRecessedBox);
  line->setObjectName("oHeaderLine");

  w.locationLineSize = LOCATIONLINESIZE(w.columnWidth);
  makeHeaders(w, plan);

  Browse* browse = makeBrowse(w, plan);
  // Set before any column is loaded, since grid(), cursorColumn() and the redraws reach the browse
  // through w and do nothing useful while it is null.
  w.browse = browse;
  (w.viewNumber == 2 ? oWeekBrowser : oGroupBrowser) = browse;
  // The time column must be added first: that is what makes schedule column c browse column c + 1
  // everywhere else.
  browse->addColumn(makeTimeColumn(w.timeColumnWidth, prefs().lUseLargeFont));

  const Settings& s = settings();
  w.settings = ColumnSettings::from(s);
  w.settings.unknownClientLabel = s.cClientLabel;
  // All the columns the window may need are made once; load then returns how many of them to show,
  // and only those get a browse column.
  w.makeColumns(plan.columnCount, plan.prepareColumn);
  const int inUse = plan.load();
  for (int c = 1; c <= inUse; ++c) browse->addColumn(plan.slotColumn(c));
  ADJUSTBROWSERSIZE(w.frame, browse);
  w.showTitle();
  browse->show();
  // Starts in the first schedule column, as the cursor may not rest in the time column.
  browse->colPos = 2;
  browse->stabilize();
  browse->refreshAll();
  // Comes last, so that a refresh finds the columns and the browse in place. There may be no
  // refresher, and then the view is simply not registered.
  if (ColumnRefresher* refresher = theColumnRefresher()) refresher->setView(w.viewNumber, &w.view);
}

void runViewButton(ColumnWindow& w, ClickStatic* button, const std::function<bool(int id)>& own) {
  // Without a button the id is 0, which no shared case below matches.
  const int id = button ? int(button->cargo) : 0;
  LOWERBUTTON(button);
  const RaisedOnError raised{button};
  CLICK();
  const int c = w.cursorColumn();
  // The view's own cases come first: when own returns true the shared ones are skipped, so a view
  // can also replace a shared id. It must return false for ids it does not handle, or their
  // buttons do nothing.
  if (!own(id)) {
    switch (id) {
      case 201: runViewOperationOrRefuse("EDITMANAGER", w.viewNumber, c, "Edit"); break;
      case 202: runViewOperationOrRefuse("CLEARAPPOINTMENT", w.viewNumber, c, "Clear"); break;
      case 204: UPDATECLIENTDATABASE(w.window, false, ""); break;
      case 205: prefs().nCurrentView = 1; break;
      case 209: displaySlotSummary(w.window, w.cursorSlot()); break;
      case 210: SYSTEM_CONFIGURE(w.window); break;
      case 123: runDailyOperation("TODOLIST", {w.windowName}); break;
      case 299: SYSTEMQUIT(); break;
      default: break;
    }
  }
  RAISEBUTTON(button);
  // Gives the keyboard back to the grid after the press, also when the id matched nothing.
  w.focusBrowse();
}

}  // namespace vt
