#pragma once
// What the rebuild of the system databases and the purge of days share (no Qt): taking the tables
// for sole use, the progress tick that rides along a table copy, and putting freshly written
// tables in place of the old ones only once they are complete.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/work_area.h"

namespace vt {

// The progress tick of a table copy or append: written as its record test, it calls `tick` once
// for every record the copy visits and keeps deleted records out. It does not pause: the progress
// bar draws itself, and the tick lets the window paint.
bool FIXCOUNT(const std::function<void()>& tick, tables::WorkArea& record);
tables::WorkArea::RecordTest fixCountTest(std::function<void()> tick);

// Reopens the named tables exclusively under their aliases (table name and alias pairs); the
// thread's other tables stay open. False when any of them is held elsewhere: then none of them is
// open (the caller reopens the tables).
bool takeTablesExclusively(const std::vector<std::pair<std::string, std::string>>& tables);

// Puts the tables written in `staging` (a folder on the data folder's disk) in place of the data
// folder's tables of the same names, with their memo files; each old table's index file goes, so
// the next open builds it. All or nothing: when any rename fails every file is put back and the
// error is thrown (std::filesystem::filesystem_error). The old files end in `staging`/"old".
// `rename` defaults to std::filesystem::rename (tests make it fail part-way).
using RenameFile = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
void swapInTables(const std::filesystem::path& dataFolder, const std::filesystem::path& staging,
                  const std::vector<std::string>& tables, const RenameFile& rename = {});

// Erases the secondary index files (postal codes, to-do list) so the next open builds them.
void eraseSecondaryIndexes(const std::filesystem::path& dataFolder);

}  // namespace vt
