#pragma once
// What both index formats share about access from several handles.
//
// Changes run under the exclusive index lock; at the end of the outermost change the change
// counter in the file header is bumped. Reads are optimistic: a read first compares the file's
// counter with the one its cached pages belong to. When they agree and every page it needs is
// cached, the read is answered from the cache alone: those pages are the state as of that
// counter, and a writer still at work has not committed anything yet. When the counter moved, or
// a page must come from the disk, the read takes the shared lock (waiting for a writer to finish)
// and, if the counter moved meanwhile, starts again from fresh pages. Scopes nest; a change made
// while reading upgrades the lock. A write interrupted by an error drops every cached page, so
// the next access reads the file as it really is. The counter also moves at a change's first
// write, and a failure of the final header write is raised like any other failed write.
//
// Before the first write of a change, a mark in the file header says a change is under way; the
// change's successful end clears it. A mark found while holding the lock (no writer can be at
// work then) was left by a change that did not finish: a process killed, a write that failed. The
// tree may then be wrong, so the file is never read as it is: an open rebuilds it (where it may
// write), every other access raises CorruptIndexError.

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "platform/tables/index_io.h"
#include "platform/tables/index_key.h"

namespace vt::idx {

class LockedIndex {
 public:
  LockedIndex(const LockedIndex&) = delete;
  LockedIndex& operator=(const LockedIndex&) = delete;

  class WriteScope {
   public:
    explicit WriteScope(LockedIndex& f);
    // Throws when the final header write of a change that otherwise went through fails.
    ~WriteScope() noexcept(false);
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

   private:
    LockedIndex& f_;
    int exceptions_;
  };

  // A change that the index file does not see whole, such as a table record written together
  // with its entries, or a pack: the mark is written at once, before anything else changes, and
  // cleared by finish(). Ended without finish() (an error, or the process ends) the mark stays and
  // the next open rebuilds the index. With `repair`, a mark left before is no error: needed()
  // tells whether it is still there once the lock is held (another station may have repaired).
  // With `holdPages` the pages the change writes are kept and written at its end even on a shared
  // file: other handles cannot read them before, since the mark moved the change counter and they
  // then wait for the lock this scope holds (a batch of a table whose file lock is held).
  class ChangeScope {
   public:
    explicit ChangeScope(LockedIndex& f, bool repair = false, bool holdPages = false);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    bool needed() const { return needed_; }
    // Ends the change: clears the mark and moves the change counter. Throws when that fails.
    void finish();

   private:
    LockedIndex& f_;
    bool needed_ = false;
    bool done_ = false;
    bool holds_ = false;
  };

  // Whether the file was found with the mark of an unfinished change.
  bool unfinished() const { return unfinished_; }
  // Re-reads the header and directory under the shared lock, outside any read or change of this
  // handle: true when the file carries no mark of an unfinished change (any more), false when it
  // does (it is then refused as before) or a read or change of this handle is under way.
  bool reloadUnlessMarked();
  // A look at the change counter that lasts as long as a walk made in one go (see
  // WorkArea::WalkScope): while held, the first read compares the counter and later reads answered
  // from cached pages alone keep to what it found, as the entries of one block do; a seek per
  // step of a report costs no read of the header then. A read that must take a page from the disk
  // still looks again under the shared lock (and starts again from fresh pages when the counter
  // moved), and a change always looks.
  void holdLook(bool on) {
    holdLook_ = on;
    looked_ = false;
  }
  // The table this file indexes as a step of a walk found it (its change stamp and record count),
  // looked at before the step reads this file.
  struct TableLook {
    std::uint64_t stamp = 0;
    std::uint32_t count = 0;
    bool operator==(const TableLook&) const = default;
  };
  // While a step reads this file under `look` (nullptr ends the step): where a look at the change
  // counter is a system call (the file is not read from its mapping), a read spares it when the
  // table stands as it stood before this handle's last look, taken under an earlier step, and that
  // look is under a second old. The cached pages then hold every change of a key committed before
  // the step's look at the table, for the order of a change is: the index files marked (which moves
  // their counter) -> the table's stamp moved -> the record written -> the entries moved -> the
  // counter moved again and the lock let go (an append: marked -> the count moved -> entries). A
  // change whose mark came before the last counter look was waited for under the shared lock and
  // read whole; one whose mark came after it moved the stamp (or the count) after that, and so
  // after the table look taken before the counter look: a step that finds the table as it was then
  // meets either no such change or one that has written nothing yet, and reads the table and the
  // index as of one moment. A page the cache lacks is read under the shared lock as always, after
  // a look (starting again from fresh pages where the counter moved), so the pages read never mix
  // two states of the file. Another program, which moves no stamp, is seen a second after its
  // change at the latest, as records kept are (see KeptRecords).
  void stepUnder(const TableLook* look) {
    stepLook_ = look ? *look : TableLook{};
    stepping_ = look != nullptr;
    lookedInStep_ = false;
  }
  // Whether a read of the step under way looked at the change counter (the pages may then hold
  // changes made after the step's look at the table).
  bool lookedInStep() const { return lookedInStep_; }
  // Lets the handles that wait for the index lock take it before this one takes it again: a
  // writer whose run of changes goes on (a batch between two slices) calls it when it has let
  // the lock go, so that a look-up of another station waits for one slice, not for many. Does
  // nothing while this handle holds the lock.
  void letWaitersIn() {
    if (shared_ && readDepth_ == 0 && writeDepth_ == 0) io_->letWaitersIn();
  }
  // Whether no change of another handle began since this handle last read the file, where a look
  // at the change counter costs no system call (the file is read from its mapping, or no other
  // handle may write it); false where it would cost one, and when a change began. Every change of
  // a record's key moves the counter before the record is written (see markDirty), so a record
  // read after the last read of this file and before such a look holds the keys the file has.
  bool unchangedSinceRead() {
    if (!shared_) return true;
    if (stale_ || !io_->readsInPlace()) return false;
    return !counterMoved();
  }
  // Whether another handle changed the file since this handle last read it: one look at the
  // change counter, a system call where the file is not read from its mapping.
  bool changedSinceRead() { return shared_ && (stale_ || counterMoved()); }
  // How often this handle found the file changed by another one and read it anew: what a walk
  // read of the table beside the index stays as the index has it while this count stays.
  std::uint64_t changesSeen() const { return changesSeen_; }

  // Runs a read; retried once under the shared lock when it met pages another handle was
  // changing.
  template <class F>
  auto read(F&& f) -> decltype(f()) {
    const bool outermost = readDepth_ == 0 && writeDepth_ == 0;
    for (int attempt = 0;; ++attempt) {
      ReadScope scope(*this, attempt > 0);
      try {
        return f();
      } catch (const Restart&) {
        if (!outermost || attempt > 0) throw;
      }
    }
  }

  // Runs `f` under the shared lock for its whole length, so that no change of another handle
  // falls within it: for work that reads the table beside the index and must see the two as one
  // (every change of a record and its entries is made under the exclusive lock).
  template <class F>
  auto readHeld(F&& f) -> decltype(f()) {
    ReadScope scope(*this, true);
    return f();
  }

  // Up to `max` further entries of a walk, under one read of the file (one look at the change
  // counter for the whole run rather than one per step): `step` moves a copy of the cursor one
  // entry on, each entry is appended to `out`, and the cursor ends on the last one (cleared past
  // the end). A run started again because another handle changed the file meanwhile starts again
  // from the cursor as it was, so the walk still goes on by key and record number.
  template <class Cursor, class Step>
  std::size_t readRun(Cursor& cursor, std::size_t max, KeyBlock& out, Step&& step) {
    return readBlock(cursor, out, [&](Cursor& at, KeyBlock& entries) {
      std::size_t n = 0;
      while (n < max && step(at)) {
        entries.add(at.key, at.recno);
        ++n;
      }
      return n;
    });
  }
  // The same with a `take` that appends the entries itself (a whole leaf's at a time) and returns
  // how many it appended.
  template <class Cursor, class Take>
  std::size_t readBlock(Cursor& cursor, KeyBlock& out, Take&& take) {
    const std::size_t base = out.size();
    return read([&] {
      out.cutTo(base);
      Cursor at = cursor;
      const std::size_t n = take(at, out);
      cursor = std::move(at);
      return n;
    });
  }

  const std::string& name() const { return io_->name(); }
  // What cannot be read of this file, named with the file: a damaged index, which a station sets
  // aside and a start builds anew, whatever of its bytes is wrong.
  CorruptIndexError damage(const std::string& what) const {
    return CorruptIndexError("index file " + name() + ": " + what);
  }
  bool readOnly() const { return readOnly_; }
  bool shared() const { return shared_; }

 protected:
  LockedIndex(std::unique_ptr<IndexIo> io, bool shared, bool readOnly)
      : io_(std::move(io)), shared_(shared), readOnly_(readOnly) {}
  virtual ~LockedIndex() = default;

  // Whether the file's change counter differs from the one the cached pages belong to.
  virtual bool counterMoved() = 0;
  // Re-reads the header (and directory) and forgets every cached page.
  virtual void reload() = 0;
  // Bumps and writes the counter.
  virtual void commit() = 0;
  // Forgets every cached page (after a failed write: the next scope reloads).
  virtual void dropCache() = 0;
  // Drops the cache when it has grown too large (at the start of an outermost scope only).
  virtual void trimCache() = 0;
  // Writes the pages a change of a file this handle holds alone kept back (see heldAlone()):
  // called at the end of the outermost change that went through, before its mark is cleared.
  virtual void flushHeldPages() {}
  // Writes the mark of an unfinished change into the header (or clears it). reload() sets
  // unfinished_ from the header.
  virtual void writeChangeMark(bool on) = 0;

  // The first read of the header (and directory) when the file is opened: under the shared lock,
  // so that a change another station is making never shows half-written.
  void loadAtOpen();

  // Called before a page is read from the disk during a read.
  void beforeDiskRead() {
    if (shared_ && readDepth_ > 0 && writeDepth_ == 0 && !readLocked_) lockForRead();
  }
  // Called before each write of a change. The first one writes the mark of an unfinished change
  // and moves the change counter, so that other handles re-read their pages even when the final
  // header write of the change fails.
  void markDirty() {
    if (dirty_) return;
    dirty_ = true;
    writeChangeMark(true);
    if (shared_) commit();
  }
  void markStale() { stale_ = true; }
  // A change is under way (its mark is on the disk): header writes keep the mark set.
  bool changing() const { return dirty_; }
  // Inside a change of a file no other handle may open (not shared), or of a change scope that
  // holds its pages: its pages may be written once, at the change's end, since nobody can read
  // them before and a crash meanwhile leaves the change's mark for the next open to rebuild the
  // file.
  bool heldAlone() const { return writeDepth_ > 0 && (!shared_ || holdPages_); }

  std::unique_ptr<IndexIo> io_;
  bool shared_;
  bool readOnly_;
  bool unfinished_ = false;
  bool holdPages_ = false;

 private:
  struct Restart {};
  class ReadScope {
   public:
    ReadScope(LockedIndex& f, bool locked) : f_(f) { f_.beginRead(locked); }
    ~ReadScope() { f_.endRead(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    LockedIndex& f_;
  };

  // reload(), refusing a file left with the mark of an unfinished change.
  void reloadChecked();
  void beginRead(bool locked);
  void endRead() noexcept;
  void lockForRead();
  void beginWrite();
  // The error of the final header write, if that failed.
  std::exception_ptr endWrite(bool failed) noexcept;

  int readDepth_ = 0;
  int writeDepth_ = 0;
  bool readLocked_ = false;
  bool dirty_ = false;
  bool stale_ = false;
  bool repairing_ = false;
  bool holdLook_ = false;
  bool looked_ = false;
  std::uint64_t changesSeen_ = 0;
  // The step under way, and the table look of the step that last looked at the counter.
  static constexpr std::chrono::seconds kLookSparedFor{1};
  bool spareLook() const;
  bool stepping_ = false;
  TableLook stepLook_;
  bool lookedInStep_ = false;
  bool lookedUnderStep_ = false;
  TableLook lookedUnder_;
  std::chrono::steady_clock::time_point lookedAt_;
};

}  // namespace vt::idx
