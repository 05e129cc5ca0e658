#include "platform/tables/folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "core/xstring.h"

namespace vt::tables {

namespace fs = std::filesystem;

fs::path resolveCase(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = Upper(path.filename().string());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (Upper(it->path().filename().string()) == wanted)
      return path.has_parent_path() ? folder / it->path().filename() : it->path().filename();
  }
  return path;
}

bool existsAnyCase(const fs::path& path) {
  std::error_code ec;
  return fs::exists(resolveCase(path), ec);
}

bool removeAnyCase(const fs::path& path) {
  std::error_code ec;
  return fs::remove(resolveCase(path), ec);
}

fs::path siblingWithExtension(const fs::path& path, std::string_view ext) {
  std::string e(ext);
  const std::string old = path.extension().string();
  bool lower = !old.empty() && old.size() > 1 && old[1] >= 'a' && old[1] <= 'z';
  fs::path candidate = path;
  candidate.replace_extension(lower ? Lower(e) : Upper(e));
  return resolveCase(candidate);
}

void syncFolderOf(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // nothing more can be done for durability; the renames stand
  ::fsync(fd);
  ::close(fd);
}

}  // namespace vt::tables
