#pragma once
// The scan the appointment export, the mail-merge file and the reminder list share: every client
// appointment of a period, all persons, any status, in the order of the schedule's date tag (date,
// person, then the day's entry order).

#include <functional>
#include <string>

#include "core/date.h"
#include "views/common/day_record.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

struct FoundAppointment {
  Date date;                  // the record's ApptDate
  std::string personCode;     // AcctID
  int locationPosition = 0;   // in `aLocationList`; 0 for a code no location has
  const dayrec::DayEntry* entry = nullptr;
};

// Walks the days of `schedule` in date order (data/day_scan.h) from the first day on or after
// `start` and calls `fn` for each client appointment up to `end`, with `clients` standing on its client (an
// entry whose client is not in the table gives no call). Tasks, breaks, the lock and entries
// without key are passed over. A day without location token takes the person's default
// location. Returns the number of calls; `notOnFile`, when given, counts the entries passed over
// because their client is not in the table (removed, as by an Overwrite import). A day whose text
// cannot be read is passed and noted in the reading under way (data/day_reading.h).
long scanAppointments(tables::WorkArea& schedule, tables::WorkArea& clients, Date start, Date end,
                      const std::function<void(const FoundAppointment&)>& fn, long* notOnFile = nullptr);

// The first and last day the schedule holds (empty dates for an empty table); `schedule` in
// `ByDate` order.
Date firstStoredDay(tables::WorkArea& schedule);
Date lastStoredDay(tables::WorkArea& schedule);

}  // namespace vt
