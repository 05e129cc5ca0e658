#include "maintenance/purge.h"

#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/table_defs.h"
#include "data/folder_swap.h"
#include "platform/tables/table_error.h"
#include "maintenance/work_folder.h"

namespace vt {

namespace fs = std::filesystem;
using tables::WorkArea;

std::pair<Date, Date> defaultPurgeRange(Date today) {
  const int year = today.year() - 1;
  return {Date::fromYmd(year, 1, 1), Date::fromYmd(year, 12, 31)};
}

bool purgeKeeps(const std::string& apptDate, Date from, Date to) {
  const Date d = STOD(apptDate);
  if (d.isEmpty()) return true;
  return d < from || d > to;
}

bool purgeRangeValid(Date from, Date to) { return !from.isEmpty() && !to.isEmpty() && !(to < from); }

bool takeScheduleForPurge() { return takeTablesExclusively({{kScheduleTable, kScheduleAlias}}); }

PurgeOutcome purgeScheduleDays(const PurgeJob& job) {
  PurgeOutcome out;
  std::unique_ptr<SwapClaim> claim;
  // Goes after the tables close, the old ones set aside in it among them (see SwapStaging).
  std::unique_ptr<SwapStaging> staging;
  std::unique_ptr<WorkArea> fresh;  // held exclusively until it is in place (see the rebuild)
  try {
    if (!purgeRangeValid(job.from, job.to)) throw std::invalid_argument("the purge's dates are not a range");
    claim = SwapClaim::take(job.dataFolder);
    if (!claim) throw std::runtime_error("another repair or restore of the data folder is under way");
    WorkArea& schedule = dataTables().select(kScheduleAlias);
    if (job.start) job.start(long(schedule.recCount()) * 2);
    staging = std::make_unique<SwapStaging>(*claim, "purge");
    const fs::path kept = staging->file("TempFile.DBF");
    schedule.setOrder("ByAcct");
    {
      // A day to keep whose text cannot be read is noted; the purge then writes nothing, so that
      // it never loses such a day unasked. A day of the range is not read: it goes as asked.
      DayReading reading;
      tables::ShowDeleted all(schedule);
      schedule.copyTo(
          kept,
          [&](WorkArea& r) { return FIXCOUNT(job.tick, r) && purgeKeeps(r.get("ApptDate").text(), job.from, job.to); },
          [&](WorkArea& r, int, const tables::TableError& e) {
            if (!noteUnreadableDay(r, r.path(), e)) throw e;
          });
      out.unreadable = reading.take();
    }
    if (!out.unreadable.empty()) throw std::runtime_error("a day to keep cannot be read");
    createStagedTable(staging->file("VTLData.DBF"), schedule, scheduleFields());
    fresh = WorkArea::open(staging->file("VTLData.DBF"), "NewSchedule", tables::OpenOptions{false, false});
    out.kept = fresh->appendFrom(kept, fixCountTest(job.tick));
    // The index file is built beside the new table and comes in whole with it; its build drops
    // the records without a person, a date or a day.
    buildTableIndex(*fresh, kScheduleTable);
    swapInTables(*claim, *staging, {kScheduleTable}, {job.step, job.rename});
    out.purged = true;
  } catch (const std::exception& e) {
    out.problem = e.what();
  }
  fresh.reset();
  dataTables().closeAll();
  staging.reset();
  return out;
}

std::string purgeRefusedText(const std::vector<UnreadableDay>& days) {
  return std::string(kPurgeFailedText) + "||" + unreadableDaysText(days, "Left as It Is");
}

std::string purgeQuestionText(Date from, Date to) {
  return "Are You Sure You Want to Purge Schedule Days Between " + fullYearDate(from) + " and " + fullYearDate(to) +
         "?";
}

std::string purgeRunningText(Date from, Date to) {
  return "Purging Schedule Days Between " + fullYearDate(from) + " and " + fullYearDate(to);
}

}  // namespace vt
