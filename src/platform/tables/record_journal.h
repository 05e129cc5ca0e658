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
// gone, and no handle takes it for a note of its own before that note is dealt with. The next
// handle to look (see DbfFile: an open, a lock, and a look at least once a second by every
// handle that reads) puts such a record back as it was, but only when it is still just what the cut
// left (the new bytes up to a page of the file, the old ones from there on) and the table's
// change stamp is still the one the writer gave it, or the record's lock tells that no station of
// this program wrote it since: a record written since, by a station or by another program (whose
// writes move no stamp), is left as it was written.
//
// A slot is believed only when every field of it is sound: its mark, a length of one byte up to a
// record, a record the table counts, an offset within that record's bytes, and the check sum. One
// that is not (a damaged file, or one planted by another account) is cleared whole and reported
// on the standard error, and the slots after it are read as ever; nothing is read or written for
// it beyond the slot itself.
//
// The journal is written without a flush: it serves against a station that is killed or ends in
// the middle of a write, not against the machine stopping, where the page cache itself is lost.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vt::tables {

class File;
class FileOpener;

class RecordJournal {
 public:
  // The journal of the table at `table`, whose records have `recordSize` bytes; the journal file
  // is opened through `files` (see FileOpener::openSide). `writer`: of a handle that may write the
  // table, which clears away what is no journal at its name (see clearName).
  RecordJournal(const std::filesystem::path& table, uint32_t recordSize, FileOpener& files, bool writer = true);
  ~RecordJournal();
  RecordJournal(const RecordJournal&) = delete;
  RecordJournal& operator=(const RecordJournal&) = delete;

  static std::filesystem::path pathFor(const std::filesystem::path& table);
  // Names, once in the process, the table at `table` as written without its journal: a write
  // across a page went unnoted (`why`), and a station ended in its middle would leave its record
  // part new, part old.
  static void writtenWithout(const std::filesystem::path& table, const std::string& why);

  // Before writing `now` over `before` at `offset` of the table file (within record `recno`),
  // the table's change stamp being `stamp`: notes them in this handle's slot, making the journal
  // when the table has none. False when no slot could be had (the write then goes unnoted).
  bool note(uint32_t recno, uint64_t offset, std::string_view before, std::string_view now, uint64_t stamp);
  // After the write noted last: the slot is cleared, all of it.
  void clear();

  // Where the records lie in the table file, as the header says now.
  struct Records {
    uint64_t headerSize = 0;
    uint32_t count = 0;
  };
  // Puts back, in `table`, the records that writers gone in the middle of a noted write left
  // mixed, and clears their notes; each record put back is named (tableNotice). `take(recno,
  // until)` is called before a note's record is looked at, to keep readers and writers of the
  // record out until `release(recno)`, waiting for it up to `until`; it tells whether no other
  // station can have written the record since the note (its lock is held for the look), or
  // nothing when the record could not be had by then (another station holds it longer than a
  // write lasts): the note is left for the next look then. One look waits for the records of its
  // notes up to longestWaitOnAStation in all, and a note whose record was waited for so in vain
  // is not waited for again in the process (the record is tried once at each later look), so
  // that a record held on elsewhere keeps no open, lock or read waiting past that bound.
  // Without that, a record goes back only when the table's stamp is still the one its writer
  // found, and otherwise its note is left for a handle that can tell. `beforePutBack` is called
  // just before a record is written back. `everySlot`: no other handle can be writing (the table
  // is held exclusively), so notes under a held lock are taken as gone too. Returns the records
  // put back; `underWay` (when given) tells whether a note was left standing (a write, or another
  // handle putting a record back, under way).
  using Until = std::chrono::steady_clock::time_point;
  int recover(File& table, Records records, bool everySlot,
              const std::function<std::optional<bool>(uint32_t recno, Until until)>& take,
              const std::function<void(uint32_t recno)>& release, const std::function<void()>& beforePutBack,
              bool* underWay = nullptr);
  // Whether a slot other than this handle's holds a note (a cheap first look, without locks).
  bool holdsNotes();
  // Empties the journal (a handle that holds the table alone, after putting back what it held);
  // what stood at its name unfit to be the journal (see takeForSoleUse) is set aside now.
  void drop();
  // For a handle that holds the table alone, before it puts back what the journal holds: whatever
  // stands at the journal's name that cannot serve as the journal is dealt with, so that the job
  // goes on and no station writes its notes there. A link, pipe, socket or device is removed, and
  // a folder moved aside beside it ("T.$RJ.1", ...), as every handle does that meets one (no
  // station takes one for its journal). A file this account may not write is moved aside too,
  // and a file with a second name (which may be another account's, or a snapshot's, under its
  // other name, which keeps it) removed from the folder, once the notes they hold were read, each
  // field checked, and put back (at drop): a snapshot a night leaves no journal beside the table.
  // Each is named through tableNotice; where it cannot be moved the table is used without a
  // journal, and so named.
  void takeForSoleUse();
  // For a handle that shares the table and may write it, at a look: a journal whose name leads to
  // a file with a second name (a hard-link snapshot of the folder taken while stations work, a
  // name given with ln) is never written, by this station or another. It is opened for reading,
  // so that recover puts back its notes of writers gone (a note whose slot a writer holds is left
  // to it), and removed from the folder at drop (its other name keeps it); the next note makes a
  // fresh journal at the name. True when one was met so. A journal this handle holds that no
  // longer stands at its name (another station removed it) is let go first: the next note goes
  // to the one there.
  bool meetSecondName();

 private:
  // Opens the journal when it exists (`make`: makes it when it does not); false when it does not,
  // or when what stands at its name is no file and cannot be cleared away (see clearName).
  bool openFile(bool make);
  // Removes or moves aside what `seen` tells stands at the journal's name: a link, pipe, socket,
  // device or folder, which no station takes for its journal. True when the name is free of it.
  bool clearName(const struct stat& seen);
  // Closes the journal file this handle holds, and its slot with it.
  void letGo();
  size_t slotSize() const;
  void clearSlot(int slot);

  std::filesystem::path table_;
  std::filesystem::path path_;
  uint32_t recordSize_;
  FileOpener* files_;
  bool writer_;
  std::unique_ptr<File> file_;
  // The journal file opened for reading only (this account may not write it): its notes are put
  // back by a handle holding the table alone, then it is set aside as `unfit_` says.
  bool readOnly_ = false;
  std::string unfit_;
  struct stat unfitSeen_ {};
  // Moves what `seen` tells stands at the journal's name aside (or removes it), naming it as
  // `what`; true when the name is free of it.
  bool setAside(const std::string& what, bool remove, const struct stat& seen);
  static std::string withoutJournalKey(const std::filesystem::path& table);
  // Opens the regular file `seen` at the journal's name for reading only, so that its notes are
  // put back before it goes aside (at drop) as `what`; aside at once when it cannot be read.
  void readThenSetAside(const std::string& what, const struct stat& seen);
  // Removes what earlier versions moved aside ("T.$RJ.1" ...) that still has a second name.
  void removeSecondNamesLeftAside();
  // This handle's slot, held by its lock; -1 before the first note.
  int slot_ = -1;
  std::string buffer_;
};

}  // namespace vt::tables
