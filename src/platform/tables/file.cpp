#include "platform/tables/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

[[noreturn]] void ioError(const std::string& what, const std::filesystem::path& p, int err) {
  throw TableError(TableErrc::Io, what + " " + p.string() + ": " + std::strerror(err), err);
}

class PosixFile final : public File {
 public:
  PosixFile(int fd, std::filesystem::path p) : fd_(fd), path_(std::move(p)) {}
  ~PosixFile() override { ::close(fd_); }

  size_t readAt(uint64_t offset, void* buffer, size_t n) override {
    size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < n) {
      ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ioError("cannot read", path_, errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  void writeAt(uint64_t offset, const void* data, size_t n) override {
    size_t done = 0;
    const auto* in = static_cast<const char*>(data);
    while (done < n) {
      ssize_t r = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        ioError("cannot write", path_, errno);
      }
      done += static_cast<size_t>(r);
    }
  }

  uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) ioError("cannot stat", path_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  void truncate(uint64_t length) override {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) ioError("cannot truncate", path_, errno);
  }

  void sync() override {
    if (::fdatasync(fd_) != 0) ioError("cannot flush", path_, errno);
  }

  bool tryLock(uint64_t offset, uint64_t length, bool exclusive) override {
    return lock(F_OFD_SETLK, offset, length, exclusive ? F_WRLCK : F_RDLCK);
  }

  void lockWait(uint64_t offset, uint64_t length, bool exclusive) override {
    lock(F_OFD_SETLKW, offset, length, exclusive ? F_WRLCK : F_RDLCK);
  }

  void unlock(uint64_t offset, uint64_t length) override { lock(F_OFD_SETLK, offset, length, F_UNLCK); }

  const std::filesystem::path& path() const override { return path_; }

  bool stillNamed(const std::filesystem::path& name) override {
    struct stat mine {};
    struct stat named {};
    if (::fstat(fd_, &mine) != 0 || ::stat(name.c_str(), &named) != 0) return false;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
  }

 private:
  bool lock(int cmd, uint64_t offset, uint64_t length, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // required by OFD locks
    while (::fcntl(fd_, cmd, &fl) != 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return false;
      ioError("cannot lock", path_, errno);
    }
    return true;
  }

  int fd_;
  std::filesystem::path path_;
};

}  // namespace

void File::readExact(uint64_t offset, void* buffer, size_t n, const char* what) {
  if (readAt(offset, buffer, n) != n)
    throw TableError(std::strcmp(what, "memo") == 0 ? TableErrc::CorruptMemo : TableErrc::CorruptHeader,
                     path().string() + ": " + what + " is cut short");
}

FileOpener& realFiles() {
  struct Real final : FileOpener {
    std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override { return openFile(p, a); }
    std::unique_ptr<File> create(const std::filesystem::path& p) override { return createFile(p); }
  };
  static Real real;
  return real;
}

std::unique_ptr<File> openFile(const std::filesystem::path& path, FileAccess access) {
  int fd = ::open(path.c_str(), (access == FileAccess::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw TableError(TableErrc::FileNotFound, path.string(), errno);
    if (errno == EACCES || errno == EROFS)
      throw TableError(TableErrc::SharingViolation, "no access to " + path.string(), errno);
    ioError("cannot open", path, errno);
  }
  return std::make_unique<PosixFile>(fd, path);
}

std::unique_ptr<File> createFile(const std::filesystem::path& path) {
  // A new file is made exclusively, and never through a symbolic link: a link planted under the
  // name would otherwise have the table written wherever it points. A file already there is
  // emptied only when it is a regular file.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  const bool made = fd >= 0;
  if (!made && errno == EEXIST) {
    fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0)) {
      const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
      ::close(fd);
      fd = -1;
      errno = error;
    }
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) {
    if (errno == ENOENT) throw TableError(TableErrc::FileNotFound, "no folder for " + path.string(), errno);
    if (errno == ELOOP) ioError("a symbolic link is in the way of", path, errno);
    ioError("cannot create", path, errno);
  }
  // The stations of an office share what is made in their folder.
  if (made) shareLikeFolder(fd, path.parent_path());
  return std::make_unique<PosixFile>(fd, path);
}

}  // namespace vt::tables
