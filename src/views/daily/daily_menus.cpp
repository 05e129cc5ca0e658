#include "views/daily/daily_menus.h"

#include "platform/gui/menu.h"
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

void CREATEMENUSYSTEM(QMenuBar* bar, const MenuFacts& f) {
  makeSharedMenus(f);
  Menu* print = makePrintMenu(1, dailyPrintMenuModel(f));
  if (!bar) return;
  addToMenuBar(bar, *oFileSystemMenu());
  addToMenuBar(bar, *oPersonMenu());
  addToMenuBar(bar, *oLocationMenu());
  addToMenuBar(bar, *print);
  addToMenuBar(bar, *oMainHelpMenu());
}

}  // namespace vt
