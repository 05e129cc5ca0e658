#pragma once
// The button strip of a view window: a recessed strip along the window's top edge with icon
// buttons from the left and at the right end. A button is an icon static inside a frame static;
// pressed and raised looks change the frame's style. Each strip counts its own left-side buttons,
// so the daily, week and group strips place theirs independently; each view hands its own button
// manager to the buttons it makes.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "platform/gui/click_static.h"
#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

// What a left press on a button does: the view's button manager with the button's icon static.
using ButtonPress = std::function<void(ClickStatic* button)>;

// The strip: a recessed box at {6, H - 42} sized {W - 12, 40} on the window's drawing area.
QWidget* MAINBUTTONBAR(QWidget* window);
// A button on the strip: side 1 the next place from the left, -1 the right end. Returns its icon
// static (cargo the id, help text its tool tip); its parent is the button's frame. A left press
// lowers nothing by itself: `press` runs (the manager lowers and raises), a release raises.
ClickStatic* MAKEMAINBUTTON(QWidget* strip, int side, int id, int icon, const std::string& helpText,
                            std::optional<Size> iconSize, ButtonPress press);
// The frame looks: raised (14 unless another style is asked for) and pressed (15).
void RAISEBUTTON(QWidget* control, int frameStyle = 14);
void LOWERBUTTON(QWidget* control);
// A button lowered for its press is raised again when what the press started ends in an error
// (which goes on to be told): it never stays sunk.
struct RaisedOnError {
  QWidget* button;
  int before = std::uncaught_exceptions();
  ~RaisedOnError() {
    if (std::uncaught_exceptions() > before) RAISEBUTTON(button);
  }
};

// The x of the frame the last button of the strip's left side starts at, plus the print button's
// width and 8: where a view's title field between the left buttons and the quit button begins.
int titleFieldStart(ClickStatic* lastLeft, ClickStatic* printButton);

}  // namespace vt
