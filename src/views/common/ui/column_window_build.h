#pragma once
// The set-up of a window of schedule columns side by side (the week's days, the group's members),
// built once on the view's first call: the window with its menu bar, the button strip with its
// title field, the grid frame with the column headers, the browse with the time column and one
// slot column per column in use, and the first load. The view says what is its own in a plan: its
// sizes and names, its menus, the buttons of its own steps, its headers' and columns' set-up.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/geometry.h"
#include "views/common/ui/button_strip.h"

class QMenuBar;
class QWidget;

namespace vt {

class BrowseColumn;
class ColumnWindow;
struct ScheduleColumn;

// A button of the strip: its id (the manager's case), its icon and its help text.
struct StripButton {
  int id = 0;
  int icon = 0;
  std::string help;
};

// A view's button maker (MAKEWEEKBUTTON, MAKEGROUPBUTTON): a button on the strip (side 1 the next
// place from the left, -1 the right end) whose presses go to that view's button managers.
using ViewButtonMaker = std::function<ClickStatic*(QWidget* strip, int side, int id, int icon,
                                                   const std::string& helpText, std::optional<Size> iconSize)>;
// What the views' makers share: the strip's button with its left press to `press` and its right
// press to `rightPress`; a release raises it.
ClickStatic* makeViewButton(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize, ButtonPress press,
                            std::function<void(ClickStatic* button, Pos pos)> rightPress);

// The strip of a column window: 201, 202, 204, 209, 205, then the view's own steps, 216, 211,
// the to-do button when shown, 210 for an administrator, the title field and the quit button.
struct ViewStripPlan {
  std::vector<StripButton> steps;
  std::string printHelp;          // the print button's help text
  std::string title;              // the title field's text, its object name and colour
  std::string titleName;
  int titleColour = 0;
  ButtonPress press;              // the view's button manager
  ViewButtonMaker makeButton;     // the view's button maker
};

// The window's place and sizes: its outer size, the grid frame and the browse before it is fitted
// to whole rows.
struct ColumnWindowGeometry {
  Pos windowPos;
  Size window;
  Size frame;
  Size grid;
};

// The window, its grid frame and browse are named after the view ("WeekWindow", "oWeekFrame",
// "oWeekBrowser" for the view named "Week").
struct ColumnWindowPlan {
  ColumnWindowGeometry geometry;
  std::function<void(QMenuBar* bar)> menus;
  ViewStripPlan strip;
  int headerCount = 0;
  std::function<void(ClickStatic* header, int c)> prepareHeader;
  int columnCount = 0;  // schedule columns made
  std::function<void(ScheduleColumn& col, int c)> prepareColumn;
  // Points the columns in use at their days and loads them (mode 0); returns how many are in use.
  std::function<int()> load;
  std::function<std::unique_ptr<BrowseColumn>(int c)> slotColumn;
};

void buildColumnWindow(ColumnWindow& w, const ColumnWindowPlan& plan);

// A view's button manager around its own cases: the button pressed, a click, `own` with the
// button's id (true when it took the id), else the cases both views share (edit, clear, client
// database, client data, daily view, configuration, to-do list, quit), the button raised and the
// focus back on the browse.
void runViewButton(ColumnWindow& w, ClickStatic* button, const std::function<bool(int id)>& own);

}  // namespace vt
