#pragma once
// One 512-byte node of a compact (CDX/IDX) index B-tree, decoded into plain arrays and encoded
// back. Leaf nodes hold compressed keys: each entry packs its record number, the count of leading
// bytes it shares with the previous key ("duplicate") and the count of trailing fill bytes
// ("trail") into a few bytes at the front of the node, and the remaining key bytes are stored from
// the end of the node backwards. Interior nodes hold, per child, the child's highest key and its
// record number (big-endian) and the child's offset (big-endian). Every node links to its left and
// right neighbour on the same level.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vt::cdx {

constexpr std::size_t kNodeSize = 512;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Node attribute bits. Other bits of the attribute word are kept as found.
constexpr std::uint16_t kAttrRoot = 1;
constexpr std::uint16_t kAttrLeaf = 2;
constexpr std::uint16_t kAttrKind = kAttrRoot | kAttrLeaf;
// The bytes of a leaf available to entries (after the 24-byte leaf header).
constexpr std::size_t kLeafSpace = kNodeSize - 24;
// The largest key the compact layout allows.
constexpr int kMaxKeyLength = 240;

// A size not yet worked out.
constexpr std::size_t kUnknownBytes = static_cast<std::size_t>(-1);

struct Node {
  std::uint32_t offset = 0;
  std::uint16_t attr = kAttrLeaf;
  std::uint32_t left = kNone;
  std::uint32_t right = kNone;
  int keyLength = 0;
  std::string keys;                   // count() keys of keyLength bytes, back to back
  std::vector<std::uint32_t> recnos;  // one per key
  std::vector<std::uint32_t> children;  // interior nodes: one per key
  // A leaf's key bytes as stored (see leafKeyBytes), when known: an insert keeps it up to date
  // (every insert asks whether the leaf still fits); other changes of the keys forget it.
  std::size_t keyBytes = kUnknownBytes;

  bool isLeaf() const { return (attr & kAttrLeaf) != 0; }
  bool isRoot() const { return (attr & kAttrRoot) != 0; }
  int count() const { return static_cast<int>(recnos.size()); }
  std::string_view key(int i) const {
    return std::string_view(keys).substr(static_cast<std::size_t>(i) * keyLength, keyLength);
  }
};

// How many children an interior node holds for this key length.
inline int interiorCapacity(int keyLength) { return 500 / (keyLength + 8); }

// The entries of a leaf page read where they stand, one after the other: each entry's record
// number, the bytes its key shares with the key before it, its trailing fill bytes and the bytes
// stored for the rest. Throws CorruptIndexError (naming `file` and the node) when the page cannot
// be a leaf of this key length: at once for its layout, at an entry for that entry's counts.
class LeafReader {
 public:
  struct Entry {
    std::uint32_t recno;
    int shared;  // leading bytes taken from the key before it
    int trail;   // trailing fill bytes
    const unsigned char* stored;
    std::size_t storedBytes;
  };
  LeafReader(const unsigned char* page, std::uint32_t offset, int keyLength, const std::string& file);
  int count() const { return count_; }
  // The next entry; called count() times.
  Entry next() {
    const std::size_t at = 24 + static_cast<std::size_t>(at_) * bytes_;
    std::uint64_t packed = 0;
    if (at + 8 <= kNodeSize) {
      // One load where the page holds eight bytes from here (the entry and what follows it).
      std::memcpy(&packed, page_ + at, 8);
      if constexpr (std::endian::native == std::endian::big) packed = __builtin_bswap64(packed);
      if (bytes_ < 8) packed &= (std::uint64_t(1) << (8 * bytes_)) - 1;
    } else {
      for (int b = bytes_ - 1; b >= 0; --b) packed = (packed << 8) | page_[at + static_cast<std::size_t>(b)];
    }
    Entry e;
    e.recno = static_cast<std::uint32_t>(packed) & recMask_;
    e.shared = static_cast<int>((packed >> recBits_) & dupMask_);
    e.trail = static_cast<int>((packed >> (recBits_ + dupBits_)) & trailMask_);
    if (e.shared + e.trail > keyLength_ || (at_ == 0 && e.shared != 0)) fail("bad key compression");
    e.storedBytes = static_cast<std::size_t>(keyLength_ - e.shared - e.trail);
    if (keyPos_ < infoEnd_ + e.storedBytes) fail("keys overlap");
    keyPos_ -= e.storedBytes;
    e.stored = page_ + keyPos_;
    ++at_;
    return e;
  }

 private:
  [[noreturn]] void fail(const char* what) const;

  const unsigned char* page_;
  std::uint32_t offset_;
  int keyLength_;
  const std::string& file_;
  int count_ = 0;
  int at_ = 0;
  std::uint32_t recMask_ = 0;
  unsigned dupMask_ = 0, trailMask_ = 0;
  int recBits_ = 0, dupBits_ = 0, bytes_ = 0;
  std::size_t keyPos_ = kNodeSize;
  std::size_t infoEnd_ = 0;
};

// Decodes a node; throws CorruptIndexError (naming `file`) when the bytes cannot be a node of this
// key length.
Node decodeNode(const unsigned char* page, std::uint32_t offset, int keyLength, char trail,
                const std::string& file = {});

// Encodes a leaf; returns false (page untouched in part) when the entries do not fit in one node.
bool encodeLeaf(const Node& node, unsigned char* page, char trail);
// The bytes the entries of a leaf take, or more than kLeafSpace when they do not fit.
std::size_t leafBytes(const Node& node, char trail);
// The key bytes a leaf stores: each key without its trailing fill bytes and without the bytes it
// shares with the key before it.
std::size_t leafKeyBytes(const Node& node, char trail);
// The bytes `key` takes stored after `previous` (empty for the first entry of a leaf).
std::size_t storedKeyBytes(std::string_view previous, std::string_view key, char trail);
// The bytes of each entry's record number and counts in a leaf whose highest record is `maxRecno`.
std::size_t leafEntryBytes(int keyLength, std::uint32_t maxRecno);
void encodeInterior(const Node& node, unsigned char* page);

// The size of a leaf filled entry by entry in key order, kept as it grows (a bulk build packs
// leaves with it without re-encoding).
class LeafSizer {
 public:
  LeafSizer(int keyLength, char trail) : keyLength_(keyLength), trail_(trail) {}
  // The bytes the entries would take with (key, recno) added after them.
  std::size_t with(std::string_view key, std::uint32_t recno) const;
  void add(std::string_view key, std::uint32_t recno);
  void clear();
  std::size_t bytes() const;

 private:
  std::size_t storedFor(std::string_view key) const;

  int keyLength_;
  char trail_;
  std::size_t count_ = 0;
  std::size_t stored_ = 0;
  std::uint32_t maxRecno_ = 0;
  std::string last_;
  // What with() found for the key it was last asked about, which add() is usually given next.
  mutable const char* askedKey_ = nullptr;
  mutable std::size_t askedStored_ = 0;
};

// Bits needed to hold values 0..v.
int bitsFor(std::uint32_t v);

}  // namespace vt::cdx
