#pragma once
// A stored day as another station leaves it: its save stamp, the first location and one booking.

#include <string>

#include "views/common/day_record.h"

namespace vt::test {

// The day's text with `client` booked at minute `start` of the day for `length` minutes.
inline std::string bookedDay(long start, const std::string& client, long length) {
  dayrec::DayEntry e;
  e.start = start;
  e.key = client;
  e.typeCode = 1;
  e.length = length;
  return dayrec::stampToken("45296.37") + dayrec::kTokenEnd + dayrec::locationToken(1) + dayrec::kTokenEnd +
         dayrec::formatEntry(e) + dayrec::kTokenEnd;
}

}  // namespace vt::test
