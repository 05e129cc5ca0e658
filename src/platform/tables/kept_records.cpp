#include "platform/tables/kept_records.h"

#include <algorithm>

#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"

namespace vt::tables {

namespace {
// A page holds the records of about this many bytes: a pread of it costs what a pread of one record
// costs, and a list's neighbours often share one.
constexpr size_t kPageBytes = 4096;
// A long walk reads this many pages at once.
constexpr uint32_t kWidePages = 16;
}  // namespace

KeptRecords::KeptRecords(uint32_t headerSize, uint32_t recordSize, Pieces pieces, bool othersWrite,
                         size_t bytesAtMost)
    : headerSize_(headerSize),
      recordSize_(recordSize),
      pageRecords_(uint32_t(std::max<size_t>(1, kPageBytes / std::max<uint32_t>(1, recordSize)))),
      unitRecords_(pieces == Pieces::Records ? 1 : pageRecords_),
      recordUnits_(unitRecords_ == 1),
      spansMask_(spansOf(0, recordSize)),
      bytesAtMost_(bytesAtMost),
      othersWrite_(othersWrite) {}

void KeptRecords::readUnder(const Look& look) {
  if (look.stamp != look_.stamp || look.count != look_.count || look.indexChanges != look_.indexChanges) {
    clear();
  } else if (look.now == look_.now) {
    return;  // a walk asks at every record it visits
  } else if (bytes_ > 0 && look.now - oldest_ >= kTrustedFor) {
    // The pieces whose time is up within the next quarter of it go too, so that a walk that
    // keeps reading pieces looks over them all four times in that time, not at each look.
    const Clock::time_point before = look.now - kTrustedFor + kTrustedFor / 4;
    oldest_ = look.now;
    for (uint32_t id = 0; id < pieces_.size(); ++id) {
      if (pieces_[id].units == 0) continue;
      if (pieces_[id].read <= before)
        evict(id);
      else
        oldest_ = std::min(oldest_, pieces_[id].read);
    }
  }
  if (bytes_ == 0) oldest_ = look.now;
  look_ = look;
}

bool KeptRecords::keepsAllUnder(const Look& look) const {
  if (bytes_ == 0) return true;
  if (look.stamp != look_.stamp || look.count != look_.count || look.indexChanges != look_.indexChanges) return false;
  return look.now == look_.now || look.now - oldest_ < kTrustedFor;
}

std::string_view KeptRecords::find(uint32_t recno) {
  uint64_t index = 0;
  const Unit* u = unitOf(recno, index);
  if (!u) return {};
  used_[u->piece] = 1;
  return std::string_view(u->at + size_t(index) * recordSize_, recordSize_);
}

bool KeptRecords::prefetch(uint32_t recno, uint64_t spans) const {
  uint64_t index = 0;
  const Unit* u = unitOf(recno, index);
  if (!u) return false;
  const char* at = u->at + size_t(index) * recordSize_;
  // The record's spans asked for, each with its last byte (the record need not begin a line).
  // Asking for every line of twenty records at once holds the walk up until the requests find
  // room, where a list reads a field or two.
  for (uint64_t left = spans & spansMask_; left != 0; left &= left - 1) {
    const int k = __builtin_ctzll(left);
    const size_t from = size_t(k) * kSpan;
    if (k == 63) {
      for (size_t b = from; b < recordSize_; b += kSpan) __builtin_prefetch(at + b);
      __builtin_prefetch(at + recordSize_ - 1);
      break;
    }
    __builtin_prefetch(at + from);
    __builtin_prefetch(at + std::min<size_t>(recordSize_, from + kSpan) - 1);
  }
  return true;
}

std::string_view KeptRecords::read(File& file, uint32_t recno, uint32_t count, bool wide) {
  if (recno == 0 || recno > count) return {};
  // The piece's units, whole pages for a wide one (a multiple of the unit either way). A table
  // larger than the bound, walked in an order that meets its records out of their places, would
  // read a whole wide piece again for nearly every record, its other records gone before the walk
  // comes to them: there a piece is a page, or a record where they are copied from a mapping.
  wide = wide && uint64_t(count) * recordSize_ <= bytesAtMost_;
  const uint32_t span = wide ? kWidePages * pageRecords_ / unitRecords_ : 1;
  const uint32_t firstUnit = (recno - 1) / unitRecords_ / span * span;
  const uint64_t firstRecord = uint64_t(firstUnit) * unitRecords_ + 1;
  const uint32_t records = uint32_t(std::min<uint64_t>(uint64_t(span) * unitRecords_, count - firstRecord + 1));
  const uint32_t units = (records + unitRecords_ - 1) / unitRecords_;
  // Pieces over the same units make way (a single unit within the wide piece, or the piece cut
  // at an earlier end of the table).
  for (uint32_t unit = firstUnit; unit < firstUnit + span && unit < units_.size(); ++unit)
    if (units_[unit].at) evict(units_[unit].piece);
  const size_t size = size_t(records) * recordSize_;
  makeRoom(size);
  uint32_t id = 0;
  if (free_.empty()) {
    id = uint32_t(pieces_.size());
    pieces_.emplace_back();
    used_.push_back(0);
  } else {
    id = free_.back();
    free_.pop_back();
  }
  Piece& p = pieces_[id];
  p.bytes.reset(new char[size]);
  p.size = size;
  const uint64_t at = headerSize_ + (firstRecord - 1) * recordSize_;
  if ((othersWrite_ ? DbfFile::readRecordsWhole(file, uint32_t(firstRecord), at, p.bytes.get(), size, recordSize_)
                    : file.readAt(at, p.bytes.get(), size)) != size) {
    p.bytes.reset();
    p.size = 0;
    free_.push_back(id);
    return {};
  }
  p.firstUnit = firstUnit;
  p.units = units;
  p.read = look_.now;
  used_[id] = 1;
  if (units_.size() < firstUnit + units) units_.resize(firstUnit + units);
  const size_t unitBytes = size_t(unitRecords_) * recordSize_;
  for (uint32_t k = 0; k < units; ++k)
    units_[firstUnit + k] = {p.bytes.get() + k * unitBytes, id, std::min(unitRecords_, records - k * unitRecords_)};
  bytes_ += size;
  return std::string_view(p.bytes.get() + size_t(recno - firstRecord) * recordSize_, recordSize_);
}

void KeptRecords::evict(uint32_t id) {
  Piece& p = pieces_[id];
  for (uint32_t unit = p.firstUnit; unit < p.firstUnit + p.units; ++unit) units_[unit] = Unit{};
  bytes_ -= p.size;
  p.bytes.reset();
  p.size = 0;
  p.units = 0;
  used_[id] = 0;
  free_.push_back(id);
}

void KeptRecords::makeRoom(size_t more) {
  while (bytes_ > 0 && bytes_ + more > bytesAtMost_) {
    hand_ = hand_ < pieces_.size() ? hand_ : 0;
    const uint32_t id = uint32_t(hand_++);
    if (pieces_[id].units == 0) continue;
    if (used_[id])
      used_[id] = 0;
    else
      evict(id);
  }
}

void KeptRecords::clear() {
  // The pieces go one by one, and the table of units keeps its length: a walk of a few steps after
  // another handle's change would otherwise fill it anew up to the last record it meets.
  for (uint32_t id = 0; id < pieces_.size(); ++id)
    if (pieces_[id].units != 0) evict(id);
  pieces_.clear();
  used_.clear();
  free_.clear();
  hand_ = 0;
}

}  // namespace vt::tables
