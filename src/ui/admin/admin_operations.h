#pragma once
// Puts the settings editor, the About box, the system-information menu, the desktop shortcut, the
// web page and the support mail behind the daily view's operations of the same names.

namespace vt {

void installAdminOperations();

}  // namespace vt
