#include "platform/tables/index_lock.h"

#include <exception>

namespace vt::idx {

void LockedIndex::beginRead() {
  if (readDepth_++ > 0 || writeDepth_ > 0) return;
  try {
    if (shared_) io_->lockShared();
    refresh();
  } catch (...) {
    --readDepth_;
    try {
      if (shared_) io_->unlock();
    } catch (...) {
    }
    throw;
  }
}

void LockedIndex::endRead() noexcept {
  if (--readDepth_ > 0 || writeDepth_ > 0 || !shared_) return;
  try {
    io_->unlock();
  } catch (...) {
    // Closing the handle releases the lock in any case.
  }
}

void LockedIndex::beginWrite() {
  if (readOnly_) throw IndexIoError("index file " + name() + " is open read-only");
  if (writeDepth_++ > 0) return;
  dirty_ = false;
  try {
    if (shared_) io_->lockExclusive();
    refresh();
  } catch (...) {
    --writeDepth_;
    try {
      if (shared_) {
        if (readDepth_ > 0)
          io_->lockShared();
        else
          io_->unlock();
      }
    } catch (...) {
    }
    throw;
  }
}

void LockedIndex::endWrite(bool failed) noexcept {
  if (--writeDepth_ > 0) return;
  try {
    if (failed) dropCache();
    if (dirty_ || failed) commit();
  } catch (...) {
    dropCache();
  }
  dirty_ = false;
  if (!shared_) return;
  try {
    if (readDepth_ > 0)
      io_->lockShared();
    else
      io_->unlock();
  } catch (...) {
  }
}

LockedIndex::WriteScope::WriteScope(LockedIndex& f) : f_(f), exceptions_(std::uncaught_exceptions()) {
  f_.beginWrite();
}

LockedIndex::WriteScope::~WriteScope() { f_.endWrite(std::uncaught_exceptions() > exceptions_); }

}  // namespace vt::idx
