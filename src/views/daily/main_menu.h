#pragma once
// The main window's menu bar and the menus the three views share.

class QWidget;

namespace vt {

class Menu;

// Builds every menu of `window`'s menu bar and the shared menus: the File menu
// (oFileSystemMenu(), first items "Daily View", "Weekly View" and, with groups, "Group View"),
// the person menu and the Location menu.
void CREATEMENUSYSTEM(QWidget* window);

// The shared person menu and the daily view's Location menu (null before CREATEMENUSYSTEM).
Menu*& oPersonMenu();
Menu*& oLocationMenu();

}  // namespace vt
