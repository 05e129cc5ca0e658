#include "views/common/schedule_scan.h"

#include "core/xstring.h"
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
  // The days are walked in one go, and the clients of their entries are looked up in one go too:
  // on a share read with pread, what the look-ups read of the client table serves the next ones.
  const tables::WorkArea::WalkScope inOneGo(schedule);
  const tables::WorkArea::WalkScope lookUpsInOneGo(clients);
  schedule.seek(tables::Value(DTOS(start)), true);
  for (; !schedule.eof(); schedule.skip()) {
    const Date day = dayOf(schedule);
    if (day > end) break;
    if (day.isEmpty()) continue;  // a retired record's key
    FoundAppointment found;
    found.date = day;
    found.personCode = Trim(tables::fieldText(schedule, "AcctID"));
    const dayrec::DayRecord record = dayrec::parseDayRecord(tables::fieldText(schedule, "Schedule"));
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
  }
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
