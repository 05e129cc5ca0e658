#include "mail/appointment_time.h"

namespace vt {

std::string APPOINTMENTSTARTTIME(long minutes) {
  if (minutes < 0) minutes = 0;
  const long ofDay = minutes % 1440;
  const long hour = ofDay / 60;
  const long minute = ofDay % 60;
  const long shown = hour % 12 == 0 ? 12 : hour % 12;
  std::string text = std::to_string(shown) + ":";
  if (minute < 10) text += '0';
  text += std::to_string(minute);
  text += hour < 12 ? "am" : "pm";
  return text;
}

}  // namespace vt
