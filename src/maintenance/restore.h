#pragma once
// The restore of a backup archive into the data folder without its windows (no Qt).
//
// Nothing in the data folder changes until the new files are known to be good: both tables are
// taken for exclusive use (no other station or thread may have them open) with the folder's swap
// claim; every entry of the archive is judged (an absolute name, "..", a link, a device, a size
// that does not match refuses the whole archive) and the archive tested whole; only the tables,
// their memo files and the settings file are extracted, into a staging folder inside the data
// folder, and opened there; then one journalled swap (data/folder_swap.h) moves every file of a
// table it replaces (the table, its memo file of either kind, its index file) and the settings file
// to a "Pre-Restore" safety folder and the staged ones in, each table under the folder's own name
// for it and its memo file under the table's own spelling (the next open builds the index files
// again). A failure puts every file back; a kill at any
// step leaves a journal the next start finishes from.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

namespace tables {
class WorkArea;
}

struct RestoreJob {
  std::filesystem::path archive;
  std::filesystem::path dataFolder;
  // Renames a file (default std::filesystem::rename); tests make it fail part-way.
  std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
  // Called before each step ("stage", then the swap's steps); tests end the process there.
  std::function<void(const std::string& step)> step;
};

struct RestoreOutcome {
  enum class Status { Restored, InUse, BadArchive, Failed };
  Status status = Status::Failed;
  std::string problem;                  // for the trace
  std::filesystem::path safetyFolder;   // the Pre-Restore copy of the replaced files
  std::string refusedEntry;             // the archive's entry that refused it, when one did
  bool ok() const { return status == Status::Restored; }
};

// The names a backup archive holds, as this restore accepts them (matched without regard to
// letter case): the two tables, their memo files and the settings file.
bool restorableEntry(const std::string& bareName);

namespace zip {
struct ArchiveEntry;
}
// Why the restore refuses an archive's entry (an absolute name, "..", a link or device, too
// large); empty when it may be read.
std::string refusedEntryReason(const zip::ArchiveEntry& entry);

RestoreOutcome restoreArchiveFiles(const RestoreJob& job);

// Whether this account is refused the reading of the archive by its permissions (another
// administrator's archive kept to its maker); a missing file is not refused.
bool unreadableByThisAccount(const std::filesystem::path& archive);

// A free name for the folder that keeps the files a restore or a load replaces,
// "Pre-Restore/<yyyymmdd>-<seconds>" in the data folder ("-2", "-3", ... when taken); the swap
// makes it.
std::filesystem::path freeSafetyFolder(const std::filesystem::path& dataFolder);

// The office's two tables (those of them that exist) opened for this process alone and held in
// `held`, so that no other station or handle has them open while their files are replaced; false
// with the engine's reason when one is open elsewhere.
bool takeTables(const std::filesystem::path& dataFolder, std::vector<std::unique_ptr<tables::WorkArea>>& held,
                std::string& problem);
// A staged table opened with its memo file for this process alone and its last record read
// whole, before it replaces anything; held in `held`. False with the reason when it does not open
// as a table.
bool openStagedTable(const std::filesystem::path& table, std::vector<std::unique_ptr<tables::WorkArea>>& held,
                     std::string& problem);

}  // namespace vt

namespace vt {

// The argument of a start switch such as "/RESTORE:" on the command line: `upper` is the
// upper-cased command line, `typed` the same text as typed (same positions). It begins with the
// character right after the switch, whatever that is, and runs to the end of the line, a ";", a
// double quote, a blank followed by "/" (where the next switch begins) or a character of `stops`;
// it is trimmed of blanks. A "/" inside it is a path's separator, and "\" is read as "/". Nothing
// when the switch is absent.
std::optional<std::string> switchArgument(const std::string& upper, const std::string& typed, std::string_view name,
                                          std::string_view stops = {});

// The archive named by "/RESTORE:" on the command line (see switchArgument); ".ZIP" is added when
// the name does not end so (in any case). Nothing when the switch is absent.
std::optional<std::string> restoreSwitchArchive(const std::string& upper, const std::string& typed);

// What "/RESTORE:" on the command line names: the archive's file when one is there (a relative
// name is taken from the data folder, the file's name matched in any letter case; empty when
// there is none), the trace line the start writes, with its colour, and, when there is no such
// archive, the message that tells the user so ("|" breaks the lines). Nothing when the switch is
// absent.
struct RestoreSwitchLookup {
  std::filesystem::path archive;
  std::string trace, colour;
  std::string alert;
};
std::optional<RestoreSwitchLookup> findRestoreSwitchArchive(const std::string& upper, const std::string& typed,
                                                            const std::filesystem::path& dataFolder);

}  // namespace vt
