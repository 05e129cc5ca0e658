#pragma once
// What the appointment editor's files share beside its class: its geometry from the lower left
// corner, the colours of its entry fields and its button captions.

#include <QRect>
#include <QString>
#include <string_view>

class QWidget;

namespace vt::appt {

// A rectangle inside a parent `parentHeight` high, placed from the parent's lower left corner.
QRect at(int x, int y, int w, int height, int parentHeight);
// An entry field's text and background colours by colour number.
void setColours(QWidget* w, int fg, int bg);
// A caption whose "~" marks the hotkey: "~Save" -> "&Save".
QString caption(std::string_view text);

inline constexpr char kMiddleDot[] = "\xFA";

}  // namespace vt::appt
