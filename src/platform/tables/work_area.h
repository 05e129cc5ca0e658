#pragma once
// A work area: one open handle of a table under an alias, with a current record, navigation in
// natural or index order, field access, deleted-record filtering, record and file locks, and the
// whole-table operations (locate, pack, zap, copy to, append from, copy structure).
//
// Every work area has its own file handles, so two work areas of one table conflict on locks
// exactly as two stations do. Outside a walk made in one go nothing is cached across operations:
// moving to a record reads it from the file, the record count is read from the header, and a lock
// re-reads the locked record, so a shared work area sees what others appended or changed. A work
// area belongs to one thread.
//
// Field writes (put, delete, recall) go to the file at once, unless a WorkArea::PutScope lasts:
// then they change the record buffer, and the record and its index entries are written once, at
// the commit (see PutScope). They do not take locks by themselves: callers lock what they write,
// as the sharing protocol asks.
//
// A walk made in one go (a listing, a report, a copy) may hold a WorkArea::WalkScope: while it
// lasts, forward skips take the active order's entries in blocks, and in natural order read the
// records in runs. The index files look at their change counters once for the scope rather than
// at every block or seek (a report that seeks each line's client reads no index header per line),
// and again whenever a page must come from the disk, which is then read under the lock, fresh
// (see idx::LockedIndex::holdLook). The walk thus sees the table as it was when it began or when
// the index last read from the disk, as if it had been made in that moment; a lock still reads
// its record again, and a write of the work area's own starts the blocks afresh. Each block
// begins after the last entry read, so the walk never returns to entries it passed and ends. It
// lists each record at the entry it meets it by, so one whose key another station changes during
// the walk is listed once, at its old key or its new one; one moved from ahead of the walk to
// behind it, which it would meet at neither, is listed where the walk stands when it sees the
// change. One another station is adding (its entry still the blank record's, its lock held) is
// passed over.
//
// A walk in an order keeps the records it read across walks, up to a bound (see KeptRecords):
// where each read of the table is a system call (a network share) it reads them in pages of
// records, else one by one, a long walk over a table within the bound sixteen pages at once
// either way (a table held exclusively and served from its mapping is read there, at no cost worth
// keeping). Each walk
// looks once at the table's change stamp, which every change of a record by a shared handle moves
// just before its write, under the record's write mark (lock or no lock; a walk that finds it
// moved reads that record after the write), and at its record count, and the records go when
// either moved, when an index read shows a change another handle made, at the work area's own
// writes, and a second after their read. A walk thus sees every change committed before it began
// (another program's, which moves no stamp, a second after it at the latest), and a record as it
// was when it was read.

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/tables/dbf_file.h"
#include "platform/tables/expression.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/memo_file.h"
#include "platform/tables/order.h"
#include "platform/tables/record_context.h"
#include "platform/tables/table_error.h"
#include "platform/tables/value.h"

namespace vt::tables {

// One tag to create: `index on <keyExpr> tag <name> [for <forExpr>] [unique]`.
struct TagRequest {
  std::string name;
  std::string keyExpr;
  std::string forExpr;
  bool unique = false;
};

struct OpenOptions {
  bool shared = true;
  bool readOnly = false;
  FileOpener* files = nullptr;  // nullptr: defaultFiles()
  // Attach the table's structural compound index when the table is marked as having one and the
  // file exists (a damaged one makes the open fail). Off only for code that rebuilds the index.
  bool structuralIndex = true;
  // The tags the program gives the table's own index: what a station that knew no tags of it
  // before writes when it finds the file left half-written by another station writing it anew.
  std::vector<TagRequest> ownTags = {};
  // The open stands on the first record (xBase's USE); without, at the end of the table, for a
  // caller that positions it itself and must not wait on that record (another station may be in
  // the middle of writing it).
  bool atTop = true;
};

// The index files of a change that spans the table and its indexes, marked as being changed (and
// locked) for its whole length; see LockedIndex::ChangeScope. Without finish() the marks stay.
class IndexChanges {
 public:
  // `holdPages`: their pages are written at the end (see LockedIndex::ChangeScope).
  explicit IndexChanges(const std::vector<IndexFile*>& files, bool holdPages = false);
  ~IndexChanges();
  IndexChanges(const IndexChanges&) = delete;
  IndexChanges& operator=(const IndexChanges&) = delete;
  void finish();
  // Whether `file` is among the files marked (until finish()).
  bool holds(const IndexFile* file) const;

 private:
  std::vector<std::unique_ptr<idx::LockedIndex::ChangeScope>> scopes_;
  std::vector<const IndexFile*> files_;
};

class MemosReadBeforehand;

class WorkArea final : public RecordContext {
 public:
  // Opens `file` (".DBF" is added when the name has no extension; letter case is matched in the
  // folder). The alias defaults to the file's name without extension. Positioned on the first
  // record. Throws TableError (FileNotFound, SharingViolation, CorruptHeader, ...).
  static std::unique_ptr<WorkArea> open(const std::filesystem::path& file, std::string alias = {},
                                        OpenOptions options = {});
  // Creates an empty table (Visual FoxPro layout, FPT memo when needed); replaces old files.
  static void create(const std::filesystem::path& file, const std::vector<FieldDef>& fields,
                     FileOpener& files = defaultFiles(), TableLayout layout = TableLayout::VisualFoxPro);
  // The table's path with ".DBF" added when `file` has no extension.
  static std::filesystem::path tablePath(const std::filesystem::path& file);

  ~WorkArea() override;
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  const std::string& alias() const { return alias_; }
  const std::filesystem::path& path() const { return table_->path(); }
  bool shared() const { return options_.shared; }
  bool readOnly() const { return options_.readOnly; }
  const std::vector<TagRequest>& ownTags() const { return options_.ownTags; }
  DbfFile& table() { return *table_; }

  // ---- structure ----
  // Field positions are 0-based (xBase's FieldGet(n) is position n - 1).
  size_t fieldCount() const { return table_->fields().size(); }
  const FieldInfo& field(int index) const;
  std::vector<FieldDef> structure() const;

  // ---- navigation ----
  // Skips forward in blocks while the scope lasts (see the top of this file). Scopes nest.
  class WalkScope {
   public:
    explicit WalkScope(WorkArea& area) : area_(area) {
      if (area_.walkScopes_++ == 0) area_.holdIndexLooks(true);
    }
    ~WalkScope() {
      if (--area_.walkScopes_ == 0) {
        area_.holdIndexLooks(false);
        area_.dropAhead();
      }
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    WorkArea& area_;
  };
  // A list's refresh (a seek and the rows after it) read as of one moment, as one query of a
  // database is: a walk in one go that looks at the table's header and the index files' change
  // counters when it begins, and again in unmoved() once the rows are read. Each record is read
  // whole as in any walk; unmoved() tells whether the rows together are the table as it stood at
  // one moment (no record written, no key changed in between), or must be read again.
  class Moment {
   public:
    explicit Moment(WorkArea& area);
    Moment(const Moment&) = delete;
    Moment& operator=(const Moment&) = delete;
    bool unmoved();

   private:
    WalkScope scope_;
    WorkArea& area_;
    uint64_t stamp_ = 0;
    uint32_t count_ = 0;
    uint64_t indexChanges_ = 0;
  };
  // Runs `read` (which positions the work area and reads its rows) as of one moment (see Moment),
  // again while something moved meanwhile. Beside a station that keeps writing, the last of a few
  // tries reads under the index's shared lock, which keeps every change of a key out.
  template <class F>
  void readAsOneMoment(F&& read) {
    constexpr int kTries = 4;
    for (int attempt = 1; attempt < kTries; ++attempt) {
      Moment moment(*this);
      read();
      if (moment.unmoved()) return;
    }
    const WalkScope inOneGo(*this);
    readUnderIndexLock([&] { read(); });
  }
  void goTop();
  void goBottom();
  // Goes to a record by number, deleted or not; a number outside the table gives EOF.
  void goTo(uint32_t recno);
  void skip(long n = 1);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  uint32_t recNo() const { return recno_; }
  uint32_t recCount();
  // Re-reads the current record from the file.
  void refresh();

  // ---- deleted records ----
  void setDeletedHidden(bool hidden) { deletedHidden_ = hidden; }
  bool deletedHidden() const { return deletedHidden_; }
  bool deleted() const;
  void deleteRecord();
  void recall();

  // ---- fields ----
  Value get(int index) const;
  Value get(std::string_view name) const;  // TableError(NoSuchField) when missing
  // The bytes the current record holds for the field, as stored: a number's own digits, a
  // currency's eight bytes. For a reader whose value must not pass through a double.
  std::string storedBytes(int index) const;
  void put(int index, const Value& value);
  void put(std::string_view name, const Value& value);

  // ---- buffered writes ----
  // While a scope lasts, put, delete and recall change the record buffer only (memo data are
  // written to the memo file at the put, as a new block no record refers to yet). The changes are
  // written at the commit: at the scope's end, at commit(), and before anything that leaves the
  // record, locks or unlocks, appends, reads an order or the table, or closes the work area. The
  // record is then written once (the bytes that changed: in one write when the record or the
  // table is held), and each order's entry moves once, and only when its key changed. On a table
  // open exclusively (or held in slices, see Batch) an append made in a scope enters its keys at
  // the commit, once, with the final values (the index files stay marked as being changed until
  // then, so a crash in between leaves them to be rebuilt). A put outside any scope is a commit of its own. Scopes nest; the
  // outermost one commits at its end (also when left by an exception; a failure then is dropped
  // in favour of the exception already on its way).
  class PutScope {
   public:
    explicit PutScope(WorkArea& area) : area_(area), exceptions_(std::uncaught_exceptions()) { ++area_.putScopes_; }
    ~PutScope() noexcept(false);
    PutScope(const PutScope&) = delete;
    PutScope& operator=(const PutScope&) = delete;

   private:
    WorkArea& area_;
    int exceptions_;
  };
  // Writes the changes the record buffer holds and the file does not (see PutScope).
  void commit();
  // Whether the record buffer holds changes not yet written.
  bool uncommitted() const { return pending_; }
  // Forgets the changes the record buffer holds and the file does not, so that a run of puts that
  // failed part way writes none of them (memo data already written stay in blocks no record refers
  // to). A record appended in the scope on a table held exclusively is kept as it was appended.
  void discard();

  // A run of many changes to a table open exclusively: while the batch lasts, the index files are
  // marked as being changed once, at its first change, and the mark is cleared at its end,
  // instead of once for every record; and the writes of the table and its memo file are held in
  // memory and written at the end (or whenever they grow large) in a few large writes, before
  // the marks are cleared (see DbfFile::holdWrites). A change that fails leaves the mark for the
  // next open to rebuild the indexes, as a single change does. A crash before the end leaves the
  // files as the last of those writes left them, with the marks: the batch's latest records may
  // be missing, and the next open rebuilds the indexes from the records there are.
  //
  // On a shared table whose file lock the work area holds (no other handle may write it), the
  // batch does the same in slices: a slice ends after kSliceChanges changes or kSliceTime,
  // whichever comes first, at the start of the next change; its end writes what it held (the
  // header, with the record count and a new change stamp, last) and clears the marks. Other
  // handles meanwhile read the table as the last slice left it, and a look-up in an index waits
  // for the slice to end (the mark holds the index's lock; a slice's end lets the handles waiting
  // for it in before the next slice takes the lock again), so they wait one slice, or two when they
  // came just as one ended, and never see a slice in part. Releasing the file lock ends the slice and the holding. On a
  // shared table without the file lock the batch changes nothing.
  static constexpr int kSliceChanges = 1000;
  static constexpr std::chrono::milliseconds kSliceTime{100};
  class Batch {
   public:
    explicit Batch(WorkArea& area);
    // Ends the batch: writes what it holds and clears the marks (unless a change of the batch
    // failed). TableError when a write fails: the marks then stay, and the next access repairs
    // the index files as after any unfinished change.
    void finish();
    // Ends the batch as finish() does, unless that was done; a failure is dropped (a caller
    // that must know of it calls finish()).
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    WorkArea& area_;
    bool done_ = false;
  };

  // ---- append ----
  // Appends a blank record and makes it current, locked. False when the table's header lock
  // could not be had within a short wait (another station appending): nothing was written.
  bool appendBlank();

  // ---- locks ----
  // Locks the current record / the given record. Unless multi-locks are on, a lock of another
  // record first releases the locks this work area holds. The locked record is re-read.
  bool rlock();
  bool rlock(uint32_t recno);
  bool flock();
  // What refuses a lock of this table now, as the error a caller raises or tells (LockFailed with
  // its HeldLock): for record `recno`, the table's file lock when another station holds that, else
  // the record's own lock; for 0 (flock, appendBlank) the table's lock. A caller that tries again
  // and again asks at each try: a station at work holds the table's lock for moments.
  TableError lockRefusal(uint32_t recno = 0);
  // Whether another station holds the table's file lock now, which refuses every record's lock: a
  // station at work holds it for moments, one stopped in the middle of a save throughout.
  bool tableLockedElsewhere();
  void unlock();               // every lock of this work area
  void unlock(uint32_t recno);
  bool isLocked(uint32_t recno) const;
  bool fileLocked() const { return fileLocked_; }
  void setMultiLocks(bool on) { multiLocks_ = on; }
  std::vector<uint32_t> lockedRecords() const { return {locks_.begin(), locks_.end()}; }

  // ---- index orders ----
  // Attaching a file that is attached already (the same file on disk) puts the new handle in
  // the old one's place, so every change is kept once.
  void addIndex(std::unique_ptr<IndexFile> index);
  void clearIndexes();
  // Sets the attached index files aside as damaged (`damage`: the engine's words for it): the
  // table is read and written without them from now on, in natural order. An order asked for
  // since (by number or tag name) is taken as asked (orderNumber() tells it, so that code which
  // puts an order back does so without a word), and the next step that would read in it (top,
  // bottom, skip, seek, key walk) raises the damage again as a CorruptIndexError, as does a seek
  // without an order; order 0 reads on in natural order. What a station does with an index
  // damaged under it while it runs: its table goes on, and the index waits to be built anew.
  //
  // A record written from now on gets no entries, so no other handle may go on trusting those
  // files: they are marked damaged first (cdx::CdxFile::markDamaged: the files set aside and the
  // table's own compound index), and every handle that reads them next sets them aside alike. True
  // when every one of them carries the mark. Where one cannot be marked (another program's index
  // kind, a file this station may not write, a lock not had), this work area writes nothing from
  // now on: each write raises the damage. A read-only work area marks nothing.
  bool setIndexesAside(const std::string& damage);
  // Whether index files were set aside as damaged (until an index is attached again).
  bool indexesAside() const { return !asideDamage_.empty(); }
  size_t orderCount() const;
  // Sets the header's structural-index mark when the table's own compound index (the file named
  // like the table) is attached and the mark is clear; a build or rebuild of that index calls it, so
  // every other program that opens the table finds the index too. Nothing on a read-only handle.
  void markStructuralIndex();
  // 1-based over all attached index files in the order they were added.
  IndexOrder* order(size_t n);
  // The orders of attached index files this table cannot use, each as "TAG: reason" (see
  // IndexFile::leftOut).
  std::vector<std::string> leftOutOrders() const;
  // Writes every attached index file anew from the table (see IndexFile::rewriteFromTable): an
  // index found not to fit the table. False when one of them could not be rewritten.
  bool rebuildIndexesFromTable();
  // The same for index files that carry the mark of a change another handle did not finish.
  // Look-ups and changes that meet such a mark do this once by themselves and go on.
  bool repairMarkedIndexes();
  // 0 selects natural order. TableError(NoSuchField) for an unknown number or tag name.
  void setOrder(size_t n);
  void setOrder(std::string_view tagName);
  size_t orderNumber() const { return activeOrder_ != 0 ? activeOrder_ : orderAside_; }
  IndexOrder* activeOrder();
  // Seeks `key` in the active order; soft seek stays on the next key when there is no match,
  // otherwise a miss goes to EOF. TableError(NoSuchField) without an active order. The record a
  // found key leads to must carry it: one that does not shows an index that no longer fits its
  // table (another dBase program packed the table and appended while no station ran, and the index
  // kept as many entries as records, each entry after the first record removed leading to the
  // record after its own). That is judged again under the index's shared lock, where no station
  // is in the middle of changing a record and its entries; found so again, the index is written
  // anew from the table (rebuildIndexesFromTable, as a start writes an index that does not fit)
  // and the seek made again. Where it cannot be written here the damage is raised
  // (idx::CorruptIndexError) for the caller to set aside as any other. Another record is never
  // taken for the one sought.
  bool seek(const Value& key, bool soft = false, bool last = false);
  bool found() const { return found_; }
  // The active order's entries from where a seek of `from` lands (every entry when `from` is NIL),
  // read from the index alone, for a walk that needs only what the keys hold (see
  // IndexOrder::walkKeys): records hidden as deleted are among them, and the work area stays on
  // its record. TableError(NoSuchField) without an active order.
  void walkKeys(const Value& from, const IndexOrder::KeyVisit& visit);

  // ---- locate ----
  bool locate(const Expression& condition);
  bool locate(std::string_view condition) { return locate(Expression::parse(condition)); }
  bool continueLocate();

  // ---- whole-table operations ----
  // Removes every deleted record (exclusive use only). Memos of the records kept are carried
  // into a fresh memo file, in record order; attached indexes are rebuilt. A table without
  // deleted records gets a fresh memo file too when its memo file holds blocks no record uses any
  // more, or memos out of record order; otherwise it is not copied.
  void pack();
  // Removes every record (exclusive use only).
  void zap();
  // Copies the visible records for which `condition` holds, in the current order, into a new
  // table of the same structure; returns how many. Keeps the current position.
  uint32_t copyTo(const std::filesystem::path& file, const Expression& condition = {});
  // The same with a condition of the caller's own, asked once for every record examined, on this
  // work area positioned on it (a job's progress tick can ride along, as the maintenance runs'
  // counters do).
  using RecordTest = std::function<bool(WorkArea& record)>;
  uint32_t copyTo(const std::filesystem::path& file, const RecordTest& condition);
  // A memo of a record being copied that cannot be read, also when read again (TableErrc::
  // CorruptMemo: its block lies past the memo file's end, its length runs past it): where a copy
  // is given this, the record is copied with that memo empty and the handler told, on the work
  // area the record is read through, with the field's position and the error (it may throw to end
  // the copy); without it the error ends the copy. A memo the condition reads is the condition's.
  using UnreadableMemo = std::function<void(WorkArea& record, int field, const TableError& error)>;
  uint32_t copyTo(const std::filesystem::path& file, const RecordTest& condition, const UnreadableMemo& unreadable);
  // The fields a copy takes: the named ones, in this order and with this table's definitions (every
  // field when none are named); and, when `recordNumberField` is named, one more numeric field
  // after them holding each record's number in this table, so a sorted or filtered copy can lead
  // back to its source record. TableError(NoSuchField) for a name the table lacks.
  struct CopyFields {
    std::vector<std::string> names;
    std::string recordNumberField;
  };
  uint32_t copyTo(const std::filesystem::path& file, const CopyFields& fields, const RecordTest& condition,
                  TableLayout layout = TableLayout::VisualFoxPro, const UnreadableMemo& unreadable = {});
  // Appends the records of another table for which `condition` (evaluated on that table's
  // record) holds, field by field by name; returns how many. A memo of that table that cannot be
  // read is for `unreadable` as in copyTo.
  uint32_t appendFrom(const std::filesystem::path& file, const Expression& condition = {});
  uint32_t appendFrom(const std::filesystem::path& file, const RecordTest& condition,
                      const UnreadableMemo& unreadable = {});
  void copyStructure(const std::filesystem::path& file);

  // ---- RecordContext ----
  int fieldIndex(std::string_view name) const override { return table_->fieldIndex(name); }
  Value fieldValue(int index) const override { return get(index); }
  bool isDeleted() const override { return deleted(); }
  uint32_t recordNumber() const override { return recno_; }
  const void* layoutKey() const override { return &table_->fields(); }

 private:
  WorkArea(std::unique_ptr<DbfFile> table, std::string alias, OpenOptions options);
  // Reads record `recno` into the buffer and makes it current.
  void load(uint32_t recno);
  void setEof();
  bool visible() const { return !(deletedHidden_ && deleted()); }
  void requireWritable() const;
  void requireRecord() const;
  void requireExclusive(const char* what) const;
  void writeCurrent(uint32_t offset, size_t length);
  // Writes a change of the current record (`updated` is the record as it will be; `write` puts
  // the changed bytes into the file) and moves its index entries.
  template <class F>
  void changeRecord(std::string updated, F&& write);
  void setDeletedMark(char mark);
  std::vector<IndexFile*> indexFiles() const;
  void rebuildIndexes();
  uint32_t copyRecords(const std::filesystem::path& target, const RecordTest& condition,
                       const std::string& recordNumberField, const UnreadableMemo& unreadable);
  uint32_t appendFromWith(const std::filesystem::path& file, const Expression* expression, const RecordTest* test,
                          const UnreadableMemo& unreadable);
  // A field's value for a copy: a memo that cannot be read is told to `unreadable`, where given,
  // and copied empty.
  Value copiedValue(int field, const UnreadableMemo& unreadable);
  // Appends a record under the header lock, makes it current and tells the indexes; false
  // when the header lock could not be had. `lockNew` leaves the new record locked.
  bool appendRecord(const std::string& record, bool lockNew);
  // The first half of appendRecord: the record added under the header lock and made current, the
  // index files marked (in `marks`) but without the record's entries; false when the header lock
  // could not be had.
  bool addRecord(const std::string& record, bool lockNew, std::unique_ptr<IndexChanges>& marks);
  // The second half: enters the current record's entries and clears the marks.
  void enterKeys(std::unique_ptr<IndexChanges> marks);
  // A record just appended whose entries could not be entered is taken out of the table again
  // while it is still the last one; false when it is not (it is then kept).
  bool takeBackAppended(uint32_t recno);
  // The commit of a record appended in a put scope: written as `updated`, its keys entered.
  void commitAppended(std::string updated);
  // Writes the bytes of `updated` that differ from the record buffer (the record as stored).
  void writeChanged(const std::string& updated);
  // Whether no other handle may write the current record (it is locked, or the table is held).
  bool recordHeld() const;
  // A batch's marks are given up (a change failed): they stay for the next open to repair.
  void abandonBatch();
  // Opens the batch's marks before its first change.
  void beginBatchChange();
  // Before a change on a shared table held in slices: ends the slice when it is due.
  void sliceIfDue();
  // Writes what the slice held and clears its marks; the batch goes on holding.
  void endSlice();
  // The end of the outermost batch (see Batch::finish).
  void endBatch();
  void skipForward();
  void skipBackward();
  void goTopOnce();
  void goBottomOnce();
  void skipOnce(long n);
  bool seekOnce(const Value& key, bool soft, bool last);
  // Runs `f`; when it met an index left half-changed by another handle, repairs that index and
  // runs it once more.
  template <class F>
  auto repairingIndexes(F&& f) -> decltype(f());
  std::unique_ptr<IndexChanges> markIndexes(const std::vector<IndexFile*>& files, bool holdPages = false);
  // The sum of the attached files' order generations (see IndexFile::orderGeneration).
  uint64_t orderGenerations() const;
  // Whether record `recno`, met in order `o` through the entry of `key`, is one another station
  // is adding: the entry has a blank record's key and another handle holds the record's lock, or
  // the whole table's while the record is one added since the walk began.
  bool beingAdded(IndexOrder& o, const std::string* key, uint32_t recno);
  // Loads the first visible record from `r` on in the order's direction; 0 when there is none.
  // `landing`: the walk starts at the entry a seek landed on, whose record is taken even when its
  // key has moved on, so that the seeker sees an index that no longer fits its table.
  uint32_t walkOrder(IndexOrder& o, uint32_t r, bool forward, bool landing = false);
  // Within a walk scope: begins a walk in the active order at the current record.
  void beginWalk(IndexOrder& o);
  // Within a walk scope: reads the block of the active order's entries after the last one the walk
  // read; false at the end of the order. When the block shows another handle's change, looks over
  // the entries the walk has passed for records it has yet to list (see passedOver).
  bool readAhead(IndexOrder& o);
  // Finds the records whose entries lie between where the walk began and where it stands, that it
  // has not listed and that the table counted when the walk began: records another station moved
  // behind the walk after it passed their new place and before it reached their old one. They are
  // listed next, where the walk stands, rather than left out.
  void passedOver(IndexOrder& o);
  // On a mapped table: asks for the records of the block read ahead to be brought to the processor.
  void prefetchAhead();
  // Within a walk scope: loads record `recno` (one the header counts) from the run read ahead.
  void loadAhead(uint32_t recno);
  // Within a walk scope in an order: loads record `recno` (one the header counts) from the records
  // kept of a shared table (see KeptRecords), reading it there when they lack it.
  void loadVisited(uint32_t recno);
  // Loads a record met in an order: from the kept pages within a walk scope.
  // Lets each index file look at its change counter once for the walk scope (see
  // idx::LockedIndex::holdLook).
  void holdIndexLooks(bool on);
  // Runs `read` holding the shared lock of every index file of the work area.
  void readUnderIndexLock(const std::function<void()>& read, size_t from = 0);
  void loadInOrder(uint32_t recno) { walkScopes_ > 0 ? loadVisited(recno) : loadStep(recno); }
  // Loads a record a step (outside a walk scope) meets: from the pages kept of a table read with
  // a system call a read, under a look at its header.
  void loadStep(uint32_t recno);
  // One step of a skip outside a walk scope, in an order of a shared table read with a system call
  // a read: the table's header is looked at once, first, and the step's index reads and record
  // loads go under that look (see idx::LockedIndex::stepUnder).
  class StepLook {
   public:
    explicit StepLook(WorkArea& area);
    ~StepLook();
    StepLook(const StepLook&) = delete;
    StepLook& operator=(const StepLook&) = delete;

   private:
    WorkArea& area_;
    bool on_ = false;
  };
  // The header look of the step under way (see StepLook).
  bool stepLooked_ = false;
  DbfFile::HeaderLook stepLook_;
  // The index changes this work area's index files found made by other handles, all told.
  uint64_t indexChangesSeen() const;
  // Forgets what the walk scope read ahead (the kept pages stay, for the next scope to look at).
  void dropAhead();
  // Forgets the kept pages too: the work area's own change, which the pages may not hold.
  void dropRead();
  // Tests the records from the current one on until one meets the locate condition.
  bool locateFromHere();
  // LOCATE and CONTINUE in natural order: the records from `from` on, in one pass of large reads
  // (see LocatePass in work_area_p.h).
  bool locateInNaturalOrder(uint32_t from);
  // Tests again the records of the pass's stretch from `from` on that changed since they were
  // listed, adding those that now meet the condition.
  void testListedAgain(uint32_t from);
  struct LocatePass;
  std::unique_ptr<LocatePass> locatePass_;

  std::unique_ptr<DbfFile> table_;
  std::string alias_;
  OpenOptions options_;
  // Mutable: a field read that met a memo another station was writing reads the record again.
  mutable std::string record_;
  // Where a walk in one go found the current record among the kept ones, its bytes are read there
  // rather than copied (`record_` is then out of date): a list reads a few fields of each record,
  // a copy would bring every line of it to the processor. A change, or anything that lets kept
  // records go, copies it to `record_` first (see own).
  mutable const char* viewed_ = nullptr;
  std::string_view rec() const { return viewed_ ? std::string_view(viewed_, table_->recordSize()) : std::string_view(record_); }
  std::string& own() const {
    if (viewed_) {
      record_.assign(viewed_, table_->recordSize());
      viewed_ = nullptr;
    }
    return record_;
  }
  std::string blank_;
  uint32_t recno_ = 0;
  // The record count last read from the header. A shared table never shrinks (pack and zap need
  // it exclusively), so records up to this count exist; beyond it the header is read again.
  uint32_t knownCount_ = 0;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
  bool deletedHidden_ = false;
  bool multiLocks_ = false;
  bool fileLocked_ = false;
  std::set<uint32_t> locks_;
  std::vector<std::unique_ptr<IndexFile>> indexes_;
  size_t activeOrder_ = 0;
  // The damage the index files were set aside for (empty: none were), and the order asked for
  // since (0: natural order).
  std::string asideDamage_;
  size_t orderAside_ = 0;
  // The files set aside could not all be marked damaged: no record is written.
  bool asideUnmarked_ = false;
  // Raises the damage the index files were set aside for, when they were.
  void raiseAsideDamage() const;
  // Raises it when an order was asked for since: a step in that order cannot be made.
  void refuseAsideOrder() const {
    if (orderAside_ != 0) raiseAsideDamage();
  }
  Expression locateCondition_;
  // What a walk scope read ahead: a block of the active order's entries and a run of records. The
  // walk in order `keysOrder_` listed record `walkAt_` last (0: no walk under way); the block holds
  // the entries after the entry (`walkKey_`, `walkRecno_`), and the walk stands on the entry before
  // `keyAt_` in it (on that one when `keyAt_` is 0). It began after the entry (`fromKey_`,
  // `fromRecno_`), before every entry when `fromTop_`, with `walkCount_` records in the table.
  int walkScopes_ = 0;
  idx::KeyBlock keysAhead_;
  size_t keyAt_ = 0;
  size_t keysOrder_ = 0;
  uint32_t walkAt_ = 0;
  std::string walkKey_;
  uint32_t walkRecno_ = 0;
  std::string fromKey_;
  uint32_t fromRecno_ = 0;
  bool fromTop_ = false;
  uint32_t walkCount_ = 0;
  // The record a go to the top landed on within a walk scope (0: none since): a walk from there
  // began before every entry.
  uint32_t topAt_ = 0;
  size_t topOrder_ = 0;
  // Records found moved behind the walk (see passedOver), each with the key of its entry, listed
  // before the walk goes on; and the index changes seen when the walk last looked for them.
  std::vector<idx::KeyEntry> behind_;
  uint64_t lookedBehindAt_ = 0;
  // The records a walk in one go listed (or passed over as hidden) since it began, and the count
  // of other handles' index changes seen then (see skipForward).
  class Listed {
   public:
    void begin(uint32_t first, uint64_t changes) {
      order_.assign(1, first);
      if (inSet_ > 0) set_.clear();
      inSet_ = 0;
      changes_ = changes;
    }
    bool changedSince(uint64_t changes) const { return changes != changes_; }
    void add(uint32_t recno) { order_.push_back(recno); }
    // Looked up only once a change was seen, so the walks that see none keep no set.
    bool has(uint32_t recno) {
      for (; inSet_ < order_.size(); ++inSet_) set_.insert(order_[inSet_]);
      return set_.count(recno) > 0;
    }

   private:
    std::vector<uint32_t> order_;
    std::unordered_set<uint32_t> set_;
    size_t inSet_ = 0;
    uint64_t changes_ = 0;
  };
  Listed listed_;
  std::vector<uint64_t> aheadOffsets_;
  std::string runAhead_;
  uint32_t runFirst_ = 0;
  uint32_t runCount_ = 0;
  // The current record came from the run: its memos are read in runs too.
  mutable bool fromRun_ = false;
  mutable std::unique_ptr<MemoReadAhead> memosAhead_;
  // Where the memo file is not mapped and the walk's memos lie scattered: those of a stretch of
  // records read beforehand in the order they lie (see MemosReadBeforehand).
  mutable std::unique_ptr<MemosReadBeforehand> memosBefore_;
  // The memo a walk in one go reads of the current record, by its place in the memo file.
  void readMemoInWalk(int index, std::string& text, uint32_t& type) const;
  // Walks in an order: the records of the table they read, the change stamp the scope found
  // (looked at once per scope) and the records the walk visited so far.
  std::unique_ptr<KeptRecords> kept_;
  uint64_t keptStamp_ = 0;
  KeptRecords::Clock::time_point keptAt_;
  bool keptLooked_ = false;
  uint32_t visitedAhead_ = 0;
  // The parts of a record the walks read, as KeptRecords::spansOf gives them: those the last walk
  // read (the deleted mark at least) and this one's so far. A walk asks for these parts of its
  // next records ahead.
  uint64_t spansWanted_ = 1;
  mutable uint64_t spansRead_ = 0;
  // Buffered writes (see PutScope): `stored_` is the record as the file holds it while `pending_`.
  int putScopes_ = 0;
  bool pending_ = false;
  std::string stored_;
  // The current record was appended in a put scope; `appendMarks_` keeps the index files marked
  // until its keys are entered at the commit.
  bool appendPending_ = false;
  std::unique_ptr<IndexChanges> appendMarks_;
  int batches_ = 0;
  std::unique_ptr<IndexChanges> batchMarks_;
  // A batch on a shared table held by the file lock: it writes in slices (see Batch).
  bool slicing_ = false;
  int sliceChanges_ = 0;
  std::chrono::steady_clock::time_point sliceStart_;
};

// Releases every lock of a work area when the scope ends, also when a write throws.
struct UnlockAtEnd {
  WorkArea& area;
  ~UnlockAtEnd() { area.unlock(); }
};

// Shows a work area's deleted records while the scope lasts.
struct ShowDeleted {
  WorkArea& area;
  bool was;
  explicit ShowDeleted(WorkArea& a) : area(a), was(a.deletedHidden()) { area.setDeletedHidden(false); }
  ~ShowDeleted() { area.setDeletedHidden(was); }
};

}  // namespace vt::tables
