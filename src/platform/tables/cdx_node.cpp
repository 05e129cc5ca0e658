/*
 * Turns index tree nodes into page bytes and back, and works out how many bytes a leaf's entries
 * need. A leaf holds fixed-width entries growing up from byte 24, while the key bytes not shared
 * with the previous key and not trailing filler grow down from the page end. An interior node
 * holds whole keys, each with a record number and a child offset. The sizing functions and
 * encodeLeaf take the entry width from the same layoutFor, so their figures agree; decoding goes
 * by the widths in the page itself. Each leaf key depends on the one before it, so entries must be
 * added, written and read in order.
 */
#include "platform/tables/cdx_node.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "platform/tables/index_io.h"

namespace vt::cdx {

using idx::CorruptIndexError;

namespace {

struct LeafLayout {
  int dtBits = 0;   // bits of the duplicate and of the trail count
  int recBits = 0;  // bits of the record number
  int bytes = 0;    // bytes per entry
};

// Both counts can reach keyLength, so each gets the bits for that value, and the record number
// takes whatever is left of the whole bytes. For key length 10 and highest record 70000 that is 4
// + 4 + 17 = 25 bits, so 4 bytes, with 24 bits for the record number. Up to record 65535 the entry
// stays at 3 bytes.
LeafLayout layoutFor(int keyLength, std::uint32_t maxRec) {
  LeafLayout l;
  l.dtBits = bitsFor(static_cast<std::uint32_t>(keyLength));
  const int need = std::max(bitsFor(maxRec), 1) + 2 * l.dtBits;
  l.bytes = std::max(3, (need + 7) / 8);
  l.recBits = l.bytes * 8 - 2 * l.dtBits;
  return l;
}

LeafLayout layoutFor(const Node& node) {
  std::uint32_t maxRec = 0;
  for (std::uint32_t r : node.recnos) maxRec = std::max(maxRec, r);
  return layoutFor(node.keyLength, maxRec);
}

// A key made up entirely of the trail byte counts in full, which leaves nothing to store for it.
int trailCount(std::string_view key, char trail) {
  int n = 0;
  for (auto it = key.rbegin(); it != key.rend() && *it == trail; ++it) ++n;
  return n;
}

int sharedPrefix(std::string_view a, std::string_view b) {
  // Eight bytes at a time: the keys of a leaf share long runs (names, codes of one prefix).
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t n = 0;
  for (; n + 8 <= size; n += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + n, 8);
    std::memcpy(&y, b.data() + n, 8);
    if (x != y) {
      // On a little-endian machine the lowest differing bit lies in the first differing byte:
      // bytes 0 to 2 equal and byte 3 different gives a bit from 24 to 31, and dividing by 8 gives
      // 3. Otherwise the byte loop below finds the place within these eight.
      if constexpr (std::endian::native == std::endian::little)
        return static_cast<int>(n) + std::countr_zero(x ^ y) / 8;
      break;
    }
  }
  while (n < size && a[n] == b[n]) ++n;
  return static_cast<int>(n);
}

}  // namespace

int bitsFor(std::uint32_t v) { return static_cast<int>(std::bit_width(v)); }

// The shared part is capped at the key's length without its trail, so that no byte is counted both
// as duplicate and as trail.
std::size_t LeafSizer::storedFor(std::string_view key) const {
  const int t = trailCount(key, trail_);
  const int d = count_ == 0 ? 0 : std::min(sharedPrefix(last_, key), keyLength_ - t);
  return static_cast<std::size_t>(keyLength_ - t - d);
}

// Gives the size the leaf would have with this key appended, without adding it. The width is
// worked out again for all entries, since one higher record number can widen every one of them.
std::size_t LeafSizer::with(std::string_view key, std::uint32_t recno) const {
  const LeafLayout l = layoutFor(keyLength_, std::max(maxRecno_, recno));
  askedKey_ = key.data();
  askedStored_ = storedFor(key);
  return (count_ + 1) * static_cast<std::size_t>(l.bytes) + stored_ + askedStored_;
}

// Reuses the figure from a preceding with() when the key pointer is the same, so the bytes behind
// it must not change between the two calls. The figure is dropped afterwards, because it was
// measured against the old last_.
void LeafSizer::add(std::string_view key, std::uint32_t recno) {
  stored_ += askedKey_ == key.data() ? askedStored_ : storedFor(key);
  askedKey_ = nullptr;
  ++count_;
  maxRecno_ = std::max(maxRecno_, recno);
  last_.assign(key);
}

void LeafSizer::clear() {
  askedKey_ = nullptr;
  count_ = stored_ = 0;
  maxRecno_ = 0;
  last_.clear();
}

std::size_t LeafSizer::bytes() const {
  return count_ * static_cast<std::size_t>(layoutFor(keyLength_, maxRecno_).bytes) + stored_;
}

// An empty `previous` stands for the first key of a leaf, which shares nothing.
std::size_t storedKeyBytes(std::string_view previous, std::string_view key, char trail) {
  const int length = static_cast<int>(key.size());
  const int t = trailCount(key, trail);
  const int d = previous.empty() ? 0 : std::min(sharedPrefix(previous, key), length - t);
  return static_cast<std::size_t>(length - t - d);
}

std::size_t leafEntryBytes(int keyLength, std::uint32_t maxRecno) {
  return static_cast<std::size_t>(layoutFor(keyLength, maxRecno).bytes);
}

std::size_t leafKeyBytes(const Node& node, char trail) {
  std::size_t stored = 0;
  for (int i = 0; i < node.count(); ++i)
    stored += storedKeyBytes(i == 0 ? std::string_view() : node.key(i - 1), node.key(i), trail);
  return stored;
}

// The result leaves out the 24-byte header. Whoever changes a node's keys must bring keyBytes up
// to date or set it to kUnknownBytes, since a known value is used as it is; the assert compares it
// with a full count in debug builds.
std::size_t leafBytes(const Node& node, char trail) {
  // What a LeafSizer fed every entry would say, without copying each key: every insert asks it.
  std::uint32_t maxRec = 0;
  for (std::uint32_t r : node.recnos) maxRec = std::max(maxRec, r);
  assert(node.keyBytes == kUnknownBytes || node.keyBytes == leafKeyBytes(node, trail));
  const std::size_t stored = node.keyBytes != kUnknownBytes ? node.keyBytes : leafKeyBytes(node, trail);
  return static_cast<std::size_t>(node.count()) * static_cast<std::size_t>(layoutFor(node.keyLength, maxRec).bytes) +
         stored;
}

// Returns false when the entries do not fit; by then the page may already be cleared and partly
// filled, so its contents must not be used.
bool encodeLeaf(const Node& node, unsigned char* page, char trail) {
  const LeafLayout l = layoutFor(node);
  if (l.bytes > 8) return false;
  std::memset(page, 0, kNodeSize);
  std::size_t infoEnd = 24;
  std::size_t keyPos = kNodeSize;
  for (int i = 0; i < node.count(); ++i) {
    const std::string_view k = node.key(i);
    const int t = trailCount(k, trail);
    // With length 6 and a blank as trail, "SMITH " after "SMILE " has t = 1 and d = 3, so only
    // "TH" is stored.
    const int d = i == 0 ? 0 : std::min(sharedPrefix(node.key(i - 1), k), node.keyLength - t);
    const std::size_t stored = static_cast<std::size_t>(node.keyLength - t - d);
    // Tested before anything is written, and as a sum, because keyPos is unsigned and subtracting
    // first could wrap round.
    if (keyPos < infoEnd + l.bytes + stored) return false;
    keyPos -= stored;
    std::memcpy(page + keyPos, k.data() + d, stored);
    // From the low bits up: record number, duplicate count, trail count, written low byte first.
    const std::uint64_t packed = std::uint64_t(node.recnos[i]) |
                                 (std::uint64_t(d) << l.recBits) |
                                 (std::uint64_t(t) << (l.recBits + l.dtBits));
    for (int b = 0; b < l.bytes; ++b) page[infoEnd + b] = static_cast<unsigned char>(packed >> (8 * b));
    infoEnd += l.bytes;
  }
  idx::putLe16(page, node.attr);
  idx::putLe16(page + 2, static_cast<std::uint16_t>(node.count()));
  idx::putLe32(page + 4, node.left);
  idx::putLe32(page + 8, node.right);
  // The free bytes between the last entry and the lowest stored key.
  idx::putLe16(page + 12, static_cast<std::uint16_t>(keyPos - infoEnd));
  idx::putLe32(page + 14, l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1);
  page[18] = static_cast<unsigned char>((1u << l.dtBits) - 1);
  page[19] = static_cast<unsigned char>((1u << l.dtBits) - 1);
  page[20] = static_cast<unsigned char>(l.recBits);
  page[21] = static_cast<unsigned char>(l.dtBits);
  page[22] = static_cast<unsigned char>(l.dtBits);
  page[23] = static_cast<unsigned char>(l.bytes);
  return true;
}

// The count must already fit the page, as nothing is checked here. Record numbers and child
// offsets are big-endian, unlike the header fields.
void encodeInterior(const Node& node, unsigned char* page) {
  std::memset(page, 0, kNodeSize);
  idx::putLe16(page, node.attr);
  idx::putLe16(page + 2, static_cast<std::uint16_t>(node.count()));
  idx::putLe32(page + 4, node.left);
  idx::putLe32(page + 8, node.right);
  unsigned char* p = page + 12;
  for (int i = 0; i < node.count(); ++i) {
    std::memcpy(p, node.key(i).data(), node.keyLength);
    idx::putBe32(p + node.keyLength, node.recnos[i]);
    idx::putBe32(p + node.keyLength + 4, node.children[i]);
    p += node.keyLength + 8;
  }
}

namespace {

std::string nodeFault(const std::string& file, std::uint32_t offset, const char* what) {
  return (file.empty() ? std::string() : "index file " + file + ": ") + "index node at " + std::to_string(offset) + ": " +
         what;
}

}  // namespace

LeafReader::LeafReader(const unsigned char* page, std::uint32_t offset, int keyLength, const std::string& file)
    : page_(page), offset_(offset), keyLength_(keyLength), file_(file) {
  count_ = idx::getLe16(page + 2);
  recMask_ = idx::getLe32(page + 14);
  dupMask_ = page[18];
  trailMask_ = page[19];
  recBits_ = page[20];
  dupBits_ = page[21];
  const int trailBits = page[22];
  bytes_ = page[23];
  // The widths come from the page and may differ from what layoutFor would choose, so they are
  // checked before any entry is unpacked with them.
  if (bytes_ < 1 || bytes_ > 8 || recBits_ + dupBits_ + trailBits > bytes_ * 8 || recBits_ > 32) fail("bad leaf layout");
  if (static_cast<std::size_t>(count_) * bytes_ > kLeafSpace) fail("too many keys");
  infoEnd_ = 24 + static_cast<std::size_t>(count_) * bytes_;
}

void LeafReader::fail(const char* what) const { throw CorruptIndexError(nodeFault(file_, offset_, what)); }

Node decodeNode(const unsigned char* page, std::uint32_t offset, int keyLength, char trail, const std::string& file) {
  Node n;
  n.offset = offset;
  n.keyLength = keyLength;
  n.attr = idx::getLe16(page);
  n.left = idx::getLe32(page + 4);
  n.right = idx::getLe32(page + 8);
  // Only the root and leaf bits mean something here; other writers set further bits, which a
  // rewrite of the node keeps as they were.
  if (!n.isLeaf()) {
    const int count = idx::getLe16(page + 2);
    if (count > interiorCapacity(keyLength)) throw CorruptIndexError(nodeFault(file, offset, "too many keys"));
    n.keys.resize(static_cast<std::size_t>(count) * keyLength);
    n.recnos.resize(count);
    n.children.resize(count);
    const unsigned char* p = page + 12;
    for (int i = 0; i < count; ++i) {
      std::memcpy(n.keys.data() + static_cast<std::size_t>(i) * keyLength, p, keyLength);
      n.recnos[i] = idx::getBe32(p + keyLength);
      n.children[i] = idx::getBe32(p + keyLength + 4);
      // A child must start on a node boundary, and offset 0 is refused too.
      if (n.children[i] % kNodeSize != 0 || n.children[i] == 0)
        throw CorruptIndexError(nodeFault(file, offset, "bad child pointer"));
      p += keyLength + 8;
    }
    return n;
  }
  LeafReader entries(page, offset, keyLength, file);
  const int count = entries.count();
  n.keys.resize(static_cast<std::size_t>(count) * keyLength);
  n.recnos.resize(count);
  for (int i = 0; i < count; ++i) {
    const LeafReader::Entry e = entries.next();
    char* k = n.keys.data() + static_cast<std::size_t>(i) * keyLength;
    // The shared bytes are copied from the key just rebuilt in the slot before, so the keys can
    // only be restored from first to last.
    if (e.shared > 0) std::memcpy(k, k - keyLength, e.shared);
    std::memcpy(k + e.shared, e.stored, e.storedBytes);
    std::memset(k + e.shared + e.storedBytes, trail, e.trail);
    n.recnos[i] = e.recno;
  }
  return n;
}

}  // namespace vt::cdx
