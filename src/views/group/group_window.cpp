// SETUPGROUPVIEW: the group window, built once: its menu bar, the button strip with the group's
// name, the grid frame with the member headers, the browse with the time column and one column per
// member of the active group, and the first load of every member's day. SELECTGROUP and FINDGROUP
// switch the window to another group.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/group/group_parts.h"

#include <QMenuBar>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "data/auto_refresh.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "ui/common/window_helpers.h"
#include "views/common/ui/column_window_build.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/main_window.h"
#include "views/common/ui/view_slot_menu.h"
#include "views/group/group_rules.h"

namespace vt::group {

namespace {

ViewStripPlan stripPlan() {
  // The day steps open the calendar on a right press.
  const std::string calendar = "|Right\xFA" "Click to Display Calendar";
  ViewStripPlan plan;
  plan.steps = {{207, 1011, "Display " + settings().cProfession + "'s Schedule for a Full Week"},
                {206, 1009, "Move to Prior Day," + calendar},
                {220, 1025, "Move to Today's Schedule," + calendar},
                {208, 1010, "Move to Next Day," + calendar}};
  plan.printHelp = "Print Group's Daily Schedule";
  plan.title = groupNameLabelText(GROUPNAME());
  plan.titleName = "oGroupNameLabel";
  plan.titleColour = 9;
  plan.press = [](ClickStatic* button) { GROUPBUTTONMANAGER(button); };
  plan.makeButton = MAKEGROUPBUTTON;
  return plan;
}

int positionOfPerson(const std::string& code) {
  const auto& persons = settings().aPersonList;
  for (size_t i = 0; i < persons.size(); ++i)
    if (persons[i].code == code) return int(i) + 1;
  return 0;
}

}  // namespace

ClickStatic* MAKEGROUPBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                             std::optional<Size> iconSize) {
  return makeViewButton(strip, side, id, icon, helpText, iconSize,
                        [](ClickStatic* button) { GROUPBUTTONMANAGER(button); }, GROUPRBUTTONMANAGER);
}

// A member column over Group_Data[r][c]: the column keeps its member column number c.
std::unique_ptr<BrowseColumn> GROUPCOLUMN(int c, int width, bool largeFont) {
  return makeSlotColumn("XbpGroupColumn", width, largeFont, "12.ArialBold", [c] { return parts().column(c); });
}

void pointColumnsAtMembers(int count) {
  GroupParts& p = parts();
  const Settings& s = settings();
  const int g = activeGroupIn(prefs().nActiveGroup, int(s.aGroupCodes.size()));
  const std::vector<std::string>& codes = s.aGroupCodes[size_t(g - 1)];
  p.columnsInUse = count;
  for (int c = 1; c <= count; ++c) {
    ScheduleColumn& col = *p.columns[size_t(c - 1)];
    p.personNumber[size_t(c - 1)] = positionOfPerson(codes[size_t(c - 1)]);
    col.personCode = codes[size_t(c - 1)];
    col.date = currentPosition().Schedule_Date;
    SETCOLUMNHEADER(c);
  }
  p.reload(0);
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
  flags.printDay = [](const std::string& name) { parts().printCursorDay(name); };
  flags.printClient = [] { PRINTCLIENTDATA(parts().cursorSlot()); };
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
  installSlotOptions(3, SLOTOPTIONS);

  // COLUMNHEADERS: the time header and nGroupMaximum member headers, hidden until placed.
  const int maximum = std::max(s.nGroupMaximum, count);
  ColumnWindowPlan plan;
  plan.geometry = {l.windowPos, l.window, l.frame, l.grid};
  plan.menus = CREATEMENUSYSTEM;
  plan.strip = stripPlan();
  plan.headerCount = maximum;
  plan.prepareHeader = [](ClickStatic* header, int) { header->parentWidget()->hide(); };
  plan.columnCount = maximum;
  plan.load = [&p, count, maximum] {
    p.personNumber.assign(size_t(maximum), 0);
    pointColumnsAtMembers(count);
    return count;
  };
  plan.slotColumn = [&p, largeFont](int c) { return GROUPCOLUMN(c, p.columnWidth, largeFont); };
  buildColumnWindow(p, plan);
}

int SELECTGROUP(int g) {
  GroupParts& p = parts();
  const Settings& s = settings();
  if (g < 1 || g > int(s.aGroupCodes.size())) return prefs().nActiveGroup;
  if (g == prefs().nActiveGroup) return g;
  CLICK();
  RefreshPaused paused;
  const int oldCount = p.columnsInUse;
  const int newCount = std::min(int(s.aGroupCodes[size_t(g - 1)].size()), int(p.columns.size()));
  if (p.groupMenu) {
    p.groupMenu->checkItem(prefs().nActiveGroup, false);
    p.groupMenu->checkItem(g, true);
  }
  prefs().nActiveGroup = g;
  if (p.window) p.window->setWindowTitle(toQt(GROUPPAGETITLE()));
  showGroupName();
  Browse* b = p.browse;
  // The rows under the cursor are now another member's: the cursor rests where it may, whether or
  // not the loads found a day to redraw.
  if (newCount == oldCount || !b) {
    pointColumnsAtMembers(newCount);
    settleCursor(p.grid(), p.cursorColumn());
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
  settleCursor(p.grid(), p.cursorColumn());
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
