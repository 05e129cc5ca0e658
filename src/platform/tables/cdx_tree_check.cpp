// The check of a tag's whole tree (CdxTag::verify), made on the pages where they stand: a start
// checks every tree of the office's indexes, millions of entries, and decoding each node into the
// cache would cost it more than the rest of the start (and keep every node of the file in memory).
// The pages are read with the system's read, never through the file's mapping: one pass over the
// whole file keeps none of it, and the first touch of each page of a mapping costs more than the
// copy (and leaves the page in the process's memory). Leaves are read in runs of pages that grow
// while they serve several leaves each (a tree built in one go lies leaf after leaf; one grown by
// splits, in stretches) and shrink to one page where the leaves lie apart. Each leaf's entries are
// unpacked one after the other over one key buffer, which holds the key before them, and an
// interior node's page stays while the walk is below it.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/tables/cdx_file.h"

namespace vt::cdx {

class CdxTag::TreeCheck {
 public:
  TreeCheck(CdxTag& tag, bool exactParents, std::uint32_t lastRecord)
      : tag_(tag),
        file_(tag.file_),
        exactParents_(exactParents),
        lastRecord_(lastRecord),
        size_(file_.io_->size()),
        keyLength_(static_cast<std::size_t>(tag.def_.keyLength)),
        trail_(tag.def_.trail),
        key_(keyLength_ + kSlack, '\0'),
        filledFrom_(keyLength_),
        interior_(std::make_unique<Page[]>(kMaxDepth + 1)),
        run_(std::make_unique<unsigned char[]>(kRunPages * kNodeSize)) {
    trailBlock_.fill(static_cast<unsigned char>(trail_));
  }

  std::uint64_t run() {
    walk(tag_.root_, 0);
    for (const Level& lv : levels_)
      if (lv.right != kNone) throw brokenLinks(lv.last);
    return entries_;
  }

 private:
  using Page = std::array<unsigned char, kNodeSize>;
  static constexpr int kMaxDepth = 32;
  // The longest run of pages read at once.
  static constexpr std::size_t kRunPages = 256;
  // The bytes a key is moved by at a time: the key buffer has this much room past the key.
  static constexpr std::size_t kSlack = 16;

  // The highest entry of a subtree as its parent must name it: a leaf's last entry, an interior
  // node's last key. Valid until the walk reads the next node.
  struct Highest {
    std::string_view key;
    std::uint32_t recno = 0;
  };
  // The nodes of one level met so far, left to right: the last one, and where its right link leads.
  struct Level {
    std::uint32_t last = kNone;
    std::uint32_t right = kNone;
  };

  idx::CorruptIndexError bad(std::uint32_t offset, const std::string& what) const {
    return file_.damage("tag " + tag_.def_.name + ", node " + std::to_string(offset) + ": " + what);
  }
  idx::CorruptIndexError brokenLinks(std::uint32_t offset) const {
    return file_.damage("tag " + tag_.def_.name + ": broken sibling links at node " + std::to_string(offset));
  }

  // The page of the node at `offset`: a node a change holds back as it will be written, else the
  // file's bytes, read (an interior node's into its level's own page, a leaf's in a run of pages).
  // An interior node's page stays while the walk is below it.
  const unsigned char* page(std::uint32_t offset, int depth) {
    unsigned char* own = interior_[static_cast<std::size_t>(depth)].data();
    char trail = ' ';
    if (const Node* held = file_.cache_.heldNode(offset, trail)) {
      if (held->isLeaf())
        encodeLeaf(*held, own, trail);
      else
        encodeInterior(*held, own);
      return own;
    }
    if (offset % kNodeSize != 0 || offset < kHeaderSize || offset + kNodeSize > size_) throw file_.outsideTheFile(offset);
    if (depth != leafDepth_) {
      file_.beforeDiskRead();
      file_.io_->readUnmapped(offset, own, kNodeSize);
      return own;
    }
    if (offset < runAt_ || offset + kNodeSize > runEnd_) {
      // A run that served more than the leaf it was read for, or would have served this one had it
      // been of the longest, is followed by a longer one; any other by a shorter one.
      const bool near = offset >= runAt_ && offset < runAt_ + kRunPages * kNodeSize;
      runPages_ = servedByRun_ > 1 || near ? std::min(runPages_ * 2, kRunPages) : std::max<std::size_t>(runPages_ / 2, 1);
      servedByRun_ = 0;
      runAt_ = offset;
      runEnd_ = std::min<std::uint64_t>(size_, offset + runPages_ * kNodeSize);
      file_.beforeDiskRead();
      file_.io_->readUnmapped(runAt_, run_.get(), static_cast<std::size_t>(runEnd_ - runAt_));
    }
    ++servedByRun_;
    return run_.get() + (offset - runAt_);
  }

  Highest walk(std::uint32_t offset, int depth) {
    if (depth > kMaxDepth) throw bad(offset, "tree too deep");
    const unsigned char* p = page(offset, depth);
    const std::uint16_t attr = idx::getLe16(p);
    const int count = idx::getLe16(p + 2);
    const bool leaf = (attr & kAttrLeaf) != 0, root = (attr & kAttrRoot) != 0;
    if (depth == 0 && !root) throw file_.damage("tag " + tag_.def_.name + ": root node lacks the root mark");
    if (depth > 0 && root) throw bad(offset, "root mark below the root");
    if (depth > 0 && count == 0) throw bad(offset, "empty node");
    // The links of each level lead from one node to the next in the order the walk meets them.
    if (levels_.size() <= static_cast<std::size_t>(depth)) levels_.resize(static_cast<std::size_t>(depth) + 1);
    Level& level = levels_[static_cast<std::size_t>(depth)];
    if (level.right != (level.last == kNone ? kNone : offset)) throw brokenLinks(level.last);
    if (idx::getLe32(p + 4) != level.last) throw brokenLinks(offset);
    level.last = offset;
    level.right = idx::getLe32(p + 8);
    if (leaf) return walkLeaf(p, offset, depth);

    const std::size_t width = keyLength_ + 8;
    if (count > interiorCapacity(tag_.def_.keyLength)) throw bad(offset, "too many keys");
    if (count == 0) throw bad(offset, "empty interior node");
    if (p >= run_.get() && p < run_.get() + kRunPages * kNodeSize) {
      unsigned char* own = interior_[static_cast<std::size_t>(depth)].data();
      std::memcpy(own, p, kNodeSize);
      p = own;
    }
    const unsigned char* entries = p + 12;
    for (int i = 0; i < count; ++i) {
      const std::uint32_t child = idx::getBe32(entries + i * width + width - 4);
      if (child % kNodeSize != 0 || child == 0) throw bad(offset, "bad child pointer");
    }
    for (int i = 0; i < count; ++i) {
      const unsigned char* e = entries + i * width;
      const Highest below = walk(idx::getBe32(e + keyLength_ + 4), depth + 1);
      const std::string_view named(reinterpret_cast<const char*>(e), keyLength_);
      const std::uint32_t namedRec = idx::getBe32(e + keyLength_);
      const int c = below.key.compare(named);
      if (exactParents_ ? (c != 0 || below.recno != namedRec) : (c > 0 || (c == 0 && below.recno > namedRec)))
        throw bad(offset, exactParents_ ? "interior key differs from the child's highest key"
                                        : "interior key below the child's highest key");
    }
    const unsigned char* last = entries + (count - 1) * width;
    return {std::string_view(reinterpret_cast<const char*>(last), keyLength_), idx::getBe32(last + keyLength_)};
  }

  Highest walkLeaf(const unsigned char* p, std::uint32_t offset, int depth) {
    if (leafDepth_ >= 0 && leafDepth_ != depth) throw bad(offset, "leaves at different depths");
    leafDepth_ = depth;
    LeafReader reader(p, offset, tag_.def_.keyLength, file_.name());
    const int count = reader.count();
    const unsigned char* pageEnd = p + kNodeSize;
    auto* key = reinterpret_cast<unsigned char*>(key_.data());
    const auto trail = static_cast<unsigned char>(trail_);
    const bool unique = tag_.def_.unique;
    // The walk's state in locals while the loop runs.
    bool any = any_;
    std::size_t filledFrom = filledFrom_;
    std::uint32_t lastRec = lastRec_;
    for (int i = 0; i < count; ++i) {
      const LeafReader::Entry e = reader.next();
      const std::size_t shared = static_cast<std::size_t>(e.shared), fillAt = shared + e.storedBytes;
      if (any) {
        // The key shares its first bytes with the one before it (the key buffer): the order is
        // decided by the bytes stored, then by the fill bytes. A key of this program's differs
        // from the one before it in its first byte stored.
        int c = 0;
        if (e.storedBytes > 0) {
          c = static_cast<int>(e.stored[0]) - static_cast<int>(key[shared]);
          if (c == 0) c = std::memcmp(e.stored + 1, key + shared + 1, e.storedBytes - 1);
        }
        for (std::size_t at = fillAt; c == 0 && at < filledFrom; ++at) c = static_cast<int>(trail) - key[at];
        if (c < 0 || (c == 0 && e.recno <= lastRec)) throw bad(offset, "entries out of order");
        if (c == 0 && unique) throw bad(offset, "duplicate key in a unique tag");
      }
      // The new key over the old, in whole blocks where the page and the buffer hold them: what a
      // block moves past the stored bytes is then filled, as every byte from the fill on must be.
      std::size_t moved = fillAt;
      if (e.storedBytes <= kSlack && e.stored + kSlack <= pageEnd) {
        std::memcpy(key + shared, e.stored, kSlack);
        moved = std::min(shared + kSlack, keyLength_);
      } else {
        std::memcpy(key + shared, e.stored, e.storedBytes);
      }
      for (std::size_t at = fillAt; at < std::max(moved, filledFrom); at += kSlack) std::memcpy(key + at, trailBlock_.data(), kSlack);
      filledFrom = fillAt;
      any = true;
      lastRec = e.recno;
      if (e.recno == 0) throw bad(offset, "record number 0");
      if (e.recno > lastRecord_)
        throw bad(offset, "record number " + std::to_string(e.recno) + " past the table's last record " +
                              std::to_string(lastRecord_));
    }
    any_ = any;
    filledFrom_ = filledFrom;
    lastRec_ = lastRec;
    entries_ += static_cast<std::uint64_t>(count);
    return {std::string_view(key_.data(), keyLength_), lastRec_};
  }

  CdxTag& tag_;
  CdxFile& file_;
  const bool exactParents_;
  const std::uint32_t lastRecord_;
  const std::uint64_t size_;
  const std::size_t keyLength_;
  const char trail_;
  // The last key met (with room for a block moved past it), whether any was, and where its fill
  // bytes begin: from there on the buffer holds nothing but fill bytes.
  std::string key_;
  bool any_ = false;
  std::size_t filledFrom_ = 0;
  std::uint32_t lastRec_ = 0;
  std::array<unsigned char, kSlack> trailBlock_{};
  int leafDepth_ = -1;
  std::uint64_t entries_ = 0;
  std::vector<Level> levels_;
  std::unique_ptr<Page[]> interior_;
  std::unique_ptr<unsigned char[]> run_;
  std::uint64_t runAt_ = 0, runEnd_ = 0;
  std::size_t runPages_ = 1;
  std::size_t servedByRun_ = 0;
};

std::uint64_t CdxTag::verify(bool exactParents, std::uint32_t lastRecord) {
  return file_.read([&] {
    ensureLive();
    const std::uint64_t entries = TreeCheck(*this, exactParents, lastRecord).run();
    // The count serves entryCount for as long as the file stays as it was checked.
    countedIn_ = file_.generation_;
    counted_ = entries;
    return entries;
  });
}

}  // namespace vt::cdx
