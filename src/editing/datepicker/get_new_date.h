#pragma once
// Stand-in until the program's own calendar lands: a plain month calendar in a small modal
// window. The date picker replaces this file; callers keep calling GETNEWDATE.

#include <string_view>

class QWidget;

namespace vt {

class SLEPic;

// Lets the user pick a date for `field` (a date field) in a calendar titled `title`; true when
// a date was taken into the field.
bool GETNEWDATE(QWidget* dialog, SLEPic* field, std::string_view title);

}  // namespace vt
