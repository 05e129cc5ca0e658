#include "platform/tables/index_io.h"

#include <chrono>

#include "platform/tables/sharing.h"

namespace vt::idx {

namespace {

constexpr std::uint64_t kLockByte = kIndexLockByte;
// A handle that finds the lock taken holds a shared lock here while it waits for it, so that a
// writer letting the lock go between two runs of changes can tell and wait for it (letWaitersIn).
constexpr std::uint64_t kWaitByte = kLockByte - 1;

class EngineIndexIo final : public IndexIo {
 public:
  explicit EngineIndexIo(std::unique_ptr<tables::File> file)
      : file_(std::move(file)), name_(file_->path().string()) {}

  void read(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (file_->readAt(offset, buffer, n) != n) throw endsTooEarly();
  }
  void readUnmapped(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (file_->readUnmapped(offset, buffer, n) != n) throw endsTooEarly();
  }
  void write(std::uint64_t offset, const void* buffer, std::size_t n) override {
    file_->writeAt(offset, buffer, n);
  }
  std::uint64_t size() override { return file_->size(); }
  void truncate(std::uint64_t size) override { file_->truncate(size); }
  void lockShared() override { take(false); }
  void lockExclusive() override { take(true); }
  void unlock() override { file_->unlock(kLockByte, 1); }
  void letWaitersIn() override {
    // A waiter lets its wait byte go once it has the lock. One that has not within the bound (a
    // station stopped while it waited) is not waited for again until the byte is found free.
    if (waitersStuck_ ? file_->tryLock(kWaitByte, 1, true) : tables::lockWithinTheWait(*file_, kWaitByte, 1, true)) {
      waitersStuck_ = false;
      file_->unlock(kWaitByte, 1);
    } else {
      waitersStuck_ = true;
    }
  }
  const std::string& name() const override { return name_; }
  bool readsInPlace() const override { return file_->readsInPlace(); }

 private:
  CorruptIndexError endsTooEarly() const { return CorruptIndexError("index file " + name_ + " ends too early"); }
  // A change holds the lock for the moment of its writes (a slice of a batch, a tenth of a
  // second at most): held past the bound, it is a station stopped in the middle, or another
  // program's lock, and the read or change is refused as a record in use is.
  void take(bool exclusive) {
    if (file_->tryLock(kLockByte, 1, exclusive)) return;
    const auto until = std::chrono::steady_clock::now() + tables::longestWaitOnAStation();
    bool had = false;
    if (tables::lockWithinTheWait(*file_, kWaitByte, 1, false, until)) {
      try {
        had = tables::lockWithinTheWait(*file_, kLockByte, 1, exclusive, until);
      } catch (...) {
        file_->unlock(kWaitByte, 1);
        throw;
      }
      file_->unlock(kWaitByte, 1);
    }
    if (!had)
      throw tables::TableError(tables::TableErrc::LockFailed, {tables::HeldLock::Over::File, name_},
                               "in use at another station");
  }

  std::unique_ptr<tables::File> file_;
  std::string name_;
  bool waitersStuck_ = false;
};

}  // namespace

std::unique_ptr<IndexIo> indexIoOver(std::unique_ptr<tables::File> file) {
  return std::make_unique<EngineIndexIo>(std::move(file));
}

std::unique_ptr<IndexIo> openIndexFile(const std::filesystem::path& path, OpenMode mode, tables::FileOpener& files) {
  try {
    return indexIoOver(files.open(path, mode == OpenMode::ReadOnly ? tables::FileAccess::ReadOnly
                                                                    : tables::FileAccess::ReadWrite));
  } catch (const tables::TableError& e) {
    if (e.code() == tables::TableErrc::FileNotFound)
      throw MissingIndexError("index file " + path.string() + " does not exist");
    throw;
  }
}

std::unique_ptr<IndexIo> createIndexFile(const std::filesystem::path& path, tables::FileOpener& files) {
  return indexIoOver(files.create(path));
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
