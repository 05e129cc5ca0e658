#include "platform/tables/index_io.h"

namespace vt::idx {

namespace {

constexpr std::uint64_t kLockByte = 0x7FFFFFF0;

class EngineIndexIo final : public IndexIo {
 public:
  explicit EngineIndexIo(std::unique_ptr<tables::File> file)
      : file_(std::move(file)), name_(file_->path().string()) {}

  void read(std::uint64_t offset, void* buffer, std::size_t n) override {
    if (file_->readAt(offset, buffer, n) != n)
      throw CorruptIndexError("index file " + name_ + " ends too early");
  }
  void write(std::uint64_t offset, const void* buffer, std::size_t n) override {
    file_->writeAt(offset, buffer, n);
  }
  std::uint64_t size() override { return file_->size(); }
  void truncate(std::uint64_t size) override { file_->truncate(size); }
  void lockShared() override { file_->lockWait(kLockByte, 1, false); }
  void lockExclusive() override { file_->lockWait(kLockByte, 1, true); }
  void unlock() override { file_->unlock(kLockByte, 1); }
  const std::string& name() const override { return name_; }

 private:
  std::unique_ptr<tables::File> file_;
  std::string name_;
};

}  // namespace

std::unique_ptr<IndexIo> indexIoOver(std::unique_ptr<tables::File> file) {
  return std::make_unique<EngineIndexIo>(std::move(file));
}

std::unique_ptr<IndexIo> openIndexFile(const std::filesystem::path& path, OpenMode mode) {
  try {
    return indexIoOver(tables::openFile(path, mode == OpenMode::ReadOnly ? tables::FileAccess::ReadOnly
                                                                          : tables::FileAccess::ReadWrite));
  } catch (const tables::TableError& e) {
    if (e.code() == tables::TableErrc::FileNotFound)
      throw MissingIndexError("index file " + path.string() + " does not exist");
    throw;
  }
}

std::unique_ptr<IndexIo> createIndexFile(const std::filesystem::path& path) {
  return indexIoOver(tables::createFile(path));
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
