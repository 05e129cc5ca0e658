#pragma once
// The database container of another dBase program: a table (".DBC") whose records describe the
// tables bound to it, among them each field's long name. A bound table names its container in
// the 263 bytes after its field descriptors; its own field descriptors hold at most ten
// characters, so key expressions written with the long names need the container to be read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vt::tables {

// The long names of the fields of `table` (by its name without extension) in `container`, in the
// order the container lists them (the order of the table's fields), upper-cased. Empty when the
// container cannot be read, is no file (named then in a notice), or does not describe that table:
// callers then do without long names.
std::vector<std::string> containerFieldNames(const std::filesystem::path& container,
                                             const std::filesystem::path& table);

// The container a table's backlink names, relative to the table's folder (backslashes taken as
// folder separators); empty when the backlink is empty.
std::filesystem::path containerPath(const std::filesystem::path& table, std::string_view backlink);

}  // namespace vt::tables
