#pragma once
// What both index formats share about access from several handles: reads run under the shared
// index lock and changes under the exclusive one; scopes nest, so a change made while reading
// upgrades the lock and a group of changes takes it once. At the start of the outermost scope the
// index compares its change counter with the file's and re-reads what another handle changed; at
// the end of the outermost scope that wrote, it bumps the counter. A write interrupted by an error
// drops every cached page, so the next access reads the file as it really is.

#include <cstdint>
#include <memory>

#include "platform/tables/index_io.h"

namespace vt::idx {

class LockedIndex {
 public:
  LockedIndex(const LockedIndex&) = delete;
  LockedIndex& operator=(const LockedIndex&) = delete;

  class ReadScope {
   public:
    explicit ReadScope(LockedIndex& f) : f_(f) { f_.beginRead(); }
    ~ReadScope() { f_.endRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    LockedIndex& f_;
  };
  class WriteScope {
   public:
    explicit WriteScope(LockedIndex& f);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

   private:
    LockedIndex& f_;
    int exceptions_;
  };

  const std::string& name() const { return io_->name(); }
  bool readOnly() const { return readOnly_; }
  bool shared() const { return shared_; }

 protected:
  LockedIndex(std::unique_ptr<IndexIo> io, bool shared, bool readOnly)
      : io_(std::move(io)), shared_(shared), readOnly_(readOnly) {}
  virtual ~LockedIndex() = default;

  // Under the lock, at the start of the outermost scope: re-read when the counter moved.
  virtual void refresh() = 0;
  // At the end of the outermost scope that changed the file: bump and write the counter.
  virtual void commit() = 0;
  // After a failed write: forget every cached page.
  virtual void dropCache() = 0;

  void markDirty() { dirty_ = true; }

  std::unique_ptr<IndexIo> io_;
  bool shared_;
  bool readOnly_;

 private:
  void beginRead();
  void endRead() noexcept;
  void beginWrite();
  void endWrite(bool failed) noexcept;

  int readDepth_ = 0;
  int writeDepth_ = 0;
  bool dirty_ = false;
};

}  // namespace vt::idx
