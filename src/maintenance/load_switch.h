#pragma once
// "/LOAD:" on the command line: the settings file, the client table and the schedule table are
// brought from another folder into the data folder at start, before the settings are read (no Qt).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
// journalled swap (data/folder_swap.h).
struct LoadTrace {
  std::string text, colour;
};
struct LoadOutcome {
  std::vector<LoadTrace> trace;  // for the debug console
  // The message for the user when a load that was asked for did not happen, in whole or in part
  // ("|" breaks the lines): also when the folder is not there, cannot be read, is the data folder
  // itself or holds nothing to load. Empty when everything found was loaded.
  std::string alert;
};
LoadOutcome loadFromFolder(const std::filesystem::path& from, const std::filesystem::path& dataFolder);

// The load "/LOAD:" asks for on the command line (a relative folder is taken from the data
// folder); nothing when the switch is absent.
std::optional<LoadOutcome> loadFromCommandLine(const std::string& upper, const std::string& typed,
                                               const std::filesystem::path& dataFolder);

// The start-time load: the traces go to the debug console, and a load that did not happen is told
// in an alert.
void LOADFROMDISK();

}  // namespace vt
