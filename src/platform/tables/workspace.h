#pragma once
// The work areas of one thread, by alias. Aliases are case-insensitive and unique within a
// workspace; each thread keeps its own workspace (tables are never shared between threads).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/work_area.h"

namespace vt::tables {

class Workspace {
 public:
  Workspace() = default;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Opens a table in a new work area. TableError(BadValue) when the alias is already in use;
  // otherwise the errors of WorkArea::open.
  WorkArea& open(const std::filesystem::path& file, std::string alias = {}, OpenOptions options = {});
  // nullptr when no work area has this alias.
  WorkArea* find(std::string_view alias);
  // TableError(NoSuchField) when no work area has this alias.
  WorkArea& select(std::string_view alias);
  bool used(std::string_view alias) { return find(alias) != nullptr; }
  // Closes the work area (its locks are released); nothing when the alias is not open.
  void close(std::string_view alias);
  void closeAll();
  size_t size() const { return areas_.size(); }

 private:
  std::vector<std::unique_ptr<WorkArea>> areas_;
};

}  // namespace vt::tables
