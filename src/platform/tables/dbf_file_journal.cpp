// A table handle's part in the record journal: noting its writes across a page, writing held
// records so, and putting back what writers gone in the middle left (see sharing.h).
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/record_journal.h"
#include "platform/tables/sharing.h"
#include "platform/tables/table_error.h"
#include "platform/tables/write_behind.h"

namespace vt::tables {

using namespace bytes;

int64_t DbfFile::clockMs() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool DbfFile::memoryFresh(int64_t since) noexcept {
  // Another dBase program that had the table open may write back its copy of the header, the
  // stamp of an earlier moment with it: a stamp that stands where it stood is believed for no
  // longer than records kept under it are.
  return clockMs() - since < std::chrono::duration_cast<std::chrono::milliseconds>(KeptRecords::kTrustedFor).count();
}

bool DbfFile::writeNoted(File& target, uint32_t recno, uint64_t at, std::string_view bytes, bool clear,
                         uint64_t* stamped) {
  // The part as it is goes to the journal first, so that a write the kernel cuts between the two
  // pages is put back by whoever comes next (see RecordJournal). Through a shared handle the stamp
  // moves after the note and before the write: a station that found the journal empty (or none)
  // under the stamp as it was learns from the stamp alone that it must look again (see sharing.h).
  std::string before(bytes.size(), '\0');
  unsigned char stamp[8] = {};
  if (mode_.shared) putLE64(stamp, freshStamp());
  bool noted = false;
  // (Bytes past the end of the file are no record's yet: nothing of them is noted.)
  bool toNote = false;
  std::string why = "no slot of it free";
  try {
    if (!journal_) journal_ = std::make_unique<RecordJournal>(path_, recordSize_, *files_, !mode_.readOnly);
    toNote = target.readAt(at, before.data(), before.size()) == before.size() &&
             (mode_.shared || target.readAt(kStampOffset, stamp, sizeof stamp) == sizeof stamp);
    noted = toNote && journal_->note(recno, at, before, bytes, getLE64(stamp));
  } catch (const TableError& e) {
    // A folder that takes no journal (no right to make a file there), a journal another account
    // keeps from this one, a file with a second name at its name: the write goes unnoted.
    why = e.what();
  }
  if (toNote && !noted) RecordJournal::writtenWithout(path_, why);
  if (mode_.shared) target.writeAt(kStampOffset, stamp, sizeof stamp);
  if (stamped) *stamped = getLE64(stamp);
  target.writeAt(at, bytes.data(), bytes.size());
  if (noted && clear) journal_->clear();
  return noted;
}

void DbfFile::writeHeldRun(File& target, uint64_t at, std::string_view bytes) {
  // Held bytes past the records the file's header counts are no part of the table until the header
  // goes out after them; a record it counts, rewritten across a page, is written on its own.
  unsigned char b[4] = {};
  const uint32_t counted = target.readAt(4, b, sizeof b) == sizeof b ? getLE32(b) : 0;
  const uint64_t recordsEnd = headerSize_ + uint64_t(counted) * recordSize_;
  const uint64_t end = at + bytes.size();
  uint64_t from = at;
  for (uint64_t page = (at / kPage + 1) * kPage; page < end && page < recordsEnd; page += kPage) {
    if (page <= from || page <= headerSize_) continue;
    const uint64_t recordAt = headerSize_ + (page - headerSize_) / recordSize_ * recordSize_;
    if (recordAt == page) continue;
    const uint64_t partAt = std::max(from, recordAt), partEnd = std::min(end, recordAt + recordSize_);
    if (partAt > from) target.writeAt(from, bytes.data() + (from - at), size_t(partAt - from));
    writeNoted(target, uint32_t((recordAt - headerSize_) / recordSize_ + 1), partAt,
               bytes.substr(size_t(partAt - at), size_t(partEnd - partAt)));
    from = partEnd;
  }
  if (from < end) target.writeAt(from, bytes.data() + (from - at), size_t(end - from));
}

void DbfFile::putBackCutWrites(uint32_t freshRecord, bool freshFile) noexcept {
  try {
    settleCutWrites(freshRecord, freshFile);
  } catch (const TableError&) {
    // A journal that cannot be read, or a table this station may not write: taken as none for
    // now; a shared handle reads under the marks and looks again (notesUnderWay_ stays set).
  }
}

void DbfFile::settleCutWrites(uint32_t freshRecord, bool freshFile) {
  if (!journal_) journal_ = std::make_unique<RecordJournal>(path_, recordSize_, *files_, !mode_.readOnly);
  const bool shared = mode_.shared;
  // Holding the table alone, whatever stands at the journal's name unfit to be it is dealt with,
  // and the job goes on.
  if (!shared && !mode_.readOnly) journal_->takeForSoleUse();
  // Every note is followed by a move of the stamp before the bytes it covers are written: while
  // the stamp stands where it stood before a look that found nothing, no note was made since.
  unsigned char s[8] = {};
  const bool stampRead = shared && file_->readAt(kStampOffset, s, sizeof s) == sizeof s;
  const uint64_t stamp = getLE64(s);
  if (stampRead && journalClear_ && stamp == journalClearUnder_ && memoryFresh(journalClearAt_)) return;
  journalClear_ = false;
  // A journal that got a second name is read for its notes, then goes aside (see drop below).
  const bool secondName = shared && !mode_.readOnly && journal_->meetSecondName();
  const int64_t lookedAt = clockMs();
  const auto foundClear = [&] {
    journalClear_ = stampRead;
    journalClearUnder_ = stamp;
    journalClearAt_ = lookedAt;
  };
  // A handle that may not write puts back through one that may, opened only when a note stands.
  std::unique_ptr<File> writer;
  if (mode_.readOnly) {
    if (!journal_->holdsNotes()) return foundClear();
    writer = files_->open(path_, FileAccess::ReadWrite);
    if (!writer->stillNamed(path_)) return;
  }
  File& table = writer ? *writer : *file_;
  const auto newStamp = [&] {
    if (!writer) {
      stampChange();
      return;
    }
    unsigned char b[8];
    putLE64(b, freshStamp());
    writer->writeAt(kStampOffset, b, sizeof b);
  };
  bool lockTaken = false;
  const auto take = [&](uint32_t recno, RecordJournal::Until until) -> std::optional<bool> {
    if (!shared) return true;
    // A station writes a record only under its lock: with it, no station wrote the record since
    // its note was dealt with at that station's lock (a lock this handle holds from before may
    // have seen its own writes since).
    bool alone = freshFile || recno == freshRecord;
    const bool held = fileLocked_ || std::find(lockedRecords_.begin(), lockedRecords_.end(), recno) != lockedRecords_.end();
    if (!alone && !held) alone = lockTaken = table.tryLock(kLockBase - recno, 1, true);
    // The record's write mark held longer than a write lasts (a station stopped, another account
    // reading under it): the note is left for the next look, and the open or the lock goes on.
    if (!lockWithinTheWait(table, kWriteMarkBase + recno, 1, true, until)) {
      if (lockTaken) table.unlock(kLockBase - recno, 1);
      lockTaken = false;
      return std::nullopt;
    }
    return alone;
  };
  const auto release = [&](uint32_t recno) {
    if (!shared) return;
    table.unlock(kWriteMarkBase + recno, 1);
    if (lockTaken) table.unlock(kLockBase - recno, 1);
    lockTaken = false;
  };
  notesUnderWay_ = true;
  bool underWay = true;
  const int putBack = journal_->recover(
      table, {headerSize_, recordCount()}, !shared, take, release,
      [&] {
        if (shared && writer) newStamp();
        else if (shared) stampBeforeWrite();
      },
      &underWay);
  notesUnderWay_ = underWay;
  if (putBack > 0 && shared) newStamp();
  if (putBack == 0 && !underWay) foundClear();
  // Holding the table alone, with every note dealt with: the journal keeps nothing. A journal with
  // a second name goes aside, its notes read.
  if ((!shared && !mode_.readOnly) || secondName) journal_->drop();
}

void DbfFile::lookForCutWrites() noexcept {
  const int64_t ms = clockMs();
  if (ms < nextLookAt_) return;
  constexpr int64_t kLookEvery = 500;
  nextLookAt_ = ms + kLookEvery;
  // Held writes are this handle's, under the file lock, which looked when it was taken.
  if (behind_ && behind_->holding()) return;
  putBackCutWrites();
}
}  // namespace vt::tables
