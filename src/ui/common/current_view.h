#pragma once
// The current view as dialogs and the quit routine see it, and the File menu the three view
// windows share: its first items choose the view ("Daily View", "Weekly View" and, only when
// groups exist, "Group View"), and the item of the current view is ticked.

#include <QWidget>

namespace vt {

class Menu;

// The window of the view `nCurrentView` names (null for a number outside 1 to 3, or before the
// view has made its window).
QWidget* CURRENTWINDOW();
QWidget* CURRENTBROWSER();
// The same for a given view number.
QWidget* viewWindow(int view);
QWidget* viewBrowser(int view);

// The File menu the three view windows share (null until the daily view's set-up has made it);
// the set-up keeps the menu, this only points at it.
Menu*& sharedFileMenu();

// Ticks item n of the File menu when `view` is n and unticks it otherwise, for items 1 and 2,
// and for item 3 only when `hasGroups` (without groups there is no such item).
void tickViewItems(Menu& fileMenu, int view, bool hasGroups);

}  // namespace vt
