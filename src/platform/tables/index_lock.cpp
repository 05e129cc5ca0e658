#include "platform/tables/index_lock.h"

#include <exception>

namespace vt::idx {

void LockedIndex::beginRead(bool locked) {
  if (readDepth_++ > 0 || writeDepth_ > 0) return;
  try {
    if (!shared_) {
      if (stale_) {
        stale_ = false;
        reload();
      }
      trimCache();
      return;
    }
    if (locked || stale_ || counterMoved()) {
      io_->lockShared();
      readLocked_ = true;
      if (stale_ || counterMoved()) {
        stale_ = false;
        reload();
      }
    }
    trimCache();
  } catch (...) {
    endRead();
    throw;
  }
}

void LockedIndex::loadAtOpen() {
  if (!shared_) {
    reload();
    return;
  }
  io_->lockShared();
  try {
    reload();
  } catch (...) {
    try {
      io_->unlock();
    } catch (...) {
    }
    throw;
  }
  io_->unlock();
}

void LockedIndex::lockForRead() {
  io_->lockShared();
  readLocked_ = true;
  // A writer may have been at work while this read used cached pages: start again.
  if (counterMoved()) {
    stale_ = true;
    throw Restart{};
  }
}

void LockedIndex::endRead() noexcept {
  if (--readDepth_ > 0 || writeDepth_ > 0) return;
  if (!readLocked_) return;
  readLocked_ = false;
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
    if (stale_ || (shared_ && counterMoved())) {
      stale_ = false;
      reload();
    }
    if (readDepth_ == 0) trimCache();
  } catch (...) {
    --writeDepth_;
    try {
      if (shared_) {
        if (readLocked_)
          io_->lockShared();
        else
          io_->unlock();
      }
    } catch (...) {
    }
    throw;
  }
}

std::exception_ptr LockedIndex::endWrite(bool failed) noexcept {
  if (--writeDepth_ > 0) return {};
  std::exception_ptr error;
  try {
    if (failed) {
      dropCache();
      stale_ = true;
    }
    if (dirty_ || failed) commit();
  } catch (...) {
    dropCache();
    stale_ = true;
    if (!failed) error = std::current_exception();
  }
  dirty_ = false;
  if (!shared_) return error;
  try {
    if (readLocked_)
      io_->lockShared();
    else
      io_->unlock();
  } catch (...) {
  }
  return error;
}

LockedIndex::WriteScope::WriteScope(LockedIndex& f) : f_(f), exceptions_(std::uncaught_exceptions()) {
  f_.beginWrite();
}

LockedIndex::WriteScope::~WriteScope() noexcept(false) {
  const bool unwinding = std::uncaught_exceptions() > exceptions_;
  if (std::exception_ptr error = f_.endWrite(unwinding); error && !unwinding) std::rethrow_exception(error);
}

}  // namespace vt::idx
