#pragma once
// One open handle of a DBF table file and its memo file: the header, the field descriptors, raw
// records and the conversion of field bytes to and from values. No record is cached: every read
// goes to the file, and the record count is read from the header whenever it is asked for, so a
// shared handle sees what other handles and stations wrote (a handle that holds the table
// exclusively keeps the count it read or wrote last, as nothing else can change it).
//
// Layouts read: dBase III (0x03, 0x83 with DBT memos), dBase IV (0x8B), FoxPro 2 (0xF5 with FPT;
// memo references as 10 ASCII digits or 4 binary bytes) and Visual FoxPro (0x30, 0x31, 0x32;
// binary memo references; I, B, Y and T fields read as numbers and dates). Tables are created in
// the Visual FoxPro layout: version 0x30, a 263-byte backlink area after the field descriptors,
// 4-byte binary memo references, FPT memos with 64-byte blocks, code-page mark 437.
//
// Locks use FoxPro's offsets for tables with a compound index: record n at 0x7FFFFFFE - n, the
// header (record 0, taken for an append) at 0x7FFFFFFE, the whole file as the 0x07FFFFFF bytes
// ending there. Opening the table takes a lock on the byte 0x7FFFFFFF: shared opens a read lock,
// exclusive a write lock, so an exclusive open and a shared one refuse each other. While a shared
// handle writes record n it holds a write lock of the byte 4 GiB + n (see kWriteMarkBase). A write
// of a record that crosses a page of the file is noted in a journal beside the table while it
// lasts, so that one cut short by the end of its station is put back (see RecordJournal). The
// whole of what stations take and in which order is told in sharing.h; the parts of this class
// that follow it are in dbf_file_sharing.cpp and dbf_file_journal.cpp.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/file.h"
#include "platform/tables/memo_file.h"
#include "platform/tables/value.h"

namespace vt::tables {

class CodePageConverter;
class RecordJournal;
class WriteBehindFile;

struct FieldDef {
  std::string name;  // at most 10 characters; stored upper-cased
  char type = 'C';   // C N D L M V, and F I B Y T G read from other tables
  int width = 0;     // D 8, L 1, M 4 (10 in dBase III/FoxPro 2 tables), V 10
  int decimals = 0;
};

struct FieldInfo : FieldDef {
  uint32_t offset = 0;  // in the record, the deleted mark being byte 0
  uint8_t flags = 0;    // Visual FoxPro field flags (0x04 binary: no code-page conversion)
  // A varchar field of another program: the bit of _NullFlags that says the value is shorter
  // than the field and its length is in the field's last byte; -1 for other fields.
  int varLengthBit = -1;
};

// The header layout of a new table: Visual FoxPro (0x30, the program's own tables) or dBase III
// (0x03, no memo fields: export tables every dBase reader takes).
enum class TableLayout { VisualFoxPro, DBase3 };

struct OpenMode {
  bool shared = true;
  bool readOnly = false;
};

class DbfFile {
 public:
  static constexpr uint64_t kLockBase = 0x7FFFFFFE;
  static constexpr uint64_t kFileLockSize = 0x07FFFFFF;
  static constexpr uint64_t kOpenLockOffset = 0x7FFFFFFF;
  // A write of record n through a shared handle holds a lock of the byte kWriteMarkBase + n while
  // it lasts (a write of held records, the whole range): a reader that takes a shared lock of the
  // records' bytes there never copies a record in the middle of such a write, even when the
  // writer stops between the two pages a record spans. Beyond the offsets other dBase programs
  // lock, which end below 4 GiB.
  static constexpr uint64_t kWriteMarkBase = uint64_t(1) << 32;
  // Where the change stamp lies in the header (see lookAtHeader).
  static constexpr uint64_t kStampOffset = 16;
  // Reads `n` bytes at `offset` (records from `first` on, of `recordSize` bytes each) as no write
  // of a shared handle is under way there (see kWriteMarkBase), a single record also until two
  // reads agree (see File::readSteady); returns the number read. For handles others may write.
  static size_t readRecordsWhole(File& file, uint32_t first, uint64_t offset, void* buffer, size_t n, size_t recordSize);

  ~DbfFile();
  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  // Creates an empty table (and its FPT when a field needs one), replacing files of that name;
  // TableError(SharingViolation) when that table is open (here or at another station).
  // Field names are checked (1 to 10 characters, letters, digits and '_', unique) and widths
  // completed for the fixed-width types. TableError(BadValue) on a bad description.
  static void create(const std::filesystem::path& path, const std::vector<FieldDef>& fields,
                     uint8_t codePageMark = 0x01, FileOpener& files = defaultFiles(),
                     TableLayout layout = TableLayout::VisualFoxPro);
  // Creates an empty table with the same header, fields and memo kind as `source` (pack).
  static void createLike(const std::filesystem::path& path, DbfFile& source);
  // The file is found case-insensitively; the memo file likewise.
  static std::unique_ptr<DbfFile> open(const std::filesystem::path& path, OpenMode mode,
                                       FileOpener& files = defaultFiles());

  const std::filesystem::path& path() const { return path_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  // Case-insensitive; -1 when the table has no such field. A name longer than ten characters
  // is a long field name: the one the table's database container gives a field, else the field
  // named by its first ten characters.
  int fieldIndex(std::string_view name) const;
  uint8_t version() const { return version_; }
  uint8_t codePageMark() const { return codePageMark_; }
  uint32_t headerSize() const { return headerSize_; }
  uint32_t recordSize() const { return recordSize_; }
  bool shared() const { return mode_.shared; }
  bool readOnly() const { return mode_.readOnly; }
  bool hasMemo() const { return memo_ != nullptr; }
  // How text bytes of this table convert to and from the program's code page.
  const CodePageConverter& codePage() const { return *codePage_; }
  MemoFile* memo() { return memo_.get(); }
  File& file() { return *file_; }
  FileOpener& files() { return *files_; }

  // The record count as the header holds it now (read from the file, unless the table is open
  // exclusively and this handle read or wrote it before).
  uint32_t recordCount();
  // The change stamp: eight of the header bytes dBase leaves reserved for multi-user use (16 to
  // 23), given a new value with every write of a record through a shared handle (a record or a
  // part of one, a truncation; an append adds records past any count read before; held writes
  // move it when they go out: see writeRecordPart) and in a pack's fresh copy, so that a handle keeping records it read earlier learns with one small read
  // whether another one changed them since. Values are unique, not ordered: readers only compare
  // them. Tables of other programs hold zeros or whatever those keep there; their writes leave
  // the stamp as it was.
  struct HeaderLook {
    uint32_t count = 0;
    uint64_t stamp = 0;
  };
  // The record count and the change stamp as the header holds them now, in one read.
  HeaderLook lookAtHeader();

  // Reads record `recno` (1-based) into `buffer`; TableError(CorruptHeader) when the file ends
  // before it. `lockedHere`: the caller holds the record's lock (or the file lock) through this
  // handle, so no station of this program writes it meanwhile (see readRecordsWhole).
  void readRecord(uint32_t recno, std::string& buffer, bool lockedHere = false);
  // Reads `count` records from record `first` on into `buffer` as readRecord reads each (a pass's
  // run of records); false when the file ends before them.
  bool readRecords(uint32_t first, uint32_t count, char* buffer);
  void writeRecord(uint32_t recno, std::string_view buffer);
  // Writes a part of a record (one field, or the deleted mark) at `offset` within it. Through a
  // shared handle the change stamp moves with it (under its mark, just before it), or, while the
  // writes are held, when they go out.
  void writeRecordPart(uint32_t recno, uint32_t offset, std::string_view bytes);
  // Appends `buffer` as a new record after the count the header holds now and returns its
  // number. The caller holds the header lock (or the table exclusively).
  uint32_t appendRecord(std::string_view buffer);
  // Appends whole records (a multiple of the record size) in one write; returns the new count.
  uint32_t appendRecords(std::string_view records);
  // Sets the record count and truncates the file after it (pack, zap).
  void truncateTo(uint32_t count);
  // A record of blanks, not deleted.
  std::string blankRecord() const;

  // Field values of a record buffer. Reading a memo or variant field reads the memo file.
  Value decode(std::string_view record, int field);
  // Stores `value` into the record buffer (memo data are written to the memo file at once, over
  // the blocks the buffer's field refers to when they fit: the caller clears a reference a stored
  // record holds first, see MemoFile::write); TableError(BadValue) when the value has the wrong
  // type or does not fit.
  void encode(std::string& record, int field, const Value& value);
  // The raw memo block a memo or variant field of the record refers to (0 = none).
  uint32_t memoBlock(std::string_view record, int field) const;
  void setMemoBlock(std::string& record, int field, uint32_t block) const;

  // Locks (no-ops that succeed when the table is open exclusively).
  bool lockRecord(uint32_t recno);
  void unlockRecord(uint32_t recno);
  bool lockFile();
  void unlockFile();
  bool lockHeader();
  void unlockHeader();
  // Whether another handle holds the file lock now, which takes every record's lock with it (a
  // file that cannot tell answers true).
  bool fileLockedElsewhere();

  // Sets or clears the header flag that says a structural compound index belongs to the table.
  void setStructuralIndexFlag(bool on);
  bool structuralIndexFlag();

  // Pack writes the kept records into a scratch copy beside the table ("T.$pk.DBF" with its
  // memo file "T.$pk.FPT"). Once the copy is complete and on disk, one rename gives it the
  // committed name "T.$pc.DBF": from then on the copy is the table. Its memo file and then the
  // table file are renamed into place, the memo file keeping its scratch name until the table is
  // in place; should that be interrupted (a crash, a failed rename), the next open of the table
  // finishes it, so the table is never paired with the wrong memo file. Only what a pack of this
  // table left is finished so: a regular file laid out as the table, beside its scratch memo
  // file; anything else under the committed name makes the open fail, naming it, and the table
  // stays as it is. A scratch copy left by a pack that was interrupted before that rename is
  // removed by the next open that may write.
  static std::filesystem::path packScratchPath(const std::filesystem::path& table);
  static std::filesystem::path packCommittedPath(const std::filesystem::path& table);
  // Gives this complete scratch copy the committed name for `target`. Nothing of `target`
  // changes; TableError(Io) when the rename fails.
  void commitReplacementOf(const std::filesystem::path& target);
  // Renames the committed copy's memo file and table over `target`'s. The handle stays open
  // with its locks. TableError(Io) when a rename fails; the next open finishes the job.
  void finishReplacementOf(const std::filesystem::path& target);
  // Removes this table's files from the disk (a scratch table that is given up).
  void removeFiles();

  // Writes the last-update date into the header (done on close after any write).
  void touch();

  // A handle that holds the table (open exclusively, or shared with its file lock held, which the
  // caller sees to) may keep its writes (records, header, memos) in memory and write them in a
  // few large writes (see WriteBehindFile): from holdWrites() on, until releaseWrites(), which
  // writes the memo file first and the table then, each header last; so do writeHeld() and the
  // held bytes growing large, which go on holding. Until then a crash leaves both files as the
  // last of these writes left them, and other handles read them so. No-ops on read-only handles.
  void holdWrites();
  void writeHeld();
  void releaseWrites();

 private:
  DbfFile() = default;
  void parseHeader();
  // Held alone: drops the records at the table's end that the header counts but no write of a
  // value reached (see the definition).
  void dropNeverWrittenTail();
  static void finishInterruptedPack(const std::filesystem::path& table, FileOpener& files);
  static void renameCommittedOver(const std::filesystem::path& target, FileOpener& files);
  void openMemo(FileAccess access);
  bool nullFlagBit(std::string_view record, int bit) const;
  void setNullFlagBit(std::string& record, int bit, bool on) const;
  // Writes what the two files hold (memo file first), going on holding unless `stop`. On a
  // failure nothing is held any more and the count is read again from the header.
  void writeHeldOut(bool stop);
  void writeHeldIfLarge();
  // Writes a part of a record that crosses a page of the file into `target` (the file, or what
  // lies under held writes), noted in the journal meanwhile; the note is cleared after the write
  // when `clear`, else left to the caller. Through a shared handle the change stamp moves between
  // the note and the write (to `*stamped`, when given). Returns whether the write was noted.
  bool writeNoted(File& target, uint32_t recno, uint64_t at, std::string_view bytes, bool clear = true,
                  uint64_t* stamped = nullptr);
  // Writes a run of held bytes into `target`: the records it rewrites across a page of the file
  // one by one, noted as above, so that a kill in the middle leaves each record old or new.
  void writeHeldRun(File& target, uint64_t at, std::string_view bytes);
  // Puts back the records writers gone in the middle of a noted write left mixed (at an open,
  // at every lock taken, and at least once a second while the handle reads: see
  // lookForCutWrites). A read-only handle does it through a handle of its own that may write.
  // `freshRecord`, `freshFile`: the record lock (or the file lock) this handle took just now, so
  // that no station can have written those records since any note.
  void putBackCutWrites(uint32_t freshRecord = 0, bool freshFile = false) noexcept;
  // The same, throwing the TableError a call of the journal or the table met.
  void settleCutWrites(uint32_t freshRecord = 0, bool freshFile = false);
  // Before a read of a shared table: puts back cut writes when the last look is half a second old.
  void lookForCutWrites() noexcept;
  // Milliseconds of the coarse monotonic clock.
  static int64_t clockMs() noexcept;
  // Whether what a look at `since` (clockMs) found under a stamp that still stands may be believed
  // without another look (a second: see KeptRecords::kTrustedFor).
  static bool memoryFresh(int64_t since) noexcept;
  // Gives the change stamp a new value (after the write it follows has reached the file), and
  // returns it.
  uint64_t stampChange();
  // Moves the stamp before a record write through a shared handle (see readRecordsWhole), and
  // returns it.
  uint64_t stampBeforeWrite();
  // After such a write of record `recno` under `stamp`, its mark let go: asks once whether a write
  // is under way elsewhere, so that this handle's reads that follow take their copies under that
  // stamp without asking.
  void settleAfterWrite(uint32_t recno, uint64_t stamp);
  // Writes the stamp held writes owe (as they go out, and before a lock goes or the handle closes).
  // A failure leaves it owed for the next time: the lock is released in any case.
  void stampOwed() noexcept;
  // Before held writes go to the file: pays the stamp they owe.
  void stampHeld();

  std::filesystem::path path_;
  OpenMode mode_;
  FileOpener* files_ = nullptr;
  std::unique_ptr<File> file_;
  std::unique_ptr<MemoFile> memo_;
  // Made at the first write that crosses a page, or the first look for cut writes.
  std::unique_ptr<RecordJournal> journal_;
  // The table file and the memo file as this handle writes them (null on a read-only handle);
  // they belong to file_ and memo_.
  WriteBehindFile* behind_ = nullptr;
  WriteBehindFile* memoBehind_ = nullptr;
  std::vector<FieldInfo> fields_;
  std::vector<std::string> longNames_;  // per field; empty without a database container
  uint8_t version_ = 0;
  uint8_t codePageMark_ = 0;
  const CodePageConverter* codePage_ = nullptr;
  int nullFlagsField_ = -1;  // the _NullFlags system field, -1 without one
  uint32_t headerSize_ = 0;
  uint32_t recordSize_ = 0;
  bool fileLocked_ = false;
  std::vector<uint32_t> lockedRecords_;  // the record locks this handle holds
  bool modified_ = false;
  bool stampOwed_ = false;  // held writes owe a new stamp (see writeRecordPart)
  // The last look at the journal, at a lock, found a note another handle holds (see readRecord).
  bool notesUnderWay_ = true;
  // When the next look for cut writes is due (milliseconds of the coarse monotonic clock).
  int64_t nextLookAt_ = 0;
  // The last look at the journal found nothing to put back and no note under way, under this
  // change stamp: while the stamp stands there, no note was made since (see sharing.h).
  bool journalClear_ = false;
  uint64_t journalClearUnder_ = 0;
  int64_t journalClearAt_ = 0;  // when that look was made (see memoryFresh)
  // The record whose lock this handle holds with no note of it in the journal (the look at that
  // lock found none), and the record it last wrote so with the stamp that write left: while the
  // stamp stands there, nobody noted a write of that record since (see sharing.h).
  uint32_t lockedClear_ = 0;
  uint32_t writtenClear_ = 0;
  uint64_t writtenClearUnder_ = 0;
  int64_t writtenClearAt_ = 0;
  bool heldRewrites_ = false;  // records within the count are among the held writes
  // The record count, kept while the table is open exclusively (see recordCount).
  uint32_t count_ = 0;
  bool countKnown_ = false;
};

}  // namespace vt::tables
