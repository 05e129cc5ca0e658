#pragma once
// What the rebuild of the system databases and the purge of days share (no Qt): taking the tables
// for sole use, the progress tick that rides along a table copy, and putting freshly written
// tables in place of the old ones only once they are complete.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/folder_swap.h"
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

// Whether `live` is in the program's own layout (Visual FoxPro, FoxPro memos), as opposed to
// another dBase program's (dBase III or IV, FoxPro 2) that a copy must keep.
bool inProgramLayout(tables::WorkArea& live);
// Creates the empty table a rewrite fills in place of `live`: with `fields`, in the program's own
// layout, its memo file with the block size of `live`'s; a table in another dBase program's layout
// (dBase III or IV, FoxPro 2) keeps its own header, fields and memo kind, so that program still
// reads the rewritten table.
void createStagedTable(const std::filesystem::path& path, tables::WorkArea& live,
                       const std::vector<tables::FieldDef>& fields);

// Puts the tables written in `staging` in place of the data folder's tables of the same names,
// with their memo and index files; an old table's index file that has no successor staged goes,
// so the next open builds it. One
// journalled swap (data/folder_swap.h): all or nothing, also when the process is killed; a
// failure puts every file back and throws (std::filesystem::filesystem_error). The old files are
// dropped with the staging folder. The caller holds the old tables and the new ones exclusively
// throughout, so that no station opens either until every file is in place.
void swapInTables(const SwapClaim& claim, const SwapStaging& staging, const std::vector<std::string>& tables,
                  const SwapHooks& hooks = {});

// Erases the secondary index files (postal codes, to-do list) so the next open builds them.
void eraseSecondaryIndexes(const std::filesystem::path& dataFolder);

}  // namespace vt
