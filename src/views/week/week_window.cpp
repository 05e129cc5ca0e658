// SETUPWEEKLYVIEW: the week window, built once: its menu bar, the button strip, the grid frame
// with the day headers, the browse with the time column and one day column per working day, the
// first load of every shown day and the title.

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro
#include "views/week/week_parts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "core/qt_text.h"
#include "platform/gui/colors.h"
#include "platform/gui/fonts.h"
#include "platform/gui/menu.h"
#include "print/day_sheet.h"
#include "ui/common/display.h"
#include "ui/common/sound_cues.h"
#include "views/common/ui/column_window_build.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/view_slot_menu.h"
#include "views/week/week_rules.h"

namespace vt::week {

namespace {

ViewStripPlan stripPlan() {
  ViewStripPlan plan;
  if (const Settings& s = settings(); !s.aGroupNames.empty())
    plan.steps.push_back({219, 1019, "Display Day's Schedule for " + s.cProfession + " Groups"});
  // The week steps open the calendar on a right press.
  const std::string calendar = "|Right\xFA" "Click for Calendar";
  plan.steps.push_back({206, 1012, "Move to Prior Week," + calendar});
  plan.steps.push_back({207, 1011, "Move to Current Week" + calendar});
  plan.steps.push_back({208, 1013, "Move to Next Week," + calendar});
  plan.printHelp = "Print Weekly Schedule";
  plan.title = currentPosition().Person_Name;
  plan.titleName = "oWeekTitle";
  plan.titleColour = clr::kDarkBlue;
  plan.press = [](ClickStatic* button) { WEEKBUTTONMANAGER(button); };
  plan.makeButton = MAKEWEEKBUTTON;
  return plan;
}

}  // namespace

ClickStatic* MAKEWEEKBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize) {
  return makeViewButton(strip, side, id, icon, helpText, iconSize,
                        [](ClickStatic* button) { WEEKBUTTONMANAGER(button); }, WEEKRBUTTONMANAGER);
}

MenuModel weekPrintMenuModel(const MenuFacts& f) {
  PrintMenuFlags flags;
  flags.menuNumber = 2;
  flags.printWeek = [] {
    if (!hasDailyOperation("PRINTWEEKLYSCHEDULE")) CLINK();
    runDailyOperation("PRINTWEEKLYSCHEDULE", {"Weekly_Data", "aColumnHeaders"});
  };
  flags.nonScheduledReport = true;
  flags.mailReminders = "Send E\xFAMail Reminders";
  flags.printDay = [](const std::string& name) { parts().printCursorDay(name); };
  flags.printClient = [] { PRINTCLIENTDATA(parts().cursorSlot()); };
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

// A day column over Weekly_Data[r][c]: the column keeps its day column number c.
std::unique_ptr<BrowseColumn> DAYCOLUMN(int c, int width, bool largeFont) {
  return makeSlotColumn("XbpWeekColumn", width, largeFont, "12.Arial", [c] { return parts().column(c); });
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
  p.columnWidth = l.dataColWidth;
  p.timeColumnWidth = l.timeColWidth;
  installWeekEdits();
  installSlotOptions(2, SLOTOPTIONS);

  ColumnWindowPlan plan;
  plan.geometry = {l.windowPos, l.window, l.frame, l.grid};
  plan.menus = CREATEMENUSYSTEM;
  plan.strip = stripPlan();
  plan.headerCount = count;
  plan.prepareHeader = [&p](ClickStatic* header, int c) { header->setHelpText(dayHeaderTip(p.days[size_t(c - 1)])); };
  plan.columnCount = count;
  plan.prepareColumn = [&p, &pos](ScheduleColumn& col, int c) {
    col.personCode = pos.Person_Code;
    col.date = p.days[size_t(c - 1)];
    // The header's first location: the stored location code's place in the list.
    col.location = p.settings.locationItem(LOCATIONOFTHEDAY(col.date));
  };
  plan.load = [&p, count] {
    p.columnsInUse = count;
    p.reload(0);
    return count;
  };
  const bool largeFont = prefs().lUseLargeFont;
  plan.slotColumn = [&p, largeFont](int c) { return DAYCOLUMN(c, p.columnWidth, largeFont); };
  buildColumnWindow(p, plan);
}

}  // namespace vt::week
