#include "maintenance/restore.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>
#include <vector>

#include "app/settings_reader.h"
#include "core/date.h"
#include "maintenance/work_folder.h"
#include "maintenance/zip_files.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "platform/zip/zip_archive.h"

namespace vt {

namespace fs = std::filesystem;
using tables::WorkArea;

namespace {

const char* const kRestorable[] = {"Clients.DBF", "Clients.FPT", "VTLData.DBF", "VTLData.FPT", "Vantrel.Ini"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The folder for the files a restore replaces: "Pre-Restore/<yyyymmdd>-<seconds>" in the data
// folder ("-2", "-3", ... for a second restore within a second).
fs::path newSafetyFolder(const fs::path& dataFolder) {
  const fs::path parent = dataFolder / "Pre-Restore";
  fs::create_directories(parent);
  const std::string stem = DTOS(Date::today()) + "-" + std::to_string(secondsSinceMidnightNow());
  fs::path folder = parent / stem;
  for (int n = 2; !fs::create_directory(folder); ++n) folder = parent / (stem + "-" + std::to_string(n));
  return folder;
}

// Both tables for exclusive use, when they exist; false when another handle has one open.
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

}  // namespace

bool restorableEntry(const std::string& bareName) {
  return std::any_of(std::begin(kRestorable), std::end(kRestorable),
                     [&](const char* n) { return lower(n) == lower(bareName); });
}

RestoreOutcome restoreArchiveFiles(const RestoreJob& job) {
  RestoreOutcome out;
  auto fail = [&out](RestoreOutcome::Status status, std::string problem) {
    out.status = status;
    out.problem = std::move(problem);
    return out;
  };
  const auto rename = job.rename ? job.rename : [](const fs::path& a, const fs::path& b) { fs::rename(a, b); };

  // Both tables for this restore alone, then the archive: whole, and holding both tables.
  std::vector<std::unique_ptr<WorkArea>> held;
  std::string problem;
  if (!takeTables(job.dataFolder, held, problem)) return fail(RestoreOutcome::Status::InUse, problem);
  std::vector<zip::ArchiveEntry> entries;
  if (!TESTUNZIP(job.archive.string()) || !zip::listArchive(job.archive, &entries))
    return fail(RestoreOutcome::Status::BadArchive, "the archive is damaged or unreadable");
  for (const char* needed : {"Clients.DBF", "VTLData.DBF"}) {
    const bool inArchive = std::any_of(entries.begin(), entries.end(), [&](const zip::ArchiveEntry& e) {
      return lower(zip::bareEntryName(e.name)) == lower(needed);
    });
    if (!inArchive) return fail(RestoreOutcome::Status::BadArchive, std::string("the archive holds no ") + needed);
  }

  try {
    PrivateFolder staging(job.dataFolder, ".restore-");
    if (!zip::extractArchive(job.archive, staging.path(), {}, restorableEntry))
      return fail(RestoreOutcome::Status::BadArchive, "the archive could not be extracted");
    // The staged tables must open as tables (with their memo files) before anything is replaced.
    for (const char* table : {"Clients.DBF", "VTLData.DBF"}) {
      try {
        auto staged = WorkArea::open(fileInFolder(staging.path(), table), "", tables::OpenOptions{false, true, nullptr, false});
        if (staged->recCount() > 0) {
          staged->goBottom();
          for (size_t i = 0; i < staged->fieldCount(); ++i) staged->get(int(i));
        }
      } catch (const tables::TableError& e) {
        return fail(RestoreOutcome::Status::BadArchive, std::string(table) + ": " + e.what());
      }
    }

    // What is replaced: every staged file, and the memo file of a table that is replaced.
    struct Move {
      fs::path current;  // in the data folder (its own letter case)
      fs::path staged;   // empty: the current file goes without a successor
      bool saved = false, placed = false;
    };
    std::vector<Move> moves;
    for (const char* name : kRestorable) {
      const fs::path staged = fileInFolder(staging.path(), name);
      const bool isStaged = fs::exists(staged);
      const fs::path current = fileInFolder(job.dataFolder, name);
      const bool tableReplaced = lower(fs::path(name).extension().string()) == ".fpt" &&
                                 folderHolds(staging.path(), fs::path(name).stem().string() + ".DBF");
      if (isStaged || (tableReplaced && fs::exists(current)))
        moves.push_back({isStaged && !fs::exists(current) ? job.dataFolder / fs::path(staged).filename() : current,
                         isStaged ? staged : fs::path()});
    }
    out.safetyFolder = newSafetyFolder(job.dataFolder);
    try {
      for (Move& m : moves)
        if (fs::exists(m.current)) {
          rename(m.current, out.safetyFolder / m.current.filename());
          m.saved = true;
        }
      for (Move& m : moves)
        if (!m.staged.empty()) {
          rename(m.staged, m.current);
          m.placed = true;
        }
    } catch (const std::exception& e) {
      // Every file back where it was: the staged ones out, the saved ones in.
      std::error_code ec;
      for (Move& m : moves)
        if (m.placed) fs::rename(m.current, m.staged, ec);
      for (Move& m : moves)
        if (m.saved) fs::rename(out.safetyFolder / m.current.filename(), m.current, ec);
      fs::remove(out.safetyFolder, ec);
      out.safetyFolder.clear();
      return fail(RestoreOutcome::Status::Failed, e.what());
    }
    std::error_code ec;
    for (const char* index : {"VTLData.CDX", "Clients.CDX"}) {
      const fs::path cdx = fileInFolder(job.dataFolder, index);
      if (fs::exists(cdx)) fs::rename(cdx, out.safetyFolder / cdx.filename(), ec);
      if (ec) fs::remove(cdx, ec);
    }
  } catch (const fs::filesystem_error& e) {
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
  size_t begin = at + name.size();
  std::string argument;
  if (begin < source.size()) {
    argument += source[begin];  // the first character, whatever it is
    for (size_t i = begin + 1; i < source.size() && stops.find(source[i]) == std::string_view::npos; ++i)
      argument += source[i];
  }
  const size_t a = argument.find_first_not_of(' ');
  const size_t b = argument.find_last_not_of(' ');
  return a == std::string::npos ? std::string() : argument.substr(a, b - a + 1);
}

std::optional<std::string> restoreSwitchArchive(const std::string& upper, const std::string& typed) {
  std::optional<std::string> name = switchArgument(upper, typed, "/RESTORE:", ";/\"");
  if (!name) return std::nullopt;
  std::string tail = name->size() >= 4 ? lower(name->substr(name->size() - 4)) : std::string();
  if (tail != ".zip") *name += ".ZIP";
  return name;
}

}  // namespace vt
