#include "views/daily/daily_menus.h"

#include <QMenu>

#include <memory>
#include <optional>
#include <utility>

#include "platform/gui/menu.h"
#include "views/common/column_loader.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/daily_later.h"
#include "views/daily/day_grid.h"

namespace vt {

MenuModel dailyPrintMenuModel(const MenuFacts& f) {
  PrintMenuFlags flags;
  flags.menuNumber = 1;
  flags.printDay = [](const std::string& name) {
    runDailyOperation(name, {std::to_string(locationHeaderCargo().location), "Daily_Data"});
  };
  flags.printClient = [] { PRINTCLIENTDATA(cursorSlot()); };
  return printMenuModel(f, flags);
}

namespace {

// The Location menu's items (a location, the day lock) act on the day as the menu showed it: when
// the auto-refresh read the day again while the menu was open, because another station changed
// it, the chosen item is refused as a store on a changed day is, and nothing is stored.
void actOnTheDayTheMenuOpenedOn(Menu& menu) {
  auto offered = std::make_shared<std::optional<OfferedDay>>();
  QObject::connect(menu.qmenu(), &QMenu::aboutToShow, menu.qmenu(), [offered] {
    if (const ScheduleColumn* column = dailyColumn()) *offered = OfferedDay(*column);
    else offered->reset();
  });
  menu.itemSelected = [offered, chosen = std::move(menu.itemSelected)](int item) {
    const std::optional<OfferedDay> opened = std::exchange(*offered, std::nullopt);
    ScheduleColumn* column = dailyColumn();
    const ColumnContext* context = dailyContext();
    if (opened && column && context && !stillOffered(*opened, *column, *context)) return;
    if (chosen) chosen(item);
  };
}

}  // namespace

void CREATEMENUSYSTEM(QMenuBar* bar, const MenuFacts& f) {
  makeSharedMenus(f);
  actOnTheDayTheMenuOpenedOn(*oLocationMenu());
  Menu* print = makePrintMenu(1, dailyPrintMenuModel(f));
  if (!bar) return;
  addToMenuBar(bar, *oFileSystemMenu());
  addToMenuBar(bar, *oPersonMenu());
  addToMenuBar(bar, *oLocationMenu());
  addToMenuBar(bar, *print);
  addToMenuBar(bar, *oMainHelpMenu());
}

}  // namespace vt
