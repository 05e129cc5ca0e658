// SETUPGROUPVIEW: the group window, built once: its menu bar, the button strip with the group's
// name, the grid frame with the member headers, the browse with the time column and one column per
// member of the active group, and the first load of every member's day. SELECTGROUP and FINDGROUP
// switch the window to another group.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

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
#include "data/auto_refresh.h"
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
#include "views/group/group_rules.h"

namespace vt::group {

namespace {

ClickStatic* MAKEGROUPBUTTON(QWidget* strip, int side, int id, int icon, const std::string& help,
                             std::optional<Size> iconSize = std::nullopt) {
  ClickStatic* b = MAKEMAINBUTTON(strip, side, id, icon, help, iconSize,
                                  [](ClickStatic* button) { GROUPBUTTONMANAGER(button); });
  b->rbDown = [b](Pos pos) { GROUPRBUTTONMANAGER(b, pos); };
  return b;
}

void makeButtons(GroupParts& p) {
  const Settings& s = settings();
  const std::string shortName = systemShortName();
  const std::string dot = "\xFA";
  QWidget* bar = p.buttonBar;
  GroupButtons& b = p.buttons;
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 201, 1001, "Edit Highlighted Appointment"));
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 202, 1002, "Clear Highlighted Appointment"));
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 204, 1004, "View/Update " + s.cClientLabel + " Database"));
  b.info = MAKEGROUPBUTTON(bar, 1, 209, 1007, "Display " + s.cClientLabel + " Data");
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 205, 1003, "Restore Daily View"));
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 207, 1011, "Display " + s.cProfession + "'s Schedule for a Full Week"));
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 206, 1009, "Move to Prior Day,|Right" + dot + "Click to Display Calendar"));
  b.list.push_back(
      MAKEGROUPBUTTON(bar, 1, 220, 1025, "Move to Today's Schedule,|Right" + dot + "Click to Display Calendar"));
  b.list.push_back(MAKEGROUPBUTTON(bar, 1, 208, 1010, "Move to Next Day,|Right" + dot + "Click to Display Calendar"));
  b.find = MAKEGROUPBUTTON(bar, 1, 216, 1008, "Find a Scheduled Appointment");
  b.print = MAKEGROUPBUTTON(bar, 1, 211, 2001, "Print Group's Daily Schedule", Size{32, 32});
  PrintButton[2] = b.print;
  ClickStatic* lastLeft = b.print;
  if (s.Show_ToDo_List) {
    b.toDo = MAKEGROUPBUTTON(bar, 1, 123, TODOLISTICON(), "\"To Do\" List for " + runState().cUserName);
    ToDoButton[2] = b.toDo;
    lastLeft = b.toDo;
  }
  if (s.IsSystemAdmin) {
    b.list.push_back(MAKEGROUPBUTTON(bar, 1, 210, 1888, "Change " + shortName + " Configuration"));
    lastLeft = b.list.back();
  }
  const int x = titleFieldStart(lastLeft, b.print);
  const int g = b.print->width() + 8;
  auto* label = static_cast<QLabel*>(makeStatic(bar, {x, 2}, {bar->width() - x - g - 3, bar->height() - 8}, st::kText,
                                                groupNameLabelText(GROUPNAME()), st::kCenter | st::kVCenter));
  label->setObjectName("oGroupNameLabel");
  setForeground(label, 9);
  setFontName(label, "12.Arial Bold");
  b.label = label;
  b.list.push_back(MAKEGROUPBUTTON(bar, -1, 299, 1999, "Quit " + shortName));
}

// COLUMNHEADERS: the time header and nGroupMaximum member headers, hidden until placed.
void COLUMNHEADERS(GroupParts& p, int maximum) {
  const bool showLocation = settings().lShowHeaderLocation;
  p.scrollMarks = ADDFRAMESPACER(p.frame);
  p.headers = makeHeaderStrip(p.frame, p.timeColumnWidth, p.columnWidth, maximum, showLocation ? 44 : 38);
  for (size_t i = 0; i < p.headers.headers.size(); ++i) {
    ClickStatic* header = p.headers.headers[i];
    const int c = int(i) + 1;
    header->parentWidget()->hide();
    header->lbDown = [c](Pos) { JUMPTOCELL(c + 1); };
    header->rbDown = [header](Pos pos) { CHANGELOCATION(header, pos); };
  }
}

int positionOfPerson(const std::string& code) {
  const auto& persons = settings().aPersonList;
  for (size_t i = 0; i < persons.size(); ++i)
    if (persons[i].code == code) return int(i) + 1;
  return 0;
}

}  // namespace

// A member column over Group_Data[r][c]: the column keeps its member column number c.
std::unique_ptr<BrowseColumn> GROUPCOLUMN(int c, int width, bool largeFont) {
  return makeSlotColumn("XbpGroupColumn", width, largeFont, "12.ArialBold", [c] { return column(c); });
}

void pointColumnsAtMembers(int count) {
  GroupParts& p = parts();
  const Settings& s = settings();
  const int g = activeGroupIn(prefs().nActiveGroup, int(s.aGroupCodes.size()));
  const std::vector<std::string>& codes = s.aGroupCodes[size_t(g - 1)];
  p.members = count;
  for (int c = 1; c <= count; ++c) {
    ScheduleColumn& col = *p.columns[size_t(c - 1)];
    p.personNumber[size_t(c - 1)] = positionOfPerson(codes[size_t(c - 1)]);
    col.personCode = codes[size_t(c - 1)];
    col.date = currentPosition().Schedule_Date;
    SETCOLUMNHEADER(c);
  }
  reloadColumns(memberColumns(), 0, p.view);
  // A column whose day was not parsed again (no location on the stored day, or the stamp the
  // column showed) still carries the caption of the member it showed before, at the width it had.
  for (int c = 1; c <= count; ++c) p.view.showLocation(c);
}

MenuModel groupPrintMenuModel(const MenuFacts& f) {
  PrintMenuFlags flags;
  flags.menuNumber = 3;
  flags.printGroup = [] { printGroup(); };
  flags.mailReminders = "Send E\xFAMail Reminders";
  // The day of the cursor's member, printed with that member current (and left current).
  flags.printDay = [](const std::string& name) {
    const int c = cursorColumn();
    ScheduleColumn* col = column(c);
    if (!col) return;
    makeCursorMemberCurrent(c);
    if (name == "PRINTDAILYSCHEDULE")
      PRINTDAILYSCHEDULE(col->location, *col);
    else
      PRINTDAILYSUMMARY(col->location, *col);
  };
  flags.printClient = [] { PRINTCLIENTDATA(cursorSlot()); };
  return printMenuModel(f, flags);
}

void CREATEMENUSYSTEM(QMenuBar* bar) {
  GroupParts& p = parts();
  const Settings& s = settings();
  const MenuFacts f = MenuFacts::current();

  auto* groups = new Menu("~" + s.cProfession + "\xFA" "Group");  // lives as long as the window
  const int active = activeGroupIn(prefs().nActiveGroup, int(s.aGroupNames.size()));
  for (size_t i = 0; i < s.aGroupNames.size(); ++i) {
    const std::string label = i < s.aGroupLabels.size() ? s.aGroupLabels[i] : std::string();
    groups->addItem(groupMenuCaption(label, s.aGroupNames[i]), {}, CHECKITEMIF(int(i) + 1 == active));
  }
  groups->itemSelected = [](int item) { SELECTGROUP(item); };
  p.groupMenu = groups;

  Menu* print = makePrintMenu(3, groupPrintMenuModel(f));
  if (!bar) return;
  if (Menu* file = oFileSystemMenu()) addToMenuBar(bar, *file);
  addToMenuBar(bar, *groups);
  if (print) addToMenuBar(bar, *print);
  if (Menu* help = oMainHelpMenu()) addToMenuBar(bar, *help);
}

void SETUPGROUPVIEW() {
  GroupParts& p = parts();
  const Settings& s = settings();
  prefs().nActiveGroup = activeGroupIn(prefs().nActiveGroup, int(s.aGroupCodes.size()));
  const int count = int(s.aGroupCodes[size_t(prefs().nActiveGroup - 1)].size());
  const bool largeFont = prefs().lUseLargeFont;
  const GroupLayout l = groupLayout(desktopSize(), count, UseLargeFonts, largeFont, runState().Debugging);
  p.columnWidth = l.columnWidth;
  p.timeColumnWidth = l.timeColumnWidth;
  p.timeBase = timeColumnBase(largeFont);
  installGroupEdits();
  installGroupSlotMenu();

  auto* window = new MainWindowFrame;
  window->setObjectName("GroupWindow");
  const Size client = clientSizeOf(l.window);
  window->setFixedSize(client.w, client.h);
  setPosAndSize(window, l.windowPos, l.window);
  setBackground(window, -2);
  setBackground(window->drawingArea(), -2);
  if (hasPicture(1000)) window->setWindowIcon(QIcon(picture(1000)));
  window->onClose = [] { SYSTEMQUIT(); };
  window->setWindowTitle(toQt(GROUPPAGETITLE()));
  p.window = window;
  GroupWindow = window;

  QMenuBar* bar = window->menuBar();
  CREATEMENUSYSTEM(bar);
  bar->setFixedHeight(bar->sizeHint().height());
  window->drawingArea()->setFixedSize(client.w, client.h - bar->height());
  window->layout()->activate();
  QWidget* area = window->drawingArea();

  p.buttonBar = MAINBUTTONBAR(area);
  makeButtons(p);

  p.frame = makeStatic(area, {6, 8}, l.frame, st::kRaisedBox);
  p.frame->setObjectName("oGroupFrame");
  setBackground(p.frame, -2);
  QWidget* line = makeStatic(p.frame, {8, l.frame.h - 65}, {l.frame.w - 16, 1}, st::kRecessedBox);
  line->setObjectName("oHeaderLine");

  const int maximum = std::max(s.nGroupMaximum, count);
  COLUMNHEADERS(p, maximum);

  auto* browse = new Browse(p.frame, {6, 9}, l.grid);
  browse->setObjectName("oGroupBrowser");
  browse->cursorMode = 2;
  browse->cargo = 1;
  attachScheduleRows(browse);
  browse->navigate = [](int code) { return SNAP_TO_START(int(GridEvent::Navigate), code); };
  browse->itemMarked = [] { SNAP_TO_START(int(GridEvent::ItemMarked)); };
  browse->wheel = [](int distance) { SNAP_TO_START(int(GridEvent::Wheel), distance); };
  browse->itemSelected = [] {
    CLICK();
    runViewOperationOrRefuse("EDITMANAGER", 3, cursorColumn(), "Edit");
  };
  browse->rightClick = [browse](Pos at, int row) {
    runViewOperationOrRefuse("SLOTOPTIONS", 3, std::max(0, browse->rightClickColumn - 1), "Slot Menu",
                             {std::to_string(at.x), std::to_string(at.y), std::to_string(row)});
  };
  p.browse = browse;
  oGroupBrowser = browse;
  browse->addColumn(makeTimeColumn(p.timeColumnWidth, largeFont));

  p.settings = ColumnSettings::from(s);
  p.settings.unknownClientLabel = s.cClientLabel;
  p.locationLineSize = LOCATIONLINESIZE(p.columnWidth);
  p.personNumber.assign(size_t(maximum), 0);
  for (int c = 1; c <= maximum; ++c) {
    auto col = std::make_unique<ScheduleColumn>();
    col->rows.assign(size_t(LastAppointment()), SlotRecord{});
    auto view = std::make_unique<ColumnOfView>(p.view, c);
    ColumnContext context{&p.settings, &p.store, view.get(), &p.clients, {}};
    p.allColumns.push_back({col.get(), view.get(), context});
    p.columns.push_back(std::move(col));
    p.columnViews.push_back(std::move(view));
  }
  pointColumnsAtMembers(count);
  for (int c = 1; c <= count; ++c) browse->addColumn(GROUPCOLUMN(c, p.columnWidth, largeFont));
  ADJUSTBROWSERSIZE(p.frame, browse);
  browse->show();
  browse->colPos = 2;
  browse->stabilize();
  browse->refreshAll();
  if (ColumnRefresher* refresher = theColumnRefresher()) refresher->setView(3, &p.view);
}

int SELECTGROUP(int g) {
  GroupParts& p = parts();
  const Settings& s = settings();
  if (g < 1 || g > int(s.aGroupCodes.size())) return prefs().nActiveGroup;
  if (g == prefs().nActiveGroup) return g;
  CLICK();
  RefreshPaused paused;
  const int oldCount = p.members;
  const int newCount = std::min(int(s.aGroupCodes[size_t(g - 1)].size()), int(p.columns.size()));
  if (p.groupMenu) {
    p.groupMenu->checkItem(prefs().nActiveGroup, false);
    p.groupMenu->checkItem(g, true);
  }
  prefs().nActiveGroup = g;
  if (p.window) p.window->setWindowTitle(toQt(GROUPPAGETITLE()));
  showGroupName();
  Browse* b = p.browse;
  if (newCount == oldCount || !b) {
    pointColumnsAtMembers(newCount);
    if (b) b->refreshAll();
    return g;
  }
  // Another number of members: the columns are made again at widths that keep the grid's width.
  b->setUpdatesEnabled(false);
  const ColumnWidths w = switchedWidths({p.timeColumnWidth, p.columnWidth}, oldCount, newCount, p.timeBase);
  p.timeColumnWidth = w.timeColumn;
  p.columnWidth = w.column;
  while (b->columnCount() > 1) {
    const int c = b->columnCount() - 1;
    if (c <= int(p.headers.headers.size())) p.headers.headers[size_t(c - 1)]->parentWidget()->hide();
    b->deleteColumn();
  }
  resizeTimeHeader(p.headers, p.timeColumnWidth);
  b->column(1)->width = p.timeColumnWidth;
  p.locationLineSize = LOCATIONLINESIZE(p.columnWidth);
  pointColumnsAtMembers(newCount);
  for (int c = 1; c <= newCount; ++c) b->addColumn(GROUPCOLUMN(c, p.columnWidth, prefs().lUseLargeFont));
  b->colPos = std::clamp(b->colPos, 2, std::max(2, b->columnCount()));
  b->setUpdatesEnabled(true);
  b->refreshAll();
  b->show();
  return g;
}

int FINDGROUP(const std::string& personCode) {
  const Settings& s = settings();
  const GroupPlace place = groupOfPerson(s.aGroupCodes, prefs().nActiveGroup, personCode);
  if (place.found && place.group == prefs().nActiveGroup) return place.column;
  if (!place.found) {
    // The first member of group 1 becomes the current person, by name as well as by code, so that
    // titles and printouts name the person the view shows.
    CurrentPosition& pos = currentPosition();
    pos.Person_Code = s.aGroupCodes.front().front();
    const int p = positionOfPerson(pos.Person_Code);
    if (p > 0) pos.Person_Name = s.aPersonList[size_t(p - 1)].name;
  }
  SELECTGROUP(place.group);
  showGroupName();
  LOADGROUPSCHEDULE(1);
  if (!place.found) CLINK();
  return place.column;
}

}  // namespace vt::group
