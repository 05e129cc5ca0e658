#pragma once
// The printer test page: one page on the default or chosen printer showing the printer's
// paper-size values and the corners of the presentation space, for setting up a printer. Nothing
// of the program offers it from a menu yet.

namespace vt {

// Prints the page and dings when it was written; a cancelled dialog prints nothing, silently.
void PRINTTESTPAGE();

}  // namespace vt
