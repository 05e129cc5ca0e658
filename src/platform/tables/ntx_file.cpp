/*
 * Keeps an NTX index, a B-tree of (key, record number) entries in fixed-size pages, where inner
 * pages hold entries of their own as well as leaves. Lookups and cursor steps run inside read()
 * and get pages from page(), which decodes each into cache_; changes run inside a WriteScope, edit
 * copies of pages and store them with writePage(). Storing, freeing or dropping pages raises
 * generation_, and a cursor that carries another generation finds its entry again by key and
 * record number before it moves. root_ and freeList_ change in memory and reach the file through
 * commit() or writeHeader().
 */
#include "platform/tables/ntx_file.h"

#include <algorithm>
#include <cstring>

namespace vt::ntx {

using idx::CorruptIndexError;
using idx::getLe16;
using idx::getLe32;
using idx::putLe16;
using idx::putLe32;

namespace {

constexpr std::uint16_t kSignature = 6;
// The key expression's 256 bytes end just where the unique flag begins (22 + 256 = 278).
constexpr std::size_t kKeyExprAt = 22;
constexpr std::size_t kUniqueAt = 278;
// The byte after the unique flag, unused by the format: nonzero while a change is under way (see
// LockedIndex).
constexpr std::size_t kChangeMarkAt = 279;
constexpr std::size_t kForExprAt = 282;
constexpr std::size_t kExprMax = 256;

// An entry costs keyLength + 8 bytes and 2 more for its place in the page's offset table. One slot
// is given up for the child after the last entry, and the count is made even so that a split
// leaves two equal halves. With pages of 1024 bytes and keys of 10: 1022 / 20 = 51, less one is
// 50.
int maxItemsFor(int keyLength) {
  int m = static_cast<int>((kPageSize - 2) / static_cast<std::size_t>(keyLength + 10)) - 1;
  if (m % 2 != 0) --m;
  return m;
}

}  // namespace

NtxFile::NtxFile(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly)
    : LockedIndex(std::move(io), shared, readOnly) {}
NtxFile::~NtxFile() = default;

// Sets by hand the fields loadHeader() would read, since the new file has no header yet; root_
// stays 0 until rebuild() has written the root page.
std::unique_ptr<NtxFile> NtxFile::create(const std::filesystem::path& path,
                                         const NtxDefinition& def, std::vector<NtxEntry> entries) {
  if (def.keyLength < 1 || def.keyLength > 256)
    throw idx::IndexError("the key of an NTX index must be 1 to 256 bytes long");
  // A text must be shorter than its field, so that at least one NUL ends it in the header.
  if (def.keyExpr.size() >= kExprMax || def.forExpr.size() >= kExprMax)
    throw idx::IndexError("the key or condition of an NTX index is too long");
  std::unique_ptr<NtxFile> f(new NtxFile(idx::createIndexFile(path), false, false));
  f->def_ = def;
  f->maxItems_ = maxItemsFor(def.keyLength);
  f->freeList_ = 0;
  f->fileSize_ = kPageSize;
  f->root_ = 0;
  {
    // rebuild() opens a scope of its own inside this one; the block closes the outer scope before
    // shared_ is set, so the whole build runs unshared.
    WriteScope scope(*f);
    f->writeHeader();
    f->rebuild(std::move(entries));
  }
  f->shared_ = true;
  return f;
}

std::unique_ptr<NtxFile> NtxFile::open(const std::filesystem::path& path, bool shared,
                                       idx::OpenMode mode) {
  std::unique_ptr<NtxFile> f(new NtxFile(idx::openIndexFile(path, mode), shared,
                                         mode == idx::OpenMode::ReadOnly));
  f->loadAtOpen();
  return f;
}

void NtxFile::loadHeader() {
  fileSize_ = io_->size();
  // The smallest index is the header page and a root page, which is there even when the index has
  // no entries.
  if (fileSize_ < 2 * kPageSize) throw CorruptIndexError("index file " + name() + " is too short");
  unsigned char h[kPageSize];
  io_->read(0, h, kPageSize);
  const std::uint16_t sig = getLe16(h);
  if ((sig & 0xFF) != kSignature && (sig & 0xFF) != 3)
    throw CorruptIndexError("index file " + name() + " is not an NTX index");
  counter_ = getLe16(h + 2);
  unfinished_ = h[kChangeMarkAt] != 0;
  root_ = getLe32(h + 4);
  freeList_ = getLe32(h + 8);
  def_.keyLength = getLe16(h + 14);
  def_.decimals = getLe16(h + 16);
  // The page capacity is taken from the file, not worked out by maxItemsFor(), so a file laid out
  // with another capacity is read and changed by its own.
  maxItems_ = getLe16(h + 18);
  // The stored entry size must be the key and its 8 bytes of page and record numbers, and
  // maxItems_ + 1 slots with their offsets must fit a page: writePage() relies on this to stay
  // inside its buffer.
  if (def_.keyLength < 1 || def_.keyLength > 256 || getLe16(h + 12) != def_.keyLength + 8 ||
      maxItems_ < 2 || (maxItems_ + 1) * (def_.keyLength + 10) + 2 > static_cast<int>(kPageSize))
    throw CorruptIndexError("index file " + name() + " has a bad key size");
  if (root_ % kPageSize != 0 || root_ == 0 || root_ >= fileSize_)
    throw CorruptIndexError("index file " + name() + " has a bad root");
  auto text = [&](std::size_t at) {
    const char* p = reinterpret_cast<const char*>(h + at);
    // strnlen stops at the field's end when no NUL is found there.
    return std::string(p, strnlen(p, kExprMax));
  };
  def_.keyExpr = text(kKeyExprAt);
  def_.unique = h[kUniqueAt] != 0;
  def_.forExpr = text(kForExprAt);
  cache_.clear();
  ++generation_;
}

void NtxFile::writeHeader() {
  unsigned char h[kPageSize] = {};
  putLe16(h, kSignature);
  putLe16(h + 2, counter_);
  putLe32(h + 4, root_);
  putLe32(h + 8, freeList_);
  putLe16(h + 12, static_cast<std::uint16_t>(def_.keyLength + 8));
  putLe16(h + 14, static_cast<std::uint16_t>(def_.keyLength));
  putLe16(h + 16, static_cast<std::uint16_t>(def_.decimals));
  putLe16(h + 18, static_cast<std::uint16_t>(maxItems_));
  putLe16(h + 20, static_cast<std::uint16_t>(maxItems_ / 2));
  std::memcpy(h + kKeyExprAt, def_.keyExpr.data(), def_.keyExpr.size());
  h[kUniqueAt] = def_.unique ? 1 : 0;
  std::memcpy(h + kForExprAt, def_.forExpr.data(), def_.forExpr.size());
  markDirty();
  // The buffer starts zeroed and covers the whole page, so without this line the write would wipe
  // out a mark already set in the file. It is taken after markDirty(), in the state that call
  // leaves.
  h[kChangeMarkAt] = changing() ? 1 : 0;
  io_->write(0, h, kPageSize);
}

void NtxFile::writeChangeMark(bool on) {
  const unsigned char b = on ? 1 : 0;
  io_->write(kChangeMarkAt, &b, 1);
  unfinished_ = on;
}

// Tests for a different value, not a greater one, so the 16-bit counter running over from 65535 to
// 0 still counts as a move.
bool NtxFile::counterMoved() {
  unsigned char b[2];
  io_->read(2, b, 2);
  return getLe16(b) != counter_;
}

// Empties the cache as a whole, which ends every reference page() has handed out: it must not run
// while one is in use.
void NtxFile::trimCache() {
  if (cache_.size() <= 2048) return;  // decoded pages kept per open file (a few MB)
  cache_.clear();
  ++generation_;
}

// Writes only the first 12 header bytes, the ones a change of entries can alter; the definition
// and the change mark further on stay as they are in the file.
void NtxFile::commit() {
  ++counter_;
  unsigned char h[12];
  putLe16(h, kSignature);
  putLe16(h + 2, counter_);
  putLe32(h + 4, root_);
  putLe32(h + 8, freeList_);
  io_->write(0, h, sizeof h);
}

void NtxFile::dropCache() {
  cache_.clear();
  ++generation_;
}

// The reference points into cache_ and ends when the page is released or the cache cleared; code
// that changes a page therefore works on a copy.
const NtxFile::Page& NtxFile::page(std::uint32_t offset) {
  auto it = cache_.find(offset);
  if (it != cache_.end()) return it->second;
  if (offset % kPageSize != 0 || offset == 0 || offset + kPageSize > fileSize_) {
    // The file may have grown since its size was last taken, so the size is read again before the
    // offset is called bad.
    fileSize_ = io_->size();
    if (offset % kPageSize != 0 || offset == 0 || offset + kPageSize > fileSize_)
      throw CorruptIndexError("index file " + name() + ": page " + std::to_string(offset) +
                              " outside the file");
  }
  beforeDiskRead();
  unsigned char b[kPageSize];
  io_->read(offset, b, kPageSize);
  Page p;
  p.offset = offset;
  const int count = getLe16(b);
  const std::size_t item = static_cast<std::size_t>(def_.keyLength) + 8;
  if (count > maxItems_) throw CorruptIndexError("index file " + name() + ": page too full");
  // A page of count entries has count + 1 slots; the last holds only the 4-byte child page. Slots
  // are found through the offset table, so they may lie in any order in the page.
  for (int i = 0; i <= count; ++i) {
    const std::size_t at = getLe16(b + 2 + 2 * i);
    if (at + (i < count ? item : 4) > kPageSize)
      throw CorruptIndexError("index file " + name() + ": item outside its page");
    p.child.push_back(getLe32(b + at));
    if (i < count) {
      p.recno.push_back(getLe32(b + at + 4));
      p.key.emplace_back(reinterpret_cast<const char*>(b + at + 8), def_.keyLength);
    }
  }
  // A page is a leaf when its children are all 0. A mix of zero and nonzero children is refused,
  // because the walks test for a leaf once and then follow any child.
  const bool leaf = p.child[0] == 0;
  for (std::uint32_t ch : p.child)
    if ((ch == 0) != leaf || ch % kPageSize != 0)
      throw CorruptIndexError("index file " + name() + ": bad child page");
  return cache_.emplace(offset, std::move(p)).first->second;
}

// Lays the entries out anew in key order, slot i at a fixed place, whatever order the page had
// before. The generation goes up because positions held by cursors may now point at other entries.
void NtxFile::writePage(const Page& p) {
  unsigned char b[kPageSize] = {};
  const std::size_t item = static_cast<std::size_t>(def_.keyLength) + 8;
  // The offset table takes maxItems_ + 1 places, used or not. With 50 entries of 10-byte keys the
  // slots start at 2 + 2 * 51 = 104, and the last one at 104 + 50 * 18 = 1004.
  const std::size_t base = 2 + 2 * static_cast<std::size_t>(maxItems_ + 1);
  putLe16(b, static_cast<std::uint16_t>(p.count()));
  for (int i = 0; i <= maxItems_; ++i) {
    const std::size_t at = base + i * item;
    putLe16(b + 2 + 2 * i, static_cast<std::uint16_t>(at));
    if (i <= p.count()) putLe32(b + at, p.child.empty() ? 0 : p.child[i]);
    if (i < p.count()) {
      putLe32(b + at + 4, p.recno[i]);
      std::memcpy(b + at + 8, p.key[i].data(), def_.keyLength);
    }
  }
  markDirty();
  io_->write(p.offset, b, kPageSize);
  cache_[p.offset] = p;
  ++generation_;
}

// Takes the head of the free list, or else the page after the end of the file. A page at the end
// is only counted in fileSize_ here; the file grows when the caller writes it.
std::uint32_t NtxFile::allocate() {
  if (freeList_ != 0) {
    const std::uint32_t off = freeList_;
    if (off % kPageSize != 0 || off + kPageSize > fileSize_)
      throw CorruptIndexError("index file " + name() + ": bad free-page list");
    unsigned char b[4];
    // release() keeps the number of the next free page at byte 4 of a free page.
    io_->read(off + 4, b, 4);
    freeList_ = getLe32(b);
    markDirty();
    return off;
  }
  // Rounds up to a page boundary in case the file ends within a page: with 1024-byte pages, a size
  // of 2500 gives offset 3072. The limit below keeps offsets within the 32 bits the format has for
  // them.
  const std::uint64_t off = (fileSize_ + kPageSize - 1) / kPageSize * kPageSize;
  if (off + kPageSize > 0xFFFFF000ull) throw idx::IndexError("index file " + name() + " is full");
  fileSize_ = off + kPageSize;
  return static_cast<std::uint32_t>(off);
}

// Puts the page at the head of the free list. It must leave the cache too, or page() would go on
// giving its old entries.
void NtxFile::release(std::uint32_t offset) {
  cache_.erase(offset);
  unsigned char b[kPageSize] = {};
  putLe32(b + 4, freeList_);
  markDirty();
  io_->write(offset, b, kPageSize);
  freeList_ = offset;
  ++generation_;
}

// Only the bytes of the sought key count, so a shorter key equals every stored key that begins
// with it: "AB" against "ABC" gives 0. It must not be longer than the stored key.
int NtxFile::compare(const std::string& k, std::uint32_t r, std::string_view key,
                     std::uint32_t recno, bool withRecno) const {
  const int c = std::memcmp(k.data(), key.data(), key.size());
  if (c != 0 || !withRecno) return c;
  return r < recno ? -1 : r > recno ? 1 : 0;
}

// The first entry not less than the one sought, or count() when all are less. The same number is
// the child to go down into, since child i holds what sorts before entry i.
int NtxFile::lowerBound(const Page& p, std::string_view key, std::uint32_t recno,
                        bool withRecno) const {
  int lo = 0, hi = p.count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (compare(p.key[mid], p.recno[mid], key, recno, withRecno) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Copies key and record number into the cursor, so that refind() can look for them after the page
// has changed or gone.
bool NtxFile::fillCursor(NtxCursor& c) {
  const auto& [off, i] = c.path.back();
  const Page& p = page(off);
  c.key = p.key[i];
  c.recno = p.recno[i];
  c.generation = generation_;
  return true;
}

// Adds to the cursor's path from page `from` down to a leaf. Above the last path element the index
// is that of the child gone into, which is also that of the entry following that child; next() and
// prev() climb by this rule.
bool NtxFile::descendEdge(NtxCursor& c, std::uint32_t from, bool rightmost) {
  // The depth limit ends the walk when damaged child links form a circle.
  for (int depth = 0; depth < 40; ++depth) {
    const Page& p = page(from);
    if (p.leaf() && p.count() == 0) {
      c.clear();
      return false;
    }
    // The last entry of a leaf; above it, the child after the last key.
    const int i = !rightmost ? 0 : p.leaf() ? p.count() - 1 : p.count();
    c.path.emplace_back(from, i);
    if (p.leaf()) return fillCursor(c);
    from = p.child[i];
  }
  throw CorruptIndexError("index file " + name() + ": tree too deep");
}

bool NtxFile::first(NtxCursor& c) {
  return read([&] {
    c.clear();
    return descendEdge(c, root_, false);
  });
}

bool NtxFile::last(NtxCursor& c) {
  return read([&] {
    c.clear();
    return descendEdge(c, root_, true);
  });
}

// Stops at the first entry not less than the key, which may be a different key: the caller has to
// compare. A recno of 0 means the key alone is sought.
bool NtxFile::seek(std::string_view key, NtxCursor& c, std::uint32_t recno) {
  return read([&] {
    key = key.substr(0, static_cast<std::size_t>(def_.keyLength));
    std::vector<std::pair<std::uint32_t, int>> path;
    if (!lowerPath(key, recno, recno != 0, path)) {
      c.clear();
      return false;
    }
    c.path = std::move(path);
    return fillCursor(c);
  });
}

// Going down, the deepest page with an entry not less than the key has the smallest such entry, so
// the path is cut there. Root M over a leaf A, K: seeking L gives index 0 in the root and 2, past
// the end, in the leaf, so the path is cut back to M. When nothing qualifies, the path is left
// whole, ending past the last entry.
bool NtxFile::lowerPath(std::string_view key, std::uint32_t recno, bool withRecno,
                        std::vector<std::pair<std::uint32_t, int>>& path) {
  path.clear();
  std::size_t best = 0;  // path length up to the deepest candidate
  std::uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > 40) throw CorruptIndexError("index file " + name() + ": tree too deep");
    const Page& p = page(off);
    const int i = lowerBound(p, key, recno, withRecno);
    path.emplace_back(off, i);
    if (i < p.count()) best = path.size();
    if (p.leaf()) break;
    off = p.child[i];
  }
  if (best == 0) return false;
  path.resize(best);
  return true;
}

bool NtxFile::refind(NtxCursor& c, bool& exact) {
  // Copies, because fillCursor() overwrites the cursor's key and record number, which are compared
  // afterwards.
  const std::string key = c.key;
  const std::uint32_t recno = c.recno;
  // Position on the first entry >= (key, recno); past the end leaves the cursor empty but keeps
  // the path to the end for prev().
  std::vector<std::pair<std::uint32_t, int>> path;
  const bool found = lowerPath(key, recno, true, path);
  c.path = std::move(path);
  if (!found) {
    exact = false;  // the path is the leaf position just past the last entry
    return false;
  }
  fillCursor(c);
  exact = c.key == key && c.recno == recno;
  return true;
}

bool NtxFile::next(NtxCursor& c) {
  if (!c.valid()) return false;
  return read([&] {
    if (c.generation != generation_) {
      bool exact = false;
      if (!refind(c, exact)) {
        c.clear();
        return false;
      }
      // The entry is gone and the cursor already stands on the one after it: another step would
      // skip that one.
      if (!exact) return true;
    }
    auto [off, i] = c.path.back();
    const Page& p = page(off);
    // After an entry of an inner page comes the first entry of the child to its right.
    if (!p.leaf()) {
      c.path.back().second = i + 1;
      return descendEdge(c, p.child[i + 1], false);
    }
    if (i + 1 < p.count()) {
      c.path.back().second = i + 1;
      return fillCursor(c);
    }
    c.path.pop_back();
    // The leaf is used up. In each page above, the index names the child just left and so the
    // entry after it; where that is count(), the page has no more and the climb goes on.
    while (!c.path.empty()) {
      const auto [poff, pi] = c.path.back();
      if (pi < page(poff).count()) return fillCursor(c);
      c.path.pop_back();
    }
    c.clear();
    return false;
  });
}

// After refind() the cursor is on its entry, on the one that follows its old place or past the
// end; one step back is right in all three cases, so `exact` is not looked at.
bool NtxFile::prev(NtxCursor& c) {
  if (!c.valid()) return false;
  return read([&] {
    if (c.generation != generation_) {
      bool exact = false;
      refind(c, exact);  // on the entry or the one after it (or just past the end)
      if (c.path.empty()) return false;
    }
    auto [off, i] = c.path.back();
    const Page& p = page(off);
    if (!p.leaf()) return descendEdge(c, p.child[i], true);
    if (i > 0) {
      c.path.back().second = i - 1;
      return fillCursor(c);
    }
    c.path.pop_back();
    while (!c.path.empty()) {
      const auto [poff, pi] = c.path.back();
      // The entry before child pi is pi - 1; with pi at 0 the whole page lies after the old
      // position and the climb goes on.
      if (pi > 0) {
        c.path.back().second = pi - 1;
        return fillCursor(c);
      }
      c.path.pop_back();
    }
    c.clear();
    return false;
  });
}

// Returns 1 when the cursor moved, 0 at the end of the index and -1 when it is empty or its
// generation is old; in the last case it is left as it was.
int NtxFile::stepIfFresh(NtxCursor& c, bool forward) {
  if (!c.valid()) return -1;
  return read([&] {
    if (c.generation != generation_) return -1;
    return (forward ? next(c) : prev(c)) ? 1 : 0;
  });
}

// seek() also accepts the beginning of a key, but the comparison here asks for the full length, so
// a shortened key is not found.
bool NtxFile::containsKey(std::string_view key) {
  NtxCursor c;
  return seek(key, c) && c.key == key;
}

void NtxFile::insert(std::string_view key, std::uint32_t recno) {
  if (static_cast<int>(key.size()) != def_.keyLength)
    throw idx::IndexError("key for " + name() + " has the wrong length");
  WriteScope scope(*this);
  std::vector<std::pair<std::uint32_t, int>> path;
  std::uint32_t off = root_;
  for (int depth = 0;; ++depth) {
    if (depth > 40) throw CorruptIndexError("index file " + name() + ": tree too deep");
    const Page& p = page(off);
    const int i = lowerBound(p, key, recno, true);
    // An entry is there once (see CdxTag::insert); in this tree it may sit on any level.
    if (i < p.count() && p.recno[i] == recno && p.key[i] == key) return;
    path.emplace_back(off, i);
    if (p.leaf()) break;
    off = p.child[i];
  }
  // Insert into the leaf, then split upwards while a page overflows.
  std::string upKey(key);
  std::uint32_t upRec = recno, upLeft = 0;
  // Each round puts one entry and the page to its left into a page of the path: at the leaf the
  // new entry with child 0, above it the median and lower half of the page just split. The upper
  // half keeps its page number, so the parent's existing child stays right.
  for (std::size_t lv = path.size(); lv-- > 0;) {
    Page p = page(path[lv].first);
    const int i = path[lv].second;
    p.key.insert(p.key.begin() + i, upKey);
    p.recno.insert(p.recno.begin() + i, upRec);
    if (p.child.empty()) p.child.push_back(0);
    p.child.insert(p.child.begin() + i, upLeft);
    // The copy may hold one entry more than a page has room for; it is written only after this
    // test or after being split.
    if (p.count() <= maxItems_) {
      writePage(p);
      return;
    }
    // Split: the lower half moves to a new page, the median goes up, the upper half stays.
    const int m = p.count() / 2;
    // With maxItems_ at 50 the page has 51 entries: 25 go left, the one at index 25 goes up and 25
    // stay, so both pages meet the minimum rebalance() keeps.
    Page left;
    left.offset = allocate();
    left.key.assign(p.key.begin(), p.key.begin() + m);
    left.recno.assign(p.recno.begin(), p.recno.begin() + m);
    left.child.assign(p.child.begin(), p.child.begin() + m + 1);
    left.child.back() = p.child[m];
    upKey = p.key[m];
    upRec = p.recno[m];
    upLeft = left.offset;
    p.key.erase(p.key.begin(), p.key.begin() + m + 1);
    p.recno.erase(p.recno.begin(), p.recno.begin() + m + 1);
    p.child.erase(p.child.begin(), p.child.begin() + m + 1);
    writePage(left);
    writePage(p);
  }
  // The root itself was split, the one way the tree gets deeper; the old root page becomes the
  // right child.
  Page root;
  root.offset = allocate();
  root.key.push_back(upKey);
  root.recno.push_back(upRec);
  root.child = {upLeft, root_};
  writePage(root);
  root_ = root.offset;
}

// Returns false for an absent entry or a key of the wrong length, without writing a page. An entry
// can be taken only from a leaf, so one found higher up changes places with its predecessor first.
bool NtxFile::remove(std::string_view key, std::uint32_t recno) {
  if (static_cast<int>(key.size()) != def_.keyLength) return false;
  WriteScope scope(*this);
  std::vector<std::pair<std::uint32_t, int>> path;
  std::uint32_t off = root_;
  bool found = false;
  for (int depth = 0;; ++depth) {
    if (depth > 40) throw CorruptIndexError("index file " + name() + ": tree too deep");
    const Page& p = page(off);
    const int i = lowerBound(p, key, recno, true);
    path.emplace_back(off, i);
    if (i < p.count() && p.recno[i] == recno && p.key[i] == key) {
      found = true;
      break;
    }
    if (p.leaf()) break;
    off = p.child[i];
  }
  if (!found) return false;
  Page p = page(path.back().first);
  const int i = path.back().second;
  if (p.leaf()) {
    p.key.erase(p.key.begin() + i);
    p.recno.erase(p.recno.begin() + i);
    // A leaf's children are all 0, so it does not matter which one goes.
    p.child.pop_back();
    writePage(p);
  } else {
    // Replace by the predecessor, the last entry of the left subtree's rightmost leaf.
    std::uint32_t down = p.child[i];
    for (int depth = 0;; ++depth) {
      if (depth > 40) throw CorruptIndexError("index file " + name() + ": tree too deep");
      const Page& q = page(down);
      path.emplace_back(down, q.count());
      if (q.leaf()) break;
      down = q.child[q.count()];
    }
    Page leaf = page(path.back().first);
    if (leaf.count() == 0) throw damage("an empty page below page " + std::to_string(p.offset));
    p.key[i] = leaf.key.back();
    p.recno[i] = leaf.recno.back();
    leaf.key.pop_back();
    leaf.recno.pop_back();
    leaf.child.pop_back();
    writePage(p);
    writePage(leaf);
    // The path entries below p point at child i, the ones inside the subtree at the last child.
  }
  rebalance(path);
  return true;
}

// Walks up from the leaf that lost an entry, filling each page below half from a neighbour or
// merging the two. The indexes in the path stay valid because a round changes nothing above the
// parent. The root is exempt from the minimum.
void NtxFile::rebalance(std::vector<std::pair<std::uint32_t, int>>& path) {
  const int half = maxItems_ / 2;
  for (std::size_t lv = path.size() - 1; lv > 0; --lv) {
    Page n = page(path[lv].first);
    if (n.count() >= half) return;
    Page parent = page(path[lv - 1].first);
    const int j = path[lv - 1].second;  // n is parent.child[j]
    if (j > 0) {
      Page l = page(parent.child[j - 1]);
      // A neighbour above the minimum can spare an entry. It goes by way of the parent, its last
      // entry up and the separator down, which keeps the order; its last child moves along to the
      // front of n.
      if (l.count() > half) {
        n.key.insert(n.key.begin(), parent.key[j - 1]);
        n.recno.insert(n.recno.begin(), parent.recno[j - 1]);
        n.child.insert(n.child.begin(), l.child.back());
        l.child.pop_back();
        parent.key[j - 1] = l.key.back();
        parent.recno[j - 1] = l.recno.back();
        l.key.pop_back();
        l.recno.pop_back();
        writePage(l);
        writePage(n);
        writePage(parent);
        return;
      }
    }
    if (j < parent.count()) {
      Page r = page(parent.child[j + 1]);
      if (r.count() > half) {
        n.key.push_back(parent.key[j]);
        n.recno.push_back(parent.recno[j]);
        n.child.push_back(r.child.front());
        r.child.erase(r.child.begin());
        parent.key[j] = r.key.front();
        parent.recno[j] = r.recno.front();
        r.key.erase(r.key.begin());
        r.recno.erase(r.recno.begin());
        writePage(r);
        writePage(n);
        writePage(parent);
        return;
      }
    }
    // Merge with a neighbour around the separating parent entry.
    const int s = j > 0 ? j - 1 : j;
    // Neither neighbour can spare an entry, so the result fits one page: with maxItems_ at 50, 24
    // + 25 and the separator make 50.
    Page a = page(parent.child[s]);
    Page b = page(parent.child[s + 1]);
    a.key.push_back(parent.key[s]);
    a.recno.push_back(parent.recno[s]);
    a.key.insert(a.key.end(), b.key.begin(), b.key.end());
    a.recno.insert(a.recno.end(), b.recno.begin(), b.recno.end());
    a.child.insert(a.child.end(), b.child.begin(), b.child.end());
    parent.key.erase(parent.key.begin() + s);
    parent.recno.erase(parent.recno.begin() + s);
    parent.child.erase(parent.child.begin() + s + 1);
    writePage(a);
    release(b.offset);
    // The root lost its last entry and has a single child left, which becomes the root: the tree
    // gets one level lower.
    if (lv - 1 == 0 && parent.count() == 0) {
      release(parent.offset);
      root_ = a.offset;
      markDirty();
      return;
    }
    writePage(parent);
  }
}

void NtxFile::rebuild(std::vector<NtxEntry> entries) {
  WriteScope scope(*this);
  // All lengths are checked before the old pages are cut off, so a bad entry leaves them in the
  // file.
  for (const NtxEntry& e : entries)
    if (static_cast<int>(e.key.size()) != def_.keyLength)
      throw idx::IndexError("key of record " + std::to_string(e.recno) + " has the wrong length");
  std::sort(entries.begin(), entries.end(), [](const NtxEntry& a, const NtxEntry& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.recno < b.recno;
  });
  // The sort puts equal keys in record order, so the entry kept is that of the lowest record
  // number.
  if (def_.unique)
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const NtxEntry& a, const NtxEntry& b) { return a.key == b.key; }),
                  entries.end());
  // Start from an empty file body: every page is written afresh.
  cache_.clear();
  freeList_ = 0;
  fileSize_ = kPageSize;
  io_->truncate(kPageSize);
  // Bottom-up build: full leaves separated by one entry each, then the levels above, each level
  // made of the separators of the one below. Pages are filled to about three quarters, so that
  // later inserts do not split at once, and never below the half that deletion keeps.
  struct Level {
    std::vector<NtxEntry> items;
    std::vector<std::uint32_t> children;  // empty for leaves
  };
  Level level{std::move(entries), {}};
  for (;;) {
    const std::size_t n = level.items.size();
    // With maxItems_ at 50, `per` is 37. For 100 entries that gives 138 / 38 = 3 pages: 2 entries
    // go up as separators and the other 98 are shared out as 33, 33 and 32.
    const std::size_t per = static_cast<std::size_t>(std::max(maxItems_ * 3 / 4, maxItems_ / 2));
    // The level fits one page, which is the root. With no entries at all this writes an empty
    // leaf, so root_ always names a real page.
    if (n <= static_cast<std::size_t>(maxItems_)) {
      Page p;
      p.offset = allocate();
      for (auto& e : level.items) {
        p.key.push_back(e.key);
        p.recno.push_back(e.recno);
      }
      p.child = level.children.empty() ? std::vector<std::uint32_t>(n + 1, 0) : level.children;
      writePage(p);
      root_ = p.offset;
      break;
    }
    // k pages hold n - (k - 1) items: choose k so that each page has about `per` items.
    std::size_t pages = (n + 1 + per) / (per + 1);
    while ((n - (pages - 1)) / pages < static_cast<std::size_t>(maxItems_ / 2) && pages > 2) --pages;
    while ((n - (pages - 1) + pages - 1) / pages > static_cast<std::size_t>(maxItems_)) ++pages;
    const std::size_t inPages = n - (pages - 1);
    Level up;
    std::size_t at = 0;
    for (std::size_t k = 0; k < pages; ++k) {
      const std::size_t take = inPages / pages + (k < inPages % pages ? 1 : 0);
      Page p;
      p.offset = allocate();
      for (std::size_t i = 0; i < take; ++i) {
        p.key.push_back(level.items[at + i].key);
        p.recno.push_back(level.items[at + i].recno);
      }
      // A page of `take` entries has take + 1 children. `at` then moves on by the entries and
      // their separator, so the next page starts at the next child.
      if (level.children.empty())
        p.child.assign(take + 1, 0);
      else
        p.child.assign(level.children.begin() + static_cast<long>(at),
                       level.children.begin() + static_cast<long>(at + take + 1));
      writePage(p);
      up.children.push_back(p.offset);
      at += take;
      if (k + 1 < pages) up.items.push_back(std::move(level.items[at++]));
    }
    level = std::move(up);
  }
  // Only now are root_ and the empty free list final.
  writeHeader();
}

std::vector<NtxEntry> NtxFile::entries() {
  std::vector<NtxEntry> out;
  NtxCursor c;
  for (bool ok = first(c); ok; ok = next(c)) out.push_back({c.key, c.recno});
  return out;
}

// Walks the whole tree in key order and throws CorruptIndexError at the first rule found broken.
void NtxFile::verify() {
  return read([&] {
    int leafDepth = -1;
    std::string lastKey;
    std::uint32_t lastRec = 0;
    verifyPage(root_, 0, leafDepth, lastKey, lastRec);
  });
}

void NtxFile::verifyPage(std::uint32_t off, int depth, int& leafDepth, std::string& lastKey,
                         std::uint32_t& lastRec) {
  auto bad = [&](const std::string& what) {
    return CorruptIndexError("index file " + name() + ", page " + std::to_string(off) + ": " + what);
  };
  if (depth > 40) throw bad("tree too deep");
  // A copy, as the calls for the children load further pages while this one is still in use.
  const Page p = page(off);
  if (depth > 0 && p.count() < maxItems_ / 2) throw bad("page less than half full");
  auto check = [&](int i) {
    // A last record number of 0 means no entry has been seen yet, so the first has nothing to be
    // compared with.
    if (lastRec != 0) {
      const int c = p.key[i].compare(lastKey);
      if (c < 0 || (c == 0 && p.recno[i] <= lastRec)) throw bad("entries out of order");
      if (c == 0 && def_.unique) throw bad("duplicate key in a unique index");
    }
    lastKey = p.key[i];
    lastRec = p.recno[i];
  };
  if (p.leaf()) {
    if (leafDepth >= 0 && leafDepth != depth) throw bad("leaves at different depths");
    leafDepth = depth;
    for (int i = 0; i < p.count(); ++i) check(i);
    return;
  }
  for (int i = 0; i <= p.count(); ++i) {
    verifyPage(p.child[i], depth + 1, leafDepth, lastKey, lastRec);
    if (i < p.count()) check(i);
  }
}

}  // namespace vt::ntx
