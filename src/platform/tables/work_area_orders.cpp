// A work area's record and file locks, and its index orders: attaching, setting aside a damaged
// index, choosing the order, seeking and walking keys.

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace fs = std::filesystem;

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
  // A lock whose record cannot be read again is not kept: the caller never learns it has one, and
  // it would keep every other station from the record and the file until this one locks again.
  if (recno == recno_ && !eof_) {
    try {
      refresh();
    } catch (...) {
      unlock(recno);
      throw;
    }
  }
  return true;
}

bool WorkArea::flock() {
  commit();
  if (fileLocked_) return true;
  if (!table_->lockFile()) return false;
  fileLocked_ = true;
  locks_.clear();  // the file lock covers every record lock
  try {
    refresh();
  } catch (...) {
    unlock();  // as a record's lock above
    throw;
  }
  return true;
}

TableError WorkArea::lockRefusal(uint32_t recno) {
  const std::string file = path().string();
  if (recno != 0 && !tableLockedElsewhere())
    return TableError(TableErrc::LockFailed, {HeldLock::Over::Record, file, recno},
                      "record " + std::to_string(recno) + " is locked at another station");
  return TableError(TableErrc::LockFailed, {HeldLock::Over::File, file}, "the table is locked at another station");
}

bool WorkArea::tableLockedElsewhere() { return table_->fileLockedElsewhere(); }

void WorkArea::unlock() {
  commit();
  if (slicing_) {
    // Other handles may write again: what the batch held goes to the files first, and the rest
    // of the batch writes as it would without the file lock.
    slicing_ = false;
    endSlice();
    table_->releaseWrites();
  }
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
  if (walkScopes_ > 0) index->lockedFile().holdLook(true);
  for (auto& attached : indexes_) {
    std::error_code ec;
    if (attached->path() == index->path() || fs::equivalent(attached->path(), index->path(), ec)) {
      attached = std::move(index);
      asideDamage_.clear();
      orderAside_ = 0;
      asideUnmarked_ = false;
      return;
    }
  }
  indexes_.push_back(std::move(index));
  asideDamage_.clear();
  orderAside_ = 0;
  asideUnmarked_ = false;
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

bool WorkArea::setIndexesAside(const std::string& damage) {
  const size_t asked = activeOrder_;
  std::vector<fs::path> files;
  const auto take = [&](const fs::path& p) {
    std::error_code ec;
    for (const fs::path& f : files)
      if (f == p || fs::equivalent(f, p, ec)) return;
    files.push_back(p);
  };
  for (const auto& f : indexes_) take(f->path());
  if (const fs::path own = structuralIndexPath(*this); existsAnyCase(own)) take(own);
  clearIndexes();
  asideDamage_ = damage.empty() ? alias_ + ": index damaged" : damage;
  orderAside_ = asked;
  asideUnmarked_ = false;
  if (options_.readOnly) return false;
  for (const fs::path& f : files) {
    if (Upper(f.extension().string()) != ".CDX") {
      asideUnmarked_ = true;
      continue;
    }
    try {
      cdx::CdxFile::markDamaged(f, table_->files());
    } catch (const std::exception&) {
      asideUnmarked_ = true;
    }
  }
  return !asideUnmarked_;
}

void WorkArea::raiseAsideDamage() const {
  if (!asideDamage_.empty()) throw idx::CorruptIndexError(asideDamage_);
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
  if (!asideDamage_.empty()) {
    orderAside_ = n;
    return;
  }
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
  if (!asideDamage_.empty()) {
    orderAside_ = 1;  // one of the orders set aside, whichever: none can be read
    return;
  }
  throw TableError(TableErrc::NoSuchField, alias_ + ": no tag " + std::string(tagName));
}

IndexOrder* WorkArea::activeOrder() { return order(activeOrder_); }

bool WorkArea::seekOnce(const Value& key, bool soft, bool last) {
  IndexOrder* o = activeOrder();
  if (!o) raiseAsideDamage();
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
  if (!activeOrder()) raiseAsideDamage();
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

}  // namespace vt::tables
