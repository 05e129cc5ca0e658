#include "ui/common/current_view.h"

#include "app/prefs.h"
#include "platform/gui/menu.h"
#include "ui/common/display.h"

namespace vt {

QWidget* viewWindow(int view) {
  switch (view) {
    case 1: return MainWindow;
    case 2: return WeekWindow;
    case 3: return GroupWindow;
    default: return nullptr;
  }
}

QWidget* viewBrowser(int view) {
  switch (view) {
    case 1: return oMainBrowser;
    case 2: return oWeekBrowser;
    case 3: return oGroupBrowser;
    default: return nullptr;
  }
}

QWidget* CURRENTWINDOW() { return viewWindow(prefs().nCurrentView); }
QWidget* CURRENTBROWSER() { return viewBrowser(prefs().nCurrentView); }

Menu*& sharedFileMenu() {
  static Menu* menu = nullptr;
  return menu;
}

void tickViewItems(Menu& fileMenu, int view, bool hasGroups) {
  const int items = hasGroups ? 3 : 2;
  // A menu of choices shows one box, on the ticked item.
  for (int item = 1; item <= items && item <= fileMenu.numItems(); ++item) fileMenu.checkItem(item, view == item);
}

}  // namespace vt
