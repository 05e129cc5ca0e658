/*
 * Answers two questions about the file system that holds a path: how it is mounted and what label
 * it has. Both start from `stat` on the path and look for its device number, one in the text of
 * the mount table, the other among the device links of the label folder. A path that cannot be
 * read, or a search without a match, gives an empty result instead of an exception.
 */
#include "platform/os/volume.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace vt {

namespace {

// The names in /dev/disk/by-label escape blanks and other bytes as \xHH.
std::string unescapeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Both hex digits must be there, otherwise the backslash is kept as it stands. "My\x20Disk"
    // becomes "My Disk": 20 in hex is the blank, and `i` skips the rest of the escape.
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

// The mount table escapes a blank, tab, line break and backslash of a path as \ and three octal digits.
std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

Mount mountHolding(const std::filesystem::path& path, const std::filesystem::path& mountTable) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  std::ifstream table(mountTable);
  std::string line;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point options [optional fields] - type source options
    std::istringstream words(line);
    std::string id, parent, dev, root, point;
    if (!(words >> id >> parent >> dev >> root >> point) || dev != device) continue;
    // The number of optional fields varies, so the separator is searched for, not counted to.
    // Blanks inside paths are escaped and cannot imitate it.
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    Mount mount;
    rest >> mount.type >> mount.source;
    // Unescaped only after the split into words, since a decoded blank would cut the path in two.
    mount.point = unescapeMountField(point);
    mount.source = unescapeMountField(mount.source);
    return mount;
  }
  return {};
}

bool isFuseMount(const Mount& mount) {
  // The dot matters: "fuse.sshfs" matches, "fusectl" does not.
  return mount.type == "fuse" || mount.type == "fuseblk" || mount.type.rfind("fuse.", 0) == 0;
}

std::string volumeLabel(const std::filesystem::path& path, const std::filesystem::path& labelFolder) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return {};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(labelFolder, ec), end; !ec && it != end;
       it.increment(ec)) {
    struct stat device {};
    if (::stat(it->path().c_str(), &device) != 0) continue;  // follows the link to the device
    // `st_rdev` is the device a node stands for, `st_dev` the device a file lies on.
    if (S_ISBLK(device.st_mode) && device.st_rdev == target.st_dev)
      return unescapeLabel(it->path().filename().string());
  }
  return {};
}

}  // namespace vt
