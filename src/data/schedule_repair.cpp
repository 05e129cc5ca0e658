#include "data/schedule_repair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "app/debug_console.h"
#include "app/error_handler.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/auto_refresh.h"
#include "data/client_exchange.h"
#include "data/data_files.h"
#include "data/folder_swap.h"
#include "data/safety_stamp.h"
#include "data/table_defs.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

namespace {

constexpr const char* kSkipListFile = "SkipList.Txt";
constexpr const char* kWorkTable = "NewSched";
constexpr size_t kSkipLineWidth = 10;
constexpr const char* kWorkFolderPrefix = "Repair-";

// A new folder under `parent` that only this user can enter (0700, a name no one can foresee).
fs::path makePrivateFolder(const fs::path& parent) {
  std::string name = (parent / (std::string(kWorkFolderPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(name.data())) {
    const int error = errno;
    throw tables::TableError(error == ENOENT ? tables::TableErrc::FileNotFound : tables::TableErrc::Io,
                             "no work folder could be made in " + parent.string(), error);
  }
  return name;
}

// The work folders of earlier runs (this user's own folders, never what a link points to).
void removeEarlierWorkFolders(const fs::path& parent) {
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (name.size() == std::strlen(kWorkFolderPrefix) + 6 && name.rfind(kWorkFolderPrefix, 0) == 0 &&
        ::lstat(it->path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
      std::error_code ignored;
      fs::remove_all(it->path(), ignored);
    }
  }
}

// The bytes of a file that only this user can have written: a regular file (not a link) owned
// by the user and writable by no one else. Nothing otherwise.
std::optional<std::string> ownUnsharedFileText(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
    text.emplace();
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

bool isOwnUnsharedFile(const fs::path& file) { return ownUnsharedFileText(file).has_value(); }
// The schedule table's files: the table, its memo file (FoxPro's, or dBase III's where the
// office's table came with one) and its index.
const char* const kScheduleExtensions[] = {".DBF", ".FPT", ".DBT", ".CDX"};

double wallClock() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
}

void playIfOn(const char* wave) {
  if (prefs().Play_Sounds) PLAYSOUND(wave);
}

// The schedule files of the data folder that exist, by extension.
std::vector<std::pair<std::string, fs::path>> scheduleFiles() {
  std::vector<std::pair<std::string, fs::path>> files;
  for (const char* ext : kScheduleExtensions) {
    fs::path p = tables::resolveCase(dataFolder() / (std::string(kScheduleTable) + ext));
    if (fs::exists(p)) files.emplace_back(ext, p);
  }
  return files;
}

// Copies the schedule files byte for byte to <folder>/VTLData-<stamp>.*; returns the
// copy's name without extension. Throws std::filesystem::filesystem_error.
fs::path writeSafetyCopy(const fs::path& folder, double seconds) {
  fs::path base = freeSafetyName(folder, kScheduleTable, safetyStamp(Date::today(), seconds));
  for (const auto& [ext, file] : scheduleFiles()) {
    fs::path target = base;
    target += ext;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
  }
  // A copy takes the shared table's mode; in the user's own folder it is the user's alone.
  tables::keepFilesPrivate(folder);
  return base;
}

// Puts the safety copy back in place of the schedule files as the other maintenance jobs put
// their results in place: copied into a staging folder of the data folder, where the new files
// get the folder's group and shared mode (the copy itself is the user's alone), then swapped in
// under the folder's own names by one journalled swap that follows no link. What the failed
// rebuild left goes with the staging folder, a file the copy lacks (an index built meanwhile)
// included. Throws std::filesystem::filesystem_error.
void restoreSafetyCopy(const fs::path& base) {
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder());
  if (!claim)
    throw fs::filesystem_error("another repair or restore of the data folder is under way", dataFolder(),
                               std::make_error_code(std::errc::device_or_resource_busy));
  SwapStaging staging(*claim, "repair");
  std::vector<SwapFile> files;
  for (const char* ext : kScheduleExtensions) {
    fs::path source = base;
    source += ext;
    const std::string name = std::string(kScheduleTable) + ext;
    const fs::path current = tables::resolveCase(dataFolder() / name);
    std::error_code ec;
    const bool copied = fs::exists(source, ec);
    if (copied) fs::copy_file(source, staging.file(name));
    if (copied || fs::exists(fs::symlink_status(current, ec)))
      files.push_back({current.filename().string(), copied ? name : std::string()});
  }
  commitSwap(*claim, staging, staging.path() / "old", files);
}

class Repair {
 public:
  explicit Repair(RepairHooks hooks) : h_(std::move(hooks)) {}

  RepairResult run();

 private:
  void trace(const std::string& text, const std::string& colour = {}, bool wait = false) { h_.trace(text, colour, wait); }
  // The end of every path: tables open again, threads running again.
  RepairResult finish(RepairOutcome outcome, const std::string& message);
  bool copyRecords(WorkArea& schedule, WorkArea& work);
  static void copyRecord(WorkArea& schedule, WorkArea& work, uint32_t n);
  bool rebuild();

  RepairHooks h_;
  RepairResult result_;
  std::set<long> skip_;
  long lastListed_ = 0;
  fs::path workTable_;
};

RepairResult Repair::run() {
  WorkArea* schedule = dataTables().find(kScheduleAlias);
  if (!schedule && OPENSYSTEMDATAFILES()) schedule = dataTables().find(kScheduleAlias);
  if (!schedule) return result_;
  result_.records = schedule->recCount();

  AUTOREFRESHSTOP();
  h_.stopExchange();
  h_.openConsole();

  fs::path skipFile = tables::resolveCase(h_.tempFolder / kSkipListFile);
  std::vector<long> listed = readSkipList(skipFile);
  if (isOwnUnsharedFile(skipFile)) {
    for (long n : listed) {
      trace("Skipping " + std::to_string(n));
      h_.ding();
    }
  }
  skip_.insert(listed.begin(), listed.end());
  lastListed_ = listed.empty() ? 0 : listed.back();

  trace("");
  trace("Total Records " + std::to_string(schedule->recCount()), {}, true);

  // The work table holds the whole schedule: it is made in a folder of this user's that no other
  // account can enter, a new one each run (the previous run's is removed first).
  workTable_ = h_.workFolder / (std::string(kWorkFolderPrefix) + "XXXXXX") / (std::string(kWorkTable) + ".DBF");
  WorkArea* work = nullptr;
  try {
    // A failure goes to the error handler, whose Retry makes the table again (the developer may
    // have made the folder meanwhile).
    work = guarded(
        [&] {
          dataTables().close(kWorkTable);
          removeEarlierWorkFolders(h_.workFolder);
          workTable_ = makePrivateFolder(h_.workFolder) / (std::string(kWorkTable) + ".DBF");
          result_.workTable = workTable_;
          WorkArea::create(workTable_, scheduleFields());
          tables::keepFilesPrivate(workTable_.parent_path());
          return &dataTables().open(workTable_, kWorkTable, tables::OpenOptions{false, false});
        },
        static_cast<WorkArea*>(nullptr));
  } catch (const std::exception& e) {
    trace(e.what(), "R+/N");
  }
  if (!work) return finish(RepairOutcome::WorkTableFailed, repairWorkTableText(workTable_));
  if (!copyRecords(*schedule, *work)) return finish(RepairOutcome::CopyFailed, repairCopyFailedText(result_.failedRecord));

  trace("Recreating Schedule...");
  h_.ding();
  if (!rebuild()) return result_;

  if (!OPENSYSTEMDATAFILES()) return result_;
  h_.reloadView();
  h_.gong();
  trace("Done!", "BG+/N", true);
  return finish(RepairOutcome::Rebuilt, {});
}

bool Repair::copyRecords(WorkArea& schedule, WorkArea& work) {
  const uint32_t count = result_.records;
  for (uint32_t n = 1; n <= count; ++n) {
    if (skip_.count(static_cast<long>(n))) {
      h_.ding();
      trace("Skipping Record " + std::to_string(n), "R+/N", true);
      continue;
    }
    trace("Appending Record " + std::to_string(n), "G+/N", static_cast<long>(n) > lastListed_);
    // A failed copy goes to the error handler: Retry copies the record again, Ignore leaves it
    // out (a half-made copy lacks a key or its day, and the index build drops it), and abandoning it
    // stops the run with the schedule unchanged.
    bool copied = false;
    try {
      copied = guarded(
          [&] {
            copyRecord(schedule, work, n);
            return true;
          },
          false);
    } catch (const std::exception& e) {
      trace(e.what(), "R+/N");
      result_.failedRecord = n;
      return false;
    }
    if (copied) {
      ++result_.copied;
    } else {
      trace("Skipping Record " + std::to_string(n), "R+/N");
    }
  }
  return true;
}

void Repair::copyRecord(WorkArea& schedule, WorkArea& work, uint32_t n) {
  schedule.goTo(n);
  Value acct = schedule.get("AcctID");
  Value date = schedule.get("ApptDate");
  Value text = schedule.get("Schedule");
  bool deleted = schedule.deleted();
  // The work table is held exclusively, so a refused append is a fault, not another station's lock
  // (which the error handler would settle without a word).
  if (!work.appendBlank()) throw tables::TableError(tables::TableErrc::Io, "NewSched: no record could be appended");
  work.put("AcctID", acct);
  work.put("ApptDate", date);
  work.put("Schedule", text);
  // A deleted record keeps its mark; the index build that follows drops it.
  if (deleted) work.deleteRecord();
  work.unlock();
}

// Steps that change the table: it is held exclusively, copied aside, emptied and filled from the
// work table. Returns false (after telling the user and ending the run) when it did not get that far.
bool Repair::rebuild() {
  dataTables().closeAll();
  if (!OPENEXCLUSIVE(kScheduleTable, kScheduleTable)) {
    finish(RepairOutcome::TableInUse, repairTableInUseText());
    return false;
  }
  fs::path safety = h_.safetyFolder;
  try {
    result_.safetyCopy = writeSafetyCopy(safety, h_.clock ? h_.clock() : wallClock());
  } catch (const std::exception& e) {
    trace(e.what(), "R+/N");
    dataTables().closeAll();
    finish(RepairOutcome::SafetyCopyFailed, repairSafetyCopyText(safety));
    return false;
  }
  try {
    WorkArea& table = dataTables().select(kScheduleTable);
    // The index is built afresh when the tables are opened again.
    table.clearIndexes();
    tables::removeAnyCase(dataFolder() / (std::string(kScheduleTable) + ".CDX"));
    table.zap();
    table.appendFrom(workTable_);
    dataTables().closeAll();
  } catch (const std::exception& e) {
    trace(e.what(), "R+/N");
    dataTables().closeAll();
    bool restored = true;
    try {
      restoreSafetyCopy(result_.safetyCopy);
    } catch (const std::exception& again) {
      trace(again.what(), "R+/N");
      restored = false;
    }
    finish(RepairOutcome::RebuildFailed,
           restored ? repairRestoredText(result_.safetyCopy) : repairNotRestoredText(result_.safetyCopy));
    return false;
  }
  return true;
}

RepairResult Repair::finish(RepairOutcome outcome, const std::string& message) {
  result_.outcome = outcome;
  dataTables().close(kWorkTable);
  if (!message.empty()) {
    trace(message, "R+/N");
    h_.alert(message);
  }
  if (outcome != RepairOutcome::Rebuilt && !dataTables().find(kScheduleAlias)) OPENSYSTEMDATAFILES();
  AUTOREFRESHSTART();
  h_.startExchange();
  return result_;
}

}  // namespace

RepairHooks RepairHooks::program() { return {}; }

std::vector<long> readSkipList(const fs::path& file) {
  // The list decides which appointments a rebuild drops: one another account could have put
  // there (the temporary folder is everyone's) counts as no list.
  const std::optional<std::string> text = ownUnsharedFileText(file);
  if (!text) return {0};
  std::istringstream in(*text);
  std::vector<long> numbers;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A long line is read as several lines of at most ten characters.
    size_t at = 0;
    do {
      numbers.push_back(static_cast<long>(Val(std::string_view(line).substr(at, kSkipLineWidth))));
      at += kSkipLineWidth;
    } while (at < line.size());
  }
  return numbers;
}

RepairResult repairScheduleTable(RepairHooks h) {
  if (!h.openConsole)
    h.openConsole = [] {
      if (!runState().Debugging) DEBUGONOFF(true);
    };
  if (!h.trace)
    h.trace = [](const std::string& text, const std::string& colour, bool wait) {
      if (text.empty() && !wait) {
        DEBUG();
        return;
      }
      DEBUG(text, colour.empty() ? "RG+/N" : colour, false, wait);
    };
  if (!h.ding) h.ding = [] { playIfOn("Ding.Wav"); };
  if (!h.gong) h.gong = [] { playIfOn("Gong.Wav"); };
  if (!h.alert) h.alert = [](const std::string& text) { ALERTBOX(nullptr, text, 1777, "Whistle.Wav"); };
  if (!h.stopExchange) h.stopExchange = AUTOEXCHANGESTOP;
  if (!h.startExchange) h.startExchange = AUTOEXCHANGESTART;
  if (!h.reloadView) h.reloadView = [] {};
  if (h.tempFolder.empty()) h.tempFolder = fs::temp_directory_path();
  if (h.workFolder.empty()) h.workFolder = USERDATAPATH();
  if (h.safetyFolder.empty()) h.safetyFolder = fs::path(USERDATAPATH()) / "Pre-Repair";
  return Repair(std::move(h)).run();
}

void LOCATEBADSCHEDULEDATA() { repairScheduleTable(RepairHooks::program()); }

std::string repairCopyFailedText(std::uint32_t record) {
  return "Schedule Record " + std::to_string(record) + " Could Not Be Copied!|The Schedule Is Unchanged.|" +
         "Add the Record Number to the Skip List and Run Again.";
}

std::string repairTableInUseText() {
  return "The Schedule Cannot Be Rebuilt|While Other Users Are Logged On!|The Schedule Is Unchanged.";
}

std::string repairWorkTableText(const fs::path& table) {
  return "The Work Table " + table.string() + "|Cannot Be Created!|The Schedule Is Unchanged.";
}

std::string repairSafetyCopyText(const fs::path& folder) {
  return "No Safety Copy Could Be Written to|" + folder.string() + "|The Schedule Is Unchanged.";
}

std::string repairRestoredText(const fs::path& copy) {
  return "The Schedule Could Not Be Rebuilt!|It Was Put Back From the Safety Copy|" + copy.string();
}

std::string repairNotRestoredText(const fs::path& copy) {
  return "The Schedule Could Not Be Rebuilt|Nor Put Back From the Safety Copy|" + copy.string() +
         "|Put the Copy Back Before Anyone Works On!";
}

}  // namespace vt
