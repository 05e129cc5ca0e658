#pragma once
// A table-engine file that hands every call to another one: tests derive from it and override
// only the calls they make fail or wait (a write that fails, a size taken just before another
// station appends).

#include <memory>

#include "platform/tables/file.h"

namespace vt::test {

class ForwardingFile : public tables::File {
 public:
  explicit ForwardingFile(std::unique_ptr<tables::File> f) : f_(std::move(f)) {}
  size_t readAt(uint64_t o, void* b, size_t n) override { return f_->readAt(o, b, n); }
  void writeAt(uint64_t o, const void* d, size_t n) override { f_->writeAt(o, d, n); }
  uint64_t size() override { return f_->size(); }
  void truncate(uint64_t l) override { f_->truncate(l); }
  void sync() override { f_->sync(); }
  bool tryLock(uint64_t o, uint64_t l, bool e) override { return f_->tryLock(o, l, e); }
  void unlock(uint64_t o, uint64_t l) override { f_->unlock(o, l); }
  bool writeLockedElsewhere(uint64_t o, uint64_t l) override { return f_->writeLockedElsewhere(o, l); }
  const std::filesystem::path& path() const override { return f_->path(); }
  bool stillNamed(const std::filesystem::path& n) override { return f_->stillNamed(n); }

 protected:
  tables::File& inner() { return *f_; }
  const tables::File& inner() const { return *f_; }

 private:
  std::unique_ptr<tables::File> f_;
};

// Real table files, each handed out wrapped by `wrap`: the opener a test derives from to watch or
// break what the engine does with the files of a table, its memo, index and journal.
class WrappingFiles : public tables::FileOpener {
 public:
  std::unique_ptr<tables::File> open(const std::filesystem::path& p, tables::FileAccess a) override {
    return wrap(tables::openFile(p, a));
  }
  std::unique_ptr<tables::File> create(const std::filesystem::path& p) override { return wrap(tables::createFile(p)); }
  std::unique_ptr<tables::File> openSide(const std::filesystem::path& p, bool make,
                                         const std::filesystem::path& like) override {
    return wrap(tables::openSideFile(p, make, like));
  }

 protected:
  virtual std::unique_ptr<tables::File> wrap(std::unique_ptr<tables::File> f) = 0;
};

}  // namespace vt::test
