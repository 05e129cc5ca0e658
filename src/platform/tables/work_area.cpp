#include "platform/tables/work_area.h"

#include <chrono>
#include <thread>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/folder.h"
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

void WorkArea::create(const fs::path& file, const std::vector<FieldDef>& fields, FileOpener& files) {
  DbfFile::create(tablePath(file), fields, kCodePageMark437, files);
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
}

void WorkArea::setEof() {
  recno_ = recCount() + 1;
  record_ = table_->blankRecord();
  eof_ = true;
}

void WorkArea::refresh() {
  if (!eof_) load(recno_);
}

void WorkArea::goTop() {
  bof_ = false;
  if (IndexOrder* o = activeOrder()) {
    uint32_t r = o->first();
    while (r != 0) {
      load(r);
      if (visible()) return;
      r = o->next(r, *this);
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

void WorkArea::goBottom() {
  bof_ = false;
  if (IndexOrder* o = activeOrder()) {
    uint32_t r = o->last();
    while (r != 0) {
      load(r);
      if (visible()) return;
      r = o->prev(r, *this);
    }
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
  IndexOrder* o = activeOrder();
  uint32_t r = recno_;
  for (;;) {
    if (!o && r + 1 > knownCount_) knownCount_ = table_->recordCount();
    r = o ? o->next(r, *this) : (r + 1 <= knownCount_ ? r + 1 : 0);
    if (r == 0) return setEof();
    load(r);
    if (visible()) return;
  }
}

void WorkArea::skipBackward() {
  IndexOrder* o = activeOrder();
  if (eof_) {
    goBottom();
    return;
  }
  uint32_t r = recno_;
  for (;;) {
    r = o ? o->prev(r, *this) : r - 1;
    if (r == 0) {
      // Before the first record: stay on the first visible one, flagged BOF.
      goTop();
      bof_ = true;
      return;
    }
    load(r);
    if (visible()) return;
  }
}

void WorkArea::skip(long n) {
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
  return table_->decode(record_, index);
}

Value WorkArea::get(std::string_view name) const {
  int i = table_->fieldIndex(name);
  if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + "->" + std::string(name));
  return get(i);
}

template <class F>
void WorkArea::changeRecord(F&& change) {
  requireWritable();
  requireRecord();
  std::vector<IndexOrder*> orders;
  for (auto& f : indexes_)
    for (size_t i = 0; i < f->orderCount(); ++i) orders.push_back(&f->order(i));
  for (IndexOrder* o : orders) o->recordChanging(recno_, *this);
  change();
  for (IndexOrder* o : orders) o->recordChanged(recno_, *this);
}

void WorkArea::put(int index, const Value& value) {
  const FieldInfo& f = field(index);
  changeRecord([&] {
    std::string updated = record_;
    table_->encode(updated, index, value);  // may write memo data; throws before touching the record
    table_->writeRecordPart(recno_, f.offset, std::string_view(updated).substr(f.offset, size_t(f.width)));
    if (f.varLengthBit >= 0)  // a varchar's length bit lives in _NullFlags
      for (const FieldInfo& flags : table_->fields())
        if (flags.type == '0')
          table_->writeRecordPart(recno_, flags.offset, std::string_view(updated).substr(flags.offset, size_t(flags.width)));
    record_ = std::move(updated);
  });
}

void WorkArea::put(std::string_view name, const Value& value) {
  int i = table_->fieldIndex(name);
  if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + "->" + std::string(name));
  put(i, value);
}

void WorkArea::deleteRecord() {
  changeRecord([&] {
    table_->writeRecordPart(recno_, 0, "*");
    record_[0] = '*';
  });
}

void WorkArea::recall() {
  changeRecord([&] {
    table_->writeRecordPart(recno_, 0, " ");
    record_[0] = ' ';
  });
}

// ---- append ----

bool WorkArea::appendBlank() {
  requireWritable();
  return appendRecord(table_->blankRecord(), true);
}

bool WorkArea::appendRecord(const std::string& record, bool lockNew) {
  bool headerLocked = false;
  for (int i = 0; i < kHeaderLockTries && !headerLocked; ++i) {
    headerLocked = table_->lockHeader();
    if (!headerLocked) std::this_thread::sleep_for(kHeaderLockPause);
  }
  if (!headerLocked) return false;
  uint32_t recno = 0;
  try {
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
  for (auto& f : indexes_)
    for (size_t i = 0; i < f->orderCount(); ++i) f->order(i).recordAppended(recno, *this);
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

bool WorkArea::seek(const Value& key, bool soft, bool last) {
  IndexOrder* o = activeOrder();
  if (!o) throw TableError(TableErrc::NoSuchField, alias_ + ": seek without an index order");
  bof_ = false;
  const SeekResult res = o->seek(key, last);
  uint32_t r = res.recno;
  found_ = res.found;
  while (r != 0) {
    load(r);
    if (visible()) break;
    r = last ? o->prev(r, *this) : o->next(r, *this);
  }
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

// ---- locate ----

bool WorkArea::locate(const Expression& condition) {
  condition.checkFields(*this);
  locateCondition_ = condition;
  goTop();
  while (!eof_) {
    if (locateCondition_.test(*this)) return found_ = true;
    skip(1);
  }
  return found_ = false;
}

bool WorkArea::continueLocate() {
  if (eof_) return found_ = false;
  skip(1);
  while (!eof_) {
    if (locateCondition_.test(*this)) return found_ = true;
    skip(1);
  }
  return found_ = false;
}

}  // namespace vt::tables
