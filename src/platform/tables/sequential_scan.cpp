#include "platform/tables/sequential_scan.h"

#include <algorithm>

#include "platform/tables/code_page_mark.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

SequentialScan::SequentialScan(DbfFile& table, size_t runBytes, bool memosInPlace)
    : table_(table),
      count_(table.recordCount()),
      perRun_(uint32_t(std::max<size_t>(1, runBytes / table.recordSize()))) {
  if (!table_.hasMemo()) return;
  // The memos of the records read in the run the pass stands in.
  const auto upcoming = [this](const std::vector<int>& fields, size_t records, std::vector<uint32_t>& blocks) {
    const uint32_t size = table_.recordSize();
    const uint32_t end = runFirst_ + uint32_t(run_.size() / size);
    for (uint32_t r = recno_; r < end && records > 0; ++r) {
      const std::string_view rec = std::string_view(run_).substr(size_t(r - runFirst_) * size, size);
      if (wanted_ ? !wanted_(r, rec) : rec[0] == '*') continue;
      --records;
      for (const int f : fields) blocks.push_back(table_.memoBlock(rec, f));
    }
  };
  memos_ = std::make_unique<MemoReadAhead>(*table_.memo(), upcoming, memosInPlace);
}

bool SequentialScan::next() {
  if (recno_ >= count_) return false;
  ++recno_;
  const uint32_t size = table_.recordSize();
  if (recno_ >= runFirst_ + run_.size() / size || run_.empty()) {
    const uint32_t n = std::min(perRun_, count_ - recno_ + 1);
    run_.resize(size_t(n) * size);
    runFirst_ = recno_;
    const uint64_t at = table_.headerSize() + uint64_t(recno_ - 1) * size;
    if (table_.file().readAt(at, run_.data(), run_.size()) != run_.size())
      throw TableError(TableErrc::CorruptHeader, table_.path().string() + ": the table ends early");
  }
  return true;
}

std::string_view SequentialScan::record() const {
  const uint32_t size = table_.recordSize();
  return std::string_view(run_).substr(size_t(recno_ - runFirst_) * size, size);
}

std::string_view SequentialScan::memoBytes(int field, uint32_t* type) const {
  if (type) *type = kMemoTypeText;
  if (!memos_) return {};
  return memos_->read(table_.memoBlock(record(), field), field, type);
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
  if (f.type == 'M' || f.type == 'G' || f.type == 'P')
    return Value(std::string(f.type == 'M' ? memoText(index) : memoBytes(index)));
  return table_.decode(record(), index);
}

}  // namespace vt::tables
