#pragma once
// The stored days of the schedule table in date order, as the readers that go over a stretch of
// days take them: the appointment editor's look for a client's next appointment, the exports, the
// mail-merge file and the reminder list. Each day's text is read through dayText(), so a day that
// cannot be read for good is passed (and noted in the reading under way, see day_reading.h) and the
// walk goes on over every other day.

#include <functional>
#include <string_view>

#include "core/date.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

class DayScan {
 public:
  virtual ~DayScan() = default;
  // Visits the stored days from `from` on in date order (date, then person) until fn answers false.
  virtual void daysFrom(Date from, const std::function<bool(Date, std::string_view person, std::string_view text)>& fn) = 0;
};

// The days of the schedule table on its `ByDate` tag, walked in one go; the controlling order is
// the one it found again afterwards. An index found damaged is set aside (data/table_trouble.h) and the
// days are then found by reading the table, in the same order. Retired records are passed.
class ScheduleDayScan : public DayScan {
 public:
  explicit ScheduleDayScan(tables::WorkArea& schedule);
  void daysFrom(Date from, const std::function<bool(Date, std::string_view, std::string_view)>& fn) override;

 private:
  tables::WorkArea& schedule_;
};

}  // namespace vt
