#include "data/day_scan.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/table_trouble.h"
#include "platform/tables/field_text.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

using tables::Value;
using tables::WorkArea;

namespace {

// Hands the day the table stands on to fn: false when fn ends the walk. A retired record (its
// date the retired mark) and a day whose text cannot be read are passed.
bool visit(WorkArea& schedule, Date date,
           const std::function<bool(Date, std::string_view, std::string_view)>& fn) {
  if (date.isEmpty()) return true;
  const std::optional<std::string> text = dayText(schedule);
  if (!text) return true;
  return fn(date, Trim(tables::fieldText(schedule, "AcctID")), *text);
}

}  // namespace

ScheduleDayScan::ScheduleDayScan(WorkArea& schedule) : schedule_(schedule) {}

void ScheduleDayScan::daysFrom(Date from, const std::function<bool(Date, std::string_view, std::string_view)>& fn) {
  const std::string first = DTOS(from);
  // The days visited on the index before it was found damaged, which the reading of the table
  // passes over.
  std::unordered_set<uint32_t> visited;
  try {
    if (!schedule_.indexesAside()) {
      // The days are walked in one go: on a share read with pread, what one read brings serves the
      // next days, and the clients a caller seeks meanwhile do not move the walk.
      const WorkArea::WalkScope inOneGo(schedule_);
      const size_t before = schedule_.orderNumber();
      schedule_.setOrder("ByDate");
      schedule_.seek(Value(first), true);
      while (!schedule_.eof()) {
        visited.insert(schedule_.recNo());
        if (!visit(schedule_, STOD(tables::fieldText(schedule_, "ApptDate")), fn)) break;
        schedule_.skip();
      }
      schedule_.setOrder(before);
      return;
    }
  } catch (const tables::TableError& e) {
    // An index damaged under the running station: the days are read without it from now on.
    if (!isDamagedIndex(e)) throw;
    setDamagedIndexAside(schedule_, e);
  }
  // Without the index the records are read in the table's own order and visited in the date
  // order's (date, person, record), as the walk on the index would have met them.
  schedule_.setOrder(0);
  std::vector<std::pair<std::string, uint32_t>> dated;
  for (schedule_.goTop(); !schedule_.eof(); schedule_.skip()) {
    std::string key = tables::fieldText(schedule_, "ApptDate") + tables::fieldText(schedule_, "AcctID");
    if (key >= first && !visited.contains(schedule_.recNo())) dated.emplace_back(std::move(key), schedule_.recNo());
  }
  std::sort(dated.begin(), dated.end());
  for (const auto& [key, record] : dated) {
    schedule_.goTo(record);
    if (!visit(schedule_, STOD(key.substr(0, 8)), fn)) break;
  }
}

}  // namespace vt
