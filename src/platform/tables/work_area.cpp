#include "platform/tables/work_area.h"

#include <algorithm>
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
  commit();
  if (!eof_) load(recno_);
}

uint32_t WorkArea::walkOrder(IndexOrder& o, uint32_t r, bool forward, bool landing) {
  for (bool first = landing; r != 0; first = false) {
    // An entry past the records the header counts (an inconsistent file) names no record.
    if (r <= knownCount_ || r <= recCount()) {
      load(r);
      // A record met through an entry it has left for a later one (a station adding or changing
      // it wrote the record and has yet to move the entry) is met again where its key now is.
      if (visible() && (first || !o.movedOn(*this, forward))) return r;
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

std::unique_ptr<IndexChanges> WorkArea::markIndexes(const std::vector<IndexFile*>& files) {
  std::unique_ptr<IndexChanges> marks = repairingIndexes([&] { return std::make_unique<IndexChanges>(files); });
  // Held now, each file is as it will stay until the marks go: orders are bound to its tags.
  for (IndexFile* f : files) f->refreshOrders();
  return marks;
}

uint64_t WorkArea::orderGenerations() const {
  uint64_t sum = 0;
  for (const auto& f : indexes_) sum += f->orderGeneration();
  return sum;
}

void WorkArea::goTop() {
  commit();
  repairingIndexes([&] { goTopOnce(); });
}

void WorkArea::goBottom() {
  commit();
  repairingIndexes([&] { goBottomOnce(); });
}

void WorkArea::skip(long n) {
  commit();
  repairingIndexes([&] { skipOnce(n); });
}

bool WorkArea::seek(const Value& key, bool soft, bool last) {
  commit();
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
  commit();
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
        loadVisited(r);
        if (visible() && !o->movedOn(*this, true, &keysAhead_[keyAt_ - 1].key)) return;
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

void WorkArea::loadVisited(uint32_t recno) {
  // A walk of a few steps (a list of twenty names) reads the records it shows, one read each; a
  // long one (a report, an export over the table in name order) meets most pieces of the table
  // many times, so it reads each piece once and takes its records from there. The pieces are as
  // fresh as the index blocks beside them: another handle's change of a key moves the index's
  // change counter, which each block's read looks at, and then the pieces are read anew.
  constexpr uint32_t kVisitsBeforePieces = 256;
  constexpr size_t kPieceBytes = size_t(64) << 10, kPiecesAtMost = size_t(64) << 20;
  if (table_->file().readsInPlace() || ++visitedAhead_ <= kVisitsBeforePieces) return load(recno);
  const uint64_t changes = indexChangesSeen();
  if (changes != piecesChanges_ || piecesBytes_ > kPiecesAtMost) {
    piecesAhead_.clear();
    piecesBytes_ = 0;
    piecesChanges_ = changes;
  }
  const uint32_t size = table_->recordSize();
  const uint32_t perPiece = uint32_t(std::max<size_t>(1, kPieceBytes / size));
  const uint32_t piece = (recno - 1) / perPiece, first = piece * perPiece + 1;
  std::string& bytes = piecesAhead_[piece];
  if (size_t(recno - first + 1) * size > bytes.size()) {
    // Read anew up to the records the header counts now (the piece may have been cut there).
    piecesBytes_ -= bytes.size();
    bytes.resize(size_t(std::min(perPiece, knownCount_ - first + 1)) * size);
    const uint64_t at = table_->headerSize() + uint64_t(first - 1) * size;
    if (table_->file().readAt(at, bytes.data(), bytes.size()) != bytes.size()) {
      piecesAhead_.erase(piece);
      return load(recno);
    }
    piecesBytes_ += bytes.size();
  }
  record_.assign(bytes, size_t(recno - first) * size, size);
  recno_ = recno;
  eof_ = false;
  fromRun_ = false;
}

uint64_t WorkArea::indexChangesSeen() const {
  uint64_t seen = 0;
  for (const auto& f : indexes_) seen += f->lockedFile().changesSeen();
  return seen;
}

void WorkArea::dropAhead() {
  keysAhead_.clear();
  keyAt_ = 0;
  keysAfter_ = 0;
  runCount_ = 0;
  fromRun_ = false;
  memosAhead_.reset();
  piecesAhead_.clear();
  piecesBytes_ = 0;
  visitedAhead_ = 0;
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
  const auto collect = [&] {
    changing.clear();
    files.clear();
    for (auto& f : indexes_) {
      bool moved = false;
      for (size_t i = 0; i < f->orderCount(); ++i)
        if (f->order(i).recordChanging(recno_, *this, after)) {
          changing.push_back(&f->order(i));
          moved = true;
        }
      if (moved) files.push_back(f.get());
    }
    for (IndexOrder* o : changing) o->admit(recno_, after);  // a refusal writes nothing
  };
  // Marking a file may first repair it (another station died in the middle of a change) or find
  // it rewritten: the orders are then bound to its new tags, and should one have left the file,
  // the orders are collected again under the marks.
  std::vector<std::unique_ptr<IndexChanges>> marks;
  std::vector<IndexFile*> marked;
  try {
    for (;;) {
      repairingIndexes(collect);
      const uint64_t generation = orderGenerations();
      std::vector<IndexFile*> unmarked;
      for (IndexFile* f : files)
        if (std::find(marked.begin(), marked.end(), f) == marked.end()) unmarked.push_back(f);
      if (!unmarked.empty()) {
        beginBatchChange();
        marks.push_back(markIndexes(unmarked));
        marked.insert(marked.end(), unmarked.begin(), unmarked.end());
      }
      if (orderGenerations() == generation) break;
    }
  } catch (...) {
    // Refused or not reached: nothing was written under the marks taken so far.
    try {
      for (auto& m : marks) m->finish();
    } catch (...) {
    }
    throw;
  }
  if (changing.empty()) {
    write(updated);
    record_ = std::move(updated);
    for (auto& m : marks) m->finish();
    return;
  }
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
    abandonBatch();
    throw;
  }
  for (auto& m : marks) m->finish();
}

void WorkArea::put(int index, const Value& value) {
  const FieldInfo& f = field(index);
  requireWritable();
  requireRecord();
  if (putScopes_ > 0) {
    if (!pending_) stored_ = record_;
    const bool memo = f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'V';
    if (memo && table_->memoBlock(record_, index) != 0 && table_->memoBlock(record_, index) == table_->memoBlock(stored_, index)) {
      // The stored record's memo stays as it is until the commit: the new one goes to new blocks,
      // so that a station killed before the commit leaves the record whole in its old version.
      std::string fresh = record_;
      table_->setMemoBlock(fresh, index, 0);
      table_->encode(fresh, index, value);
      record_ = std::move(fresh);
    } else {
      table_->encode(record_, index, value);  // may write memo data; throws before touching the record
    }
    pending_ = true;
    return;
  }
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
  if (putScopes_ > 0) {
    if (!pending_) stored_ = record_;
    pending_ = true;
    record_[0] = mark;
    return;
  }
  std::string updated = record_;
  updated[0] = mark;
  changeRecord(std::move(updated), [&](const std::string&) { table_->writeRecordPart(recno_, 0, std::string(1, mark)); });
}

void WorkArea::deleteRecord() { setDeletedMark('*'); }

void WorkArea::recall() { setDeletedMark(' '); }

// ---- buffered writes ----

WorkArea::PutScope::~PutScope() noexcept(false) {
  if (--area_.putScopes_ > 0) return;
  if (std::uncaught_exceptions() > exceptions_) {
    try {
      area_.commit();
    } catch (...) {
      // the exception on its way is the one the caller hears of
    }
    return;
  }
  area_.commit();
}

void WorkArea::commit() {
  if (!pending_) return;
  pending_ = false;
  std::string updated = std::move(record_);
  record_ = std::move(stored_);
  stored_.clear();
  if (appendPending_) {
    appendPending_ = false;
    commitAppended(std::move(updated));
    return;
  }
  if (updated == record_) return;
  changeRecord(std::move(updated), [&](const std::string& u) { writeChanged(u); });
}

void WorkArea::discard() {
  if (!pending_) return;
  record_ = stored_;
  commit();  // an append made in the scope still enters its keys
}

bool WorkArea::recordHeld() const { return !options_.shared || fileLocked_ || locks_.count(recno_) > 0; }

void WorkArea::writeChanged(const std::string& updated) {
  // The deleted mark and every field whose bytes changed, each as a span of the record; spans
  // that touch are written together. When no other handle may write the record, everything
  // from the first change to the last goes in one write.
  struct Span {
    uint32_t from, to;
  };
  std::vector<Span> spans;
  const auto changed = [&](uint32_t from, uint32_t width) {
    if (std::string_view(updated).substr(from, width) == std::string_view(record_).substr(from, width)) return;
    if (!spans.empty() && spans.back().to == from)
      spans.back().to = from + width;
    else
      spans.push_back({from, from + width});
  };
  changed(0, 1);
  for (const FieldInfo& f : table_->fields()) changed(f.offset, uint32_t(f.width));
  if (spans.empty()) return;
  if (recordHeld()) spans = {{spans.front().from, spans.back().to}};
  for (const Span& sp : spans)
    table_->writeRecordPart(recno_, sp.from, std::string_view(updated).substr(sp.from, sp.to - sp.from));
}

void WorkArea::commitAppended(std::string updated) {
  std::unique_ptr<IndexChanges> marks = std::move(appendMarks_);
  try {
    RawRecord after(*table_);
    after.set(recno_, updated);
    for (auto& f : indexes_)
      for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).admit(recno_, after);
    writeChanged(updated);
    record_ = std::move(updated);
  } catch (...) {
    // Refused or not written: the record stays as it was appended, with its entries.
    enterKeys(std::move(marks));
    throw;
  }
  enterKeys(std::move(marks));
}

WorkArea::Batch::Batch(WorkArea& area) : area_(area) {
  if (area_.batches_++ == 0 && !area_.options_.shared && !area_.options_.readOnly) area_.table_->holdWrites();
}

void WorkArea::Batch::finish() {
  if (done_) return;
  done_ = true;
  area_.endBatch();
}

WorkArea::Batch::~Batch() {
  if (done_) return;
  try {
    area_.endBatch();
  } catch (...) {
    // the mark stays: the index files are rebuilt as after any change that did not finish
  }
}

void WorkArea::endBatch() {
  if (--batches_ > 0) return;
  // The records and memos reach the files before the marks go: should they not, the marks stay.
  const std::unique_ptr<IndexChanges> marks = std::move(batchMarks_);
  table_->releaseWrites();
  if (marks) marks->finish();
}

void WorkArea::beginBatchChange() {
  if (batches_ == 0 || batchMarks_ || indexes_.empty() || options_.shared) return;
  batchMarks_ = markIndexes(indexFiles());
}

void WorkArea::abandonBatch() { batchMarks_.reset(); }

// ---- append ----

bool WorkArea::appendBlank() {
  requireWritable();
  commit();
  if (putScopes_ == 0 || options_.shared || indexes_.empty()) return appendRecord(table_->blankRecord(), true);
  // The keys wait for the record's final values (see PutScope).
  std::unique_ptr<IndexChanges> marks;
  if (!addRecord(table_->blankRecord(), true, marks)) return false;
  appendMarks_ = std::move(marks);
  appendPending_ = true;
  pending_ = true;
  stored_ = record_;
  return true;
}

bool WorkArea::appendRecord(const std::string& record, bool lockNew) {
  std::unique_ptr<IndexChanges> marks;
  if (!addRecord(record, lockNew, marks)) return false;
  enterKeys(std::move(marks));
  return true;
}

bool WorkArea::addRecord(const std::string& record, bool lockNew, std::unique_ptr<IndexChanges>& marks) {
  dropAhead();
  bool headerLocked = false;
  for (int i = 0; i < kHeaderLockTries && !headerLocked; ++i) {
    headerLocked = table_->lockHeader();
    if (!headerLocked) std::this_thread::sleep_for(kHeaderLockPause);
  }
  if (!headerLocked) return false;
  uint32_t recno = 0;
  try {
    if (!indexes_.empty()) {
      RawRecord fresh(*table_);
      fresh.set(table_->recordCount() + 1, record);
      repairingIndexes([&] {
        for (auto& f : indexes_)
          for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).admit(fresh.recordNumber(), fresh);
      });
    }
    // The indexes are marked before the record is added (see changeRecord).
    if (!indexes_.empty()) {
      beginBatchChange();
      marks = markIndexes(indexFiles());
    }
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
    if (marks) abandonBatch();
    throw;
  }
  table_->unlockHeader();
  bof_ = false;
  if (options_.shared) {
    load(recno);  // read back: another station may have changed it meanwhile
  } else {
    record_ = record;
    recno_ = recno;
    eof_ = false;
    fromRun_ = false;
  }
  return true;
}

void WorkArea::enterKeys(std::unique_ptr<IndexChanges> marks) {
  const uint32_t recno = recno_;
  try {
    for (auto& f : indexes_)
      for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).recordAppended(recno, *this);
  } catch (...) {
    // The new record cannot be found through its indexes: it is taken back, or where that cannot
    // be it is marked deleted, so no read shows a record the caller was told was not added. The
    // index files keep their marks for the next access to rebuild them from the records there are.
    try {
      if (!takeBackAppended(recno)) {
        table_->writeRecordPart(recno, 0, "*");
        load(recno);
      }
    } catch (...) {
    }
    abandonBatch();
    throw;
  }
  if (marks) marks->finish();
}

bool WorkArea::takeBackAppended(uint32_t recno) {
  // While this handle holds the index files marked, no station can have appended after the record
  // (an append enters its keys under the same marks); one that waits with the header locked for
  // them keeps the record (one try: waiting here would wait for each other).
  if (table_->recordCount() != recno || !table_->lockHeader()) return false;
  const bool last = table_->recordCount() == recno;
  try {
    if (last) table_->truncateTo(recno - 1);
  } catch (...) {
    table_->unlockHeader();
    throw;
  }
  table_->unlockHeader();
  if (!last) return false;
  if (locks_.erase(recno)) table_->unlockRecord(recno);
  setEof();
  return true;
}

// ---- locks ----

bool WorkArea::rlock() {
  if (eof_) return false;
  return rlock(recno_);
}

bool WorkArea::rlock(uint32_t recno) {
  commit();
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
  commit();
  if (fileLocked_) return true;
  if (!table_->lockFile()) return false;
  fileLocked_ = true;
  locks_.clear();  // the file lock covers every record lock
  refresh();
  return true;
}

void WorkArea::unlock() {
  commit();
  if (fileLocked_) {
    table_->unlockFile();
    fileLocked_ = false;
  }
  for (uint32_t r : locks_) table_->unlockRecord(r);
  locks_.clear();
}

void WorkArea::unlock(uint32_t recno) {
  commit();
  if (locks_.erase(recno)) table_->unlockRecord(recno);
}

bool WorkArea::isLocked(uint32_t recno) const { return fileLocked_ || locks_.count(recno) > 0; }

// ---- orders ----

void WorkArea::addIndex(std::unique_ptr<IndexFile> index) {
  commit();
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
  commit();
  batchMarks_.reset();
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
  // Letter case aside, without upper-cased copies: a run of look-ups switches orders by name for
  // every record.
  std::string_view wanted = tagName;
  while (!wanted.empty() && wanted.front() == ' ') wanted.remove_prefix(1);
  while (!wanted.empty() && wanted.back() == ' ') wanted.remove_suffix(1);
  const auto same = [&](std::string_view name) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (upperByte(static_cast<unsigned char>(name[i])) != upperByte(static_cast<unsigned char>(wanted[i])))
        return false;
    return true;
  };
  for (size_t n = 1; n <= orderCount(); ++n) {
    if (same(order(n)->tagName())) {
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
  // A miss that is not soft ends at EOF: the entry landed on (and any after it) does not match.
  if (!found_ && !soft) {
    setEof();
    return false;
  }
  const uint32_t r = walkOrder(*o, res.recno, !last, true);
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
  commit();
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
  commit();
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
