#pragma once
// The calendar exchange file: one person's appointments and tasks of a period as a vCalendar 1.0
// file (".VCS") for a calendar program or an organiser. Breaks, the lock and empty entries stay
// out; every status goes in.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace vt::tables {
class WorkArea;
}

namespace vt::exporting {

// VCALTIME: "T" and the time of day of a start in minutes as hhmmss (570 -> "T093000"); minutes
// from 1440 on give the next day's time.
std::string VCALTIME(long minutes);
// A moment `minutes` after the midnight that begins `day`, as the file writes it: yyyymmdd and
// VCALTIME ("20091221T090000"); minutes from 1440 on move the date on.
std::string vcalMoment(Date day, long minutes);
// A text on one line: a CR LF pair, a lone CR or LF and a soft line break (141) each become one
// blank, so no value can end its line early or start a line of its own.
std::string vcalText(std::string_view text);

struct VCalEvent {
  Date day;
  long start = 0;
  long length = 0;
  std::string summary;
  std::string description;
};

// The events of `personCode` from `start` to `end` in the order of the day records and of the
// entries in each; `schedule` is sought on its ByAcct order (its order is kept), `clients` on
// ClientCode for the names. A day whose text cannot be read is passed and noted in the reading
// under way (data/day_reading.h).
std::vector<VCalEvent> collectVCalEvents(tables::WorkArea& schedule, tables::WorkArea& clients,
                                         std::string_view personCode, Date start, Date end);

// The whole file's text (code page; CR LF line ends, no trailing blanks on a line).
std::string vcalendarText(std::string_view productName, const std::vector<VCalEvent>& events);

// CREATEVCALFILE's writing: the file as UTF-8; false when it cannot be created or written (no
// file is left then).
bool writeVCalFile(const std::filesystem::path& path, std::string_view productName,
                   const std::vector<VCalEvent>& events);

}  // namespace vt::exporting
