#include "platform/tables/index_io.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::idx {

namespace {

constexpr off_t kLockByte = 0x7FFFFFF0;

std::string sysText(const std::string& what, const std::string& file) {
  return what + " " + file + ": " + std::strerror(errno);
}

class PosixIndexIo final : public IndexIo {
 public:
  PosixIndexIo(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixIndexIo() override { ::close(fd_); }

  void read(std::uint64_t offset, void* buffer, std::size_t n) override {
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
      const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
      if (got < 0) {
        if (errno == EINTR) continue;
        throw IndexIoError(sysText("cannot read", name_));
      }
      if (got == 0) throw CorruptIndexError("index file " + name_ + " ends too early");
      p += got;
      n -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
  }

  void write(std::uint64_t offset, const void* buffer, std::size_t n) override {
    const auto* p = static_cast<const char*>(buffer);
    while (n > 0) {
      const ssize_t put = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw IndexIoError(sysText("cannot write", name_));
      }
      p += put;
      n -= static_cast<std::size_t>(put);
      offset += static_cast<std::uint64_t>(put);
    }
  }

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw IndexIoError(sysText("cannot stat", name_));
    return static_cast<std::uint64_t>(st.st_size);
  }

  void truncate(std::uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
      throw IndexIoError(sysText("cannot truncate", name_));
  }

  void lockShared() override { lock(F_RDLCK); }
  void lockExclusive() override { lock(F_WRLCK); }
  void unlock() override { lock(F_UNLCK); }
  const std::string& name() const override { return name_; }

 private:
  void lock(short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockByte;
    fl.l_len = 1;
    while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
      if (errno == EINTR) continue;
      throw IndexIoError(sysText("cannot lock", name_));
    }
  }

  int fd_;
  std::string name_;
};

}  // namespace

std::unique_ptr<IndexIo> openIndexFile(const std::filesystem::path& path, OpenMode mode) {
  const int fd = ::open(path.c_str(), (mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw MissingIndexError("index file " + path.string() + " does not exist");
    throw IndexIoError(sysText("cannot open", path.string()));
  }
  return std::make_unique<PosixIndexIo>(fd, path.string());
}

std::unique_ptr<IndexIo> createIndexFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw IndexIoError(sysText("cannot create", path.string()));
  return std::make_unique<PosixIndexIo>(fd, path.string());
}

std::uint32_t getLe32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t getLe16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t getBe32(const unsigned char* p) {
  return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
         std::uint32_t(p[0]) << 24;
}
void putLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void putLe16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void putBe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace vt::idx
