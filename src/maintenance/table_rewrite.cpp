/*
 * Carries a table rewrite from sole access to the finished exchange. Tables are first reopened
 * exclusively, an empty staged table is then shaped after each live one, and a record test reports
 * progress while keeping deleted records out of the copy. The staged and current files are finally
 * paired into one list for a single commitSwap, so a table never changes without its memo and
 * index files.
 */
#include "maintenance/table_rewrite.h"

#include <system_error>

#include "data/data_files.h"
#include "maintenance/work_folder.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt {

namespace fs = std::filesystem;

bool FIXCOUNT(const std::function<void()>& tick, tables::WorkArea& record) {
  if (tick) tick();
  return !record.deleted();
}

tables::WorkArea::RecordTest fixCountTest(std::function<void()> tick) {
  return [tick = std::move(tick)](tables::WorkArea& record) { return FIXCOUNT(tick, record); };
}

bool takeTablesExclusively(const std::vector<std::pair<std::string, std::string>>& tables) {
  for (const auto& [table, alias] : tables) {
    // One refusal undoes the whole set: if the second of three tables fails, close is called for
    // all three aliases, including the third, which was never tried.
    if (!OPENEXCLUSIVE(table, alias)) {
      for (const auto& named : tables) dataTables().close(named.second);
      return false;
    }
  }
  return true;
}

bool inProgramLayout(tables::WorkArea& live) {
  tables::MemoFile* memo = live.table().memo();
  const uint8_t version = live.table().version();
  const bool visualFoxPro = version == 0x30 || version == 0x31 || version == 0x32;
  // A table without a memo passes on its version byte alone; version 0x30 with a memo of another
  // kind does not.
  return visualFoxPro && (!memo || memo->kind() == tables::MemoKind::Fpt);
}

void createStagedTable(const fs::path& path, tables::WorkArea& live, const std::vector<tables::FieldDef>& fields) {
  if (!inProgramLayout(live)) {
    tables::DbfFile::createLike(path, live.table());
    return;
  }
  tables::WorkArea::create(path, fields);
  // The (empty) memo file made anew with the block size the table's has.
  tables::MemoFile* memo = live.table().memo();
  const fs::path memoFile = tables::siblingWithExtension(path, ".FPT");
  if (memo && fs::exists(memoFile)) tables::MemoFile::create(memoFile, tables::MemoKind::Fpt, memo->blockSize());
}

void swapInTables(const SwapClaim& claim, const SwapStaging& staging, const std::vector<std::string>& tables,
                  const SwapHooks& hooks) {
  const fs::path& dataFolder = claim.dataFolder();
  std::vector<SwapFile> files;
  for (const std::string& table : tables) {
    for (const char* ext : {".DBF", ".FPT", ".DBT", ".CDX"}) {
      const std::string name = table + ext;
      const fs::path current = fileInFolder(dataFolder, name);
      const fs::path fresh = fileInFolder(staging.path(), name);
      const bool hasFresh = fs::exists(fresh);
      // With a staged .DBF and .FPT and a current .DBF, .FPT and .CDX, three entries result; the
      // .CDX has an empty second name, so nothing replaces it.
      if (!hasFresh && !fs::exists(current)) continue;
      files.push_back({current.filename().string(), hasFresh ? fresh.filename().string() : std::string()});
    }
  }
  commitSwap(claim, staging, staging.path() / "old", files, hooks);
}

void eraseSecondaryIndexes(const fs::path& dataFolder) {
  for (const char* name : {"ZipCode.CDX", "AZipCode.CDX", "CZipCode.CDX", "UZipCode.CDX", "ToDoList.CDX", "VTLToDo.CDX"}) {
    std::error_code ec;
    const fs::path f = fileInFolder(dataFolder, name);
    if (fs::exists(f)) fs::remove(f, ec);
  }
}

}  // namespace vt
