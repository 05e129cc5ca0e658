#pragma once
// The window layout tool of developer mode: it takes over the event loop, moves or resizes one
// window or control a pixel (Shift: 25 pixels) at a time with the arrow keys (Ctrl: the size),
// and writes the target's class, position and size to the debug console after every step.
// Pointing at a control while Alt alone is held makes it the target. Nothing is saved.

#include <string>
#include <vector>

class QWidget;

namespace vt {

// The trace line of a target: its class name, "Pos:=" x,y and "Size:=" width,height.
std::vector<std::string> layoutTrace(const QWidget* oXbp);

// Applies one layout key to the target; true when it was one of the sixteen keys and the change
// was made; always false outside developer mode.
bool XBPSETPOSORSIZE(int nKey, QWidget* oXbp, bool lConfigure = false);

// Runs the tool while the debug console is open, until Esc. Returns false.
bool XBPSIZER(QWidget* oXbp, bool lConfigure = false);

}  // namespace vt
