#pragma once
// "/LOAD:" on the command line: the settings file, the client table and the schedule table are
// brought from another folder into the data folder at start, before the settings are read (no Qt).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/backup.h"

namespace vt {

// The folder named by "/LOAD:": `upper` is the upper-cased command line, `typed` the same text as
// typed. The name is read as every switch's argument (see switchArgument), the whole path with any
// periods and commas in it; it ends with a "/". Nothing when the switch is absent.
std::optional<std::string> loadSwitchFolder(const std::string& upper, const std::string& typed);

// Brings from `from` into `dataFolder` whichever of these it holds (names matched in any letter
// case): "Vantrel.Ini"; "Clients.DBF" with "Clients.FPT"; "VTLData.DBF" with "VTLData.FPT" (a
// table without its memo file is not taken). A table brought in loses its index file, which the
// next open builds again.
//
// Nothing is replaced while another station or handle has one of the office's tables open. Every
// file is first copied into a staging folder inside the data folder, and each staged table must
// open as a table with its memo file; a set whose copy fails or whose table does not open stays
// out, and the office's files of that set stay as they were. The sets that passed go in by one
// journalled swap (data/folder_swap.h), which keeps the files they replace in a "Pre-Restore"
// folder of the data folder, as a restore does.
//
// A folder of another office (its settings file names another company, or the folder has another
// name than the data folder), and one that does not tell whose it is (no settings file), is first
// put to `ask` (with the office it holds, unknown for the latter), as a restore asks about such
// an archive; nothing is loaded unless it answers true. Without `ask` nothing is asked.
struct LoadTrace {
  std::string text, colour;
};
struct LoadOutcome {
  std::vector<LoadTrace> trace;  // for the debug console
  // The message for the user when a load that was asked for did not happen, in whole or in part
  // ("|" breaks the lines): also when the folder is not there, cannot be read, is the data folder
  // itself or holds nothing to load. Empty when everything found was loaded.
  std::string alert;
  bool declined = false;                // the question was answered no: nothing loaded
  std::filesystem::path safetyFolder;  // where the files the load replaced are kept
};
using LoadQuestion = std::function<bool(const BackupOffice& held)>;
LoadOutcome loadFromFolder(const std::filesystem::path& from, const std::filesystem::path& dataFolder,
                           const LoadQuestion& ask = {});

// The load "/LOAD:" asks for on the command line (a relative folder is taken from the data
// folder); nothing when the switch is absent.
std::optional<LoadOutcome> loadFromCommandLine(const std::string& upper, const std::string& typed,
                                               const std::filesystem::path& dataFolder, const LoadQuestion& ask = {});

// The start-time load: another office's folder, or one that does not tell whose it is, is asked
// about first; the traces go to the debug console, and a load that did not happen is told in an
// alert.
void LOADFROMDISK();

}  // namespace vt
