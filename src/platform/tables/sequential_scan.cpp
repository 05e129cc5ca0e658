#include "platform/tables/sequential_scan.h"

#include <algorithm>

#include "platform/tables/code_page_mark.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

SequentialScan::SequentialScan(DbfFile& table, size_t runBytes, bool memosInPlace)
    : table_(table),
      // A shared table's count as a step takes it, with a look for writes a station gone in the
      // middle left to be put back (see DbfFile::lookAtHeader).
      count_(table.shared() ? table.lookAtHeader().count : table.recordCount()),
      perRun_(uint32_t(std::max<size_t>(1, runBytes / table.recordSize()))),
      memosInPlace_(memosInPlace) {
  if (!table_.hasMemo()) return;
  // The memos of the records read in the run the pass stands in.
  const auto upcoming = [this](const std::vector<int>& fields, size_t records, std::vector<uint32_t>& blocks) {
    const uint32_t size = table_.recordSize();
    if (ordered_) {
      for (size_t k = orderAt_; k < order_.size() && records > 0; ++k, --records) {
        const std::string_view rec(all_.get() + size_t(order_[k] - allFirst_) * size, size);
        for (const int f : fields) blocks.push_back(table_.memoBlock(rec, f));
      }
      return;
    }
    const uint32_t end = std::min(runFirst_ + uint32_t(run_.size() / size), end_);
    for (uint32_t r = recno_; r < end && records > 0; ++r) {
      const std::string_view rec = std::string_view(run_).substr(size_t(r - runFirst_) * size, size);
      if (wanted_ ? !wanted_(r, rec) : rec[0] == '*') continue;
      --records;
      for (const int f : fields) blocks.push_back(table_.memoBlock(rec, f));
    }
  };
  memos_ = std::make_unique<MemoReadAhead>(*table_.memo(), upcoming);
}

bool SequentialScan::next() {
  const uint32_t last = uint32_t(std::min<uint64_t>(count_, uint64_t(end_) - 1));
  if (memoOrderField_ >= 0 && memos_ &&
      (ordered_ || uint64_t(last - std::min(last, recno_)) * table_.recordSize() <= kMemoOrderBytes))
    return nextInMemoOrder();
  if (recno_ >= last) return false;
  ++recno_;
  const uint32_t size = table_.recordSize();
  if (recno_ >= runFirst_ + run_.size() / size || run_.empty()) {
    const uint32_t n = std::min(perRun_, last - recno_ + 1);
    run_.resize(size_t(n) * size);
    runFirst_ = recno_;
    if (!table_.readRecords(recno_, n, run_.data()))
      throw TableError(TableErrc::CorruptHeader, table_.path().string() + ": the table ends early");
  }
  return true;
}

bool SequentialScan::nextInMemoOrder() {
  if (ordered_) {
    if (++orderAt_ >= order_.size()) return false;
    recno_ = order_[orderAt_];
    return true;
  }
  ordered_ = true;
  const uint32_t size = table_.recordSize();
  allFirst_ = recno_ + 1;
  const uint32_t last = uint32_t(std::min<uint64_t>(count_, uint64_t(end_) - 1));
  const size_t bytes = last >= allFirst_ ? size_t(last - allFirst_ + 1) * size : 0;
  allBytes_ = bytes;
  all_ = std::make_unique_for_overwrite<char[]>(std::max<size_t>(bytes, 1));
  if (!table_.readRecords(allFirst_, uint32_t(bytes / size), all_.get()))
    throw TableError(TableErrc::CorruptHeader, table_.path().string() + ": the table ends early");
  // The records by their memo's block (above) and number (below), a memo file written in record
  // order already in their order.
  std::vector<uint64_t> byBlock;
  byBlock.reserve(bytes / size);
  for (uint32_t r = allFirst_; r <= last; ++r) {
    const std::string_view rec(all_.get() + size_t(r - allFirst_) * size, size);
    if (wanted_ ? wanted_(r, rec) : rec[0] != '*')
      byBlock.push_back(uint64_t(table_.memoBlock(rec, memoOrderField_)) << 32 | r);
  }
  if (!std::is_sorted(byBlock.begin(), byBlock.end())) std::sort(byBlock.begin(), byBlock.end());
  order_.resize(byBlock.size());
  for (size_t k = 0; k < byBlock.size(); ++k) order_[k] = uint32_t(byBlock[k]);
  orderAt_ = 0;
  if (order_.empty()) return false;
  recno_ = order_[0];
  return true;
}

std::string_view SequentialScan::record() const {
  const uint32_t size = table_.recordSize();
  if (ordered_) return std::string_view(all_.get() + size_t(recno_ - allFirst_) * size, size);
  return std::string_view(run_).substr(size_t(recno_ - runFirst_) * size, size);
}

std::string_view SequentialScan::recordsRead() const {
  return ordered_ ? std::string_view(all_.get(), allBytes_) : std::string_view();
}

void SequentialScan::takeUpAgain() {
  if (memos_) memos_->readAheadAnew();
  if (!ordered_) run_.clear();
}

std::string_view SequentialScan::memoBytes(int field, uint32_t* type) const {
  if (type) *type = kMemoTypeText;
  if (!memos_) return {};
  try {
    const uint32_t block = table_.memoBlock(record(), field);
    return memosInPlace_ ? memos_->read(block, field, type) : memos_->readWhole(block, field, copied_, type);
  } catch (const TableError& e) {
    if (!readAgainWhenWrong(e)) throw;
    readAgain(field, copied_, type, e);
  }
  return copied_;
}

bool SequentialScan::readAgainWhenWrong(const TableError& e) const {
  return e.code() == TableErrc::CorruptMemo && table_.shared();
}

void SequentialScan::readAgain(int field, std::string& memo, uint32_t* type, const TableError& first) const {
  // Where other stations write, a memo that reads wrong was read as one of them saved its record
  // (or the share handed out a copy of the file it kept from before): the record is read again
  // from the file, and its memo with it, before the memo counts as damaged. The pass goes on with
  // the record as read again.
  std::string fresh;
  table_.readRecord(recno_, fresh);
  const uint32_t size = table_.recordSize();
  char* held = ordered_ ? all_.get() + size_t(recno_ - allFirst_) * size : run_.data() + size_t(recno_ - runFirst_) * size;
  std::copy(fresh.begin(), fresh.end(), held);
  try {
    memo = table_.memo()->read(table_.memoBlock(fresh, field), type);
  } catch (const TableError& again) {
    // Damaged in the file: what the first read met is what the caller is told.
    if (again.code() == TableErrc::CorruptMemo) throw first;
    throw;
  }
}

std::string_view SequentialScan::memoText(int field) const {
  uint32_t type = kMemoTypeText;
  const std::string_view bytes = memoBytes(field, &type);
  const FieldInfo& f = table_.fields().at(size_t(field));
  if (table_.codePage().identity() || f.type != 'M' || type != kMemoTypeText) return bytes;
  converted_.assign(bytes);
  table_.codePage().toProgram(converted_);
  return converted_;
}

Value SequentialScan::fieldValue(int index) const {
  const FieldInfo& f = table_.fields().at(size_t(index));
  if (f.type == 'M' || f.type == 'G' || f.type == 'P') {
    if (!memos_) return Value(std::string());
    uint32_t type = kMemoTypeText;
    std::string bytes;
    try {
      memos_->copy(table_.memoBlock(record(), index), index, bytes, &type);
    } catch (const TableError& e) {
      if (!readAgainWhenWrong(e)) throw;
      readAgain(index, bytes, &type, e);
    }
    if (f.type == 'M' && type == kMemoTypeText) table_.codePage().toProgram(bytes);
    return Value(std::move(bytes));
  }
  return table_.decode(record(), index);
}

MemosReadBeforehand::MemosReadBeforehand(DbfFile& table, std::vector<int> fields, bool deletedToo,
                                         uint64_t usualLength)
    : table_(table), fields_(std::move(fields)), deletedToo_(deletedToo) {
  const uint64_t count = table.recordCount();
  const uint64_t records =
      usualLength > 0 ? kHeld / ((usualLength + 8) * std::max<size_t>(fields_.size(), 1))
                      : count * kHeld / std::max<uint64_t>(table.memo()->file().size(), 1);
  per_ = uint32_t(std::min<uint64_t>(std::max<uint64_t>(records, 1024), std::max<uint64_t>(count, 1)));
  if (usualLength > 0) bytes_.reserve(size_t(std::min<uint64_t>(kHeld, uint64_t(per_) * (usualLength + usualLength / 4))));
}

bool MemosReadBeforehand::find(uint32_t recno, int field, uint32_t block, std::string_view& data, uint32_t& type) {
  if (recno < first_ || recno >= end_) readFrom(recno);
  const auto at = std::lower_bound(held_.begin(), held_.end(), std::pair{recno, field},
                                   [](const Held& h, std::pair<uint32_t, int> key) { return h.key() < key; });
  if (at == held_.end() || at->recno != recno || at->field != field || at->block != block) return false;
  data = std::string_view(bytes_).substr(at->at, at->length);
  type = at->type;
  return true;
}

void MemosReadBeforehand::readFrom(uint32_t recno) {
  held_.clear();
  bytes_.clear();
  first_ = recno;
  end_ = uint32_t(std::min<uint64_t>(uint64_t(recno) + per_, uint64_t(UINT32_MAX)));
  if (fields_.empty()) return;
  const bool deletedToo = deletedToo_;
  SequentialScan scan(table_, size_t(1) << 20);
  scan.readMemosOf([deletedToo](uint32_t, std::string_view record) { return deletedToo || record[0] != '*'; });
  scan.startAt(first_);
  scan.stopBefore(end_);
  scan.inMemoOrder(fields_.front());
  while (scan.next()) {
    if (!deletedToo_ && scan.isDeleted()) continue;
    for (const int f : fields_)
      if (const uint32_t block = table_.memoBlock(scan.record(), f); block != 0) {
        uint32_t type = 0;
        std::string_view memo;
        try {
          memo = scan.memoBytes(f, &type);
        } catch (const TableError& e) {
          // Not held: the pass reads it itself, and meets the damage at its own record, not at the
          // record whose memo had this stretch read.
          if (e.code() != TableErrc::CorruptMemo) throw;
          continue;
        }
        held_.push_back(Held{scan.recordNumber(), f, block, type, bytes_.size(), memo.size()});
        bytes_.append(memo);
      }
  }
  std::sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.key() < b.key(); });
}

}  // namespace vt::tables
