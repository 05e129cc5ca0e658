/*
 * Gives maintenance runs scratch folders, file lookup without regard to letter case, whole-file
 * copying and a clock reading. Lookup goes through fileInFolder, which returns a usable path even
 * without a match, so callers must test for existence themselves, as folderHolds does.
 */
#include "maintenance/work_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/tables/file.h"
#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

PrivateFolder::PrivateFolder(const fs::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so it needs a writable buffer ending in a null
  // character.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))
    throw fs::filesystem_error("cannot make a private folder", parent, std::error_code(errno, std::generic_category()));
  path_ = buffer.data();
}

PrivateFolder::~PrivateFolder() {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path fileInFolder(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  // An exact spelling wins over other spellings; among several inexact ones, directory order
  // decides.
  if (fs::exists(folder / name, ec)) return folder / name;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (sameName(e.path().filename().string(), name)) return e.path();
  return folder / name;
}

bool folderHolds(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  return fs::is_regular_file(fileInFolder(folder, name), ec);
}

bool copyWholeFile(const fs::path& from, const fs::path& to) {
  // Only a regular file is read: a pipe planted under a fixed name would hold the copy for ever.
  const int in = tables::openRegularFile(from, O_RDONLY);
  if (in < 0) return false;
  bool ok = true;
  {
    // Opened only after the source, so an unreadable source leaves an existing target untouched.
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      if (!out.write(buffer.data(), n)) {
        ok = false;
        break;
      }
    }
    tables::closeDescriptor(in);
    // Flushing here exposes a late write error, which the stream's destructor would swallow.
    ok = ok && out.flush();
  }
  if (ok) return true;
  std::error_code ec;
  fs::remove(to, ec);
  return false;
}

long secondsSinceMidnightNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // For example, 01:02:03 gives 3600 + 120 + 3 = 3723.
  return local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
}

}  // namespace vt
