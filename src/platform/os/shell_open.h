#pragma once
// Hands a file, a web address or a "mailto:" link to the desktop's opener (xdg-open), which starts
// the program the desktop associates with it. The target is passed as one argument to the opener
// program (found in an absolute entry of PATH), never through a shell, so blanks, ";" or quotes in
// it mean nothing but themselves.

#include <QString>
#include <functional>

namespace vt {

// False when the opener could not be started; what the opener then does is not waited for.
bool openWithDesktop(const QString& target);

// Hands `target` to the opener without waiting for it; `failed` runs later on this thread when the
// opener cannot be started or ends reporting that nothing could open the target (no browser, no
// association). An opener that keeps running (it waits for the program it started) has succeeded.
void openWithDesktop(const QString& target, std::function<void()> failed);

// Whether the desktop's opener has a web browser to start for a page: the programs named by
// $BROWSER, a program that handles "text/html" in the desktop's application lists, or a browser
// the opener tries by name on PATH. Asks no other program, so it answers at once; without a
// browser the opener would spend seconds trying names before it gives up.
bool webBrowserAvailable();

}  // namespace vt
