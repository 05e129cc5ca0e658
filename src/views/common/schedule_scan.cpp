#include "views/common/schedule_scan.h"

#include "core/xstring.h"
#include "data/day_scan.h"
#include "data/lookups.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

Date dayOf(tables::WorkArea& schedule) { return STOD(tables::fieldText(schedule, "ApptDate")); }

}  // namespace

long scanAppointments(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                      const std::function<void(const FoundAppointment&)>& fn, long* notOnFile) {
  long count = 0;
  if (notOnFile) *notOnFile = 0;
  // The clients of the entries are looked up in one go, as the days are walked: on a share read
  // with pread, what the look-ups read of the client table serves the next ones.
  const tables::WorkArea::WalkScope lookUpsInOneGo(clients);
  ScheduleDayScan days(schedule);
  days.daysFrom(start, [&](Date day, std::string_view person, std::string_view text) {
    if (day > end) return false;
    FoundAppointment found;
    found.date = day;
    found.personCode = std::string(person);
    const dayrec::DayRecord record = dayrec::parseDayRecord(text);
    found.locationPosition =
        record.hasLocation ? LOCATIONITEM(double(record.locationCode), 0) : LOCATIONDEFAULT(found.personCode);
    for (const dayrec::DayEntry& entry : record.entries) {
      if (entry.key.empty() || entry.key.find('%') != std::string::npos) continue;
      if (!seekClient(clients, entry.key)) {
        if (notOnFile) ++*notOnFile;
        continue;
      }
      found.entry = &entry;
      fn(found);
      ++count;
    }
    return true;
  });
  return count;
}

Date firstStoredDay(tables::WorkArea& schedule) {
  for (schedule.goTop(); !schedule.eof(); schedule.skip())
    if (Date d = dayOf(schedule); !d.isEmpty()) return d;
  return {};
}

Date lastStoredDay(tables::WorkArea& schedule) {
  for (schedule.goBottom(); !schedule.eof() && !schedule.bof(); schedule.skip(-1))
    if (Date d = dayOf(schedule); !d.isEmpty()) return d;
  return {};
}

}  // namespace vt
