#include "platform/tables/kept_records.h"

#include <algorithm>

#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"

namespace vt::tables {

namespace {
// A page holds the records of about this many bytes: a read of it costs what a read of one record
// costs, and a list's neighbours often share one.
constexpr size_t kPageBytes = 4096;
// A long walk reads this many pages at once.
constexpr uint32_t kWidePages = 16;
}  // namespace

KeptRecords::KeptRecords(uint32_t headerSize, uint32_t recordSize, bool othersWrite, size_t bytesAtMost)
    : headerSize_(headerSize),
      recordSize_(recordSize),
      pageRecords_(uint32_t(std::max<size_t>(1, kPageBytes / std::max<uint32_t>(1, recordSize)))),
      bytesAtMost_(bytesAtMost),
      othersWrite_(othersWrite) {}

void KeptRecords::readUnder(const Look& look) {
  if (look.stamp != look_.stamp || look.count != look_.count || look.indexChanges != look_.indexChanges) {
    clear();
  } else if (bytes_ > 0 && look.now - oldest_ >= kTrustedFor) {
    const Clock::time_point before = look.now - kTrustedFor;
    oldest_ = look.now;
    for (uint32_t id = 0; id < pieces_.size(); ++id) {
      if (pieces_[id].pages == 0) continue;
      if (pieces_[id].read <= before)
        evict(id);
      else
        oldest_ = std::min(oldest_, pieces_[id].read);
    }
  }
  if (bytes_ == 0) oldest_ = look.now;
  look_ = look;
}

std::string_view KeptRecords::find(uint32_t recno) {
  const uint32_t id = pieceOf((recno - 1) / pageRecords_);
  if (id == kNone) return {};
  Piece& p = pieces_[id];
  const uint64_t index = uint64_t(recno - 1) - uint64_t(p.firstPage) * pageRecords_;
  if (index >= p.records) return {};  // cut at the end of the table as it was then
  p.used = true;
  return std::string_view(p.bytes).substr(size_t(index) * recordSize_, recordSize_);
}

std::string_view KeptRecords::read(File& file, uint32_t recno, uint32_t count, bool wide) {
  if (recno == 0 || recno > count) return {};
  const uint32_t span = wide ? kWidePages : 1;
  const uint32_t firstPage = (recno - 1) / pageRecords_ / span * span;
  const uint64_t firstRecord = uint64_t(firstPage) * pageRecords_ + 1;
  const uint32_t records = uint32_t(std::min<uint64_t>(uint64_t(span) * pageRecords_, count - firstRecord + 1));
  const uint32_t pages = (records + pageRecords_ - 1) / pageRecords_;
  // Pieces over the same pages make way (a single page within the wide piece, or the piece cut
  // at an earlier end of the table).
  for (uint32_t page = firstPage; page < firstPage + span; ++page)
    if (const uint32_t old = pieceOf(page); old != kNone) evict(old);
  const size_t size = size_t(records) * recordSize_;
  makeRoom(size);
  uint32_t id = 0;
  if (free_.empty()) {
    id = uint32_t(pieces_.size());
    pieces_.emplace_back();
  } else {
    id = free_.back();
    free_.pop_back();
  }
  Piece& p = pieces_[id];
  p.bytes.resize(size);
  const uint64_t at = headerSize_ + (firstRecord - 1) * recordSize_;
  if ((othersWrite_ ? DbfFile::readRecordsWhole(file, uint32_t(firstRecord), at, p.bytes.data(), size, recordSize_)
                    : file.readAt(at, p.bytes.data(), size)) != size) {
    std::string().swap(p.bytes);
    free_.push_back(id);
    return {};
  }
  p.firstPage = firstPage;
  p.pages = pages;
  p.records = records;
  p.used = true;
  p.read = look_.now;
  if (pieceOfPage_.size() < firstPage + pages) pieceOfPage_.resize(firstPage + pages, kNone);
  for (uint32_t page = firstPage; page < firstPage + pages; ++page) pieceOfPage_[page] = id;
  bytes_ += size;
  return std::string_view(p.bytes).substr(size_t(recno - firstRecord) * recordSize_, recordSize_);
}

void KeptRecords::evict(uint32_t id) {
  Piece& p = pieces_[id];
  for (uint32_t page = p.firstPage; page < p.firstPage + p.pages; ++page) pieceOfPage_[page] = kNone;
  bytes_ -= p.bytes.size();
  std::string().swap(p.bytes);
  p.pages = 0;
  p.used = false;
  free_.push_back(id);
}

void KeptRecords::makeRoom(size_t more) {
  while (bytes_ > 0 && bytes_ + more > bytesAtMost_) {
    hand_ = hand_ < pieces_.size() ? hand_ : 0;
    Piece& p = pieces_[hand_++];
    if (p.pages == 0) continue;
    if (p.used)
      p.used = false;
    else
      evict(uint32_t(hand_ - 1));
  }
}

void KeptRecords::clear() {
  pieces_.clear();
  free_.clear();
  pieceOfPage_.clear();
  bytes_ = 0;
  hand_ = 0;
}

}  // namespace vt::tables
