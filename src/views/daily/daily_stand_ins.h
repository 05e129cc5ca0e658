#pragma once
// Plain first forms of the main window's menus, button strip and day grid, enough for the daily
// view to run: the File menu's views and Exit, the person and Location menus, framed buttons, and
// a two-column table of the day.

#include <string>

#include "platform/gui/events.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

class Menu;
class MainWindowFrame;

void standInMenuSystem(MainWindowFrame* window);
Menu* standInPersonMenu();
Menu* standInLocationMenu();

QWidget* standInButtonBar(QWidget* area);
// Returns the button's frame, object name "button<id>".
QWidget* standInMainButton(QWidget* bar, int side, int id, int icon, const std::string& helpText,
                           Size iconSize = {0, 0});
void standInButtonManager(int id);

void standInColumnHeaders(QWidget* panel);
void standInShowLocation();

// The day browse on `panel` with its cursor on row 1; it becomes oMainBrowser.
QWidget* standInDayBrowser(QWidget* panel, Pos pos, Size size);
int dayBrowserRow();
void dayBrowserGoTop();
void dayBrowserGoBottom();
void dayBrowserSkip(int rows);
void dayBrowserRefreshAll();

}  // namespace vt
