#include "maintenance/restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <memory>
#include <system_error>
#include <vector>

#include "app/services.h"
#include "app/settings_reader.h"
#include "core/codepage.h"
#include "core/date.h"
#include "data/folder_swap.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/zip/zip_archive.h"

namespace vt {

namespace fs = std::filesystem;
using tables::WorkArea;

namespace {

// What a backup archive holds: each table with its memo file (FoxPro's, or dBase III's for a
// table of that layout) and the settings file.
const char* const kRestorable[] = {"Clients.DBF", "Clients.FPT", "Clients.DBT", "VTLData.DBF",
                                   "VTLData.FPT", "VTLData.DBT", "Vantrel.Ini"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool takeTables(const fs::path& dataFolder, std::vector<std::unique_ptr<WorkArea>>& held, std::string& problem) {
  for (const char* table : {"Clients.DBF", "VTLData.DBF"}) {
    const fs::path file = fileInFolder(dataFolder, table);
    if (!fs::exists(file)) continue;
    try {
      held.push_back(WorkArea::open(file, "", tables::OpenOptions{false, true, nullptr, false}));
    } catch (const tables::TableError& e) {
      problem = e.what();
      return false;
    }
  }
  return true;
}

bool openStagedTable(const fs::path& table, std::vector<std::unique_ptr<WorkArea>>& held, std::string& problem) {
  try {
    held.push_back(WorkArea::open(table, "", tables::OpenOptions{false, false, nullptr, false}));
    WorkArea& t = *held.back();
    if (t.recCount() > 0) {
      t.goBottom();
      for (size_t i = 0; i < t.fieldCount(); ++i) t.get(int(i));
    }
    return true;
  } catch (const tables::TableError& e) {
    problem = e.what();
    return false;
  }
}

bool restorableEntry(const std::string& bareName) {
  return std::any_of(std::begin(kRestorable), std::end(kRestorable),
                     [&](const char* n) { return lower(n) == lower(bareName); });
}

std::string refusedEntryReason(const zip::ArchiveEntry& entry) {
  const std::string& name = entry.name;
  if (name.empty()) return "an entry without a name";
  if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return "an absolute name";
  size_t begin = 0;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (name.compare(begin, i - begin, "..") == 0) return "a name leading out of the folder";
      begin = i + 1;
    }
  }
  for (unsigned char c : name)
    if (c < 32 || c == 127) return "a name with control characters";
  if (!entry.plainFile) return "not a plain file (a link, a device or a folder)";
  if (entry.size > zip::kLargestEntry) return "larger than any backup holds";
  return {};
}

namespace {

// The first entry the restore refuses, with the reason; also two entries that would both become
// the same file. Empty when every entry may be read.
std::pair<std::string, std::string> firstRefusedEntry(const std::vector<zip::ArchiveEntry>& entries) {
  std::vector<std::string> seen;
  for (const zip::ArchiveEntry& e : entries) {
    if (std::string reason = refusedEntryReason(e); !reason.empty()) return {e.name, reason};
    const std::string bare = lower(zip::bareEntryName(e.name));
    if (!restorableEntry(bare)) continue;
    if (std::find(seen.begin(), seen.end(), bare) != seen.end()) return {e.name, "a second file of that name"};
    seen.push_back(bare);
  }
  return {};
}

bool standsIn(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(folder / name, ec));
}

// What the swap replaces: each staged table under the folder's own name for it, its memo file
// under the table's own spelling ("clients.dbf" takes "clients.dbt"), and every other file of
// that table (a memo file of the other kind, one spelled otherwise, the index file built for the
// table that goes), which goes to the safety folder with the files replaced; the settings file
// under the folder's name for it.
std::vector<SwapFile> restoredFiles(const fs::path& staging, const fs::path& dataFolder) {
  std::vector<SwapFile> files;
  for (const char* table : {"Clients", "VTLData"}) {
    const fs::path fresh = fileInFolder(staging, std::string(table) + ".DBF");
    if (!fs::exists(fresh)) continue;
    const fs::path current = fileInFolder(dataFolder, std::string(table) + ".DBF");
    const std::string tableName = standsIn(dataFolder, current.filename().string()) ? current.filename().string()
                                                                                  : fresh.filename().string();
    files.push_back({tableName, fresh.filename().string()});
    for (const char* ext : {".FPT", ".DBT", ".CDX"}) {
      const std::string name = tables::withExtensionLike(tableName, ext).string();
      const fs::path freshFile = fileInFolder(staging, std::string(table) + ext);
      const bool staged = std::string_view(ext) != ".CDX" && fs::exists(freshFile);
      // Every spelling of the file the folder holds goes; the staged one comes in under the
      // table's own.
      for (const fs::directory_entry& e : fs::directory_iterator(dataFolder)) {
        const std::string held = e.path().filename().string();
        if (lower(held) == lower(name) && (held != name || !staged)) files.push_back({held, {}});
      }
      if (staged) files.push_back({name, freshFile.filename().string()});
    }
  }
  const fs::path freshSettings = fileInFolder(staging, kSettingsFileName);
  if (fs::exists(freshSettings))
    files.push_back({fileInFolder(dataFolder, kSettingsFileName).filename().string(), freshSettings.filename().string()});
  return files;
}

}  // namespace

bool unreadableByThisAccount(const fs::path& archive) {
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EACCES || errno == EPERM;
}

fs::path freeSafetyFolder(const fs::path& dataFolder) {
  const fs::path parent = dataFolder / kPreRestoreFolder;
  const std::string stem = DTOS(Date::today()) + "-" + std::to_string(secondsSinceMidnightNow());
  fs::path folder = parent / stem;
  for (int n = 2; fs::exists(folder); ++n) folder = parent / (stem + "-" + std::to_string(n));
  return folder;
}

RestoreOutcome restoreArchiveFiles(const RestoreJob& job) {
  RestoreOutcome out;
  auto fail = [&out](RestoreOutcome::Status status, std::string problem) {
    out.status = status;
    out.problem = std::move(problem);
    return out;
  };
  auto step = [&job](const char* name) {
    if (job.step) job.step(name);
  };

  // Both tables for this restore alone, and the folder's swap claim, until every file is in place.
  std::vector<std::unique_ptr<WorkArea>> held;
  std::string problem;
  if (!takeTables(job.dataFolder, held, problem)) return fail(RestoreOutcome::Status::InUse, problem);
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(job.dataFolder);
  if (!claim) return fail(RestoreOutcome::Status::InUse, "another repair or restore of the data folder is under way");

  // Every entry is judged before anything is extracted: one the restore refuses refuses the
  // archive, and then nothing changes.
  std::vector<zip::ArchiveEntry> entries;
  if (!zip::listArchive(job.archive, &entries)) return fail(RestoreOutcome::Status::BadArchive, "the archive is unreadable");
  if (const auto [entry, reason] = firstRefusedEntry(entries); !entry.empty()) {
    out.refusedEntry = entry;
    return fail(RestoreOutcome::Status::BadArchive, "the entry " + entry + " is refused: " + reason);
  }
  for (const char* needed : {"Clients.DBF", "VTLData.DBF"}) {
    const bool inArchive = std::any_of(entries.begin(), entries.end(), [&](const zip::ArchiveEntry& e) {
      return lower(zip::bareEntryName(e.name)) == lower(needed);
    });
    if (!inArchive) return fail(RestoreOutcome::Status::BadArchive, std::string("the archive holds no ") + needed);
  }
  std::string damaged;
  const bool whole = zip::testArchive(job.archive, [&](int type, const std::string& text) {
    if (type != zip::kErrorMessage || !damaged.empty()) return;
    damaged = text;
    const std::vector<std::string> fields = SPLITZIPMESSAGE(text);
    if (fields.size() >= 2) out.refusedEntry = fields[1];
  });
  if (!whole) return fail(RestoreOutcome::Status::BadArchive, "the archive is damaged: " + damaged);

  std::vector<std::unique_ptr<WorkArea>> staged;  // held exclusively until they are in place
  try {
    step("stage");
    SwapStaging staging(*claim, "restore");
    if (!zip::extractArchive(job.archive, staging.path(), {}, restorableEntry))
      return fail(RestoreOutcome::Status::BadArchive, "the archive could not be extracted");
    // The staged tables must open as tables (with their memo files) before anything is replaced.
    for (const char* table : {"Clients.DBF", "VTLData.DBF"})
      if (!openStagedTable(fileInFolder(staging.path(), table), staged, problem))
        return fail(RestoreOutcome::Status::BadArchive, std::string(table) + ": " + problem);

    const std::vector<SwapFile> files = restoredFiles(staging.path(), job.dataFolder);
    out.safetyFolder = freeSafetyFolder(job.dataFolder);
    try {
      commitSwap(*claim, staging, out.safetyFolder, files, {job.step, job.rename});
    } catch (const std::exception& e) {
      std::error_code ec;
      fs::remove(out.safetyFolder, ec);
      out.safetyFolder.clear();
      return fail(RestoreOutcome::Status::Failed, e.what());
    }
  } catch (const std::exception& e) {
    return fail(RestoreOutcome::Status::Failed, e.what());
  }
  out.status = RestoreOutcome::Status::Restored;
  return out;
}

}  // namespace vt

namespace vt {

std::optional<std::string> switchArgument(const std::string& upper, const std::string& typed, std::string_view name,
                                          std::string_view stops) {
  const size_t at = upper.find(name);
  if (at == std::string::npos) return std::nullopt;
  const std::string& source = typed.size() == upper.size() ? typed : upper;
  const size_t begin = at + name.size();
  std::string argument;
  for (size_t i = begin; i < source.size(); ++i) {
    const char c = source[i];
    // The first character is taken whatever it is.
    if (i > begin && (c == ';' || c == '"' || stops.find(c) != std::string_view::npos)) break;
    if (i > begin && c == '/' && source[i - 1] == ' ') break;  // the next switch
    argument += c == '\\' ? '/' : c;
  }
  const size_t a = argument.find_first_not_of(' ');
  const size_t b = argument.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : argument.substr(a, b - a + 1);
}

std::optional<std::string> restoreSwitchArchive(const std::string& upper, const std::string& typed) {
  std::optional<std::string> name = switchArgument(upper, typed, "/RESTORE:");
  if (!name) return std::nullopt;
  std::string tail = name->size() >= 4 ? lower(name->substr(name->size() - 4)) : std::string();
  if (tail != ".zip") *name += ".ZIP";
  return name;
}

std::optional<RestoreSwitchLookup> findRestoreSwitchArchive(const std::string& upper, const std::string& typed,
                                                            const fs::path& dataFolder) {
  const std::optional<std::string> name = restoreSwitchArchive(upper, typed);
  if (!name) return std::nullopt;
  fs::path archive(*name);
  if (archive.is_relative()) archive = dataFolder / archive;
  // The name is matched in its folder without regard to letter case (".ZIP" is added in capitals).
  archive = fileInFolder(archive.parent_path(), archive.filename().string());
  std::error_code ec;
  // Named as the console and the boxes show names: in their code page.
  const std::string shownName = shownPath(*name);
  if (fs::is_regular_file(archive, ec)) return RestoreSwitchLookup{archive, "Restoring From " + shownName, "G+/N", {}};
  return RestoreSwitchLookup{{}, "Could not Find Archive \"" + shownName + "\"", "R+/N",
                             "Could Not Find the Archive|" + boxLiteral(shownPath(archive.string())) +
                                 "|Your Data Files Have Not Been Changed."};
}

}  // namespace vt
