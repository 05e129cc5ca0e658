/*
 * Builds clock text from a minute count by plain arithmetic.
 */
#include "mail/appointment_time.h"

namespace vt {

std::string APPOINTMENTSTARTTIME(long minutes) {
  if (minutes < 0) minutes = 0;
  long hour = minutes / 60;
  const long minute = minutes % 60;
  const char* suffix = minutes < 720 || minutes >= 1440 ? "am" : "pm";
  if (hour == 0) hour = 12;
  // Hour 24 must pass unchanged: the next line makes it 12, so 1440 gives "12:00am", not "0:00am".
  if (hour > 24) hour -= 24;
  if (hour > 12) hour -= 12;
  std::string text = std::to_string(hour) + ":";
  if (minute < 10) text += '0';
  text += std::to_string(minute);
  return text + suffix;
}

}  // namespace vt
