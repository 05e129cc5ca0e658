#include "platform/tables/cdx_file.h"

#include <algorithm>
#include <cstring>

namespace vt::cdx {

using idx::CorruptIndexError;
using idx::getLe16;
using idx::getLe32;
using idx::putLe16;
using idx::putLe32;

namespace {

constexpr int kTagNameLength = 10;
constexpr unsigned char kOptUnique = 0x01;
constexpr unsigned char kOptFor = 0x08;
constexpr unsigned char kOptCompact = 0x20;
constexpr unsigned char kOptCompound = 0x40;
constexpr unsigned char kOptStructure = 0x80;
// Decoded nodes kept per open file: the whole file while it has at most this many nodes (the
// client index of a large office), at least kCacheLimit, never more than kCacheCeiling.
constexpr std::size_t kCacheLimit = 4096;
constexpr std::size_t kCacheCeiling = 32768;
// A byte of the file header's reserved area: nonzero while a change is under way (see
// LockedIndex); other programs leave it alone. kDamaged there is the mark of a file a station found
// damaged (see markDamaged), which no change clears and no repair in place mends.
constexpr std::size_t kChangeMarkAt = 16;
constexpr unsigned char kDamaged = 0xDA;
// The mark of a change that writes the whole file anew (see recreate): until it ends, the
// directory may name fewer tags than the file had, or none, and no page of the file is read.
constexpr unsigned char kRewriting = 2;

std::string trimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

// A link of the free-node list: -1 ends it, and so does 0 (the header's own offset can never be a
// free node), which is what other programs write for an index that has no free node.
std::uint32_t freeNodeLink(std::uint32_t word) { return word == 0 ? kNone : word; }

std::string tagNameKey(std::string_view name) {
  std::string k = upperAscii(name);
  k.resize(kTagNameLength, ' ');
  return k;
}

}  // namespace

std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// ---------------------------------------------------------------------------------------------
// CdxFile

CdxFile::CdxFile(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly)
    : LockedIndex(std::move(io), shared, readOnly) {}

CdxFile::~CdxFile() = default;

std::unique_ptr<CdxFile> CdxFile::create(const std::filesystem::path& path, tables::FileOpener& files) {
  return create(idx::createIndexFile(path, files));
}

std::unique_ptr<CdxFile> CdxFile::create(std::unique_ptr<idx::IndexIo> io) {
  io->truncate(0);
  std::unique_ptr<CdxFile> f(new CdxFile(std::move(io), false, false));
  {
    WriteScope scope(*f);
    f->writeEmptyDirectory();
  }
  f->shared_ = true;
  return f;
}

std::unique_ptr<CdxFile> CdxFile::open(const std::filesystem::path& path, bool shared, idx::OpenMode mode,
                                       tables::FileOpener& files) {
  return open(idx::openIndexFile(path, mode, files), shared, mode == idx::OpenMode::ReadOnly);
}

std::unique_ptr<CdxFile> CdxFile::open(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly) {
  std::unique_ptr<CdxFile> f(new CdxFile(std::move(io), shared, readOnly));
  f->loadAtOpen();
  return f;
}

void CdxFile::writeEmptyDirectory() {
  fileSize_ = 0;
  forgetReservedPages();
  freeList_ = kNone;
  cache_.clear();
  ++generation_;
  allocate(kHeaderSize);
  const std::uint32_t root = allocate();
  TagDefinition dir;
  dir.keyLength = kTagNameLength;
  writeTagHeader(0, dir, root, true);
  Node leaf;
  leaf.offset = root;
  leaf.attr = kAttrRoot | kAttrLeaf;
  leaf.keyLength = kTagNameLength;
  writeNode(leaf, ' ');
  if (directory_)
    directory_->root_ = root;
  else
    directory_.reset(new CdxTag(*this, 0, dir, root));
}

void CdxFile::recreate(std::vector<std::pair<TagDefinition, idx::KeyRows>> tags) {
  WriteScope scope(*this);
  markDirty();
  // The mark of a rewrite goes first, over the mark of the change: the old pages are written over
  // from here on, and a station that finds the file so (this one ended on the way) takes the tags
  // from what it knows, never from the directory. The header keeps that mark at every step: the
  // empty directory's node is written, then the header naming it, then the file cut after them,
  // so that the file never reads as too short or without its header.
  rewriting_ = true;
  writeChangeMark(true);
  forgetReservedPages();
  freeList_ = kNone;
  cache_.clear();
  ++generation_;
  fileSize_ = kHeaderSize + kNodeSize;
  const std::uint32_t root = kHeaderSize;
  Node leaf;
  leaf.offset = root;
  leaf.attr = kAttrRoot | kAttrLeaf;
  leaf.keyLength = kTagNameLength;
  writeNode(leaf, ' ');
  TagDefinition dir;
  dir.keyLength = kTagNameLength;
  writeTagHeader(0, dir, root, true);
  io_->truncate(fileSize_);
  directory_->root_ = root;
  for (auto& old : tags_) {
    old->dropped_ = true;
    retired_.push_back(std::move(old));
  }
  tags_.clear();
  for (auto& [def, entries] : tags) addTag(def, std::move(entries));
}

void CdxFile::writeChangeMark(bool on) {
  const unsigned char b = changeMark(on);
  io_->write(kChangeMarkAt, &b, 1);
  unfinished_ = on;
  if (!on) rewriting_ = false;
}

unsigned char CdxFile::changeMark(bool on) const {
  if (!on) return 0;
  return rewriting_ ? kRewriting : 1;
}

void CdxFile::markDamaged(const std::filesystem::path& path, tables::FileOpener& files) {
  const std::unique_ptr<idx::IndexIo> io = idx::openIndexFile(path, idx::OpenMode::ReadWrite, files);
  markDamaged(*io);
}

void CdxFile::markDamaged(idx::IndexIo& io) {
  io.lockExclusive();
  try {
    unsigned char h[kChangeMarkAt + 1] = {};
    const std::uint64_t size = io.size();
    io.read(0, h, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof h)));
    if (size <= kChangeMarkAt || h[kChangeMarkAt] != kDamaged) {
      // The mark first, then the counter: a handle that sees the counter moved finds the mark.
      const unsigned char mark = kDamaged;
      io.write(kChangeMarkAt, &mark, 1);
      putLe32(h + 8, getLe32(h + 8) + 1);
      io.write(8, h + 8, 4);
    }
  } catch (...) {
    try {
      io.unlock();
    } catch (...) {
    }
    throw;
  }
  io.unlock();
}

void CdxFile::loadDirectory() {
  fileSize_ = io_->size();
  forgetReservedPages();
  if (fileSize_ < kHeaderSize + kNodeSize)
    throw CorruptIndexError("index file " + name() + " is too short");
  unsigned char h[kHeaderSize];
  io_->read(0, h, kHeaderSize);
  if (h[kChangeMarkAt] == kDamaged)
    throw CorruptIndexError("index file " + name() + " was found damaged at a station and is set aside until it is rebuilt");
  const std::uint32_t root = getLe32(h);
  if (getLe16(h + 12) != kTagNameLength || (h[14] & kOptCompact) == 0)
    throw CorruptIndexError("index file " + name() + " is not a compact compound index");
  if (root % kNodeSize != 0 || root < kHeaderSize || root >= fileSize_)
    throw CorruptIndexError("index file " + name() + " has a bad directory root");
  freeList_ = freeNodeLink(getLe32(h + 4));
  counter_ = getLe32(h + 8);
  unfinished_ = h[kChangeMarkAt] != 0;
  rewriting_ = h[kChangeMarkAt] == kRewriting;
  cache_.clear();
  ++generation_;

  TagDefinition dirDef;
  dirDef.keyLength = kTagNameLength;
  if (directory_)
    directory_->root_ = root;
  else
    directory_.reset(new CdxTag(*this, 0, dirDef, root));
  if (rewriting_) {
    // Written anew by a station that did not finish: no tag of it is read (see recreate).
    for (auto& old : tags_)
      if (old) {
        old->dropped_ = true;
        retired_.push_back(std::move(old));
      }
    tags_.clear();
    return;
  }

  // Read the directory without a nested scope: the caller holds the lock already.
  std::vector<std::pair<std::string, std::uint32_t>> found;
  {
    std::uint32_t off = root;
    for (int depth = 0;; ++depth) {
      if (depth > 32) throw CorruptIndexError("index file " + name() + ": directory too deep");
      const Node& n = readNode(off, kTagNameLength, ' ');
      if (n.isLeaf()) break;
      if (n.count() == 0) throw CorruptIndexError("index file " + name() + ": empty directory node");
      off = n.children[0];
    }
    for (int guard = 0; off != kNone; ++guard) {
      if (guard > 100000) throw CorruptIndexError("index file " + name() + ": directory loops");
      const Node& n = readNode(off, kTagNameLength, ' ');
      for (int i = 0; i < n.count(); ++i) found.emplace_back(trimRight(n.key(i)), n.recnos[i]);
      off = n.right;
    }
  }

  // Every tag header is read and checked before any tag of this handle changes: a damage met on
  // the way leaves the tags as they were, every one still alive for the orders that read them.
  struct Read {
    std::uint32_t header;
    TagDefinition def;
    std::uint32_t root;
  };
  std::vector<Read> read;
  for (const auto& [tagName, header] : found) {
    if (header % kNodeSize != 0 || header < kHeaderSize || header + kHeaderSize > fileSize_)
      throw CorruptIndexError("index file " + name() + ": tag " + tagName + " points outside the file");
    for (const Read& r : read)
      if (r.header == header || r.def.name == tagName)
        throw CorruptIndexError("index file " + name() + ": tag " + tagName + " is named twice in the directory");
    io_->read(header, h, kHeaderSize);
    TagDefinition def;
    def.name = tagName;
    def.keyLength = getLe16(h + 12);
    if (def.keyLength < 1 || def.keyLength > kMaxKeyLength)
      throw CorruptIndexError("index file " + name() + ": tag " + tagName + " has a bad key length");
    def.unique = (h[14] & kOptUnique) != 0;
    def.otherOptions =
        static_cast<unsigned char>(h[14] & ~(kOptUnique | kOptFor | kOptCompact | kOptCompound | kOptStructure));
    // Tags are kept in ascending order only. A descending tag written by another tool is
    // refused rather than read as if ascending, which would seek and insert in the wrong places;
    // the caller rebuilds the index as it does a damaged one.
    if (getLe16(h + 502) != 0)
      throw CorruptIndexError("index file " + name() + ": tag " + tagName + " is descending");
    const std::uint32_t tagRoot = getLe32(h);
    if (tagRoot % kNodeSize != 0 || tagRoot < kHeaderSize || tagRoot >= fileSize_)
      throw CorruptIndexError("index file " + name() + ": tag " + tagName + " has a bad root");
    // The pool holds the key expression and then the FOR expression, each ending in a NUL;
    // bytes 510-511 give the key expression's length (with its NUL).
    const char* pool = reinterpret_cast<const char*>(h + 512);
    const std::size_t keyLen = std::min<std::size_t>(getLe16(h + 510), 512);
    def.keyExpr = std::string(pool, strnlen(pool, keyLen ? keyLen : 512));
    if (h[14] & kOptFor) {
      const std::size_t at = std::min<std::size_t>(keyLen ? keyLen : def.keyExpr.size() + 1, 512);
      def.forExpr = std::string(pool + at, strnlen(pool + at, 512 - at));
    }
    read.push_back({header, std::move(def), tagRoot});
  }

  std::vector<std::unique_ptr<CdxTag>> tags;
  for (Read& r : read) {
    std::unique_ptr<CdxTag> tag;
    // A tag is the same tag while its header and definition stay; a header reused by a tag
    // created meanwhile is a new tag.
    for (auto& old : tags_)
      if (!tag && old && old->header_ == r.header && old->def_.keyExpr == r.def.keyExpr &&
          old->def_.forExpr == r.def.forExpr && old->def_.unique == r.def.unique &&
          old->def_.otherOptions == r.def.otherOptions && old->def_.keyLength == r.def.keyLength) {
        tag = std::move(old);
        r.def.trail = tag->def_.trail;
        tag->def_ = r.def;
        tag->root_ = r.root;
      }
    if (!tag) tag.reset(new CdxTag(*this, r.header, r.def, r.root));
    tags.push_back(std::move(tag));
  }
  for (auto& old : tags_)
    if (old) {
      old->dropped_ = true;
      retired_.push_back(std::move(old));
    }
  std::sort(tags.begin(), tags.end(),
            [](const auto& a, const auto& b) { return a->header_ < b->header_; });
  tags_ = std::move(tags);
}

bool CdxFile::counterMoved() {
  // The counter and the mark after it in one read: a damage mark whose station ended before it
  // moved the counter (see markDamaged) is met at the next look all the same, before a change of
  // this handle could write its own mark over it.
  unsigned char b[kChangeMarkAt + 1 - 8];
  io_->read(8, b, sizeof b);
  return getLe32(b) != counter_ || b[kChangeMarkAt - 8] == kDamaged;
}

void CdxFile::trimCache() {
  // A file whose nodes all fit stays decoded: a long run of inserts (an import) would otherwise
  // start every batch with a cold cache and read the trees anew.
  const std::size_t limit = std::clamp<std::size_t>(fileSize_ / kNodeSize + 1, kCacheLimit, kCacheCeiling);
  if (cache_.size() <= limit) return;
  cache_.clear();
  ++generation_;
}

void CdxFile::commit() {
  ++counter_;
  unsigned char b[4];
  putLe32(b, counter_);
  io_->write(8, b, 4);
}

void CdxFile::dropCache() {
  cache_.clear();
  ++generation_;
  forgetReservedPages();
}

void CdxFile::writeHeaderField(std::uint32_t headerOffset, std::size_t at, std::uint32_t value) {
  markDirty();
  unsigned char b[4];
  putLe32(b, value);
  io_->write(headerOffset + at, b, 4);
}

void CdxFile::writeTagHeader(std::uint32_t at, const TagDefinition& def, std::uint32_t root,
                             bool directory) {
  unsigned char h[kHeaderSize] = {};
  putLe32(h, root);
  putLe32(h + 4, directory ? freeList_ : kNone);
  putLe32(h + 8, directory ? counter_ : 0);
  putLe16(h + 12, static_cast<std::uint16_t>(def.keyLength));
  h[14] = directory ? (kOptCompact | kOptCompound | kOptStructure)
                    : static_cast<unsigned char>(kOptCompact | kOptCompound |
                                                 (def.unique ? kOptUnique : 0) | def.otherOptions |
                                                 (def.forExpr.empty() ? 0 : kOptFor));
  h[15] = 1;
  const std::size_t keyLen = def.keyExpr.size() + 1, forLen = def.forExpr.size() + 1;
  if (keyLen + forLen > 512)
    throw idx::IndexError("the key and condition of tag " + def.name + " are too long");
  std::memcpy(h + 512, def.keyExpr.data(), def.keyExpr.size());
  std::memcpy(h + 512 + keyLen, def.forExpr.data(), def.forExpr.size());
  putLe16(h + 504, static_cast<std::uint16_t>(keyLen + forLen));  // the whole pool in use
  putLe16(h + 506, static_cast<std::uint16_t>(forLen));
  putLe16(h + 510, static_cast<std::uint16_t>(keyLen));
  markDirty();
  if (directory) h[kChangeMarkAt] = changeMark(changing());
  io_->write(at, h, kHeaderSize);
}

Node& NodeCache::put(std::uint32_t offset, Node&& n) {
  const std::size_t slot = offset / kNodeSize;
  if (slot >= slots_.size()) slots_.resize(slot + 1);
  Slot& at = slots_[slot];
  if (at.node) {
    *at.node = std::move(n);
  } else {
    at.node = std::make_unique<Node>(std::move(n));
    ++count_;
  }
  return *at.node;
}

void NodeCache::erase(std::uint32_t offset) {
  const std::size_t slot = offset / kNodeSize;
  if (offset % kNodeSize != 0 || slot >= slots_.size() || !slots_[slot].node) return;
  if (slots_[slot].held) held_.erase(std::find(held_.begin(), held_.end(), offset));
  slots_[slot] = Slot{};
  --count_;
}

void NodeCache::clear() {
  slots_.clear();
  held_.clear();
  count_ = 0;
}

void NodeCache::hold(std::uint32_t offset, char trail) {
  Slot& at = slots_.at(offset / kNodeSize);
  at.trail = trail;
  if (at.held) return;
  at.held = true;
  held_.push_back(offset);
}

std::vector<std::pair<std::uint32_t, char>> NodeCache::heldInOrder() const {
  std::vector<std::pair<std::uint32_t, char>> out;
  out.reserve(held_.size());
  for (std::uint32_t offset : held_) out.emplace_back(offset, slots_[offset / kNodeSize].trail);
  std::sort(out.begin(), out.end());
  return out;
}

void NodeCache::clearHeld() {
  for (std::uint32_t offset : held_) slots_[offset / kNodeSize].held = false;
  held_.clear();
}

const Node* NodeCache::heldNode(std::uint32_t offset, char& trail) const {
  const std::size_t slot = offset / kNodeSize;
  if (offset % kNodeSize != 0 || slot >= slots_.size() || !slots_[slot].held) return nullptr;
  trail = slots_[slot].trail;
  return slots_[slot].node.get();
}

void NodeCache::dropUnheld() {
  for (Slot& at : slots_)
    if (at.node && !at.held) {
      at = Slot{};
      --count_;
    }
}

const Node& CdxFile::readNode(std::uint32_t offset, int keyLength, char trail) {
  if (const Node* cached = cache_.find(offset)) return *cached;
  if (offset % kNodeSize != 0 || offset < kHeaderSize || offset + kNodeSize > fileSize_) {
    fileSize_ = io_->size();
    if (offset % kNodeSize != 0 || offset < kHeaderSize || offset + kNodeSize > fileSize_) throw outsideTheFile(offset);
  }
  beforeDiskRead();
  unsigned char page[kNodeSize];
  io_->read(offset, page, kNodeSize);
  return cache_.put(offset, decodeNode(page, offset, keyLength, trail, name()));
}

CorruptIndexError CdxFile::outsideTheFile(std::uint32_t offset) const {
  return damage("node offset " + std::to_string(offset) + " outside the file");
}

void CdxFile::writeNode(const Node& n, char trail) { writeNode(Node(n), trail); }

void CdxFile::writeNode(Node&& n, char trail) {
  const std::uint32_t offset = n.offset;
  if (heldAlone()) {
    // Written once, at the end of the change (see flushHeldPages).
    markDirty();
    cache_.put(offset, std::move(n));
    cache_.hold(offset, trail);
    ++generation_;
    return;
  }
  unsigned char page[kNodeSize];
  if (n.isLeaf()) {
    if (!encodeLeaf(n, page, trail))
      throw idx::IndexError("internal: leaf node does not fit");  // callers split before
  } else {
    encodeInterior(n, page);
  }
  markDirty();
  io_->write(offset, page, kNodeSize);
  cache_.put(offset, std::move(n));
  ++generation_;
}

Node* CdxFile::changeInPlace(std::uint32_t offset, char trail) {
  Node* n = cache_.find(offset);
  if (!n || !heldAlone()) return nullptr;
  markDirty();
  cache_.hold(offset, trail);
  ++generation_;
  return n;
}

void CdxFile::flushHeldPages() {
  // In offset order, pages that lie one after another in one write.
  std::vector<unsigned char> run;
  std::uint32_t runStart = 0;
  const auto writeRun = [&] {
    if (!run.empty()) io_->write(runStart, run.data(), run.size());
    run.clear();
  };
  for (const auto& [offset, trail] : cache_.heldInOrder()) {
    const Node* cached = cache_.find(offset);
    if (!cached) throw idx::IndexError("internal: a changed node left the cache");
    if (!run.empty() && offset != runStart + run.size()) writeRun();
    if (run.empty()) runStart = offset;
    const std::size_t at = run.size();
    run.resize(at + kNodeSize);
    const Node& n = *cached;
    if (!n.isLeaf())
      encodeInterior(n, run.data() + at);
    else if (!encodeLeaf(n, run.data() + at, trail))
      throw idx::IndexError("internal: leaf node does not fit");  // callers split before
  }
  writeRun();
  cache_.clearHeld();
  // The pages reserved at the end and not placed go: the file ends at the last page placed.
  if (grownPastEnd_ && io_->size() > fileSize_) io_->truncate(fileSize_);
  forgetReservedPages();
}

void CdxFile::forgetReservedPages() {
  reservedTo_ = 0;
  reserveRun_ = 0;
  grownPastEnd_ = false;
}

std::uint32_t CdxFile::allocate(std::uint32_t size) {
  if (size == kNodeSize && freeList_ != kNone) {
    const std::uint32_t off = freeList_;
    if (off % kNodeSize != 0 || off < kHeaderSize || off + kNodeSize > fileSize_)
      throw CorruptIndexError("index file " + name() + ": bad free-node list");
    unsigned char b[4];
    io_->read(off, b, 4);
    freeList_ = freeNodeLink(getLe32(b));
    writeHeaderField(0, 4, freeList_);
    return off;
  }
  std::uint64_t off = (fileSize_ + kNodeSize - 1) / kNodeSize * kNodeSize;
  if (off + size > 0xFFFFFE00ull) throw idx::IndexError("index file " + name() + " is full");
  fileSize_ = off + size;
  // A page of the run reserved by an earlier page of this change.
  if (off + size <= reservedTo_) return static_cast<std::uint32_t>(off);
  // Reserve the space now so that a page allocated but not yet written is inside the file, and a
  // full disk stops the change at the page that has no room, where it is still taken back. A
  // change that holds its pages (an import's batch) places page after page at the end: the file
  // grows for them in runs written empty at once, each twice as long as the one before up to 64
  // pages, and is cut back to the last page placed at the change's end (see flushHeldPages).
  markDirty();
  if (size == kNodeSize && heldAlone()) {
    reserveRun_ = std::min<std::uint32_t>(reserveRun_ == 0 ? 1 : reserveRun_ * 2, 64);
    if (reserveRun_ > 1) {
      const std::uint64_t run = std::min<std::uint64_t>(std::uint64_t(reserveRun_) * kNodeSize, 0xFFFFFE00ull - off);
      grownPastEnd_ = true;
      try {
        std::vector<unsigned char> zeros(run, 0);
        io_->write(off, zeros.data(), run);
        reservedTo_ = off + run;
        return static_cast<std::uint32_t>(off);
      } catch (const tables::TableError&) {
        reserveRun_ = 1;  // no room for the run: the page alone, as every page outside a batch
      }
    }
  }
  std::vector<unsigned char> zeros(size, 0);
  io_->write(off, zeros.data(), size);
  return static_cast<std::uint32_t>(off);
}

void CdxFile::release(std::uint32_t offset) {
  markDirty();
  cache_.erase(offset);
  unsigned char page[kNodeSize] = {};
  putLe32(page, freeList_);
  io_->write(offset, page, kNodeSize);
  freeList_ = offset;
  writeHeaderField(0, 4, freeList_);
  ++generation_;
}

std::uint32_t CdxFile::buildTree(const idx::KeyRows& entries, int keyLength, char trail) {
  // Pack the sorted entries into full leaves, then stack interior levels on top.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  {
    LeafSizer sizer(keyLength, trail);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string_view key = entries.key(i);
      const std::uint32_t recno = entries.recno(i);
      std::size_t bytes = sizer.with(key, recno);
      if (i > begin && bytes > kLeafSpace) {
        ranges.emplace_back(begin, i);
        begin = i;
        sizer.clear();
        bytes = sizer.with(key, recno);
      }
      if (bytes > kLeafSpace) throw idx::IndexError("a key does not fit in an index node");
      sizer.add(key, recno);
    }
    if (begin < entries.size()) ranges.emplace_back(begin, entries.size());
  }
  struct Sep {
    std::string key;
    std::uint32_t recno;
    std::uint32_t child;
  };
  std::vector<Sep> level;
  if (ranges.empty()) {
    Node leaf;
    leaf.offset = allocate();
    leaf.attr = kAttrRoot | kAttrLeaf;
    leaf.keyLength = keyLength;
    writeNode(leaf, trail);
    return leaf.offset;
  }
  // Every node of the tree is placed before any is written: as many as the free list holds,
  // the rest as one run at the end of the file, encoded in memory and written in one piece.
  const std::size_t cap = static_cast<std::size_t>(interiorCapacity(keyLength));
  std::size_t total = ranges.size();
  for (std::size_t n = ranges.size(); n > 1; total += n) n = (n + cap - 1) / cap;
  std::vector<std::uint32_t> placed;
  while (placed.size() < total && freeList_ != kNone) placed.push_back(allocate());
  const std::size_t inRun = total - placed.size();
  const std::uint32_t runStart = inRun > 0 ? allocate(static_cast<std::uint32_t>(inRun * kNodeSize)) : 0;
  for (std::size_t k = 0; k < inRun; ++k) placed.push_back(runStart + static_cast<std::uint32_t>(k * kNodeSize));
  std::vector<unsigned char> run(inRun * kNodeSize, 0);
  std::size_t nextPlace = 0;
  auto place = [&](std::size_t count) {
    std::vector<std::uint32_t> offs(placed.begin() + static_cast<long>(nextPlace),
                                    placed.begin() + static_cast<long>(nextPlace + count));
    nextPlace += count;
    return offs;
  };
  auto put = [&](const Node& n) {
    unsigned char page[kNodeSize];
    if (!n.isLeaf())
      encodeInterior(n, page);
    else if (!encodeLeaf(n, page, trail))
      throw idx::IndexError("internal: leaf node does not fit");
    cache_.erase(n.offset);
    if (inRun > 0 && n.offset >= runStart) {
      std::memcpy(run.data() + (n.offset - runStart), page, kNodeSize);
    } else {
      markDirty();
      io_->write(n.offset, page, kNodeSize);
    }
  };
  const std::vector<std::uint32_t> offsets = place(ranges.size());
  for (std::size_t r = 0; r < ranges.size(); ++r) {
    Node leaf;
    leaf.offset = offsets[r];
    leaf.attr = kAttrLeaf | (ranges.size() == 1 ? kAttrRoot : 0);
    leaf.keyLength = keyLength;
    leaf.left = r == 0 ? kNone : offsets[r - 1];
    leaf.right = r + 1 == ranges.size() ? kNone : offsets[r + 1];
    for (std::size_t i = ranges[r].first; i < ranges[r].second; ++i) {
      leaf.keys += entries.key(i);
      leaf.recnos.push_back(entries.recno(i));
    }
    put(leaf);
    const std::size_t last = ranges[r].second - 1;
    level.push_back({std::string(entries.key(last)), entries.recno(last), leaf.offset});
  }
  while (level.size() > 1) {
    const std::size_t nodes = (level.size() + cap - 1) / cap;
    const std::vector<std::uint32_t> offs = place(nodes);
    std::vector<Sep> up;
    std::size_t at = 0;
    for (std::size_t k = 0; k < nodes; ++k) {
      const std::size_t take = (level.size() - at) / (nodes - k);
      Node n;
      n.offset = offs[k];
      n.attr = nodes == 1 ? kAttrRoot : 0;
      n.keyLength = keyLength;
      n.left = k == 0 ? kNone : offs[k - 1];
      n.right = k + 1 == nodes ? kNone : offs[k + 1];
      for (std::size_t i = at; i < at + take; ++i) {
        n.keys += level[i].key;
        n.recnos.push_back(level[i].recno);
        n.children.push_back(level[i].child);
      }
      at += take;
      put(n);
      up.push_back({level[at - 1].key, level[at - 1].recno, n.offset});
    }
    level = std::move(up);
  }
  if (inRun > 0) {
    markDirty();
    io_->write(runStart, run.data(), run.size());
  }
  ++generation_;
  return level[0].child;
}

void CdxFile::freeTree(std::uint32_t root, int keyLength, char trail) {
  std::vector<std::uint32_t> todo{root};
  std::vector<std::uint32_t> all;
  while (!todo.empty()) {
    const std::uint32_t off = todo.back();
    todo.pop_back();
    if (all.size() > fileSize_ / kNodeSize) throw damage("tree loops");
    all.push_back(off);
    const Node& n = readNode(off, keyLength, trail);
    if (!n.isLeaf()) todo.insert(todo.end(), n.children.begin(), n.children.end());
  }
  for (std::uint32_t off : all) release(off);
}

int CdxFile::tagCount() {
  return read([&] {
    return static_cast<int>(tags_.size());
  });
}

std::vector<CdxTag*> CdxFile::tagsInOrder() {
  return read([&] {
    std::vector<CdxTag*> tags;
    for (const auto& t : tags_) tags.push_back(t.get());
    return tags;
  });
}

CdxTag* CdxFile::tag(int order) {
  return read([&]() -> CdxTag* {
    if (order < 1 || order > static_cast<int>(tags_.size())) return nullptr;
    return tags_[order - 1].get();
  });
}

CdxTag* CdxFile::tag(std::string_view tagName) {
  const int o = orderOf(tagName);
  return o == 0 ? nullptr : tags_[o - 1].get();
}

int CdxFile::orderOf(std::string_view tagName) {
  return read([&] {
    const std::string want = upperAscii(trimRight(tagName));
    for (std::size_t i = 0; i < tags_.size(); ++i)
      if (tags_[i]->def_.name == want) return static_cast<int>(i) + 1;
    return 0;
  });
}

std::vector<std::string> CdxFile::tagNamesInDirectoryOrder() {
  std::vector<std::string> names;
  for (const KeyEntry& e : directory_->entries()) names.push_back(trimRight(e.key));
  return names;
}

namespace {

void prepareEntries(idx::KeyRows& entries, const TagDefinition& def) {
  if (static_cast<int>(entries.keyLength()) != def.keyLength && !entries.empty())
    throw idx::IndexError("keys for tag " + def.name + " have the wrong length");
  entries.sort();
  if (def.unique || def.candidate()) entries.keepFirstOfEachKey();
}

}  // namespace

CdxTag& CdxFile::addTag(const TagDefinition& def, std::vector<KeyEntry> entries) {
  return addTag(def, idx::KeyRows::from(entries, static_cast<std::size_t>(std::max(def.keyLength, 0)),
                                        "tag " + upperAscii(trimRight(def.name))));
}

CdxTag& CdxFile::addTag(const TagDefinition& defIn, idx::KeyRows entries) {
  TagDefinition def = defIn;
  def.name = upperAscii(trimRight(def.name));
  if (def.name.empty() || def.name.size() > kTagNameLength)
    throw idx::IndexError("tag name \"" + def.name + "\" must have 1 to 10 characters");
  for (char c : def.name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      throw idx::IndexError("tag name \"" + def.name + "\" may hold only letters, digits and _");
  if (def.keyLength < 1 || def.keyLength > kMaxKeyLength)
    throw idx::IndexError("the key of tag " + def.name + " must be 1 to 240 bytes long");
  prepareEntries(entries, def);
  WriteScope scope(*this);
  if (orderOf(def.name) != 0) dropTag(def.name);
  const std::uint32_t header = allocate(kHeaderSize);
  const std::uint32_t root = buildTree(entries, def.keyLength, def.trail);
  writeTagHeader(header, def, root, false);
  directory_->insert(tagNameKey(def.name), header);
  tags_.emplace_back(new CdxTag(*this, header, def, root));
  return *tags_.back();
}

void CdxFile::rebuildTag(CdxTag& tag, std::vector<KeyEntry> entries) {
  rebuildTag(tag, idx::KeyRows::from(entries, static_cast<std::size_t>(tag.def_.keyLength), "tag " + tag.def_.name));
}

void CdxFile::rebuildTag(CdxTag& tag, idx::KeyRows entries) {
  prepareEntries(entries, tag.def_);
  WriteScope scope(*this);
  freeTree(tag.root_, tag.def_.keyLength, tag.def_.trail);
  tag.setRoot(buildTree(entries, tag.def_.keyLength, tag.def_.trail));
}

void CdxFile::dropTag(std::string_view tagName) {
  WriteScope scope(*this);
  const int o = orderOf(tagName);
  if (o == 0) return;
  std::unique_ptr<CdxTag> t = std::move(tags_[o - 1]);
  tags_.erase(tags_.begin() + (o - 1));
  directory_->remove(tagNameKey(t->def_.name), t->header_);
  freeTree(t->root_, t->def_.keyLength, t->def_.trail);
  release(t->header_);
  release(t->header_ + kNodeSize);
  t->dropped_ = true;
  retired_.push_back(std::move(t));
}

}  // namespace vt::cdx
