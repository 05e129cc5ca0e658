#include "platform/os/volume.h"

#include <sys/stat.h>

#include <cctype>

namespace vt {

namespace {

// The names in /dev/disk/by-label escape blanks and other bytes as \xHH.
std::string unescapeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

}  // namespace

std::string volumeLabel(const std::filesystem::path& path, const std::filesystem::path& labelFolder) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return {};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(labelFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    struct stat device {};
    if (::stat(it->path().c_str(), &device) != 0) continue;  // follows the link to the device
    if (S_ISBLK(device.st_mode) && device.st_rdev == target.st_dev)
      return unescapeLabel(it->path().filename().string());
  }
  return {};
}

}  // namespace vt
