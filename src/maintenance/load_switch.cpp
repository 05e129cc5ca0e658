#include "maintenance/load_switch.h"

#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/services.h"
#include "core/codepage.h"
#include "data/data_files.h"
#include "data/folder_swap.h"
#include "data/table_defs.h"
#include "maintenance/backup_dialogs.h"
#include "maintenance/restore.h"
#include "maintenance/work_folder.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace fs = std::filesystem;

std::optional<std::string> loadSwitchFolder(const std::string& upper, const std::string& typed) {
  // The whole path: a period or a comma is part of a folder's name here, not the start of an
  // extension, so "/srv/office.v2" is that folder and not "/srv/office".
  std::optional<std::string> folder = switchArgument(upper, typed, "/LOAD:");
  if (folder && (folder->empty() || folder->back() != '/')) *folder += '/';
  return folder;
}

namespace {

// One set of files a load brings: the settings file, or a table with its memo file.
struct FileSet {
  const char* what;      // as the user reads it
  const char* loading;   // the trace before it is loaded
  std::vector<const char*> files;
  const char* table;     // the table's name, empty for the settings file
  const char* index;     // the index file built for a table brought in
  bool present = false;
  bool loaded = false;
  tables::WorkArea* area = nullptr;  // the staged table, open for sole use
  std::string failure;               // why its index could not be built
};

std::string joinedNames(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : " and ") + names[i];
  return text;
}

}  // namespace

LoadOutcome loadFromFolder(const fs::path& from, const fs::path& dataFolder, const LoadQuestion& ask) {
  LoadOutcome out;
  auto trace = [&out](std::string text, const char* colour) { out.trace.push_back({std::move(text), colour}); };
  // The folder as the console and the boxes show it: their code page's letters, not UTF-8's bytes.
  const std::string shown = shownPath(from.string());
  const std::string inBox = boxLiteral(shown);
  const std::string quoted = "\"" + shown + "\"";
  const std::string unchanged = "|Your Data Files Have Not Been Changed.";
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    trace("Could not Find Load Directory " + quoted, "R+/N");
    out.alert = "Could Not Find the Load Folder|" + inBox + unchanged;
    return out;
  }
  if (fs::directory_iterator it(from, ec); ec) {
    trace("Could not Read Load Directory " + quoted + ": " + ec.message(), "R+/N");
    out.alert = "Could Not Read the Load Folder|" + inBox + "|(" + ec.message() + ")" + unchanged;
    return out;
  }
  if (fs::equivalent(from, dataFolder, ec)) {
    trace("Load Directory " + quoted + " Is the Data Folder: Nothing Loaded", "R+/N");
    out.alert = "The Load Folder Is the Data Folder|" + inBox + unchanged;
    return out;
  }

  std::vector<FileSet> sets{
      {"Configuration", "Loading Configuration from ", {"Vantrel.Ini"}, "", nullptr, false, false, nullptr, {}},
      {"Client Database", "Loading Client Database from ", {"Clients.DBF", "Clients.FPT"}, kClientTable, "Clients.CDX", false, false, nullptr, {}},
      {"Schedule Data", "Loading Schedule Data ", {"VTLData.DBF", "VTLData.FPT"}, kScheduleTable, "VTLData.CDX", false, false, nullptr, {}}};
  bool tablesAsked = false;
  for (FileSet& set : sets) {
    const bool first = folderHolds(from, set.files[0]);
    set.present = first && (set.files.size() < 2 || folderHolds(from, set.files[1]));
    if (first && !set.present)
      trace(std::string(set.what) + " Not Loaded: " + set.files[1] + " Is Missing in " + quoted, "R+/N");
    if (set.present) trace(set.loading + quoted, "G+/N");
    tablesAsked = tablesAsked || (set.present && set.index);
  }
  const bool asked = sets[0].present || tablesAsked;
  if (!asked) {
    if (out.trace.empty()) trace("Nothing to Load in " + quoted, "R+/N");
    out.alert = "Nothing to Load in|" + inBox + unchanged;
    return out;
  }
  // Another office's folder, or one that does not say whose it is, replaces this office's data
  // only when the user says so.
  if (ask) {
    const BackupOffice held = sets[0].present ? officeOfFolder(from) : BackupOffice();
    if ((!held.known() || anotherOffice(held, officeOfFolder(dataFolder))) && !ask(held)) {
      trace("Nothing Loaded from " + quoted + ": Not Confirmed", "R+/N");
      out.declined = true;
      return out;
    }
  }
  const std::string refused = "Could Not Load from|" + inBox + "|";
  auto refuseAll = [&](const std::string& why) {
    trace("Nothing Loaded: " + why, "R+/N");
    out.alert = refused + unchanged.substr(1);
    return out;
  };

  // The office's tables for this load alone (another station's later writes would go to the
  // files it replaces), and the folder's swap claim, until every file is in place.
  std::vector<std::unique_ptr<tables::WorkArea>> held;
  std::string problem;
  if (tablesAsked && !takeTables(dataFolder, held, problem)) return refuseAll("the data files are in use (" + problem + ")");
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder);
  if (!claim) return refuseAll("another repair or restore of the data folder is under way");

  try {
    SwapStaging staging(*claim, "load");
    std::vector<std::unique_ptr<tables::WorkArea>> staged;  // checked, held until they are in place
    for (FileSet& set : sets) {
      if (!set.present) continue;
      set.loaded = true;
      for (const char* name : set.files) {
        if (!copyWholeFile(fileInFolder(from, name), staging.file(name))) {
          trace(std::string(set.what) + " Not Loaded: " + name + " Could Not Be Copied", "R+/N");
          set.loaded = false;
          break;
        }
      }
      if (set.loaded && set.index) {
        if (openStagedTable(staging.file(set.files[0]), staged, problem)) {
          set.area = staged.back().get();
        } else {
          trace(std::string(set.what) + " Not Loaded: " + set.files[0] + " Is Not a Readable Table (" + problem + ")",
                "R+/N");
          set.loaded = false;
        }
      }
    }
    // Each staged table gets the index the opening would build for it, both at once, so that the
    // start opens them as they are (and every record of them has been read).
    {
      auto build = [](FileSet& set) {
        try {
          buildTableIndex(*set.area, set.table);
        } catch (const std::exception& e) {
          set.failure = e.what();
        }
      };
      std::vector<std::thread> builders;
      for (FileSet& set : sets) {
        if (!set.loaded || !set.area) continue;
        try {
          builders.emplace_back(build, std::ref(set));
        } catch (const std::system_error&) {
          build(set);  // no thread to be had: built here
        }
      }
      for (std::thread& t : builders) t.join();
    }
    std::vector<SwapFile> files;
    for (FileSet& set : sets) {
      if (set.loaded && !set.failure.empty()) {
        trace(std::string(set.what) + " Not Loaded: " + set.files[0] + " Could Not Be Indexed (" + set.failure + ")",
              "R+/N");
        set.loaded = false;
      }
      if (!set.loaded) continue;
      std::vector<const char*> names = set.files;
      if (set.index) names.push_back(set.index);
      for (const char* name : names) {
        // Another spelling of the same file goes; the file comes in under its own.
        const fs::path old = fileInFolder(dataFolder, name);
        if (old.filename() != name && fs::exists(old, ec)) files.push_back({old.filename().string(), {}});
        files.push_back({name, fileInFolder(staging.path(), name).filename().string()});
      }
    }
    // The replaced files are kept, as a restore keeps them.
    if (!files.empty()) {
      out.safetyFolder = freeSafetyFolder(dataFolder);
      try {
        commitSwap(*claim, staging, out.safetyFolder, files);
      } catch (const std::exception&) {
        fs::remove(out.safetyFolder, ec);
        out.safetyFolder.clear();
        throw;
      }
    }
  } catch (const std::exception& e) {
    for (FileSet& set : sets) set.loaded = false;
    return refuseAll(std::string("the files could not be put in place (") + e.what() + ")");
  }

  std::vector<std::string> notLoaded;
  bool anyLoaded = false;
  for (const FileSet& set : sets) {
    if (set.present && !set.loaded) notLoaded.push_back(set.what);
    anyLoaded = anyLoaded || set.loaded;
  }
  if (notLoaded.empty()) return out;
  if (!anyLoaded) {
    out.alert = refused + unchanged.substr(1);
  } else {
    out.alert = refused + "Your " + joinedNames(notLoaded) + (notLoaded.size() == 1 ? " Has" : " Have") +
                " Not Been Changed.";
  }
  return out;
}

std::optional<LoadOutcome> loadFromCommandLine(const std::string& upper, const std::string& typed,
                                               const fs::path& dataFolder, const LoadQuestion& ask) {
  const std::optional<std::string> folder = loadSwitchFolder(upper, typed);
  if (!folder) return std::nullopt;
  fs::path from(*folder);
  if (from.is_relative()) from = dataFolder / from;
  return loadFromFolder(from, dataFolder, ask);
}

void LOADFROMDISK() {
  const RunState& run = runState();
  const auto ask = [](const BackupOffice& held) {
    return ISCONFIRMED(nullptr, held.known() ? anotherOfficeLoadText(held) : untoldOfficeLoadText(), 3001, "Whistle.Wav");
  };
  const std::optional<LoadOutcome> outcome =
      loadFromCommandLine(run.cCommandLine, run.cCommandLineAsTyped, run.cDataPathName, ask);
  if (!outcome) return;
  for (const LoadTrace& line : outcome->trace) DEBUG(line.text, line.colour);
  if (!outcome->safetyFolder.empty()) DEBUG("The Files It Replaced Are Kept in " + shownPath(outcome->safetyFolder.string()), "G+/N");
  if (!outcome->alert.empty()) ALERTBOX(nullptr, outcome->alert, 1777, "Whistle.Wav");
}

}  // namespace vt
