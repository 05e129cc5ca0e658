#pragma once
// The look-ups over the settings' coded lists (locations, appointment types, breaks,
// dispositions, persons), written once for any copy of the lists: the process-wide settings
// (data/lookups.h) and the plain copy a schedule column works with (views/common) both answer
// through these. Positions are 1-based; a position, code or key the list does not hold gives the
// fixed answer named with each function, never a failure.

#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "data/colour_pair.h"

namespace vt::lists {

inline constexpr const char* kUnknown = "* Unknown *";
inline constexpr const char* kUnknownBreak = "* Unknown Break";

// The entry at a position, or null outside the list.
template <class T>
const T* at(const std::vector<T>& list, int position) {
  if (position < 1 || position > static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(position - 1)];
}

// The position of the first entry with this code; 1 when none has it.
template <class T>
int itemOfCode(const std::vector<T>& list, double code, int absent = 1) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].code == code) return static_cast<int>(i + 1);
  return absent;
}

int locationCode(const std::vector<Location>& list, int position);        // outside: 1
std::string locationName(const std::vector<Location>& list, int position);  // outside: "* Unknown *"
int locationColor(const std::vector<Location>& list, int position);       // outside: 1
bool locationLocked(const std::vector<Location>& list, int position);      // outside: false
// The position of a person's default location: 1 when the person or the location is unknown.
int locationDefault(const std::vector<Person>& persons, const std::vector<Location>& locations,
                    std::string_view personCode);

std::string apptTypeName(const std::vector<ApptType>& list, int position);  // outside: "* Unknown *"
int apptTypeColor(const std::vector<ApptType>& list, int position);         // outside: 1
int apptTypeCode(const std::vector<ApptType>& list, int position);          // above: 1; 0 or below: 0

// The break a key names ("%Break" and two digits: its last two characters read as a number); 0
// when they are no number above 0.
int breakPosition(std::string_view key);
std::string breakLabel(const std::vector<DayBreak>& list, int position);  // outside: "* Unknown Break"
ColourPair breakColors(const std::vector<DayBreak>& list, int position);  // {0, colour}; outside: {0, 10}

// The disposition whose number the status code reads as; null when there is none.
const Disposition* disposition(const std::vector<Disposition>& list, std::string_view statusCode);

}  // namespace vt::lists
