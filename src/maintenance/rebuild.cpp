#include "maintenance/rebuild.h"

#include <cstdio>
#include <fstream>

#include "core/date.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "maintenance/work_folder.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "text/format.h"
#include "text/normalise.h"

namespace vt {

namespace fs = std::filesystem;
using tables::WorkArea;

namespace {

// The client as the log names it: its code and name.
std::string cClientLabelFor(WorkArea& clients) {
  return Trim(clients.get("ClientID").text()) + " (" + Trim(clients.get("LastName").text()) + ")";
}

std::string recordNumberText(uint32_t n) {
  if (n > 999) return "***";
  char text[8];
  std::snprintf(text, sizeof text, "%3u", n);
  return text;
}

void checkpoint(const RebuildJob& job, const char* step) {
  if (job.checkpoint) job.checkpoint(step);
}

// Copies the schedule table record by record into `copy` (open exclusively): live records with a
// person, a date and a day; a record that cannot be read goes to the log instead, and the live
// ones without a person, a date or a day are counted in `empty`.
void copyScheduleRecords(WorkArea& schedule, WorkArea& copy, const RebuildJob& job, std::vector<std::string>& log,
                         long& empty) {
  tables::ShowDeleted all(schedule);
  schedule.setOrder(size_t{0});
  const uint32_t count = schedule.recCount();
  for (uint32_t n = 1; n <= count; ++n) {
    std::string person;
    std::string date;
    try {
      schedule.goTo(n);
      person = Trim(schedule.get("AcctID").text());
      date = Trim(schedule.get("ApptDate").text());
      const bool live = !schedule.deleted();
      if (live && (person.empty() || date.empty())) ++empty;
      if (live && !person.empty() && !date.empty()) {
        const tables::Value day = schedule.get("Schedule");
        if (day.text().empty()) ++empty;
        if (!day.text().empty()) {
          if (!copy.appendBlank()) throw tables::TableError(tables::TableErrc::Io, "TempFile: no record could be appended");
          copy.put("AcctID", schedule.get("AcctID"));
          copy.put("ApptDate", schedule.get("ApptDate"));
          copy.put("Schedule", day);
          copy.unlock();
          if (job.trace)
            job.trace(recordNumberText(n) + ". Copied Schedule for " + scheduleDayName(person, date), "G+/N");
        }
      }
    } catch (const tables::TableError&) {
      // Only reading this record failed: it is named with its own person and date, and the copy
      // goes on with the next record.
      FILEERRORHANDLER(person, date, log, n, job);
    }
    if (job.tick) job.tick();
  }
}

// Copies the live clients in the current order into `copy`. A client whose memo cannot be read
// (its pointer lies past the memo file's end, say) is kept with that memo empty, and named in
// `emptied`; the copy goes on.
void copyClientRecords(WorkArea& clients, const fs::path& copy, const RebuildJob& job, std::vector<std::string>& emptied) {
  clients.copyTo(copy, [](WorkArea& r) { return !r.deleted(); },
                 [&](WorkArea& record, int field, const tables::TableError&) {
                   const std::string line = "Error Reading " + PROPER(record.field(field).name) + " of " +
                                            cClientLabelFor(record) + "; Memo Emptied";
                   emptied.push_back(line);
                   if (job.trace) job.trace(line, "R+/N");
                   if (job.clink) job.clink();
                 });
}

// Copies every live client into the safety copy `copy`, in client-code order. The table is read in
// its own record order: its index is what the rebuild mends, and lacks what another program
// appended without it. The records read go to `asStored` first, and an index built on that copy
// itself puts them in code order (a code held twice keeps the order of the records).
void copyClientsInCodeOrder(WorkArea& clients, const fs::path& asStored, const fs::path& copy, const RebuildJob& job,
                            std::vector<std::string>& emptied) {
  clients.setOrder(size_t{0});
  copyClientRecords(clients, asStored, job, emptied);
  const std::unique_ptr<WorkArea> read = WorkArea::open(asStored, "ClientsAsStored", tables::OpenOptions{false, false});
  const TagSpec byCode = clientTags().front();
  tables::indexOn(*read, byCode.key, byCode.name);
  read->copyTo(copy);
}

}  // namespace

std::string repairLogLine(const std::string& personCode, const std::string& apptDate) {
  return "Error Reading Schedule Data for " + scheduleDayName(personCode, apptDate);
}

bool FILEERRORHANDLER(const std::string& cPersonCode, const std::string& cApptDate, std::vector<std::string>& aErrorLog,
                      uint32_t recordNumber, const RebuildJob& job) {
  const std::string line = repairLogLine(cPersonCode, cApptDate);
  aErrorLog.push_back(line);
  if (job.trace) job.trace(recordNumberText(recordNumber) + ". " + line, "R+/N");
  if (job.clink) job.clink();
  return true;
}

std::string rebuildDoneText(const RebuildOutcome& out, const std::string& clientLabel) {
  const long left = static_cast<long>(out.errorLog.size());
  std::string text = "The Databases Have Been Rebuilt!|" + countText(out.clients) + " " + clientLabel + " Record" +
                     PLURAL(out.clients) + " and " + countText(out.days) + " Schedule Record" + PLURAL(out.days) +
                     " Were Kept.|";
  if (left == 0 && out.emptyDays == 0) text += "No Record Was Left Out.";
  if (left > 0)
    text += countText(left) + " Unreadable Schedule Record" + PLURAL(left) + (left == 1 ? " Was" : " Were") +
            " Left Out; the Repair Log " + out.logFile.filename().string() + " Lists " + (left == 1 ? "It." : "Them.");
  if (out.emptyDays > 0)
    text += std::string(left > 0 ? "|" : "") + countText(out.emptyDays) + " Schedule Record" + PLURAL(out.emptyDays) +
            " Without a Person, a Date or a Day " + (out.emptyDays == 1 ? "Was" : "Were") + " Left Out.";
  // The folder on a line of its own: a path does not wrap.
  return text + "|The Safety Copies Are in|" + out.clientCopy.parent_path().string();
}

void writeRepairLog(const fs::path& file, const std::vector<std::string>& aErrorLog,
                    const std::vector<std::string>& emptiedMemos) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const std::string& line : aErrorLog) out << line << "; Record Deleted!\r\n";
  for (const std::string& line : emptiedMemos) out << line << "!\r\n";
  if (!out.flush()) throw fs::filesystem_error("the repair log could not be written", file, std::make_error_code(std::errc::io_error));
}

RebuildOutcome rebuildSystemDatabases(const RebuildJob& job) {
  RebuildOutcome out;
  // Both tables for sole use: the client table is written anew as well, so no station may have
  // it open either.
  if (!takeTablesExclusively({{kScheduleTable, kScheduleAlias}, {kClientTable, kClientAlias}})) {
    out.status = RebuildOutcome::Status::InUse;
    return out;
  }
  if (job.confirm && !job.confirm()) {
    dataTables().closeAll();
    out.status = RebuildOutcome::Status::Declined;
    return out;
  }
  // The folder's swap claim too: no other job stages or swaps while this one does.
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(job.dataFolder);
  if (!claim) {
    dataTables().closeAll();
    out.status = RebuildOutcome::Status::InUse;
    return out;
  }
  // The new tables stay open exclusively from their writing until every file is in place, as
  // the old ones do: a station that opens meanwhile waits, and never writes into a file this
  // run is about to discard.
  std::unique_ptr<WorkArea> freshClients;
  std::unique_ptr<WorkArea> freshSchedule;
  // Goes after the tables close, the old ones set aside in it among them (see SwapStaging).
  std::unique_ptr<SwapStaging> staging;
  try {
    WorkArea& clients = dataTables().select(kClientAlias);
    WorkArea& schedule = dataTables().select(kScheduleAlias);
    if (job.start) job.start((long(clients.recCount()) + long(schedule.recCount())) * 2);

    // The stamp is shared by the copies of one run; a run within the same second gets "-2".
    const std::string stamp = freeSafetyStamp(job.safetyFolder, {"Clients", "VTLData", "Repair"}, job.stamp);
    out.clientCopy = job.safetyFolder / ("Clients-" + stamp);
    out.scheduleCopy = job.safetyFolder / ("VTLData-" + stamp);
    staging = std::make_unique<SwapStaging>(*claim, "rebuild");

    checkpoint(job, "clients");
    copyClientsInCodeOrder(clients, staging->file("ClientsAsStored.DBF"), fs::path(out.clientCopy) += ".DBF", job,
                           out.emptiedMemos);
    createStagedTable(staging->file("Clients.DBF"), clients, clients.structure());
    freshClients = WorkArea::open(staging->file("Clients.DBF"), "NewClients", tables::OpenOptions{false, false});
    out.clients = freshClients->appendFrom(fs::path(out.clientCopy) += ".DBF", fixCountTest(job.tick));

    checkpoint(job, "schedule");
    WorkArea::create(fs::path(out.scheduleCopy) += ".DBF", scheduleFields());
    {
      auto copy = WorkArea::open(fs::path(out.scheduleCopy) += ".DBF", "TempFile", tables::OpenOptions{false, false});
      copyScheduleRecords(schedule, *copy, job, out.errorLog, out.emptyDays);
    }
    createStagedTable(staging->file("VTLData.DBF"), schedule, scheduleFields());
    freshSchedule = WorkArea::open(staging->file("VTLData.DBF"), "NewSchedule", tables::OpenOptions{false, false});
    out.days = freshSchedule->appendFrom(fs::path(out.scheduleCopy) += ".DBF", fixCountTest(job.tick));
    // Each new table gets its index file beside it, so that both come in whole with the swap.
    checkpoint(job, "indexes");
    buildTableIndex(*freshClients, kClientTable);
    buildTableIndex(*freshSchedule, kScheduleTable);
    if (!out.errorLog.empty() || !out.emptiedMemos.empty()) {
      out.logFile = job.safetyFolder / ("Repair-" + stamp + ".Txt");
      writeRepairLog(out.logFile, out.errorLog, out.emptiedMemos);
    }
    tables::keepFilesPrivate(job.safetyFolder);

    checkpoint(job, "swap");
    swapInTables(*claim, *staging, {kClientTable, kScheduleTable}, {job.step, job.rename});
    eraseSecondaryIndexes(job.dataFolder);
    out.status = RebuildOutcome::Status::Rebuilt;
  } catch (const std::exception& e) {
    out.problem = e.what();
    out.status = RebuildOutcome::Status::Failed;
  }
  freshClients.reset();
  freshSchedule.reset();
  dataTables().closeAll();
  staging.reset();
  return out;
}

}  // namespace vt
