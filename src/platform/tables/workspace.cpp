#include "platform/tables/workspace.h"

#include <algorithm>

#include "core/xstring.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

WorkArea& Workspace::open(const std::filesystem::path& file, std::string alias, OpenOptions options) {
  if (alias.empty()) alias = file.stem().string();
  if (find(alias)) throw TableError(TableErrc::BadValue, "alias " + alias + " is already in use");
  areas_.push_back(WorkArea::open(file, alias, options));
  return *areas_.back();
}

WorkArea* Workspace::find(std::string_view alias) {
  const std::string wanted = Upper(AllTrim(alias));
  for (auto& a : areas_)
    if (Upper(a->alias()) == wanted) return a.get();
  return nullptr;
}

WorkArea& Workspace::select(std::string_view alias) {
  WorkArea* a = find(alias);
  if (!a) throw TableError(TableErrc::NoSuchField, "no work area " + std::string(alias));
  return *a;
}

void Workspace::close(std::string_view alias) {
  WorkArea* a = find(alias);
  if (!a) return;
  areas_.erase(std::remove_if(areas_.begin(), areas_.end(), [a](const auto& p) { return p.get() == a; }),
               areas_.end());
}

void Workspace::closeAll() { areas_.clear(); }

}  // namespace vt::tables
