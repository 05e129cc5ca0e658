#include "platform/tables/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include <system_error>

#include "core/xstring.h"
#include "platform/tables/file.h"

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

fs::path withExtensionLike(const fs::path& path, std::string_view ext) {
  std::string e(ext);
  const std::string old = path.extension().string();
  bool lower = !old.empty() && old.size() > 1 && old[1] >= 'a' && old[1] <= 'z';
  fs::path candidate = path;
  candidate.replace_extension(lower ? Lower(e) : Upper(e));
  return candidate;
}

fs::path siblingWithExtension(const fs::path& path, std::string_view ext) {
  return resolveCase(withExtensionLike(path, ext));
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
// other threads creating files). Read at each use: files are made seldom, and a process may set
// its umask after it started (a child that became another account).
mode_t processUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return static_cast<mode_t>(022);
}

// Whether the file or folder `own` describes may have its mode, owner or group changed: one of
// this account's, with one name. A file with a second name (a hard-link snapshot of the folder, a
// name given with ln) may be another account's or another folder's under its other name: what
// it lets in stays as it is.
bool oursToChange(const struct stat& own) {
  return own.st_uid == ::geteuid() && (S_ISDIR(own.st_mode) || own.st_nlink <= 1);
}

void share(int fd, const fs::path& folder, bool isFolder) {
  struct stat dir {};
  struct stat own {};
  if (fd < 0 || ::stat(folder.empty() ? "." : folder.c_str(), &dir) != 0 || ::fstat(fd, &own) != 0) return;
  if (!oursToChange(own)) return;
  if (own.st_gid != dir.st_gid && ::fchown(fd, static_cast<uid_t>(-1), dir.st_gid) != 0) return;
  if ((dir.st_mode & S_IWGRP) == 0) return;
  // The group reads and writes what any of its accounts makes, whatever that account's umask:
  // one account's umask must not lock the office out. Others get what the umask leaves them of
  // reading (and entering), and nothing where the folder keeps them out.
  mode_t mode = isFolder ? (S_ISGID | 0770) : 0660;
  if ((dir.st_mode & S_IXOTH) != 0) mode |= (isFolder ? 05 : 04) & ~processUmask();
  ::fchmod(fd, mode);
}

}  // namespace

void shareLikeFolder(int fd, const fs::path& folder) { share(fd, folder, false); }

void shareFolderLikeFolder(int fd, const fs::path& folder) { share(fd, folder, true); }

namespace {

void shareLike(int fd, const struct stat& model) {
  struct stat own {};
  if (fd < 0 || !S_ISREG(model.st_mode) || ::fstat(fd, &own) != 0) return;
  if (!oursToChange(own)) return;
  mode_t mode = (model.st_mode & 0666) | S_IRUSR | S_IWUSR;
  if (own.st_gid != model.st_gid && ::fchown(fd, static_cast<uid_t>(-1), model.st_gid) != 0)
    mode &= ~static_cast<mode_t>(S_IRWXG);  // another group's rights are not this group's
  if (mode != (own.st_mode & 07777)) ::fchmod(fd, mode);
}

}  // namespace

void shareLikeFile(int fd, const fs::path& like) {
  struct stat model {};
  if (::lstat(like.c_str(), &model) == 0) shareLike(fd, model);
}

void shareLikeFileAt(int fd, int folder, const std::string& name) {
  struct stat model {};
  if (::fstatat(folder, name.c_str(), &model, AT_SYMLINK_NOFOLLOW) == 0) shareLike(fd, model);
}

void shareFileLikeFile(const fs::path& file, const fs::path& like) {
  const int fd = openRegularFile(file, O_RDONLY);
  shareLikeFile(fd, like);
  closeDescriptor(fd);
}

int openRegularFile(const fs::path& path, int flags) {
  // Not blocking on a pipe planted under the name; the flag goes once the file is known regular.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EISDIR) errno = EINVAL;  // a folder opened for writing
    return -1;
  }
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

int openFolderAt(int at, const std::string& name) {
  return ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int makeSharedFolderAt(int at, const std::string& name, const fs::path& like) {
  const bool made = ::mkdirat(at, name.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return -1;
  const int fd = openFolderAt(at, name);
  if (made && fd >= 0) share(fd, like, true);
  return fd;
}

bool readRegularFile(const fs::path& path, std::string& bytes, size_t limit) {
  bytes.clear();
  const int fd = openRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  const auto fail = [&](int error) {
    bytes.clear();
    bytes.shrink_to_fit();
    closeDescriptor(fd);
    errno = error;
    return false;
  };
  // The size is asked first, so that a huge file is refused without a byte read; the reading
  // stops at the limit all the same, for a file that grows meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (static_cast<uint64_t>(st.st_size) > limit) return fail(EFBIG);
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;
    if (static_cast<size_t>(n) > limit - bytes.size()) return fail(EFBIG);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  closeDescriptor(fd);
  return true;
}

bool holdsOtherThanFile(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

FileInPlace::FileInPlace(fs::path target, unsigned mode) : name_(target.filename().string()) {
  folderPath_ = target.has_parent_path() ? target.parent_path() : fs::path(".");
  folder_ = ::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ownsFolder_ = true;
  if (folder_ >= 0) makeDraft(mode);
}

FileInPlace::FileInPlace(int folder, std::string name, unsigned mode) : folder_(folder), name_(std::move(name)) {
  makeDraft(mode);
}

void FileInPlace::makeDraft(unsigned mode) {
  // A hidden name of its own beside the target, made exclusively (and so never through a link).
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    unsigned long long seed = (static_cast<unsigned long long>(::getpid()) << 32) ^
                              static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                              (static_cast<unsigned long long>(count.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
    std::string draft = "." + name_ + ".";
    for (int i = 0; i < 6; ++i, seed /= 62) draft += kLetters[seed % 62];
    fd_ = ::openat(folder_, draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) draft_ = draft;
    else if (errno != EEXIST) return;
  }
  if (fd_ < 0) return;
  // The draft gets the mode of the user's own file it replaces, or the one an ordinary new file
  // would have. A file another account put under the name lends nothing (it may be open to all,
  // or executable), and no file lends its set-id bits.
  struct stat old {};
  struct stat own {};
  const bool replacesOwn = ::fstatat(folder_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(old.st_mode) && old.st_uid == ::geteuid();
  if (::fstat(fd_, &own) == 0 && oursToChange(own))
    ::fchmod(fd_, replacesOwn ? old.st_mode & 0777 : static_cast<mode_t>(mode) & ~processUmask());
}

fs::path FileInPlace::draft() const {
  return folderPath_.empty() || draft_.empty() ? fs::path() : folderPath_ / draft_;
}

FileInPlace::~FileInPlace() {
  if (!done_) discard();
  if (ownsFolder_ && folder_ >= 0) ::close(folder_);
}

bool FileInPlace::commit() {
  if (done_ || draft_.empty()) return false;
  const bool closed = fd_ < 0 || ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || ::renameat(folder_, draft_.c_str(), folder_, name_.c_str()) != 0) {
    discard();
    return false;
  }
  done_ = true;
  return true;
}

void FileInPlace::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!draft_.empty()) ::unlinkat(folder_, draft_.c_str(), 0);
  done_ = true;
}

namespace {

// Takes group and others' rights from the file or folder open as `fd` when it is this account's.
void makePrivate(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !oursToChange(st)) return;
  if ((st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 07700);
}

}  // namespace

bool makePrivateFolder(const fs::path& given) {
  // A trailing separator would have the last name followed even where it is a link.
  std::string name = given.string();
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  const fs::path folder = name;
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    std::error_code ec;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !fs::is_directory(parent, ec) && !makePrivateFolder(parent))
      return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // Whatever stands there now is opened without following a link, and must be a folder of this
  // account's: one another account made (or a link to one) would hold the user's copies where
  // that account reads them.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;  // a link gives ENOTDIR here, as a file does: it is named ELOOP
    errno = ::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : error;
    return false;
  }
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    errno = EPERM;
    return false;
  }
  makePrivate(fd);
  ::close(fd);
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

bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace vt::tables
