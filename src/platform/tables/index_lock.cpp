/*
 * Brackets reads and changes of an index file with lock calls on io_ and decides when cached pages
 * must be read anew. readDepth_ and writeDepth_ count nested scopes, so that only the outermost of
 * a kind does the work at its start and end. Setting stale_ forces a reload later: failed changes,
 * restarted reads and a leftover mark all go through it. WriteScope and ChangeScope pair
 * beginWrite with endWrite, which learns from them whether the change went through.
 */
#include "platform/tables/index_lock.h"

#include <exception>

namespace vt::idx {

void LockedIndex::beginRead(bool locked) {
  if (readDepth_++ > 0 || writeDepth_ > 0) return;
  try {
    if (!shared_) {
      if (stale_) {
        stale_ = false;
        reloadChecked();
      }
      trimCache();
      return;
    }
    const bool held = holdLook_ && looked_;
    const bool spared = !locked && !stale_ && !held && spareLook();
    if (locked || stale_ || (!held && !spared && counterMoved())) {
      io_->lockShared();
      readLocked_ = true;
      // The counter is compared again under the lock, since a writer may have committed between
      // the first look and the grant.
      if (stale_ || counterMoved()) {
        stale_ = false;
        reloadChecked();
      }
    }
    // The pages now hold the file as of a look made after the step's look at the table.
    if (stepping_ && !held && !spared) {
      lookedInStep_ = lookedUnderStep_ = true;
      lookedUnder_ = stepLook_;
      lookedAt_ = std::chrono::steady_clock::now();
    }
    looked_ = holdLook_;
    trimCache();
  } catch (...) {
    endRead();
    throw;
  }
}

bool LockedIndex::spareLook() const {
  // A spared read leaves lookedAt_ alone, so the second runs from the last real look: after one at
  // 10.0 s, a read at 10.9 s may be spared, one at 11.0 s is not.
  return stepping_ && lookedUnderStep_ && lookedUnder_ == stepLook_ && !io_->readsInPlace() &&
         std::chrono::steady_clock::now() - lookedAt_ < kLookSparedFor;
}

void LockedIndex::reloadChecked() {
  ++changesSeen_;
  reload();
  if (unfinished_ && !repairing_) {
    stale_ = true;  // every later access looks again, and refuses again until it is rebuilt
    throw CorruptIndexError("index file " + name() +
                            " was left half-changed by a write that did not finish; it must be rebuilt");
  }
}

void LockedIndex::loadAtOpen() {
  if (!shared_) {
    reload();
    if (unfinished_) stale_ = true;
    return;
  }
  io_->lockShared();
  try {
    reload();
    if (unfinished_) stale_ = true;  // the first access looks again (and refuses, unless repaired)
  } catch (...) {
    try {
      io_->unlock();
    } catch (...) {
    }
    throw;
  }
  io_->unlock();
}

bool LockedIndex::reloadUnlessMarked() {
  if (readDepth_ > 0 || writeDepth_ > 0) return false;
  if (shared_) io_->lockShared();
  try {
    reload();
  } catch (...) {
    try {
      if (shared_) io_->unlock();
    } catch (...) {
    }
    stale_ = true;
    throw;
  }
  if (shared_) io_->unlock();
  stale_ = unfinished_;
  return !unfinished_;
}

void LockedIndex::lockForRead() {
  io_->lockShared();
  // Set before the throw, so that endRead releases the lock; read() then tries once more with the
  // lock taken from the start, and stale_ makes that attempt reload.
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
      reloadChecked();
    }
    if (readDepth_ == 0) trimCache();
  } catch (...) {
    // The scope's constructor is failing, so its destructor will not run: the depth and the lock
    // are put back here, to the shared lock if an enclosing read had it.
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
    // Held pages go out before the mark is cleared; in the other order a crash between the two
    // would leave an incomplete tree without a mark.
    if (!failed) flushHeldPages();
    // A failed change keeps its mark: what it wrote may leave the tree wrong.
    if (dirty_ && !failed) writeChangeMark(false);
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
  // Counting handles a scope opened during unwinding: 1 at the start and 1 at the end is success,
  // 2 at the end is failure.
  const bool unwinding = std::uncaught_exceptions() > exceptions_;
  if (std::exception_ptr error = f_.endWrite(unwinding); error && !unwinding) std::rethrow_exception(error);
}

LockedIndex::ChangeScope::ChangeScope(LockedIndex& f, bool repair, bool holdPages) : f_(f) {
  f_.repairing_ = repair;
  try {
    f_.beginWrite();
  } catch (...) {
    f_.repairing_ = false;
    throw;
  }
  f_.repairing_ = false;
  // Read after beginWrite, which may have reloaded the header, and before markDirty writes this
  // change's own mark.
  needed_ = f_.unfinished_;
  try {
    f_.markDirty();
  } catch (...) {
    (void)f_.endWrite(true);
    throw;
  }
  // Only the outermost change holds pages back: a nested one ends inside it.
  holds_ = holdPages && f_.writeDepth_ == 1;
  if (holds_) f_.holdPages_ = true;
}

LockedIndex::ChangeScope::~ChangeScope() {
  if (done_) return;
  if (holds_) f_.holdPages_ = false;
  (void)f_.endWrite(true);
}

void LockedIndex::ChangeScope::finish() {
  // Set first, so that the destructor does not end the change a second time when the error is
  // rethrown.
  done_ = true;
  std::exception_ptr error = f_.endWrite(false);
  if (holds_) f_.holdPages_ = false;
  if (error) std::rethrow_exception(error);
}

}  // namespace vt::idx
