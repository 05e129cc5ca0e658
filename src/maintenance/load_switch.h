#pragma once
// "/LOAD:" on the command line: the settings file, the client table and the schedule table are
// brought from another folder into the data folder at start, before the settings are read (no Qt).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vt {

// The folder named by "/LOAD:": `upper` is the upper-cased command line, `typed` the same text as
// typed. The name runs to the first ".", ";", ",", double quote or "/" after its first character,
// trimmed of blanks, and ends with a "/". Nothing when the switch is absent.
std::optional<std::string> loadSwitchFolder(const std::string& upper, const std::string& typed);

// Brings from `from` into `dataFolder` whichever of these it holds: "Vantrel.Ini"; "Clients.DBF"
// with "Clients.FPT"; "VTLData.DBF" with "VTLData.FPT" (a table without its memo file is not
// taken). A table brought in loses its index file, which the next open builds again. The files are
// copied beside their places first (a table with its memo file) and renamed in, so a copy that
// fails leaves the old files as they were. Returns the trace lines, each with its colour.
struct LoadTrace {
  std::string text, colour;
};
std::vector<LoadTrace> loadFromFolder(const std::filesystem::path& from, const std::filesystem::path& dataFolder);

// The start-time load: the folder of "/LOAD:" (relative to the data folder), traced to the debug
// console.
void LOADFROMDISK();

}  // namespace vt
