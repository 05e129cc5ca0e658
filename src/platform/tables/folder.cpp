#include "platform/tables/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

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

namespace {

// The process's umask, read without changing it (changing it, even for a moment, would race with
// other threads creating files).
mode_t processUmask() {
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return static_cast<mode_t>(022);
  }();
  return mask;
}

void share(int fd, const fs::path& folder, bool isFolder) {
  struct stat dir {};
  struct stat own {};
  if (fd < 0 || ::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0 || ::fstat(fd, &own) != 0) return;
  if (own.st_uid != ::geteuid()) return;  // not ours to change
  if (own.st_gid != dir.st_gid && ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) return;
  if ((dir.st_mode & S_IWGRP) == 0) return;
  const mode_t mask = processUmask() & ~static_cast<mode_t>(S_IWGRP);
  mode_t mode = (isFolder ? 0775 : 0664) & ~mask;
  if ((mode & S_IRGRP) == 0) mode &= ~static_cast<mode_t>(S_IWGRP);
  if (isFolder) mode |= S_ISGID;
  ::fchmod(fd, mode);
}

}  // namespace

void shareLikeFolder(int fd, const fs::path& folder) { share(fd, folder, false); }

void shareFolderLikeFolder(int fd, const fs::path& folder) { share(fd, folder, true); }

int openRegularFile(const fs::path& path, int flags) {
  // Not blocking on a pipe planted under the name; the flag goes once the file is known regular.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int openSharedFile(const fs::path& path, int flags, bool truncate, bool* made) {
  if (made) *made = false;
  int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (made) *made = true;
    shareLikeFolder(fd, path.parent_path());
    return fd;
  }
  if (errno != EEXIST) return -1;
  fd = openRegularFile(path, flags);
  if (fd >= 0 && truncate && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool makeSharedFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty()) return false;
  if (fs::is_directory(folder, ec)) return true;
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder && !makeSharedFolder(parent)) return false;
  if (::mkdir(folder.c_str(), 0777) != 0) return fs::is_directory(folder, ec);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    share(fd, parent, true);
    ::close(fd);
  }
  return true;
}

bool readRegularFile(const fs::path& path, std::string& bytes) {
  bytes.clear();
  const int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool holdsOtherThanFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

FileInPlace::FileInPlace(fs::path target, unsigned mode) : target_(std::move(target)) {
  std::string pattern = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return;
  draft_ = pattern;
  // mkstemp makes the file 0600; the draft gets the mode of the file it replaces, or the one an
  // ordinary new file would have.
  struct stat old {};
  const bool replaces = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  ::fchmod(fd_, replaces ? old.st_mode & 07777 : static_cast<mode_t>(mode) & ~processUmask());
}

FileInPlace::~FileInPlace() {
  if (!done_) discard();
}

bool FileInPlace::commit() {
  if (done_ || draft_.empty()) return false;
  const bool closed = fd_ < 0 || ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || ::rename(draft_.c_str(), target_.c_str()) != 0) {
    discard();
    return false;
  }
  done_ = true;
  return true;
}

void FileInPlace::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!draft_.empty()) ::unlink(draft_.c_str());
  done_ = true;
}

namespace {

// Takes group and others' rights from the file or folder open as `fd` when it is this account's.
void makePrivate(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
  if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 07700);
}

}  // namespace

bool makePrivateFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty()) return false;
  if (!fs::is_directory(folder, ec)) {
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !fs::is_directory(parent, ec) && !makePrivateFolder(parent))
      return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && !fs::is_directory(folder, ec)) return false;
  }
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  makePrivate(fd);
  if (fd >= 0) ::close(fd);
  return true;
}

void keepFilesPrivate(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const int fd = openRegularFile(it->path(), O_RDONLY);
    makePrivate(fd);
    if (fd >= 0) ::close(fd);
  }
}

}  // namespace vt::tables
