#pragma once
// The main window's menu bar: the shared File, person, Location and Help menus and the daily
// Print menu, whose day items print the shown day with the location of its header.

#include "views/common/ui/main_menu.h"

class QMenuBar;

namespace vt {

MenuModel dailyPrintMenuModel(const MenuFacts& f);

// Builds every menu and adds File, person, Location, Print and Help to the bar, in that order.
void CREATEMENUSYSTEM(QMenuBar* bar, const MenuFacts& facts = MenuFacts::current());

}  // namespace vt
