#pragma once
// The old bytes of record writes that cross a page of the table file, kept beside the table while
// the write lasts, so that a write cut short never leaves a record half new and half old.
//
// The kernel copies a write into the file a page at a time and, between two pages, ends the
// write when the process is being killed: a station killed in the middle of such a write leaves
// the record's first page new and its second one old, and every reader (other programs too) would
// take the mixture for a record. A write within one page is never cut that way. So before a write
// that crosses a page a handle notes the record's part as it is and as it will be in a slot of
// the journal file beside the table ("T.$RJ" beside "T.DBF"), and clears the slot after the
// write. Each handle that writes so holds its slot with a lock of the journal file until it
// closes; a slot that holds a note while no handle holds its lock belongs to a writer that is
// gone. The next handle to open the table for writing or to lock in it puts such a record back
// as it was, but only when every byte of it is the old or the new one (a mixture of the two):
// a record another station has written since is left as that station wrote it.
//
// The journal is written without a flush: it serves against a station that is killed or ends in
// the middle of a write, not against the machine stopping, where the page cache itself is lost.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vt::tables {

class File;

class RecordJournal {
 public:
  // The journal of the table at `table`, whose records have `recordSize` bytes.
  RecordJournal(const std::filesystem::path& table, uint32_t recordSize);
  ~RecordJournal();
  RecordJournal(const RecordJournal&) = delete;
  RecordJournal& operator=(const RecordJournal&) = delete;

  static std::filesystem::path pathFor(const std::filesystem::path& table);

  // Before writing `now` over `before` at `offset` of the table file (within record `recno`):
  // notes both in this handle's slot, making the journal when the table has none. False when no
  // slot could be had (the write then goes unnoted).
  bool note(uint32_t recno, uint64_t offset, std::string_view before, std::string_view now);
  // After the write noted last: the slot is cleared.
  void clear();

  // Puts back, in `table`, the records that writers gone in the middle of a noted write left
  // mixed, and clears their notes. `markRecord` is called around each record put back with the
  // record's number (true before, false after), for the lock that keeps readers and writers of
  // the table out meanwhile. `everySlot`: no other handle can be writing (the table is held
  // exclusively), so notes under a held lock are taken as gone too. Returns the records put back;
  // `underWay` (when given) tells whether a note was left to the handle holding it (a write, or
  // another handle putting a record back, under way).
  int recover(File& table, bool everySlot, const std::function<void(uint32_t recno, bool on)>& markRecord,
              bool* underWay = nullptr);

 private:
  // Opens the journal when it exists (`make`: makes it when it does not); false when it does not.
  bool openFile(bool make);
  size_t slotSize() const;

  std::filesystem::path table_;
  std::filesystem::path path_;
  uint32_t recordSize_;
  std::unique_ptr<File> file_;
  // This handle's slot, held by its lock; -1 before the first note.
  int slot_ = -1;
  std::string buffer_;
};

}  // namespace vt::tables
