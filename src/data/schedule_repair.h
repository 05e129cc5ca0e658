#pragma once
// The developer's schedule repair tool: copies the schedule table record by record into a work
// table, skipping the record numbers listed in "SkipList.Txt" in the temporary folder, and then
// rebuilds the schedule table from that copy with a fresh index. The work table goes into a new
// private folder ("Repair-XXXXXX", 0700) in this machine's own folder, never into a folder other
// accounts share, and the skip list counts only when it is the user's own file that no one else
// may write.
//
// A developer runs it with the debug console open, sees in the trace which record was being copied
// when a copy failed (the failure goes to the error handler, as one making the work table does),
// lists that number and runs it again. Nothing is changed before every record
// has been copied and the schedule table is held exclusively; then, before the table is emptied,
// its files are copied into the safety folder ("Pre-Repair" in this machine's own folder), and a
// rebuild that fails part way puts them back. The background threads stay stopped while it runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt {

struct RepairHooks {
  // Opens the debug console when it is closed.
  std::function<void()> openConsole;
  // One line on the console (an empty text: an empty line), then a wait for a key when asked.
  // An empty colour is the console's default.
  std::function<void(const std::string& text, const std::string& colour, bool wait)> trace;
  std::function<void()> ding;
  std::function<void()> gong;
  // Tells the user why the repair stopped.
  std::function<void(const std::string& text)> alert;
  // The client-exchange thread's stop and start.
  std::function<void()> stopExchange;
  std::function<void()> startExchange;
  // The shown view reloaded once the tables are open again.
  std::function<void()> reloadView;
  // Where the skip list is: the system's temporary folder when empty.
  std::filesystem::path tempFolder;
  // Where the private folder of the work table is made: this machine's own folder when empty.
  std::filesystem::path workFolder;
  // Where the safety copy goes: "Pre-Repair" in this machine's own folder when empty.
  std::filesystem::path safetyFolder;
  // Seconds since midnight for the safety copy's name; the wall clock when not set.
  std::function<double()> clock;

  // Hooks left empty do what the program does (the console, the cues, the alert box; nothing for
  // the exchange thread and the view until they exist).
  static RepairHooks program();
};

enum class RepairOutcome {
  Rebuilt,           // the table holds every record not skipped, freshly indexed
  NoTable,           // the schedule table is not open and cannot be opened
  WorkTableFailed,   // the work table could not be made in the temporary folder: nothing changed
  CopyFailed,        // a record could not be copied: nothing changed
  TableInUse,        // another station has the table open: nothing changed, the copy is kept
  SafetyCopyFailed,  // the safety copy could not be written: nothing changed
  RebuildFailed,     // the rebuild failed part way: the table was put back from the safety copy
                     // (or, when even that failed, the user was told to put it back)
};

struct RepairResult {
  RepairOutcome outcome = RepairOutcome::NoTable;
  std::uint32_t records = 0;  // in the table when the tool started
  std::uint32_t copied = 0;
  std::uint32_t failedRecord = 0;  // the record whose copy failed
  std::filesystem::path safetyCopy;  // the table file of the safety copy (without extension)
  std::filesystem::path workTable;   // the work table made (kept after the run)
};

// The skip list in "SkipList.Txt": each line (wrapped at 10 characters) gives the number at its
// start, 0 when it has none. A missing file gives the single number 0, and so does a file that is
// not a regular file of the user's own or that others may write.
std::vector<long> readSkipList(const std::filesystem::path& file);

RepairResult repairScheduleTable(RepairHooks hooks);

// The menu item "Locate Bad Schedule Data".
void LOCATEBADSCHEDULEDATA();

// The texts the repair shows when it stops.
std::string repairCopyFailedText(std::uint32_t record);
std::string repairTableInUseText();
std::string repairWorkTableText(const std::filesystem::path& table);
std::string repairSafetyCopyText(const std::filesystem::path& folder);
std::string repairRestoredText(const std::filesystem::path& copy);
std::string repairNotRestoredText(const std::filesystem::path& copy);

}  // namespace vt
