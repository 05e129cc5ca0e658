#pragma once
// The repeat-booking results window: a modal window with the run's title line, its result lines
// in a read-only fixed-pitch text area and one OK button. It dings when it opens; OK (a click, or
// Enter or "O" while the button has the focus) and Esc close it with a click.

#include <string>

#include "search/bulk/repeat_booking.h"

namespace vt {

// SHOWRESULTS: returns when the user has closed the window. `results` holds lines ended by CR LF.
void SHOWRESULTS(const std::string& results, const std::string& title);

// The hooks of a repeat booking in the program: the question box with bitmap 3015, both
// background threads stopped, this window, the clink, the wall clock and the user.
RepeatHooks programRepeatHooks();

}  // namespace vt
