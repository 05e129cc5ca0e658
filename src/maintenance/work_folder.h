#pragma once
// Small file helpers the maintenance runs share (no Qt).

#include <filesystem>
#include <string>
#include <string_view>

namespace vt {

// A folder of its own, made empty inside `parent` under a name that begins with `prefix`, and
// removed with everything in it when the scope ends, whichever way it ends.
class PrivateFolder {
 public:
  // Throws std::filesystem::filesystem_error when the folder cannot be made.
  PrivateFolder(const std::filesystem::path& parent, const std::string& prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The file of `folder` named `name` without regard to letter case; `folder / name` when there is
// none.
std::filesystem::path fileInFolder(const std::filesystem::path& folder, std::string_view name);
// Whether `folder` holds a file of that name in any letter case.
bool folderHolds(const std::filesystem::path& folder, std::string_view name);
// Copies a whole file; false when it could not be read or written (the target is then removed).
bool copyWholeFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Seconds since midnight, local time, now.
long secondsSinceMidnightNow();

}  // namespace vt
