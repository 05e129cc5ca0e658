// The record reads and writes of a table handle as stations share the table: change stamps, write
// marks, record and file locks, and held writes (see sharing.h for the whole of it).
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/record_journal.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"
#include "platform/tables/write_behind.h"

namespace vt::tables {
namespace {

using namespace bytes;

// Held writes of a table and its memo file are written out once they grow past this.
constexpr size_t kHeldLimit = size_t(8) << 20;

// The process id, asked once and again in a forked child.
std::atomic<pid_t> gPid{0};

pid_t processId() {
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, [] { gPid.store(::getpid()); }); });
  pid_t pid = gPid.load(std::memory_order_relaxed);
  if (pid == 0) gPid.store(pid = ::getpid());
  return pid;
}

// A stamp no other write of one gives, in this process or another: a random start, the process
// id (a forked child goes on from its parent's count) and a count, through a bijective mix.
}  // namespace

uint64_t freshStamp() {
  static const uint64_t start = [] {
    std::random_device device;
    return (uint64_t(device()) << 32) ^ device() ^ uint64_t(std::time(nullptr));
  }();
  static std::atomic<uint64_t> count{0};
  uint64_t z = start + uint64_t(processId()) * 0xD1B54A32D192ED03ull +
               (count.fetch_add(1, std::memory_order_relaxed) + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z == 0 ? 1 : z;  // zero is what a table no shared handle wrote holds
}


namespace {
std::atomic<int64_t> gLongestWaitMs{10000};
}  // namespace

std::chrono::milliseconds longestWaitOnAStation() { return std::chrono::milliseconds(gLongestWaitMs.load()); }

void setLongestWaitOnAStation(std::chrono::milliseconds bound) { gLongestWaitMs.store(bound.count()); }

bool lockWithinTheWait(File& file, uint64_t offset, uint64_t length, bool exclusive) {
  return lockWithinTheWait(file, offset, length, exclusive, std::chrono::steady_clock::now() + longestWaitOnAStation());
}

bool lockWithinTheWait(File& file, uint64_t offset, uint64_t length, bool exclusive,
                       std::chrono::steady_clock::time_point deadline) {
  if (file.tryLock(offset, length, exclusive)) return true;
  // A station's write lasts microseconds: the first tries only let it run, the later ones wait
  // longer and longer, up to a millisecond.
  std::chrono::microseconds pause{20};
  for (int tries = 1;; ++tries) {
    if (tries <= 16) {
      std::this_thread::yield();
    } else {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::microseconds{1000});
    }
    if (file.tryLock(offset, length, exclusive)) return true;
  }
}

// A lock of `length` bytes at `offset` held while it lives (nothing when `length` is 0). A writer
// holds a mark for the moment of one write; a mark held on longer (another program's lock on
// those bytes, a station stopped in the middle) is waited for about as long as a record lock is
// tried (see lockWithinTheWait), then the write or read is refused as a record lock is:
// TableError(LockFailed).
struct WriteMark {
  File& file;
  uint64_t offset, length;
  // `held`: the caller holds the lock already, and the mark only lets it go.
  WriteMark(File& f, uint64_t at, uint64_t n, bool exclusive, bool held = false) : file(f), offset(at), length(n) {
    if (held || length == 0 || lockWithinTheWait(file, offset, length, exclusive)) return;
    // One record's mark is that record's; a run's (a read of many, a write of the held records)
    // is over the table.
    const auto record = static_cast<uint32_t>(offset - DbfFile::kWriteMarkBase);
    if (length == 1)
      throw TableError(TableErrc::LockFailed, {HeldLock::Over::Record, file.path().string(), record},
                       "record " + std::to_string(record) + " is in use at another station");
    throw TableError(TableErrc::LockFailed, {HeldLock::Over::File, file.path().string()},
                     "its records are in use at another station");
  }
  ~WriteMark() {
    try {
      if (length > 0) file.unlock(offset, length);
    } catch (...) {
      // the lock goes with the handle at the latest
    }
  }
  WriteMark(const WriteMark&) = delete;
  WriteMark& operator=(const WriteMark&) = delete;
};

uint32_t DbfFile::recordCount() {
  // A table open exclusively changes through this handle alone: the count it read or wrote last
  // is the header's.
  if (!mode_.shared && countKnown_) return count_;
  unsigned char b[4];
  file_->readExact(4, b, 4, "table header");
  count_ = getLE32(b);
  countKnown_ = !mode_.shared;
  return count_;
}

DbfFile::HeaderLook DbfFile::lookAtHeader() {
  if (mode_.shared) lookForCutWrites();
  unsigned char b[kStampOffset + 8 - 4];
  file_->readExact(4, b, sizeof b, "table header");
  count_ = getLE32(b);
  countKnown_ = !mode_.shared;
  return {count_, getLE64(b + kStampOffset - 4)};
}

uint64_t DbfFile::stampChange() {
  const uint64_t stamp = freshStamp();
  unsigned char b[8];
  putLE64(b, stamp);
  file_->writeAt(kStampOffset, b, sizeof b);
  stampOwed_ = false;
  return stamp;
}

void DbfFile::settleAfterWrite(uint32_t recno, uint64_t stamp) {
  if (recno == lockedClear_ && !fileLocked_) {
    writtenClear_ = recno;
    writtenClearUnder_ = stamp;
    writtenClearAt_ = clockMs();
  }
  // The reads that follow a save (the view shown again) would each find the stamp moved and ask
  // for the marks: they are asked once here instead, as a reader asks them (see
  // readRecordsWhole), the stamp read being the one written before the write, which is whole now.
  if (file_->readsInPlace() && !file_->writeLockedElsewhere(kWriteMarkBase, kWriteMarkBase)) file_->stampSeen = stamp;
}

uint64_t DbfFile::stampBeforeWrite() {
  // Under the write's mark: a reader that finds the stamp it took clear of writes still in place
  // after its copy knows that no write began meanwhile (see readRecordsWhole).
  return stampChange();
}

void DbfFile::stampOwed() noexcept {
  if (!stampOwed_) return;
  try {
    stampChange();
  } catch (...) {
    // Another station's kept records then miss the change until the table's next one; the
    // records themselves are written.
  }
}

namespace {

// Reads a run of records under their write marks, taken together where no station holds one (when
// `together`), else in halves, each as a run of its own, down to the record being written: ends
// short before that record, unless it is the run's first and `waitForFirst`, when it is read as a
// single record is, waiting for its writer (see DbfFile::readRecordsWhole).
size_t readAroundWrites(File& file, uint32_t first, uint64_t offset, char* out, size_t n, size_t recordSize,
                        bool waitForFirst, bool together = true) {
  const uint64_t records = (n + recordSize - 1) / recordSize;
  if (records == 1 && waitForFirst) return DbfFile::readRecordsWhole(file, first, offset, out, n, recordSize);
  if (together && file.tryLock(DbfFile::kWriteMarkBase + first, records, false)) {
    const WriteMark reading(file, DbfFile::kWriteMarkBase + first, records, false, true);
    const bool steady = n <= recordSize || offset / kPage == (offset + n - 1) / kPage;
    return steady ? file.readSteady(offset, out, n) : file.readAt(offset, out, n);
  }
  if (records == 1) return 0;
  const size_t half = size_t(records / 2) * recordSize;
  const size_t done = readAroundWrites(file, first, offset, out, half, recordSize, waitForFirst);
  if (done < half) return done;
  return done + readAroundWrites(file, first + uint32_t(records / 2), offset + half, out + half, n - half, recordSize,
                                false);
}

}  // namespace

size_t DbfFile::readRecordsWhole(File& file, uint32_t first, uint64_t offset, void* buffer, size_t n,
                                 size_t recordSize) {
  // A station writing records holds their write marks; a read that holds them shared never meets
  // such a write half done. Taking them costs two system calls, many times the copy of a record
  // from a mapping, so there a single record (and a run within one page) is copied and compared
  // with the file instead, between two looks at the table's change stamp. A station moves the
  // stamp under the record's mark before every record write. So a copy taken while the stamp stood
  // at a value under which no mark was held, the stamp not moving across the copy, met no write: a
  // write begun before the first look held its mark when that value was found clear (it began
  // before the stamp took that value, or it would have moved it again), and one begun later moved
  // the stamp before the second look. A stamp not yet found clear is looked
  // at once: no write mark held anywhere in the table, and the copy is taken again under it. Where a
  // write is under way (a mark held, a copy that disagreed with the file, a stamp that moved
  // across the copy), that record is read under its mark, and the stamp is looked at again at the
  // next read. A run of records across pages, and every read where a read is a system call
  // anyway, go under the marks at once.
  //
  // This does not see a write of another program, which takes no marks and moves no stamp, that
  // stalls across both copies, or a record such a program writes in parts, read between two of
  // them.
  const bool steady = n <= recordSize || offset / kPage == (offset + n - 1) / kPage;
  if (steady && file.readsInPlace()) {
    for (int look = 0; look < 2; ++look) {
      bool settled = true;
      File::Watch stamp{kStampOffset};
      const size_t got = file.readSteady(offset, buffer, n, &settled, &stamp);
      if (!settled || stamp.after != stamp.before) break;
      if (stamp.before == file.stampSeen) return got;
      if (file.writeLockedElsewhere(kWriteMarkBase, kWriteMarkBase)) break;
      file.stampSeen = stamp.before;
    }
  }
  const uint64_t records = (n + recordSize - 1) / std::max<size_t>(1, recordSize);
  if (records > 1 && !file.tryLock(kWriteMarkBase + first, records, false)) {
    // A station is writing one of them (or stopped in the middle): the run is read in halves down
    // to the record being written, and ends short before it, so that only a read of that record
    // waits for its writer (the run's first is read as any record is). A pass over a whole table
    // meets that record in a few tries of the marks.
    return readAroundWrites(file, first, offset, static_cast<char*>(buffer), n, recordSize, true, false);
  }
  const WriteMark reading(file, kWriteMarkBase + first, records, false, records > 1);
  return steady ? file.readSteady(offset, buffer, n) : file.readAt(offset, buffer, n);
}

void DbfFile::readRecord(uint32_t recno, std::string& buffer, bool lockedHere) {
  if (mode_.shared) lookForCutWrites();
  buffer.resize(recordSize_);
  const uint64_t at = headerSize_ + uint64_t(recno - 1) * recordSize_;
  // Through a shared handle another station may be writing the record meanwhile, unless this
  // handle holds its lock: stations write a record only under its lock or the file lock. The one
  // other writer of a record, a handle putting back what a writer gone in the middle left (see
  // RecordJournal), was seen at work when the lock was taken, and the read then goes under the
  // marks as any other.
  const bool whole = mode_.shared && !(lockedHere && !notesUnderWay_);
  const size_t got = recno == 0 ? 0
                     : whole ? readRecordsWhole(*file_, recno, at, buffer.data(), recordSize_, recordSize_)
                             : file_->readAt(at, buffer.data(), recordSize_);
  if (got != recordSize_)
    throw TableError(TableErrc::CorruptHeader, path_.string() + ": record " + std::to_string(recno) + " is cut short");
}

bool DbfFile::readRecords(uint32_t first, uint32_t count, char* buffer) {
  const uint64_t at = headerSize_ + uint64_t(first - 1) * recordSize_;
  const size_t bytes = size_t(count) * recordSize_;
  if (!mode_.shared) return file_->readAt(at, buffer, bytes) == bytes;
  // Other stations may be writing records meanwhile: the records are read under their write marks,
  // never half old and half new (a memo reference across a page of the file read so leads to
  // another record's memo, or past the end of the memo file). A read that meets a write under way
  // ends before that record, which the next read waits for.
  lookForCutWrites();
  for (size_t done = 0; done < bytes;) {
    const size_t got = readRecordsWhole(*file_, uint32_t(first + done / recordSize_), at + done, buffer + done,
                                        bytes - done, recordSize_);
    if (got == 0 || got % recordSize_ != 0) return false;
    done += got;
  }
  return true;
}

void DbfFile::writeRecord(uint32_t recno, std::string_view buffer) {
  writeRecordPart(recno, 0, buffer);
}

void DbfFile::writeRecordPart(uint32_t recno, uint32_t offset, std::string_view bytes) {
  if (mode_.readOnly) throw TableError(TableErrc::ReadOnly, path_.string());
  if (recno == 0 || offset + bytes.size() > recordSize_) throw TableError(TableErrc::BadValue, "record write out of range");
  const bool held = behind_ && behind_->holding();
  bool noted = false;
  uint64_t stamp = 0;
  {
    const WriteMark writing(*file_, kWriteMarkBase + recno, mode_.shared && !held ? 1 : 0, true);
    const uint64_t at = headerSize_ + uint64_t(recno - 1) * recordSize_ + offset;
    if (!held && !bytes.empty() && at / kPage != (at + bytes.size() - 1) / kPage) {
      noted = writeNoted(*file_, recno, at, bytes, false, &stamp);  // the stamp moves after the note
    } else {
      if (mode_.shared && !held) stamp = stampBeforeWrite();
      file_->writeAt(at, bytes.data(), bytes.size());
    }
  }
  modified_ = true;
  // The note goes once readers may take the record again: the record's lock keeps other writers
  // out meanwhile, and a note over a record written whole is cleared without a put-back.
  if (noted) journal_->clear();
  // The stamp moved before the write, under its mark, and stands there after it: a walk that kept
  // the record before the write, under the stamp as it was, finds it moved; one that looks at the
  // stamp after that move reads the record under the mark, so after the write (see
  // readRecordsWhole), and a copy it keeps under that stamp is the new record. Held writes owe it
  // until they go out (a handle that holds the table exclusively leaves it: no other one reads it
  // meanwhile).
  if (mode_.shared && held)
    stampOwed_ = heldRewrites_ = true;
  else if (mode_.shared)
    settleAfterWrite(recno, stamp);
  writeHeldIfLarge();
}

bool DbfFile::lockRecord(uint32_t recno) {
  if (!mode_.shared || fileLocked_) return true;
  if (!file_->tryLock(kLockBase - recno, 1, !mode_.readOnly)) return false;
  if (std::find(lockedRecords_.begin(), lockedRecords_.end(), recno) == lockedRecords_.end()) {
    // A record this handle wrote last under its lock, the stamp still the one its write left, had
    // no note made since: a day saved again is locked without a look at the journal.
    unsigned char s[8] = {};
    const bool unmoved = recno != 0 && recno == writtenClear_ && memoryFresh(writtenClearAt_) &&
                         file_->readAt(kStampOffset, s, sizeof s) == sizeof s && getLE64(s) == writtenClearUnder_;
    if (!unmoved) putBackCutWrites(recno);
    lockedRecords_.push_back(recno);
    lockedClear_ = unmoved || journalClear_ ? recno : 0;
  }
  return true;
}

void DbfFile::unlockRecord(uint32_t recno) {
  if (!mode_.shared || fileLocked_) return;
  if (recno == lockedClear_) lockedClear_ = 0;
  stampOwed();
  file_->unlock(kLockBase - recno, 1);
  std::erase(lockedRecords_, recno);
}

bool DbfFile::lockFile() {
  if (!mode_.shared || fileLocked_) return true;
  fileLocked_ = file_->tryLock(kLockBase - kFileLockSize + 1, kFileLockSize, !mode_.readOnly);
  if (fileLocked_) putBackCutWrites(0, true);
  return fileLocked_;
}

void DbfFile::unlockFile() {
  if (!mode_.shared) return;
  stampOwed();
  file_->unlock(kLockBase - kFileLockSize + 1, kFileLockSize);
  fileLocked_ = false;
  lockedRecords_.clear();  // the file lock's going let every record lock within it go
  lockedClear_ = 0;
}

bool DbfFile::lockHeader() { return lockRecord(0); }
void DbfFile::unlockHeader() { unlockRecord(0); }

bool DbfFile::fileLockedElsewhere() {
  // The file lock's first byte is no record's: a table never has that many.
  return mode_.shared && file_->writeLockedElsewhere(kLockBase - kFileLockSize + 1, 1);
}

void DbfFile::holdWrites() {
  if (!behind_ || behind_->holding()) return;
  // Both memo layouts keep their header (the next free block) in the first 512 bytes.
  if (memoBehind_) memoBehind_->hold(512);
  behind_->hold(headerSize_);
  // A shared handle holds the table only while its file lock keeps other writers out: its memos
  // go where its last one ended, as on a table open exclusively.
  if (mode_.shared && memo_) memo_->setSoleWriter(true);
}

void DbfFile::writeHeld() {
  if (!behind_) return;
  stampHeld();
  writeHeldOut(false);
}

void DbfFile::releaseWrites() {
  if (!behind_) return;
  stampHeld();
  writeHeldOut(true);
  if (mode_.shared && memo_) memo_->setSoleWriter(false);
}

void DbfFile::stampHeld() {
  // Other handles read what the held writes leave as they reach the file, lock or no lock (a batch
  // of a shared table ends its slices so): the stamp those writes owe goes with them, in the same
  // write of the header.
  if (behind_->holding()) stampOwed();
}

void DbfFile::writeHeldIfLarge() {
  if (!behind_ || !behind_->holding()) return;
  if (behind_->heldBytes() + (memoBehind_ ? memoBehind_->heldBytes() : 0) > kHeldLimit) writeHeldOut(false);
}

void DbfFile::writeHeldOut(bool stop) {
  // The held records go out in a few large writes, all of them marked as under way.
  const WriteMark writing(*file_, kWriteMarkBase, mode_.shared ? kWriteMarkBase : 0, true);
  try {
    // Records other handles may be reading are about to change: the stamp moves before them as
    // well as with the header after them (see readRecordsWhole).
    if (mode_.shared && heldRewrites_) {
      unsigned char b[8];
      putLE64(b, freshStamp());
      behind_->writeThrough(kStampOffset, b, sizeof b);
      heldRewrites_ = false;
    }
    // The memos first: a record written must never lead to a memo that is not.
    if (memoBehind_) stop ? memoBehind_->release() : memoBehind_->writeHeld();
    stop ? behind_->release() : behind_->writeHeld();
  } catch (...) {
    if (memoBehind_) memoBehind_->discard();
    behind_->discard();
    countKnown_ = false;
    if (memo_) memo_->setSoleWriter(!mode_.shared);  // its end is read again from its header
    throw;
  }
}
}  // namespace vt::tables
