#pragma once
// The rebuild of the system databases without its window (no Qt): both tables are taken for sole
// use, their live records copied into dated safety copies ("Clients-<stamp>", "VTLData-<stamp>" in
// the "Pre-Repair" folder), new tables written from those copies beside the old ones, each with its
// index file, and all of them swapped in only when complete. Schedule records that cannot be read
// are left out and named in the repair log.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/table_rewrite.h"

namespace vt {

struct RebuildJob {
  std::filesystem::path dataFolder;
  std::filesystem::path safetyFolder;  // "Pre-Repair" of this machine's own folder
  std::string stamp;                   // the safety copies' stamp (safetyStamp)
  // Asked once both tables are held (the two questions); false abandons with nothing changed.
  std::function<bool()> confirm;
  // Called once the tables are held and counted, with the progress bar's maximum.
  std::function<void(long maximum)> start;
  std::function<void()> tick;
  // A trace line and its colour ("G+/N" copied, "R+/N" unreadable).
  std::function<void(const std::string& text, const std::string& colour)> trace;
  std::function<void()> clink;  // an unreadable record
  RenameFile rename;            // tests make the swap fail
  // Called before each step ("clients", "schedule", "indexes", "swap"); a test throws from it.
  std::function<void(const std::string& step)> checkpoint;
  // Called before each step of the swap (SwapHooks::step); a test ends the process there.
  std::function<void(const std::string& step)> step;
};

struct RebuildOutcome {
  enum class Status { Rebuilt, InUse, Declined, Failed };
  Status status = Status::Failed;
  std::vector<std::string> errorLog;     // one line per unreadable schedule record
  // One line per client memo that could not be read: the client was kept with that memo empty.
  std::vector<std::string> emptiedMemos;
  std::filesystem::path clientCopy;      // the safety copies, without extension
  std::filesystem::path scheduleCopy;
  std::filesystem::path logFile;         // "Repair-<stamp>.Txt" when the log is not empty
  std::string problem;                   // why it failed, for the trace
  long clients = 0;                      // records in the rebuilt tables
  long days = 0;
  long emptyDays = 0;                    // live schedule records without a person, a date or a day
};

// The line the repair log and the trace give an unreadable record.
std::string repairLogLine(const std::string& personCode, const std::string& apptDate);

// The read-error handler of the schedule copy: the log line for this record, traced in "R+/N"
// after the record number, and the clink. Returns true: the copy goes on with the next record.
bool FILEERRORHANDLER(const std::string& cPersonCode, const std::string& cApptDate, std::vector<std::string>& aErrorLog,
                      uint32_t recordNumber, const RebuildJob& job);

// The whole rebuild. The tables are closed on return; the caller opens them again (the secondary
// tables' index files are built then), reloads the view and restarts the threads. Declined, InUse and Failed
// leave every file of the data folder as it was.
RebuildOutcome rebuildSystemDatabases(const RebuildJob& job);

// The texts the rebuild shows.
inline constexpr const char* kRebuildInUseText = "Files Cannot Be Repaired|While Other Users Are Logged On!";
inline constexpr const char* kRebuildFailedText = "The Databases Could Not Be Rebuilt!|Your Files Have Not Been Changed.";
// The failure's alert with the reason the run recorded on its last line.
inline std::string rebuildFailedText(const std::string& problem) {
  return problem.empty() ? std::string(kRebuildFailedText) : std::string(kRebuildFailedText) + "|" + problem;
}

// What the end of a rebuild tells: done, what the tables hold now, what was left out and where the
// safety copies and the repair log are.
std::string rebuildDoneText(const RebuildOutcome& out, const std::string& clientLabel);

// The repair log as a text file, one line per entry ending "; Record Deleted!", then one per
// emptied client memo.
void writeRepairLog(const std::filesystem::path& file, const std::vector<std::string>& aErrorLog,
                    const std::vector<std::string>& emptiedMemos = {});

}  // namespace vt
