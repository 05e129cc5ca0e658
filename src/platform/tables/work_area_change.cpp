// The change path of a work area: field writes and deleted marks with their index entries,
// buffered writes (put scopes), batches on a table held exclusively, and appends.
//
// A change marks the index files whose entries it moves before it writes the record, and clears
// the marks once the entries follow; a crash or a failed write in between leaves marks the next
// access repairs from the table, never an index that silently disagrees with it.

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/tables/index_order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area_p.h"

namespace vt::tables {

namespace {
// An append waits this long at most for another station's append to finish with the header.
constexpr int kHeaderLockTries = 100;
constexpr auto kHeaderLockPause = std::chrono::milliseconds(2);
}  // namespace

std::unique_ptr<IndexChanges> WorkArea::markIndexes(const std::vector<IndexFile*>& files, bool holdPages) {
  std::unique_ptr<IndexChanges> marks =
      repairingIndexes([&] { return std::make_unique<IndexChanges>(files, holdPages); });
  // Held now, each file is as it will stay until the marks go: orders are bound to its tags (a
  // file the batch holds marked was bound when the batch marked it).
  for (IndexFile* f : files)
    if (!batchMarks_ || !batchMarks_->holds(f)) f->refreshOrders();
  return marks;
}

uint64_t WorkArea::orderGenerations() const {
  uint64_t sum = 0;
  for (const auto& f : indexes_) sum += f->orderGeneration();
  return sum;
}

IndexChanges::IndexChanges(const std::vector<IndexFile*>& files, bool holdPages) {
  for (IndexFile* f : files) {
    scopes_.push_back(std::make_unique<idx::LockedIndex::ChangeScope>(f->lockedFile(), false, holdPages));
    files_.push_back(f);
  }
}

bool IndexChanges::holds(const IndexFile* file) const {
  return std::find(files_.begin(), files_.end(), file) != files_.end();
}

IndexChanges::~IndexChanges() = default;

void IndexChanges::finish() {
  files_.clear();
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
  sliceIfDue();
  dropRead();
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
  own();
  const bool memo = f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'V';
  // Stores the value into `into` (memo data are written at once; throws before touching it). The
  // memo of the record as stored stays as it is, shared or exclusive: the new one goes to new
  // blocks, and the record's write (noted in the journal where it crosses a page) is what makes it
  // the record's. A station killed at any point leaves the memo wholly old or wholly new, and
  // another station that kept the record, or is reading it, never meets its new memo beside its
  // old fields. Only blocks no stored record refers to yet (this change's own) are written over.
  const auto encodeInto = [&](std::string& into, const std::string& stored) {
    if (memo && table_->memoBlock(into, index) != 0 && table_->memoBlock(into, index) == table_->memoBlock(stored, index)) {
      std::string fresh = into;
      table_->setMemoBlock(fresh, index, 0);
      table_->encode(fresh, index, value);
      into = std::move(fresh);
    } else {
      table_->encode(into, index, value);
    }
  };
  if (putScopes_ > 0) {
    if (!pending_) stored_ = record_;
    encodeInto(record_, stored_);
    pending_ = true;
    return;
  }
  std::string updated = record_;
  encodeInto(updated, record_);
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
  own();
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
  std::string updated = std::move(own());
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
  own() = stored_;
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
  dropRead();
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
  if (area_.batches_++ > 0 || area_.options_.readOnly) return;
  if (area_.options_.shared) {
    if (!area_.fileLocked_) return;
    area_.commit();  // a change made before the batch is not part of its first slice
    area_.slicing_ = true;
    area_.sliceChanges_ = 0;
  }
  area_.table_->holdWrites();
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
  slicing_ = false;
  // The records and memos reach the files before the marks go: should they not, the marks stay.
  const std::unique_ptr<IndexChanges> marks = std::move(batchMarks_);
  table_->releaseWrites();
  if (marks) marks->finish();
}

void WorkArea::beginBatchChange() {
  if (batches_ == 0 || batchMarks_ || indexes_.empty() || (options_.shared && !slicing_)) return;
  batchMarks_ = markIndexes(indexFiles(), slicing_);
}

void WorkArea::sliceIfDue() {
  if (!slicing_) return;
  // A slice ends only between changes: an append made in a put scope keeps its own marks open
  // until its commit.
  if (!appendMarks_ && sliceChanges_ > 0 &&
      (sliceChanges_ >= kSliceChanges || std::chrono::steady_clock::now() - sliceStart_ >= kSliceTime))
    endSlice();
  if (sliceChanges_++ == 0) sliceStart_ = std::chrono::steady_clock::now();
}

void WorkArea::endSlice() {
  sliceChanges_ = 0;
  // As at a batch's end: the records, then the header, then the index pages and the marks.
  const std::unique_ptr<IndexChanges> marks = std::move(batchMarks_);
  table_->writeHeld();
  if (!marks) return;
  marks->finish();
  // The next change takes the index locks again at once: a look-up of another station that waited
  // for this slice's end gets in first.
  for (auto& f : indexes_) f->lockedFile().letWaitersIn();
}

void WorkArea::abandonBatch() { batchMarks_.reset(); }

// ---- append ----

bool WorkArea::appendBlank() {
  requireWritable();
  commit();
  // A shared table held in slices takes the keys at the commit too, so that no slice ends
  // between the blank record and its values.
  if (putScopes_ == 0 || (options_.shared && !slicing_) || indexes_.empty())
    return appendRecord(table_->blankRecord(), true);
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
  sliceIfDue();
  dropRead();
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
    viewed_ = nullptr;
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

}  // namespace vt::tables
