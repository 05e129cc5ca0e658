// A work area's open, navigation (natural and index order, walks made in one go) and field
// reads. Its locks and orders are in work_area_orders.cpp, LOCATE in work_area_locate.cpp, the
// change path in work_area_change.cpp and the whole-table operations in work_area_ops.cpp.

#include <algorithm>

#include "platform/tables/cdx_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area_p.h"

namespace vt::tables {

namespace fs = std::filesystem;

fs::path WorkArea::tablePath(const fs::path& file) {
  if (file.has_extension()) return file;
  fs::path p = file;
  p += ".DBF";
  return p;
}

std::unique_ptr<WorkArea> WorkArea::open(const fs::path& file, std::string alias, OpenOptions options) {
  auto table = DbfFile::open(tablePath(file), OpenMode{options.shared, options.readOnly},
                             options.files ? *options.files : defaultFiles());
  if (alias.empty()) alias = file.stem().string();
  std::unique_ptr<WorkArea> area(new WorkArea(std::move(table), std::move(alias), options));
  if (options.structuralIndex) attachStructuralIndex(*area);
  if (options.atTop) area->goTop();
  else area->goTo(0);
  return area;
}

void WorkArea::create(const fs::path& file, const std::vector<FieldDef>& fields, FileOpener& files,
                      TableLayout layout) {
  DbfFile::create(tablePath(file), fields, kCodePageMark437, files, layout);
}

WorkArea::WorkArea(std::unique_ptr<DbfFile> table, std::string alias, OpenOptions options)
    : table_(std::move(table)), alias_(std::move(alias)), options_(options) {
  record_ = blank_ = table_->blankRecord();
}

WorkArea::~WorkArea() {
  try {
    commit();
  } catch (...) {
    // a close cannot report it; a failed change leaves its index marks for the next open
  }
  batchMarks_.reset();
  try {
    unlock();
  } catch (...) {
    // the handle closes below and takes its locks with it
  }
}

const FieldInfo& WorkArea::field(int index) const {
  if (index < 0 || size_t(index) >= fieldCount())
    throw TableError(TableErrc::NoSuchField, alias_ + ": field position " + std::to_string(index + 1));
  return table_->fields()[size_t(index)];
}

std::vector<FieldDef> WorkArea::structure() const {
  std::vector<FieldDef> out;
  for (const FieldInfo& f : table_->fields())
    if (f.type != '0') out.push_back(f);
  return out;
}

// ---- navigation ----

uint32_t WorkArea::recCount() { return knownCount_ = table_->recordCount(); }

void WorkArea::load(uint32_t recno) {
  table_->readRecord(recno, record_, isLocked(recno));
  viewed_ = nullptr;
  recno_ = recno;
  eof_ = false;
  fromRun_ = false;
}

void WorkArea::loadStep(uint32_t recno) {
  // Where every read is a system call (a network share), a step reads the page of records around
  // its record once and takes its neighbours from there while the table's change stamp stands
  // still and for a second at most, as a walk in one go keeps the records it read: one look at the
  // header a step instead of two reads of the record (see DbfFile::readRecordsWhole). A record
  // this handle holds locked, and every record of a table it holds or a mapping serves, is read
  // from the file.
  File& file = table_->file();
  if (!options_.shared || file.readsInPlace() || isLocked(recno)) return load(recno);
  if (!kept_)
    kept_ = std::make_unique<KeptRecords>(table_->headerSize(), table_->recordSize(), KeptRecords::Pieces::Pages,
                                          options_.shared);
  // Under a step's look at the header (see StepLook), the pages kept are taken as of that look
  // where the index files spared their looks too; an index file that looked after it may hold a
  // later change, and the record is then read as of a look after the index's, as a step that
  // looks at the index first reads it (see walkOrder).
  bool spared = stepLooked_;
  for (const auto& f : indexes_) spared = spared && !f->lockedFile().lookedInStep();
  const DbfFile::HeaderLook look = spared ? stepLook_ : table_->lookAtHeader();
  knownCount_ = look.count;
  own();
  kept_->readUnder({look.stamp, look.count, indexChangesSeen(), KeptRecords::Clock::now()});
  std::string_view bytes = kept_->find(recno);
  if (bytes.empty()) bytes = kept_->read(file, recno, knownCount_, false);
  if (bytes.empty()) return load(recno);
  record_.assign(bytes);
  recno_ = recno;
  eof_ = false;
  fromRun_ = false;
}

WorkArea::StepLook::StepLook(WorkArea& area) : area_(area) {
  if (area_.walkScopes_ > 0 || area_.stepLooked_ || !area_.options_.shared || !area_.activeOrder() ||
      area_.table_->file().readsInPlace())
    return;
  const DbfFile::HeaderLook look = area_.table_->lookAtHeader();
  area_.knownCount_ = look.count;
  area_.stepLook_ = look;
  area_.stepLooked_ = on_ = true;
  const idx::LockedIndex::TableLook seen{look.stamp, look.count};
  for (const auto& f : area_.indexes_) f->lockedFile().stepUnder(&seen);
}

WorkArea::StepLook::~StepLook() {
  if (!on_) return;
  area_.stepLooked_ = false;
  for (const auto& f : area_.indexes_) f->lockedFile().stepUnder(nullptr);
}

void WorkArea::setEof() {
  recno_ = recCount() + 1;
  record_ = blank_;
  viewed_ = nullptr;
  eof_ = true;
}

void WorkArea::refresh() {
  commit();
  if (!eof_) load(recno_);
}

uint32_t WorkArea::walkOrder(IndexOrder& o, uint32_t r, bool forward, bool landing) {
  // Within a walk scope a walk begins here: the forward skips read their blocks from this entry.
  if (walkScopes_ > 0) {
    walkAt_ = 0;
    topAt_ = 0;
  }
  for (bool first = landing; r != 0; first = false) {
    // An entry past the records the header counts (an inconsistent file) names no record.
    if (r <= knownCount_ || r <= recCount()) {
      loadInOrder(r);
      // A walk in one go takes each record at the entry it meets (see skipForward); a step on
      // its own passes over a record met through an entry it has left for a later one (a
      // station adding or changing it wrote the record and has yet to move the entry), which it
      // meets again where its key now is.
      if (visible() && (first || ((walkScopes_ > 0 || !o.movedOn(*this, forward)) && !beingAdded(o, o.keyAt(r), r))))
        return r;
    }
    r = forward ? o.next(r, *this) : o.prev(r, *this);
  }
  return 0;
}

bool WorkArea::beingAdded(IndexOrder& o, const std::string* key, uint32_t recno) {
  // A station appending a record enters its blank key and holds the record's lock until its
  // values are written and its entries moved; a record with a blank key nobody holds is one of
  // the table's own.
  if (!key || !o.blankKey(*key) || fileLocked_ || locks_.count(recno) > 0) return false;
  File& file = table_->file();
  const uint64_t lockAt = DbfFile::kLockBase - recno;
  if (!file.tryLock(lockAt, 1, false)) {
    // The record's own lock, or the whole table's. A station holding the table adds its records
    // at the end: one the table counted when this walk began (an old record whose key is blank)
    // is one of the table's own, and is listed whatever that station does meanwhile.
    const uint32_t counted = walkScopes_ > 0 ? (walkAt_ != 0 ? walkCount_ : knownCount_) : 0;
    const uint64_t fileLockOnly = DbfFile::kLockBase - DbfFile::kFileLockSize + 1;
    if (recno > counted || file.tryLock(fileLockOnly, 1, false)) {
      if (recno <= counted) file.unlock(fileLockOnly, 1);
      return true;
    }
  } else {
    file.unlock(lockAt, 1);
  }
  // Its station may have written it, and let it go, since the walk read it (from the file or a
  // kept page) while it was still blank. Then its entry has moved to its own key, where the walk
  // meets it (or, behind the walk, lists it as moved there): it is passed over here, at the front
  // of the order. A record that is blank still is listed here.
  load(recno);
  return !o.blankKey(o.keyOf(*this));
}

bool WorkArea::rebuildIndexesFromTable() {
  commit();
  bool all = true;
  for (auto& f : indexes_) all = f->rewriteFromTable(false) && all;
  return all;
}

bool WorkArea::repairMarkedIndexes() {
  if (indexes_.empty()) return false;
  bool all = true;
  for (auto& f : indexes_) all = f->rewriteFromTable(true) && all;
  return all;
}

void WorkArea::goTop() {
  refuseAsideOrder();
  commit();
  repairingIndexes([&] { goTopOnce(); });
}

void WorkArea::goBottom() {
  refuseAsideOrder();
  commit();
  repairingIndexes([&] { goBottomOnce(); });
}

void WorkArea::skip(long n) {
  refuseAsideOrder();
  commit();
  repairingIndexes([&] { skipOnce(n); });
}

bool WorkArea::seek(const Value& key, bool soft, bool last) {
  refuseAsideOrder();
  commit();
  // Whether the seek found a key and landed on a record that does not carry it.
  const auto astray = [&] {
    return repairingIndexes([&] { return seekOnce(key, soft, last); }) && !activeOrder()->matches(key, *this);
  };
  if (!astray()) return found_;
  // Judged again where no change of another station can fall between the entry and the record:
  // a station renaming that record just then moves both under the index's exclusive lock.
  auto* order = dynamic_cast<ExpressionOrder*>(activeOrder());
  if (!(order ? order->indexFile().lockedFile().readHeld(astray) : astray())) return found_;
  const std::string index = order ? order->indexFile().path().filename().string() : alias_;
  if (rebuildIndexesFromTable() && !astray()) {
    tableNotice(index + " did not fit its table (an entry led to a record without its key): written anew from it");
    return found_;
  }
  throw idx::CorruptIndexError("index file " + index + ": an entry leads to a record without its key");
}

void WorkArea::goTopOnce() {
  bof_ = false;
  if (IndexOrder* o = activeOrder()) {
    if (walkOrder(*o, o->first(), true) != 0) {
      if (walkScopes_ > 0) {  // a walk from here passes every entry before it
        topAt_ = recno_;
        topOrder_ = activeOrder_;
      }
      return;
    }
  } else {
    const uint32_t count = recCount();
    for (uint32_t r = 1; r <= count; ++r) {
      load(r);
      if (visible()) return;
    }
  }
  setEof();
  bof_ = true;
}

void WorkArea::goBottomOnce() {
  bof_ = false;
  if (IndexOrder* o = activeOrder()) {
    if (walkOrder(*o, o->last(), false) != 0) return;
  } else {
    for (uint32_t r = recCount(); r >= 1; --r) {
      load(r);
      if (visible()) return;
    }
  }
  setEof();
  bof_ = true;
}

void WorkArea::goTo(uint32_t recno) {
  commit();
  bof_ = false;
  topAt_ = 0;
  if (recno >= 1 && (recno <= knownCount_ || recno <= recCount())) {
    load(recno);
  } else {
    setEof();
  }
}

void WorkArea::skipForward() {
  if (eof_) return;
  if (IndexOrder* o = activeOrder()) {
    if (walkScopes_ == 0) {
      if (walkOrder(*o, o->next(recno_, *this), true) == 0) setEof();
      return;
    }
    // The walk takes each record at the entry it meets, so a record whose key another station
    // changed meanwhile is listed where the blocks read so far have it, at its old key or its new
    // one. Blocks read from the same state of the index hold one entry per record; once a block
    // shows another handle's change, an entry may be the new place of a record listed before,
    // and such a record is not listed again, while one moved behind the walk is found among the
    // entries passed (see passedOver). Each block begins after the last entry read, so the walk
    // never goes back and ends.
    if (keysOrder_ != activeOrder_ || walkAt_ != recno_ || walkAt_ == 0) beginWalk(*o);
    idx::KeyEntry moved;
    for (;;) {
      uint32_t r = 0;
      const std::string* key = nullptr;
      if (behind_.empty() && keyAt_ >= keysAhead_.size() && !readAhead(*o)) break;
      if (!behind_.empty()) {
        moved = std::move(behind_.back());
        behind_.pop_back();
        r = moved.recno;
        key = &moved.key;
      } else {
        r = keysAhead_[keyAt_].recno;
        key = &keysAhead_[keyAt_++].key;
      }
      if (r > knownCount_ && r > recCount()) continue;
      // The record is read even when it is passed over: the next block goes on after its entry.
      loadVisited(r);
      if (listed_.changedSince(indexChangesSeen()) && listed_.has(r)) continue;
      if (!visible()) {
        listed_.add(r);  // passed over for good: the look behind the walk leaves it alone
        continue;
      }
      if (!beingAdded(*o, key, r)) {
        listed_.add(r);
        walkAt_ = r;
        return;
      }
    }
    walkAt_ = 0;
    return setEof();
  }
  for (uint32_t r = recno_;;) {
    if (r + 1 > knownCount_) knownCount_ = table_->recordCount();
    r = r + 1 <= knownCount_ ? r + 1 : 0;
    if (r == 0) return setEof();
    if (walkScopes_ > 0)
      loadAhead(r);
    else
      loadStep(r);
    if (visible()) return;
  }
}

void WorkArea::beginWalk(IndexOrder& o) {
  // The walk begins at the entry the work area stands on: the one the last step landed on where
  // that was this record's, else where the record's key sorts now.
  const std::string* at = o.keyAt(recno_);
  fromKey_ = at ? *at : o.keyOf(*this);
  fromRecno_ = recno_;
  fromTop_ = topAt_ == recno_ && topOrder_ == activeOrder_;
  topAt_ = 0;
  walkKey_ = fromKey_;
  walkRecno_ = recno_;
  keysAhead_.clear();
  keyAt_ = 0;
  keysOrder_ = activeOrder_;
  walkAt_ = recno_;
  walkCount_ = knownCount_;
  behind_.clear();
  lookedBehindAt_ = indexChangesSeen();
  listed_.begin(recno_, lookedBehindAt_);
}

bool WorkArea::readAhead(IndexOrder& o) {
  // The blocks grow: a walk of a few steps (a list of twenty names) reads few entries, a long
  // one reads large blocks.
  constexpr size_t kFirstBlock = 24, kLargestBlock = 512;
  const size_t block = keysAhead_.empty() ? kFirstBlock : std::min(kLargestBlock, keysAhead_.size() * 2);
  if (keyAt_ > 0) {
    const idx::KeyEntry& last = keysAhead_[keyAt_ - 1];
    walkKey_.assign(last.key);
    walkRecno_ = last.recno;
  }
  keysAhead_.clear();
  keyAt_ = 0;
  o.entriesAfter(walkKey_, walkRecno_, block, keysAhead_);
  prefetchAhead();
  if (indexChangesSeen() != lookedBehindAt_) passedOver(o);
  return !keysAhead_.empty() || !behind_.empty();
}

void WorkArea::passedOver(IndexOrder& o) {
  lookedBehindAt_ = indexChangesSeen();
  // The entries from where the walk began up to the one it stands on, in blocks of their own (the
  // walk's block stays as it is).
  idx::KeyBlock passed;
  std::string key = fromTop_ ? std::string() : fromKey_;
  uint32_t recno = fromTop_ ? 0 : fromRecno_;
  for (bool more = true; more;) {
    passed.clear();
    more = o.entriesAfter(key, recno, 512, passed) == 512;
    for (const idx::KeyEntry& e : passed) {
      const int c = e.key.compare(walkKey_);
      if (c > 0 || (c == 0 && e.recno >= walkRecno_)) return;
      if (e.recno <= walkCount_ && !listed_.has(e.recno) &&
          std::none_of(behind_.begin(), behind_.end(), [&](const idx::KeyEntry& b) { return b.recno == e.recno; }))
        behind_.push_back(e);
    }
    if (more) {
      key = passed[passed.size() - 1].key;
      recno = passed[passed.size() - 1].recno;
    }
  }
}

void WorkArea::prefetchAhead() {
  // The records of a block lie scattered over the table: asked for together, their reads from
  // memory overlap instead of waiting one after the other.
  // Those kept from an earlier walk are asked for where they are kept.
  File& file = table_->file();
  if (!file.readsInPlace()) return;
  const uint64_t size = table_->recordSize();
  aheadOffsets_.clear();
  for (const idx::KeyEntry& e : keysAhead_)
    if (e.recno <= knownCount_ && !(kept_ && kept_->prefetch(e.recno, spansWanted_ | spansRead_)))
      aheadOffsets_.push_back(table_->headerSize() + uint64_t(e.recno - 1) * size);
  file.prefetch(aheadOffsets_.data(), aheadOffsets_.size(), size);
}

void WorkArea::loadAhead(uint32_t recno) {
  const uint32_t size = table_->recordSize();
  if (recno < runFirst_ || recno >= runFirst_ + runCount_) {
    constexpr size_t kRunBytes = size_t(64) << 10;
    const uint32_t n = std::min(uint32_t(std::max<size_t>(1, kRunBytes / size)), knownCount_ - recno + 1);
    runAhead_.resize(size_t(n) * size);
    const uint64_t at = table_->headerSize() + uint64_t(recno - 1) * size;
    runCount_ = 0;
    const size_t got = options_.shared ? DbfFile::readRecordsWhole(table_->file(), recno, at, runAhead_.data(),
                                                                   runAhead_.size(), size)
                                       : table_->file().readAt(at, runAhead_.data(), runAhead_.size());
    if (got != runAhead_.size()) return load(recno);
    runFirst_ = recno;
    runCount_ = n;
  }
  record_.assign(runAhead_, size_t(recno - runFirst_) * size, size);
  viewed_ = nullptr;
  recno_ = recno;
  eof_ = false;
  fromRun_ = true;
}

void WorkArea::loadVisited(uint32_t recno) {
  // A walk of a few steps (a list of twenty names) reads the records it shows (on a file read with
  // pread, their pages); a long one (a report, an export over the table in name order) meets most
  // pages of the table many times, and reads sixteen at once. They are as fresh as the scope's
  // look at the stamp and the index blocks beside them: another handle's change of a key moves
  // the index's change counter, which each block's read looks at, and then they are read anew.
  // A table held exclusively is read where its mapping serves it: nothing else writes it, so a
  // record costs a copy there.
  constexpr uint32_t kVisitsBeforeWidePieces = 256;
  File& file = table_->file();
  if (!options_.shared && file.readsInPlace()) return load(recno);
  if (!kept_)
    kept_ = std::make_unique<KeptRecords>(table_->headerSize(), table_->recordSize(),
                                          file.readsInPlace() ? KeptRecords::Pieces::Records : KeptRecords::Pieces::Pages,
                                          options_.shared);
  if (!keptLooked_) {
    keptLooked_ = true;
    // A table held exclusively changes through this work area alone, which drops its pages.
    if (options_.shared) {
      const DbfFile::HeaderLook look = table_->lookAtHeader();
      keptStamp_ = look.stamp;
      knownCount_ = look.count;
    }
    keptAt_ = KeptRecords::Clock::now();
  }
  // The current record may be one of the kept ones: it is copied out before any of them can go.
  const KeptRecords::Look look{keptStamp_, knownCount_, indexChangesSeen(), keptAt_};
  if (viewed_ && !kept_->keepsAllUnder(look)) own();
  kept_->readUnder(look);
  const bool wide = ++visitedAhead_ > kVisitsBeforeWidePieces;
  std::string_view bytes = kept_->find(recno);
  if (bytes.empty()) {
    own();
    bytes = kept_->read(file, recno, knownCount_, wide);
  }
  if (bytes.empty()) return load(recno);
  viewed_ = bytes.data();
  recno_ = recno;
  eof_ = false;
  fromRun_ = false;
}

uint64_t WorkArea::indexChangesSeen() const {
  uint64_t seen = 0;
  for (const auto& f : indexes_) seen += f->lockedFile().changesSeen();
  return seen;
}

WorkArea::Moment::Moment(WorkArea& area) : scope_(area), area_(area) {
  if (!area_.options_.shared) return;
  // The walk's one look at the header is this one, and each index file's counter is looked at
  // now rather than at the first read of the rows.
  const DbfFile::HeaderLook look = area_.table_->lookAtHeader();
  stamp_ = look.stamp;
  count_ = look.count;
  area_.keptLooked_ = true;
  area_.keptStamp_ = look.stamp;
  area_.knownCount_ = look.count;
  area_.keptAt_ = KeptRecords::Clock::now();
  for (const auto& f : area_.indexes_) f->lockedFile().read([] { return 0; });
  indexChanges_ = area_.indexChangesSeen();
}

bool WorkArea::Moment::unmoved() {
  if (!area_.options_.shared) return true;
  if (area_.indexChangesSeen() != indexChanges_) return false;
  for (const auto& f : area_.indexes_)
    if (f->lockedFile().changedSinceRead()) return false;
  const DbfFile::HeaderLook look = area_.table_->lookAtHeader();
  return look.stamp == stamp_ && look.count == count_;
}

void WorkArea::readUnderIndexLock(const std::function<void()>& read, size_t from) {
  if (from >= indexes_.size()) return read();
  indexes_[from]->lockedFile().readHeld([&] { readUnderIndexLock(read, from + 1); });
}

void WorkArea::holdIndexLooks(bool on) {
  for (const auto& f : indexes_) f->lockedFile().holdLook(on);
}

void WorkArea::dropAhead() {
  keysAhead_.clear();
  keyAt_ = 0;
  walkAt_ = 0;
  behind_.clear();
  runCount_ = 0;
  fromRun_ = false;
  // The memos read ahead stay after a walk that found what it looked for, for the CONTINUE that
  // goes on from there: a memo's blocks are not written again while another handle may read them
  // (a changed memo goes to new ones), and this work area's own change forgets them (dropRead).
  if (!found_) memosAhead_.reset();
  memosBefore_.reset();
  keptLooked_ = false;
  visitedAhead_ = 0;
  if (spansRead_ != 0) {
    spansWanted_ = spansRead_ | 1;
    spansRead_ = 0;
  }
}

void WorkArea::dropRead() {
  own();
  dropAhead();
  memosAhead_.reset();
  memosBefore_.reset();
  kept_.reset();
  locatePass_.reset();
}

void WorkArea::skipBackward() {
  if (eof_) {
    goBottom();
    return;
  }
  IndexOrder* o = activeOrder();
  uint32_t r = recno_;
  if (o) {
    r = walkOrder(*o, o->prev(r, *this), false);
  } else {
    for (r = r - 1; r != 0; --r) {
      load(r);
      if (visible()) break;
    }
  }
  if (r == 0) {
    // Before the first record: stay on the first visible one, flagged BOF.
    goTop();
    bof_ = true;
  }
}

void WorkArea::skipOnce(long n) {
  bof_ = false;
  if (n == 0) {
    refresh();
    return;
  }
  for (long i = 0; i < n; ++i) {
    const StepLook look(*this);
    skipForward();
    if (eof_) return;
  }
  for (long i = 0; i > n; --i) {
    const StepLook look(*this);
    skipBackward();
    if (bof_) return;
  }
}

// ---- fields ----

void WorkArea::requireWritable() const {
  if (options_.readOnly) throw TableError(TableErrc::ReadOnly, alias_ + " is open read-only");
  if (asideUnmarked_) raiseAsideDamage();
}

void WorkArea::requireRecord() const {
  if (eof_) throw TableError(TableErrc::NoRecord, alias_ + " is at end of file");
}

void WorkArea::requireExclusive(const char* what) const {
  if (options_.shared) throw TableError(TableErrc::ExclusiveRequired, std::string(what) + " needs " + alias_ + " open exclusively");
  requireWritable();
}

bool WorkArea::deleted() const { return !eof_ && !rec().empty() && rec()[0] == '*'; }

Value WorkArea::get(int index) const {
  if (index < 0 || size_t(index) >= fieldCount())
    throw TableError(TableErrc::NoSuchField, alias_ + ": field position " + std::to_string(index + 1));
  const FieldInfo& f = table_->fields()[size_t(index)];
  if (walkScopes_ > 0) spansRead_ |= KeptRecords::spansOf(f.offset, size_t(f.width));
  const char type = f.type;
  try {
    if (fromRun_ && !eof_ && table_->hasMemo() && (type == 'M' || type == 'G' || type == 'P')) {
      uint32_t memoType = kMemoTypeText;
      std::string text;
      readMemoInWalk(index, text, memoType);
      if (type == 'M' && memoType == kMemoTypeText) table_->codePage().toProgram(text);
      return Value(std::move(text));
    }
    return table_->decode(rec(), index);
  } catch (const TableError& e) {
    if (e.code() != TableErrc::CorruptMemo || !options_.shared || eof_ || pending_) throw;
  }
  // The record was kept or read while another station wrote it (or its memo, as another program
  // may do in place): it is read again, and its memo with it, before the memo is called damaged.
  table_->readRecord(recno_, record_);
  viewed_ = nullptr;
  fromRun_ = false;
  return table_->decode(record_, index);
}

void WorkArea::readMemoInWalk(int index, std::string& text, uint32_t& type) const {
  // A walk in natural order made in one go: the memos of the records of the run read ahead are
  // read ahead by their place in the memo file.
  if (!memosAhead_)
    memosAhead_ = std::make_unique<MemoReadAhead>(
        *table_->memo(), [this](const std::vector<int>& fields, size_t records, std::vector<uint32_t>& blocks) {
          const uint32_t size = table_->recordSize();
          for (uint32_t r = recno_; r >= runFirst_ && r < runFirst_ + runCount_ && records > 0; ++r) {
            const std::string_view ahead = std::string_view(runAhead_).substr(size_t(r - runFirst_) * size, size);
            if (deletedHidden_ && ahead[0] == '*') continue;
            --records;
            for (const int memoField : fields) blocks.push_back(table_->memoBlock(ahead, memoField));
          }
        });
  const uint32_t block = table_->memoBlock(rec(), index);
  // Where each read is a system call and the run's memos come fewer than eight a read (saved
  // again in any order), the memos of a stretch of records are read beforehand in the order they
  // lie, as a pack's copy reads them. Not for a table of more records than a pass in memo order
  // holds.
  constexpr uint64_t kReadsAtLeast = 64, kScattered = 8;
  if (block != 0 && !memosBefore_ && memosAhead_->reads() >= kReadsAtLeast &&
      memosAhead_->reads() * kScattered > memosAhead_->memosTaken() && !table_->memo()->file().readsInPlace() &&
      uint64_t(knownCount_) * table_->recordSize() <= SequentialScan::kMemoOrderBytes)
    memosBefore_ = std::make_unique<MemosReadBeforehand>(*table_, std::vector<int>{index}, !deletedHidden_,
                                                         memosAhead_->usualLength());
  if (memosBefore_ && block != 0) {
    const std::vector<int>& held = memosBefore_->fields();
    if (std::find(held.begin(), held.end(), index) == held.end()) {
      std::vector<int> fields = held;
      fields.push_back(index);
      memosBefore_ = std::make_unique<MemosReadBeforehand>(*table_, std::move(fields), !deletedHidden_,
                                                           memosAhead_->usualLength());
    }
    std::string_view data;
    if (memosBefore_->find(recno_, index, block, data, type)) {
      text.assign(data);
      return;
    }
  }
  memosAhead_->copy(block, index, text, &type);
}

std::string WorkArea::storedBytes(int index) const {
  if (index < 0 || size_t(index) >= fieldCount())
    throw TableError(TableErrc::NoSuchField, alias_ + ": field position " + std::to_string(index + 1));
  const FieldInfo& f = table_->fields()[size_t(index)];
  if (walkScopes_ > 0) spansRead_ |= KeptRecords::spansOf(f.offset, size_t(f.width));
  return std::string(rec().substr(f.offset, size_t(f.width)));
}

Value WorkArea::get(std::string_view name) const {
  int i = table_->fieldIndex(name);
  if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + "->" + std::string(name));
  return get(i);
}

}  // namespace vt::tables
