#pragma once
// The records a work area keeps from one walk made in one go to the next: pieces of the table
// file, kept up to a bound and evicted by a clock (a piece used since the hand last passed it
// stays for another round). Where every read of the table is a system call (a network share) a
// piece is a page of about 4 KB; where reads are served from the file's mapping it is a single
// record, as a copy of a page of records would cost many records' copies there, and a lock, a
// page of records rarely lying within one page of the file (see DbfFile::readRecordsWhole). A
// long walk over a table that fits the bound reads sixteen pages at once either way.
//
// The pieces are as fresh as the look under which they were read: the table's change stamp and
// record count (see DbfFile::lookAtHeader) and the count of index changes the work area found
// made by other handles. When any of them differs from the one they were read under, every piece
// goes. The work area takes one look at the header per walk made in one go, so a walk begun after
// another handle's commit sees it, and a list filled from a typed prefix reads its records from
// memory while nothing changed.
//
// Other programs on the folder move no stamp (and one that appends writes back the header it
// read, stamp and all), and a station killed between a write and its stamp leaves that write
// unstamped: a piece is therefore trusted for kTrustedFor at most after its read, and read anew
// by the first walk after that.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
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

  // What a piece read for a walk of a few steps holds (see the top of this file).
  enum class Pieces { Pages, Records };

  // Records of `recordSize` bytes, the first at `headerSize` in the file. `othersWrite`: other
  // handles may write the table while a piece is read (see DbfFile::readRecordsWhole).
  KeptRecords(uint32_t headerSize, uint32_t recordSize, Pieces pieces, bool othersWrite,
              size_t bytesAtMost = kBytesAtMost);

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
  // Whether readUnder(look) would keep every piece: the bytes find gave stay where they are.
  bool keepsAllUnder(const Look& look) const;
  // The bytes of record `recno` when a kept piece holds them (empty otherwise). They stay where
  // they are while its piece stays: through finds and prefetches, and a readUnder that keeps
  // every piece; read and clear may let any piece go.
  std::string_view find(uint32_t recno);
  // Asks for the bytes of record `recno` to be brought near the processor, for a find that follows
  // soon (a walk's next records): those of the spans of kSpan bytes whose bits `spans` has (the
  // last bit standing for the rest of the record). False when no kept piece holds them.
  static constexpr size_t kSpan = 64;
  static uint64_t spansOf(size_t offset, size_t width) {
    const size_t first = std::min<size_t>(offset / kSpan, 63), last = std::min<size_t>((offset + width - 1) / kSpan, 63);
    return (last == 63 ? ~uint64_t(0) : (uint64_t(2) << last) - 1) & ~((uint64_t(1) << first) - 1);
  }
  bool prefetch(uint32_t recno, uint64_t spans = ~uint64_t(0)) const;
  // Reads the piece holding record `recno` (a page or a record, sixteen pages when `wide`) from
  // `file`, up to record `count` (the records the header counts), keeps it and returns the
  // record's bytes; empty when the file gives less than that.
  std::string_view read(File& file, uint32_t recno, uint32_t count, bool wide);
  void clear();
  size_t bytes() const { return bytes_; }

 private:
  // A piece covers whole units: a page's records, or a single record (see Pieces).
  struct Piece {
    uint32_t firstUnit = 0;
    uint32_t units = 0;    // 0: a free slot
    Clock::time_point read;  // the time of the look it was read under
    // Its bytes, read over without being cleared first; their place stays when the table of
    // pieces grows.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };
  // What a walk asks of a unit, twice per record it visits, in one look: where the unit's
  // first record lies, and the records it holds (fewer than a unit's at the table's end).
  struct Unit {
    const char* at = nullptr;  // null: no piece holds it
    uint32_t piece = 0;
    uint32_t records = 0;
  };
  const Unit* unitOf(uint32_t recno, uint64_t& index) const {
    // Without a division where a unit is a record. (Asked as unitRecords_ == 1, the compiler
    // divides either way, a division by one giving the same.)
    const uint32_t unit = recordUnits_ ? recno - 1 : (recno - 1) / unitRecords_;
    if (recno == 0 || unit >= units_.size() || !units_[unit].at) return nullptr;
    index = uint64_t(recno - 1) - uint64_t(unit) * unitRecords_;
    return index < units_[unit].records ? &units_[unit] : nullptr;
  }
  void evict(uint32_t id);
  // Evicts pieces until `more` bytes fit under the bound.
  void makeRoom(size_t more);

  uint32_t headerSize_;
  uint32_t recordSize_;
  uint32_t pageRecords_;
  uint32_t unitRecords_;
  bool recordUnits_;
  uint64_t spansMask_;  // the spans a record has
  size_t bytesAtMost_;
  bool othersWrite_;
  Look look_;
  // No piece kept was read before this.
  Clock::time_point oldest_;
  std::vector<Piece> pieces_;
  // Whether each piece was used since the clock's hand last passed it, by piece, apart from the
  // pieces: a walk marks it at every record, and this table stays near the processor.
  std::vector<uint8_t> used_;
  std::vector<uint32_t> free_;
  // Each unit by number, held by a piece or not: a walk's look at a record reads one entry here
  // and then the record. Sixteen bytes a unit, up to the last unit a piece held.
  std::vector<Unit> units_;
  size_t bytes_ = 0;
  size_t hand_ = 0;
};

}  // namespace vt::tables
