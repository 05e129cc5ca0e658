#include "data/records_beside_index.h"

#include <algorithm>

#include "platform/tables/cdx_index.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/index_order.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

// The tag behind the controlling order when it holds an entry for every record; nullptr otherwise.
tables::CdxOrder* everyRecordsTag(tables::WorkArea& area) {
  auto* order = dynamic_cast<tables::CdxOrder*>(area.activeOrder());
  if (!order || !order->forExpression().empty() || order->unique()) return nullptr;
  return order;
}

// How many records the tag lacks (the table's count less the tag's entries, 0 when it has as many
// or more), and the table's count it was judged by. The entries are counted before the table's
// count is read: a station's append, which moves the count before it adds the entry, can only make
// the tag look short then, and only a tag that looks short is judged again under the index's
// shared lock, under which no station's change is under way.
struct Shortfall {
  uint64_t lacking = 0;
  uint32_t records = 0;
};
Shortfall shortfall(tables::WorkArea& area, tables::CdxOrder& order) {
  const auto judged = [&] {
    const uint64_t entries = order.tag().entryCount();
    const uint32_t records = area.table().lookAtHeader().count;
    return Shortfall{records > entries ? records - entries : 0, records};
  };
  const Shortfall first = judged();
  if (first.lacking == 0) return first;
  return order.tag().file().readHeld(judged);
}

}  // namespace

std::optional<bool> orderMayLackRecords(tables::WorkArea& area) {
  tables::CdxOrder* order = everyRecordsTag(area);
  if (!order) return std::nullopt;
  return shortfall(area, *order).lacking > 0;
}

std::optional<std::vector<RecordBesideTheIndex>> recordsBesideTheIndex(tables::WorkArea& area) {
  tables::CdxOrder* order = everyRecordsTag(area);
  if (!order) return std::nullopt;
  std::vector<RecordBesideTheIndex> lacking;
  const Shortfall judged = shortfall(area, *order);
  const uint64_t wanted = judged.lacking;
  if (wanted == 0) return lacking;
  tables::DbfFile& table = area.table();
  const uint32_t size = table.recordSize();
  tables::RawRecord record(table);
  std::string block;
  cdx::TagCursor at;
  // Runs of records read backward from the last one judged by, growing: the records another
  // program appended are usually the last few (and those a station appended since have entries,
  // or are about to).
  uint32_t run = 32;
  for (uint32_t end = judged.records; end > 0 && lacking.size() < wanted; run = std::min(run * 2, 4096u)) {
    const uint32_t first = end > run ? end - run + 1 : 1;
    const uint32_t n = end - first + 1;
    block.resize(size_t(n) * size);
    if (!table.readRecords(first, n, block.data())) break;
    for (uint32_t i = n; i-- > 0 && lacking.size() < wanted;) {
      const uint32_t recno = first + i;
      record.set(recno, block.substr(size_t(i) * size, size));
      std::string key = order->keyOf(record);
      if (order->tag().seek(key, at, recno) && at.recno == recno && at.key == key) continue;
      lacking.push_back({recno, std::move(key), record.isDeleted()});
    }
    end = first - 1;
  }
  return lacking;
}

}  // namespace vt
