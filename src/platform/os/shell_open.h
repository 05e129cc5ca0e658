#pragma once
// Hands a file, a web address or a "mailto:" link to the desktop's opener (xdg-open), which starts
// the program the desktop associates with it. The target is passed as one argument to the opener
// program, never through a shell, so blanks, ";" or quotes in it mean nothing but themselves.

#include <QString>

namespace vt {

// False when the opener could not be started; what the opener then does is not waited for.
bool openWithDesktop(const QString& target);

}  // namespace vt
