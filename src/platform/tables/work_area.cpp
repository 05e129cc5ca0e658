#include "platform/tables/work_area.h"

#include <chrono>
#include <thread>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/folder.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace fs = std::filesystem;

namespace {
// An append waits this long at most for another station's append to finish with the header.
constexpr int kHeaderLockTries = 100;
constexpr auto kHeaderLockPause = std::chrono::milliseconds(2);
}  // namespace

fs::path WorkArea::tablePath(const fs::path& file) {
  if (file.has_extension()) return file;
  fs::path p = file;
  p += ".DBF";
  return p;
}

std::unique_ptr<WorkArea> WorkArea::open(const fs::path& file, std::string alias, OpenOptions options) {
  auto table = DbfFile::open(tablePath(file), OpenMode{options.shared, options.readOnly},
                             options.files ? *options.files : realFiles());
  if (alias.empty()) alias = file.stem().string();
  std::unique_ptr<WorkArea> area(new WorkArea(std::move(table), std::move(alias), options));
  if (options.structuralIndex) attachStructuralIndex(*area);
  area->goTop();
  return area;
}

void WorkArea::create(const fs::path& file, const std::vector<FieldDef>& fields, FileOpener& files,
                      TableLayout layout) {
  DbfFile::create(tablePath(file), fields, kCodePageMark437, files, layout);
}

WorkArea::WorkArea(std::unique_ptr<DbfFile> table, std::string alias, OpenOptions options)
    : table_(std::move(table)), alias_(std::move(alias)), options_(options) {
  record_ = table_->blankRecord();
}

WorkArea::~WorkArea() {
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
  table_->readRecord(recno, record_);
  recno_ = recno;
  eof_ = false;
  fromRun_ = false;
}

void WorkArea::setEof() {
  recno_ = recCount() + 1;
  record_ = table_->blankRecord();
  eof_ = true;
}

void WorkArea::refresh() {
  if (!eof_) load(recno_);
}

uint32_t WorkArea::walkOrder(IndexOrder& o, uint32_t r, bool forward) {
  while (r != 0) {
    // An entry past the records the header counts (an inconsistent file) names no record.
    if (r <= knownCount_ || r <= recCount()) {
      load(r);
      if (visible()) return r;
    }
    r = forward ? o.next(r, *this) : o.prev(r, *this);
  }
  return 0;
}

template <class F>
auto WorkArea::repairingIndexes(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const idx::CorruptIndexError&) {
    if (!repairMarkedIndexes()) throw;
  }
  return f();
}

bool WorkArea::rebuildIndexesFromTable() {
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

std::unique_ptr<IndexChanges> WorkArea::markIndexes(const std::vector<IndexFile*>& files) {
  return repairingIndexes([&] { return std::make_unique<IndexChanges>(files); });
}

void WorkArea::goTop() {
  repairingIndexes([&] { goTopOnce(); });
}

void WorkArea::goBottom() {
  repairingIndexes([&] { goBottomOnce(); });
}

void WorkArea::skip(long n) {
  repairingIndexes([&] { skipOnce(n); });
}

bool WorkArea::seek(const Value& key, bool soft, bool last) {
  return repairingIndexes([&] { return seekOnce(key, soft, last); });
}

void WorkArea::goTopOnce() {
  bof_ = false;
  if (IndexOrder* o = activeOrder()) {
    if (walkOrder(*o, o->first(), true) != 0) return;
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
  bof_ = false;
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
    for (uint32_t r = nextAhead(*o, recno_); r != 0; r = nextAhead(*o, r)) {
      if (r <= knownCount_ || r <= recCount()) {
        load(r);
        if (visible()) return;
      }
    }
    return setEof();
  }
  for (uint32_t r = recno_;;) {
    if (r + 1 > knownCount_) knownCount_ = table_->recordCount();
    r = r + 1 <= knownCount_ ? r + 1 : 0;
    if (r == 0) return setEof();
    if (walkScopes_ > 0)
      loadAhead(r);
    else
      load(r);
    if (visible()) return;
  }
}

uint32_t WorkArea::nextAhead(IndexOrder& o, uint32_t from) {
  // The blocks grow: a walk of a few steps (a list of twenty names) reads few entries, a long
  // one reads large blocks.
  constexpr size_t kFirstBlock = 24, kLargestBlock = 512;
  if (keysOrder_ != activeOrder_ || keysAfter_ != from || keyAt_ >= keysAhead_.size()) {
    const bool goesOn = keysOrder_ == activeOrder_ && keysAfter_ == from && !keysAhead_.empty();
    const size_t block = goesOn ? std::min(kLargestBlock, keysAhead_.size() * 2) : kFirstBlock;
    keysAhead_.clear();
    keyAt_ = 0;
    keysOrder_ = activeOrder_;
    o.entriesAfter(from, *this, block, keysAhead_);
  }
  keysAfter_ = keyAt_ < keysAhead_.size() ? keysAhead_[keyAt_++].recno : 0;
  return keysAfter_;
}

void WorkArea::loadAhead(uint32_t recno) {
  const uint32_t size = table_->recordSize();
  if (recno < runFirst_ || recno >= runFirst_ + runCount_) {
    constexpr size_t kRunBytes = size_t(64) << 10;
    const uint32_t n = std::min(uint32_t(std::max<size_t>(1, kRunBytes / size)), knownCount_ - recno + 1);
    runAhead_.resize(size_t(n) * size);
    const uint64_t at = table_->headerSize() + uint64_t(recno - 1) * size;
    runCount_ = 0;
    if (table_->file().readAt(at, runAhead_.data(), runAhead_.size()) != runAhead_.size()) return load(recno);
    runFirst_ = recno;
    runCount_ = n;
  }
  record_.assign(runAhead_, size_t(recno - runFirst_) * size, size);
  recno_ = recno;
  eof_ = false;
  fromRun_ = true;
}

void WorkArea::dropAhead() {
  keysAhead_.clear();
  keyAt_ = 0;
  keysAfter_ = 0;
  runCount_ = 0;
  fromRun_ = false;
  memosAhead_.reset();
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
    skipForward();
    if (eof_) return;
  }
  for (long i = 0; i > n; --i) {
    skipBackward();
    if (bof_) return;
  }
}

// ---- fields ----

void WorkArea::requireWritable() const {
  if (options_.readOnly) throw TableError(TableErrc::ReadOnly, alias_ + " is open read-only");
}

void WorkArea::requireRecord() const {
  if (eof_) throw TableError(TableErrc::NoRecord, alias_ + " is at end of file");
}

void WorkArea::requireExclusive(const char* what) const {
  if (options_.shared) throw TableError(TableErrc::ExclusiveRequired, std::string(what) + " needs " + alias_ + " open exclusively");
  requireWritable();
}

bool WorkArea::deleted() const { return !eof_ && !record_.empty() && record_[0] == '*'; }

Value WorkArea::get(int index) const {
  if (index < 0 || size_t(index) >= fieldCount())
    throw TableError(TableErrc::NoSuchField, alias_ + ": field position " + std::to_string(index + 1));
  const char type = table_->fields()[size_t(index)].type;
  if (fromRun_ && !eof_ && table_->hasMemo() && (type == 'M' || type == 'G' || type == 'P')) {
    // A walk in natural order made in one go: the memos lie in record order too.
    if (!memosAhead_) memosAhead_ = std::make_unique<MemoReadAhead>(*table_->memo(), size_t(256) << 10);
    uint32_t memoType = kMemoTypeText;
    std::string text(memosAhead_->read(table_->memoBlock(record_, index), &memoType));
    if (type == 'M' && memoType == kMemoTypeText) table_->codePage().toProgram(text);
    return Value(std::move(text));
  }
  return table_->decode(record_, index);
}

Value WorkArea::get(std::string_view name) const {
  int i = table_->fieldIndex(name);
  if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + "->" + std::string(name));
  return get(i);
}

IndexChanges::IndexChanges(const std::vector<IndexFile*>& files) {
  for (IndexFile* f : files) scopes_.push_back(std::make_unique<idx::LockedIndex::ChangeScope>(f->lockedFile()));
}

IndexChanges::~IndexChanges() = default;

void IndexChanges::finish() {
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) (*it)->finish();
  scopes_.clear();
}

std::vector<IndexFile*> WorkArea::indexFiles() const {
  std::vector<IndexFile*> files;
  for (const auto& f : indexes_) files.push_back(f.get());
  return files;
}

template <class F>
void WorkArea::changeRecord(std::string updated, F&& write) {
  dropAhead();
  // The orders whose entries the change moves. Their index files are marked as being changed
  // before the record is written, so that a crash or a failed write between the record and its
  // entries leaves an index the next open rebuilds rather than one that silently disagrees.
  RawRecord after(*table_);
  after.set(recno_, updated);
  std::vector<IndexOrder*> changing;
  std::vector<IndexFile*> files;
  for (auto& f : indexes_) {
    bool moved = false;
    for (size_t i = 0; i < f->orderCount(); ++i)
      if (f->order(i).recordChanging(recno_, *this, after)) {
        changing.push_back(&f->order(i));
        moved = true;
      }
    if (moved) files.push_back(f.get());
  }
  if (changing.empty()) {
    write(updated);
    record_ = std::move(updated);
    return;
  }
  for (IndexOrder* o : changing) o->admit(recno_, after);  // a refusal writes nothing
  const std::unique_ptr<IndexChanges> marks = markIndexes(files);
  std::string before = record_;
  write(updated);
  record_ = std::move(updated);
  size_t moved = 0;
  try {
    for (; moved < changing.size(); ++moved) changing[moved]->recordChanged(recno_, *this);
  } catch (...) {
    // The entries could not follow: the record gets its old bytes back, so the caller's "failed"
    // is the truth, and the entries already moved go back too. The index files keep their marks
    // (the order that failed may be half-changed), so the next open rebuilds them.
    try {
      RawRecord old(*table_);
      old.set(recno_, before);
      table_->writeRecordPart(recno_, 0, before);
      record_ = std::move(before);
      for (size_t i = 0; i < moved; ++i)
        if (changing[i]->recordChanging(recno_, after, old)) changing[i]->recordChanged(recno_, old);
    } catch (...) {
    }
    throw;
  }
  marks->finish();
}

void WorkArea::put(int index, const Value& value) {
  const FieldInfo& f = field(index);
  requireWritable();
  requireRecord();
  std::string updated = record_;
  table_->encode(updated, index, value);  // may write memo data; throws before touching the record
  changeRecord(std::move(updated), [&](const std::string& u) {
    table_->writeRecordPart(recno_, f.offset, std::string_view(u).substr(f.offset, size_t(f.width)));
    if (f.varLengthBit >= 0)  // a varchar's length bit lives in _NullFlags
      for (const FieldInfo& flags : table_->fields())
        if (flags.type == '0')
          table_->writeRecordPart(recno_, flags.offset, std::string_view(u).substr(flags.offset, size_t(flags.width)));
  });
}

void WorkArea::put(std::string_view name, const Value& value) {
  int i = table_->fieldIndex(name);
  if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + "->" + std::string(name));
  put(i, value);
}

void WorkArea::setDeletedMark(char mark) {
  requireWritable();
  requireRecord();
  std::string updated = record_;
  updated[0] = mark;
  changeRecord(std::move(updated), [&](const std::string&) { table_->writeRecordPart(recno_, 0, std::string(1, mark)); });
}

void WorkArea::deleteRecord() { setDeletedMark('*'); }

void WorkArea::recall() { setDeletedMark(' '); }

// ---- append ----

bool WorkArea::appendBlank() {
  requireWritable();
  return appendRecord(table_->blankRecord(), true);
}

bool WorkArea::appendRecord(const std::string& record, bool lockNew) {
  dropAhead();
  bool headerLocked = false;
  for (int i = 0; i < kHeaderLockTries && !headerLocked; ++i) {
    headerLocked = table_->lockHeader();
    if (!headerLocked) std::this_thread::sleep_for(kHeaderLockPause);
  }
  if (!headerLocked) return false;
  uint32_t recno = 0;
  std::unique_ptr<IndexChanges> marks;
  try {
    if (!indexes_.empty()) {
      RawRecord fresh(*table_);
      fresh.set(table_->recordCount() + 1, record);
      for (auto& f : indexes_)
        for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).admit(fresh.recordNumber(), fresh);
    }
    // The indexes are marked before the record is added (see changeRecord).
    if (!indexes_.empty()) marks = markIndexes(indexFiles());
    recno = table_->appendRecord(record);
    // The new record is locked before the header is released, so no other station can take it
    // between the two.
    if (lockNew && options_.shared && !fileLocked_) {
      if (!multiLocks_) {
        for (uint32_t r : locks_) table_->unlockRecord(r);
        locks_.clear();
      }
      if (table_->lockRecord(recno)) locks_.insert(recno);
    }
  } catch (...) {
    table_->unlockHeader();
    throw;
  }
  table_->unlockHeader();
  bof_ = false;
  load(recno);
  try {
    for (auto& f : indexes_)
      for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).recordAppended(recno, *this);
  } catch (...) {
    // The new record cannot be found through its indexes: it is marked deleted, so no read shows a
    // record the caller was told was not added, and the index files keep their marks for the next
    // open to rebuild them.
    try {
      table_->writeRecordPart(recno, 0, "*");
      load(recno);
    } catch (...) {
    }
    throw;
  }
  if (marks) marks->finish();
  return true;
}

// ---- locks ----

bool WorkArea::rlock() {
  if (eof_) return false;
  return rlock(recno_);
}

bool WorkArea::rlock(uint32_t recno) {
  if (recno == 0 || (recno > knownCount_ && recno > recCount())) return false;
  if (fileLocked_ || locks_.count(recno)) {
    if (recno == recno_ && !eof_) refresh();
    return true;
  }
  if (!multiLocks_) {
    for (uint32_t r : locks_) table_->unlockRecord(r);
    locks_.clear();
  }
  if (!table_->lockRecord(recno)) return false;
  locks_.insert(recno);
  if (recno == recno_ && !eof_) refresh();
  return true;
}

bool WorkArea::flock() {
  if (fileLocked_) return true;
  if (!table_->lockFile()) return false;
  fileLocked_ = true;
  locks_.clear();  // the file lock covers every record lock
  refresh();
  return true;
}

void WorkArea::unlock() {
  if (fileLocked_) {
    table_->unlockFile();
    fileLocked_ = false;
  }
  for (uint32_t r : locks_) table_->unlockRecord(r);
  locks_.clear();
}

void WorkArea::unlock(uint32_t recno) {
  if (locks_.erase(recno)) table_->unlockRecord(recno);
}

bool WorkArea::isLocked(uint32_t recno) const { return fileLocked_ || locks_.count(recno) > 0; }

// ---- orders ----

void WorkArea::addIndex(std::unique_ptr<IndexFile> index) {
  for (auto& attached : indexes_) {
    std::error_code ec;
    if (attached->path() == index->path() || fs::equivalent(attached->path(), index->path(), ec)) {
      attached = std::move(index);
      return;
    }
  }
  indexes_.push_back(std::move(index));
}

void WorkArea::markStructuralIndex() {
  if (options_.readOnly || indexes_.empty()) return;
  const std::filesystem::path own = siblingWithExtension(path(), ".CDX");
  for (const auto& f : indexes_)
    if (f->path() == own) {
      if (!table_->structuralIndexFlag()) table_->setStructuralIndexFlag(true);
      return;
    }
}

void WorkArea::clearIndexes() {
  indexes_.clear();
  activeOrder_ = 0;
}

size_t WorkArea::orderCount() const {
  size_t n = 0;
  for (const auto& f : indexes_) n += f->orderCount();
  return n;
}

std::vector<std::string> WorkArea::leftOutOrders() const {
  std::vector<std::string> out;
  for (const auto& f : indexes_)
    for (std::string& t : f->leftOut()) out.push_back(f->path().filename().string() + " " + std::move(t));
  return out;
}

IndexOrder* WorkArea::order(size_t n) {
  if (n == 0) return nullptr;
  for (auto& f : indexes_) {
    if (n <= f->orderCount()) return &f->order(n - 1);
    n -= f->orderCount();
  }
  return nullptr;
}

void WorkArea::setOrder(size_t n) {
  if (n > orderCount()) throw TableError(TableErrc::NoSuchField, alias_ + ": no order " + std::to_string(n));
  activeOrder_ = n;
}

void WorkArea::setOrder(std::string_view tagName) {
  const std::string wanted = Upper(AllTrim(tagName));
  for (size_t n = 1; n <= orderCount(); ++n) {
    if (Upper(order(n)->tagName()) == wanted) {
      activeOrder_ = n;
      return;
    }
  }
  throw TableError(TableErrc::NoSuchField, alias_ + ": no tag " + std::string(tagName));
}

IndexOrder* WorkArea::activeOrder() { return order(activeOrder_); }

bool WorkArea::seekOnce(const Value& key, bool soft, bool last) {
  IndexOrder* o = activeOrder();
  if (!o) throw TableError(TableErrc::NoSuchField, alias_ + ": seek without an index order");
  bof_ = false;
  const SeekResult res = o->seek(key, last);
  found_ = res.found;
  const uint32_t r = walkOrder(*o, res.recno, !last);
  if (r == 0) {
    found_ = false;
    setEof();
    return false;
  }
  // The entry found was hidden: the visible one after it matches only if its key does.
  if (found_ && r != res.recno) found_ = o->matches(key, *this);
  if (!found_ && !soft) setEof();
  return found_;
}

void WorkArea::walkKeys(const Value& from, const IndexOrder::KeyVisit& visit) {
  if (!activeOrder()) throw TableError(TableErrc::NoSuchField, alias_ + ": a key walk without an index order");
  bool begun = false;
  const IndexOrder::KeyVisit visitor = [&](std::string_view key, uint32_t recno) {
    begun = true;
    return visit(key, recno);
  };
  try {
    activeOrder()->walkKeys(from, visitor);
  } catch (const idx::CorruptIndexError&) {
    // An index another handle left half-changed is repaired and walked once more, unless the
    // visitor has had entries already (it would get them twice).
    if (begun || !repairMarkedIndexes()) throw;
    activeOrder()->walkKeys(from, visitor);
  }
}

// ---- locate ----

bool WorkArea::locate(const Expression& condition) {
  condition.checkFields(*this);
  locateCondition_ = condition;
  if (activeOrder_ == 0) {
    // In natural order the records are tested in one pass of large reads; a match is read
    // again through the work area (it may have changed since) and tested once more.
    SequentialScan scan(*table_);
    while (scan.next()) {
      if ((deletedHidden_ && scan.isDeleted()) || !locateCondition_.test(scan)) continue;
      goTo(scan.recordNumber());
      if (!eof_ && visible() && locateCondition_.test(*this)) return found_ = true;
    }
    setEof();
    return found_ = false;
  }
  const WalkScope inOneGo(*this);
  goTop();
  return locateFromHere();
}

bool WorkArea::continueLocate() {
  if (eof_) return found_ = false;
  const WalkScope inOneGo(*this);
  skip(1);
  return locateFromHere();
}

bool WorkArea::locateFromHere() {
  while (!eof_) {
    // A record of a run read ahead is read again, and tested once more, before it is the answer.
    if (locateCondition_.test(*this)) {
      refresh();
      if (!eof_ && visible() && locateCondition_.test(*this)) return found_ = true;
    }
    skip(1);
  }
  return found_ = false;
}

}  // namespace vt::tables
