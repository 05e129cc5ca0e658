#pragma once
// The main window's button strip and its buttons.

#include <string>

#include "platform/gui/geometry.h"

class QWidget;

namespace vt {

// The strip along the top of `window`'s drawing area.
QWidget* MAINBUTTONBAR(QWidget* window);
// A button on the strip: side 1 the next place from the left, -1 the right end. Returns the
// button's frame, which carries the id as its object name "button<id>".
QWidget* MAKEMAINBUTTON(QWidget* bar, int side, int id, int icon, const std::string& helpText,
                        Size iconSize = {0, 0});
// What a button does when pressed (`key`: the client a find starts with).
void BUTTONMANAGER(int id, const std::string& key = {});

}  // namespace vt
