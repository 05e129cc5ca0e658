#pragma once
// The start time of an appointment as mailings, letters and merge files show it.

#include <string>

namespace vt {

// A start in minutes after midnight on the 12-hour clock: the hour without a leading zero, ":",
// two-digit minutes and "am" or "pm" with no blank ("9:30am", "12:00pm"). Minutes from 1440 on
// read as the next morning's times (1500 is "1:00am", and every time from 1440 on says "am": a
// day runs at most into the next morning); a negative start counts as 0.
std::string APPOINTMENTSTARTTIME(long minutes);
// The same time text under the name the appointment export uses.
inline std::string APPOINTMENTTIME(long minutes) { return APPOINTMENTSTARTTIME(minutes); }

}  // namespace vt
