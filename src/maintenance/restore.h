#pragma once
// The restore of a backup archive into the data folder without its windows (no Qt).
//
// Nothing in the data folder changes until the new files are known to be good: both tables are
// taken for exclusive use (no other station or thread may have them open) with the folder's swap
// claim; every entry of the archive is judged (an absolute name, "..", a link, a device, a size
// that does not match refuses the whole archive) and the archive tested whole; only the tables,
// their memo files and the settings file are extracted, into a staging folder inside the data
// folder, and opened there; then one journalled swap (data/folder_swap.h) moves the files they
// replace, with the two tables' index files, to a "Pre-Restore" safety folder and the staged ones
// in (the next open builds the index files again). A failure puts every file back; a kill at any
// step leaves a journal the next start finishes from.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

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

}  // namespace vt

namespace vt {

// The argument of a start switch such as "/RESTORE:" on the command line: `upper` is the
// upper-cased command line, `typed` the same text as typed (same positions). It begins with the
// switch's first character, whatever that is, and runs to the first character of `stops`, trimmed
// of blanks. Nothing when the switch is absent.
std::optional<std::string> switchArgument(const std::string& upper, const std::string& typed, std::string_view name,
                                          std::string_view stops);

// The archive named by "/RESTORE:" on the command line: `upper` is the upper-cased command line,
// `typed` the same text as typed (same positions). The name runs to the first ";", "/" or double
// quote after the switch's first character, trimmed of blanks; ".ZIP" is added when it does not
// end so (in any case). Nothing when the switch is absent.
std::optional<std::string> restoreSwitchArchive(const std::string& upper, const std::string& typed);

}  // namespace vt
