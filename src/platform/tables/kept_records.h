#pragma once
// The records a work area keeps where every read of its table is a system call (a network
// share): pieces of the table file, a page of about 4 KB each, or sixteen pages read at once for
// a long walk, kept up to a bound and evicted by a clock (a piece used since the hand last passed
// it stays for another round).
//
// The pieces are as fresh as the look under which they were read: the table's change stamp and
// record count (see DbfFile::lookAtHeader) and the count of index changes the work area found
// made by other handles. When any of them differs from the one they were read under, every piece
// goes. The work area takes one look at the header per walk made in one go, so a walk begun after
// another handle's commit sees it, and a list filled from a typed prefix reads its records from
// memory while nothing changed.
//
// Other programs on the folder move no stamp (and one that appends writes back the header it
// read, stamp and all), and a station killed before its lock went leaves its last writes
// unstamped: a piece is therefore trusted for kTrustedFor at most after its read, and read anew
// by the first walk after that.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vt::tables {

class File;

class KeptRecords {
 public:
  // How much a work area keeps at most.
  static constexpr size_t kBytesAtMost = size_t(32) << 20;

  // How long a piece is taken for the table's bytes without a look at the file.
  static constexpr std::chrono::seconds kTrustedFor{1};
  using Clock = std::chrono::steady_clock;

  // Records of `recordSize` bytes, the first at `headerSize` in the file. `othersWrite`: other
  // handles may write the table while a piece is read (see DbfFile::readRecordsWhole).
  KeptRecords(uint32_t headerSize, uint32_t recordSize, bool othersWrite, size_t bytesAtMost = kBytesAtMost);

  // What the pieces are read under: the table's change stamp and record count, the index changes
  // seen, and the time of the look. Drops every piece when one of the first three moved, and the
  // pieces read kTrustedFor or longer before `now`.
  struct Look {
    uint64_t stamp = 0;
    uint32_t count = 0;
    uint64_t indexChanges = 0;
    Clock::time_point now;
  };
  void readUnder(const Look& look);
  // The bytes of record `recno` when a kept piece holds them (empty otherwise); they stay valid
  // until the next call of this object.
  std::string_view find(uint32_t recno);
  // Reads the piece holding record `recno` (a page, or sixteen when `wide`) from `file`, up to
  // record `count` (the records the header counts), keeps it and returns the record's bytes;
  // empty when the file gives less than that.
  std::string_view read(File& file, uint32_t recno, uint32_t count, bool wide);
  void clear();
  size_t bytes() const { return bytes_; }

 private:
  struct Piece {
    uint32_t firstPage = 0;
    uint32_t pages = 0;    // 0: a free slot
    uint32_t records = 0;  // the records it holds (fewer than its pages hold at the table's end)
    bool used = false;
    Clock::time_point read;  // the time of the look it was read under
    std::string bytes;
  };
  uint32_t pieceOf(uint32_t page) const { return page < pieceOfPage_.size() ? pieceOfPage_[page] : kNone; }
  void evict(uint32_t id);
  // Evicts pieces until `more` bytes fit under the bound.
  void makeRoom(size_t more);

  uint32_t headerSize_;
  uint32_t recordSize_;
  uint32_t pageRecords_;
  size_t bytesAtMost_;
  bool othersWrite_;
  Look look_;
  // No piece kept was read before this.
  Clock::time_point oldest_;
  std::vector<Piece> pieces_;
  std::vector<uint32_t> free_;
  // The piece holding each page (kNone where none does), by page number: a thousandth of the
  // table's size at most, and one look where a map would take several.
  static constexpr uint32_t kNone = UINT32_MAX;
  std::vector<uint32_t> pieceOfPage_;
  size_t bytes_ = 0;
  size_t hand_ = 0;
};

}  // namespace vt::tables
