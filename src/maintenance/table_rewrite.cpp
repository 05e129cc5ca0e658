#include "maintenance/table_rewrite.h"

#include <system_error>

#include "data/data_files.h"
#include "maintenance/work_folder.h"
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
    if (!OPENEXCLUSIVE(table, alias)) {
      for (const auto& named : tables) dataTables().close(named.second);
      return false;
    }
  }
  return true;
}

void swapInTables(const fs::path& dataFolder, const fs::path& staging, const std::vector<std::string>& tables,
                  const RenameFile& renameHook) {
  const RenameFile rename = renameHook ? renameHook : [](const fs::path& a, const fs::path& b) { fs::rename(a, b); };
  const fs::path old = staging / "old";
  fs::create_directories(old);
  struct Move {
    fs::path current;  // the data folder's file
    fs::path fresh;    // its successor in staging; empty: the file only goes (an index file)
    bool saved = false;
    bool placed = false;
  };
  std::vector<Move> moves;
  for (const std::string& table : tables) {
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
      const std::string name = table + ext;
      const fs::path current = fileInFolder(dataFolder, name);
      const fs::path fresh = fileInFolder(staging, name);
      const bool hasFresh = std::string_view(ext) != ".CDX" && fs::exists(fresh);
      if (!hasFresh && !fs::exists(current)) continue;
      moves.push_back({fs::exists(current) ? current : dataFolder / name, hasFresh ? fresh : fs::path()});
    }
  }
  try {
    for (Move& m : moves) {
      if (fs::exists(m.current)) {
        rename(m.current, old / m.current.filename());
        m.saved = true;
      }
      if (!m.fresh.empty()) {
        rename(m.fresh, m.current);
        m.placed = true;
      }
    }
  } catch (...) {
    std::error_code ec;
    for (auto m = moves.rbegin(); m != moves.rend(); ++m) {
      if (m->placed) fs::rename(m->current, m->fresh, ec);
      if (m->saved) fs::rename(old / m->current.filename(), m->current, ec);
    }
    throw;
  }
}

void eraseSecondaryIndexes(const fs::path& dataFolder) {
  for (const char* name : {"ZipCode.CDX", "AZipCode.CDX", "CZipCode.CDX", "UZipCode.CDX", "ToDoList.CDX", "VTLToDo.CDX"}) {
    std::error_code ec;
    const fs::path f = fileInFolder(dataFolder, name);
    if (fs::exists(f)) fs::remove(f, ec);
  }
}

}  // namespace vt
