#include "platform/tables/record_journal.h"

#include <algorithm>
#include <cstring>

#include "platform/tables/byte_order_p.h"
#include "platform/tables/file.h"
#include "platform/tables/folder.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

using namespace bytes;

// A slot: the mark "VTRJ" while it holds a note (zeros when clear), the record number, the offset
// in the table file and the length of the write, a check sum over all of it, then the old bytes
// and the new ones.
constexpr unsigned char kMark[4] = {'V', 'T', 'R', 'J'};
constexpr size_t kHead = 32;
// A slot's lock: one byte each from here, beyond any byte of the file.
constexpr uint64_t kSlotLockBase = uint64_t(1) << 30;
constexpr int kSlots = 1024;

uint32_t checkSum(const unsigned char* head, std::string_view before, std::string_view now) {
  uint32_t h = 2166136261u;
  const auto mix = [&](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  };
  mix(head + 4, 16);
  mix(reinterpret_cast<const unsigned char*>(before.data()), before.size());
  mix(reinterpret_cast<const unsigned char*>(now.data()), now.size());
  return h;
}

}  // namespace

RecordJournal::RecordJournal(const std::filesystem::path& table, uint32_t recordSize)
    : table_(table), path_(pathFor(table)), recordSize_(recordSize) {}

RecordJournal::~RecordJournal() {
  if (slot_ < 0 || !file_) return;
  try {
    file_->unlock(kSlotLockBase + uint64_t(slot_), 1);
  } catch (...) {
    // the lock goes with the handle
  }
}

std::filesystem::path RecordJournal::pathFor(const std::filesystem::path& table) {
  return siblingWithExtension(table, ".$RJ");
}

size_t RecordJournal::slotSize() const { return (kHead + 2 * size_t(recordSize_) + 63) / 64 * 64; }

bool RecordJournal::openFile(bool make) {
  if (file_) return true;
  try {
    file_ = openSideFile(path_, make, table_);  // as the table is shared, whoever made it
  } catch (const TableError& e) {
    if (e.code() == TableErrc::FileNotFound && !make) return false;
    throw;
  }
  return true;
}

bool RecordJournal::note(uint32_t recno, uint64_t offset, std::string_view before, std::string_view now) {
  if (before.size() != now.size() || now.size() > recordSize_) return false;
  openFile(true);
  if (slot_ < 0) {
    for (int i = 0; i < kSlots && slot_ < 0; ++i)
      if (file_->tryLock(kSlotLockBase + uint64_t(i), 1, true)) slot_ = i;
    if (slot_ < 0) return false;
  }
  buffer_.assign(kHead, '\0');
  auto* head = reinterpret_cast<unsigned char*>(buffer_.data());
  std::memcpy(head, kMark, 4);
  putLE32(head + 4, recno);
  putLE32(head + 8, uint32_t(offset));
  putLE32(head + 12, uint32_t(offset >> 32));
  putLE32(head + 16, uint32_t(now.size()));
  putLE32(head + 20, checkSum(head, before, now));
  buffer_.append(before);
  buffer_.append(now);
  file_->writeAt(uint64_t(slot_) * slotSize(), buffer_.data(), buffer_.size());
  return true;
}

void RecordJournal::clear() {
  if (slot_ < 0 || !file_) return;
  const unsigned char zeros[4] = {};
  file_->writeAt(uint64_t(slot_) * slotSize(), zeros, sizeof zeros);
}

int RecordJournal::recover(File& table, bool everySlot, const std::function<void(uint32_t, bool)>& markRecord,
                           bool* underWay) {
  if (underWay) *underWay = false;
  if (!openFile(false)) return 0;
  const size_t size = slotSize();
  constexpr int kSlotsAtOnce = 16;
  int restored = 0;
  std::string slots(size * kSlotsAtOnce, '\0');
  std::string current;
  for (int first = 0; first < kSlots; first += kSlotsAtOnce) {
    const size_t got = file_->readAt(uint64_t(first) * size, slots.data(), slots.size());
    for (int k = 0; k < kSlotsAtOnce && size_t(k) * size + kHead <= got; ++k) {
      const int slot = first + k;
      const auto* head = reinterpret_cast<const unsigned char*>(slots.data() + size_t(k) * size);
      if (slot == slot_ || std::memcmp(head, kMark, 4) != 0) continue;
      // A note whose writer holds its slot is a write under way.
      const uint64_t lockAt = kSlotLockBase + uint64_t(slot);
      const bool gone = file_->tryLock(lockAt, 1, true);
      if (!gone && !everySlot) {
        if (underWay) *underWay = true;
        continue;
      }
      const uint32_t recno = getLE32(head + 4);
      const uint64_t offset = getLE32(head + 8) | (uint64_t(getLE32(head + 12)) << 32);
      const uint32_t length = getLE32(head + 16);
      // The note as the slot holds it now (the first look may have met it being written).
      std::string note(kHead + 2 * size_t(length), '\0');
      const bool whole = length > 0 && length <= recordSize_ &&
                         file_->readAt(uint64_t(slot) * size, note.data(), note.size()) == note.size();
      const auto* h = reinterpret_cast<const unsigned char*>(note.data());
      const std::string_view before = whole ? std::string_view(note).substr(kHead, length) : std::string_view();
      const std::string_view now = whole ? std::string_view(note).substr(kHead + length, length) : std::string_view();
      if (whole && std::memcmp(h, kMark, 4) == 0 && getLE32(h + 4) == recno && getLE32(h + 20) == checkSum(h, before, now)) {
        // A note cut short by the end of its writer was never followed by its write.
        markRecord(recno, true);
        try {
          current.resize(length);
          if (table.readAt(offset, current.data(), length) == length && current != before && current != now) {
            bool mixed = true;
            for (size_t i = 0; i < length && mixed; ++i) mixed = current[i] == before[i] || current[i] == now[i];
            if (mixed) {
              table.writeAt(offset, before.data(), length);
              ++restored;
            }
          }
        } catch (...) {
          markRecord(recno, false);
          if (gone) file_->unlock(lockAt, 1);
          throw;
        }
        markRecord(recno, false);
      }
      const unsigned char zeros[4] = {};
      file_->writeAt(uint64_t(slot) * size, zeros, sizeof zeros);
      if (gone) file_->unlock(lockAt, 1);
    }
    if (got < slots.size()) break;
  }
  return restored;
}

}  // namespace vt::tables
