#include "maintenance/load_switch.h"

#include "app/debug_console.h"
#include "app/run_context.h"
#include "maintenance/restore.h"
#include "maintenance/work_folder.h"

namespace vt {

namespace fs = std::filesystem;

std::optional<std::string> loadSwitchFolder(const std::string& upper, const std::string& typed) {
  std::optional<std::string> folder = switchArgument(upper, typed, "/LOAD:", ".;,\"/");
  if (folder && (folder->empty() || folder->back() != '/')) *folder += '/';
  return folder;
}

namespace {

// A file of `from` copied beside its place in `to`, under a name of its own; false when the copy
// could not be made (nothing is left then).
bool stage(const fs::path& from, const fs::path& to, const std::string& name) {
  return copyWholeFile(fileInFolder(from, name), to / (name + ".$ld"));
}

// Puts a staged file in place of `name` (in any letter case).
void putInPlace(const fs::path& to, const std::string& name) {
  std::error_code ec;
  const fs::path old = fileInFolder(to, name);
  if (old.filename() != name) fs::remove(old, ec);  // another spelling of the same file
  fs::rename(to / (name + ".$ld"), to / name, ec);
}

void unstage(const fs::path& to, const std::string& name) {
  std::error_code ec;
  fs::remove(to / (name + ".$ld"), ec);
}

}  // namespace

std::vector<LoadTrace> loadFromFolder(const fs::path& from, const fs::path& dataFolder) {
  std::vector<LoadTrace> trace;
  const std::string quoted = "\"" + from.string() + "\"";
  std::error_code ec;
  if (!fs::is_directory(from, ec)) {
    trace.push_back({"Could not Find Load Directory " + quoted, "R+/N"});
    return trace;
  }
  if (folderHolds(from, "Vantrel.Ini")) {
    trace.push_back({"Loading Configuration from " + quoted, "G+/N"});
    if (stage(from, dataFolder, "Vantrel.Ini")) putInPlace(dataFolder, "Vantrel.Ini");
  }
  const struct {
    const char* table;
    const char* memo;
    const char* index;
    const char* what;
  } tables[] = {{"Clients.DBF", "Clients.FPT", "Clients.CDX", "Loading Client Database from "},
                {"VTLData.DBF", "VTLData.FPT", "VTLData.CDX", "Loading Schedule Data "}};
  for (const auto& t : tables) {
    if (!folderHolds(from, t.table) || !folderHolds(from, t.memo)) continue;
    trace.push_back({t.what + quoted, "G+/N"});
    // Both files are copied before either replaces its old one: a table never ends up beside
    // another table's memos.
    if (stage(from, dataFolder, t.memo) && stage(from, dataFolder, t.table)) {
      putInPlace(dataFolder, t.memo);
      putInPlace(dataFolder, t.table);
      fs::remove(fileInFolder(dataFolder, t.index), ec);
    } else {
      unstage(dataFolder, t.memo);
      unstage(dataFolder, t.table);
    }
  }
  return trace;
}

void LOADFROMDISK() {
  const RunState& run = runState();
  const std::optional<std::string> folder = loadSwitchFolder(run.cCommandLine, run.cCommandLineAsTyped);
  if (!folder) return;
  fs::path from(*folder);
  if (from.is_relative()) from = fs::path(run.cDataPathName) / from;
  for (const LoadTrace& line : loadFromFolder(from, run.cDataPathName)) DEBUG(line.text, line.colour);
}

}  // namespace vt
