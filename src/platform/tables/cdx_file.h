#pragma once
// A compound index file in the FoxPro compact layout: a tag directory and one B+-tree per tag.
//
// Layout: the file starts with the directory's 1024-byte header (root, free-node list, change
// counter, key length 10); the directory is itself a compact B-tree whose leaf entries map a tag
// name (blank-padded to 10) to the offset of that tag's 1024-byte header, sorted by name. A tag
// header holds the root of the tag's tree, its key length, the unique and FOR flags, and the key
// and FOR expressions as text in its second half. Order numbers follow the physical order of the
// tag headers, which is the order of creation.
//
// Sharing: every read happens under the shared index lock and every change under the exclusive
// one. Bytes 8-11 of the file header count changes; a handle that finds the counter moved drops
// every cached node and re-reads the directory, so it never trusts pages another handle changed.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/tables/cdx_node.h"
#include "platform/tables/index_io.h"
#include "platform/tables/index_key.h"
#include "platform/tables/index_lock.h"

namespace vt::cdx {

class CdxFile;

// The file header and each tag's header take this many bytes; nodes lie after the file header.
inline constexpr std::uint32_t kHeaderSize = 1024;

struct TagDefinition {
  std::string name;        // up to 10 characters; stored upper-cased
  std::string keyExpr;     // key expression text
  std::string forExpr;     // condition text, empty for none
  int keyLength = 0;       // 1..240
  char trail = ' ';        // fill byte of the key type (blank for text, NUL for numbers and dates)
  bool unique = false;
  // Option bits of the tag header this engine keeps without acting on them, written back as found
  // when the tag is rebuilt; of these, the candidate bit makes a tag refuse a duplicate key.
  unsigned char otherOptions = 0;
  bool candidate() const { return (otherOptions & kOptionCandidate) != 0; }
  // A candidate key: one entry per key, and a second record with the same key is refused.
  static constexpr unsigned char kOptionCandidate = 0x04;
};

using KeyEntry = idx::KeyEntry;
using KeyBlock = idx::KeyBlock;

// A position in one tag: the leaf and the entry, with a copy of the entry so that the position
// survives changes made through other handles (it is found again by key and record number).
struct TagCursor {
  std::uint32_t leaf = 0;
  int index = -1;
  std::uint64_t generation = 0;
  std::string key;
  std::uint32_t recno = 0;
  bool valid() const { return index >= 0; }
  void clear() { index = -1; key.clear(); recno = 0; }
};

// Decoded nodes by offset. Nodes lie on whole 512-byte places, so a node's slot is its offset
// divided by the node size: a look-up is one index, which every step down a tree makes. A node a
// change holds back (see LockedIndex::heldAlone) is marked with its key fill byte until it is
// written.
class NodeCache {
 public:
  const Node* find(std::uint32_t offset) const {
    const std::size_t slot = offset / kNodeSize;
    return offset % kNodeSize == 0 && slot < slots_.size() ? slots_[slot].node.get() : nullptr;
  }
  Node* find(std::uint32_t offset) {
    return const_cast<Node*>(static_cast<const NodeCache&>(*this).find(offset));
  }
  // Keeps `n` as the node at `offset`; a node cached there before is replaced in place.
  Node& put(std::uint32_t offset, Node&& n);
  // Forgets the node (and that it was held back).
  void erase(std::uint32_t offset);
  void clear();
  std::size_t size() const { return count_; }
  // Marks the cached node at `offset` as held back.
  void hold(std::uint32_t offset, char trail);
  // The offsets of the nodes held back, ascending, each with its fill byte.
  std::vector<std::pair<std::uint32_t, char>> heldInOrder() const;
  void clearHeld();
  // Forgets every node not held back.
  void dropUnheld();
  // The node at `offset` when it is held back (its page in the file is not yet written), with its
  // fill byte; nullptr otherwise.
  const Node* heldNode(std::uint32_t offset, char& trail) const;

 private:
  struct Slot {
    std::unique_ptr<Node> node;
    bool held = false;
    char trail = ' ';
  };
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::vector<std::uint32_t> held_;
};

class CdxTag {
 public:
  const TagDefinition& definition() const { return def_; }
  const std::string& name() const { return def_.name; }
  int keyLength() const { return def_.keyLength; }
  std::uint32_t headerOffset() const { return header_; }
  CdxFile& file() { return file_; }
  // The fill byte of the key type: the header does not record the type, the key expression does,
  // so the owner of the tag sets it once the expression's type is known.
  void setTrail(char trail);

  // Positioning. Each returns false (and clears the cursor) when there is no such entry.
  bool first(TagCursor& c);
  bool last(TagCursor& c);
  // The first entry whose key, compared over the length of `key` (a prefix when shorter than the
  // key length), is >= key; with a record number, the first entry >= (key, recno).
  bool seek(std::string_view key, TagCursor& c, std::uint32_t recno = 0);
  bool next(TagCursor& c);
  bool prev(TagCursor& c);
  // How many entries the tag holds: its leaf chain walked by the nodes' headers alone, a run of
  // pages read at a time, once for each state of the file this handle reads (a change made here
  // or through another handle counts anew). CorruptIndexError when the chain is broken.
  std::uint64_t entryCount();
  // Steps only when nothing changed the tree since the cursor was placed: 1 moved, 0 moved past
  // the end (cursor cleared), -1 stale (cursor untouched; find the entry again by its key).
  int stepIfFresh(TagCursor& c, bool forward);
  // Appends up to `max` entries after the cursor to `out` (the rest of a leaf at once) and leaves
  // the cursor on the last; the same entries as as many next() calls. Inside a read of the file.
  std::size_t nextRun(TagCursor& c, std::size_t max, KeyBlock& out);

  // Changes (each under the exclusive lock; callers may group several in a CdxFile::WriteScope).
  void insert(std::string_view key, std::uint32_t recno);
  // Removes the entry; false when it was not there.
  bool remove(std::string_view key, std::uint32_t recno);
  // True when some entry has exactly this key (for unique tags).
  bool containsKey(std::string_view key);

  // Every entry in order (for tests and the integrity check).
  std::vector<KeyEntry> entries();
  // Walks the whole tree and checks every invariant: key order, parent keys equal to the child's
  // highest key, sibling links, node levels, record numbers from 1 to `lastRecord`. Throws
  // CorruptIndexError naming the first fault; returns how many entries the tag holds. Without
  // `exactParents` a parent key need only not fall below its child's highest key (what a removal
  // by another program may leave, and every seek still finds its way by). The nodes are checked
  // where they stand in the pages read, none decoded or kept: a start checks every tree whole.
  std::uint64_t verify(bool exactParents = true, std::uint32_t lastRecord = kNone);

 private:
  friend class CdxFile;
  CdxTag(CdxFile& file, std::uint32_t header, TagDefinition def, std::uint32_t root)
      : file_(file), header_(header), def_(std::move(def)), root_(root) {}

  struct Step {
    std::uint32_t offset;
    int index;
  };
  struct Target {
    std::string_view key;
    std::uint32_t recno;
    bool withRecno;
  };
  struct Sep {
    std::string key;
    std::uint32_t recno;
    std::uint32_t child;
  };

  int compare(std::string_view entryKey, std::uint32_t entryRec, const Target& t) const;
  int lowerBound(const Node& n, const Target& t) const;
  std::vector<Step> descend(const Target& t);
  // The offset of the leftmost leaf (inside a read of the file).
  std::uint32_t firstLeaf();
  bool settle(TagCursor& c, std::uint32_t leaf, int index);
  void propagate(std::vector<Step>& path, std::vector<Sep> replacement, std::size_t level);
  // Writes `n`, which has outgrown its node, as two nodes (as many as it takes, should two not
  // hold its entries) in its place; returns their highest entries for the parent.
  std::vector<Sep> splitAndWrite(Node& n, bool appendAtEnd);
  // Where to cut `n` into nodes: one cut, the nearest to `target` that leaves two nodes that fit,
  // or where none does, the cuts of as many nodes as it takes.
  std::vector<int> cutsFor(const Node& n, int target) const;
  void unlinkNode(const Node& n);
  void setRoot(std::uint32_t offset);
  // Throws when the tag left the file (see dropped_).
  void ensureLive() const;
  const Node& node(std::uint32_t offset);
  // The walk of verify (cdx_tree_check.cpp).
  class TreeCheck;

  CdxFile& file_;
  std::uint32_t header_;
  TagDefinition def_;
  std::uint32_t root_;
  // Set when the tag left the file (dropped or replaced, here or through another handle): its
  // nodes may belong to another tree by now, so it is neither read nor written any more.
  bool dropped_ = false;
  // The entry count and the state of the file (its generation) it was counted in; 0: none yet.
  std::uint64_t countedIn_ = 0;
  std::uint64_t counted_ = 0;
};

class CdxFile : public idx::LockedIndex {
 public:
  ~CdxFile() override;
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // Creates an empty compound index (a directory without tags), replacing any file of that name.
  static std::unique_ptr<CdxFile> create(const std::filesystem::path& path,
                                         tables::FileOpener& files = tables::defaultFiles());
  // Opens an existing file; MissingIndexError when there is none, CorruptIndexError when its
  // header or directory is not valid. `shared`: other handles may change the file meanwhile.
  static std::unique_ptr<CdxFile> open(const std::filesystem::path& path, bool shared = true,
                                       idx::OpenMode mode = idx::OpenMode::ReadWrite,
                                       tables::FileOpener& files = tables::defaultFiles());
  // For tests: any file layer.
  static std::unique_ptr<CdxFile> create(std::unique_ptr<idx::IndexIo> io);
  static std::unique_ptr<CdxFile> open(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly = false);

  // Tags by order number (1-based, order of creation).
  int tagCount();
  // Every tag in order, as of one look at the file: between two looks another station's change may
  // take tags out of it (or write it anew), so a walk over the tags takes them so.
  std::vector<CdxTag*> tagsInOrder();
  CdxTag* tag(int order);
  CdxTag* tag(std::string_view name);  // case-insensitive
  int orderOf(std::string_view name);  // 0 when there is no such tag
  std::vector<std::string> tagNamesInDirectoryOrder();

  // Creates a tag from entries in any order (a unique tag keeps the first record of each key).
  // A tag of the same name is replaced.
  CdxTag& addTag(const TagDefinition& def, std::vector<KeyEntry> entries);
  CdxTag& addTag(const TagDefinition& def, idx::KeyRows entries);
  void dropTag(std::string_view name);
  // Replaces every entry of a tag (after a pack or a reindex); the tag keeps its place and order.
  void rebuildTag(CdxTag& tag, std::vector<KeyEntry> entries);
  void rebuildTag(CdxTag& tag, idx::KeyRows entries);
  // Writes the whole file anew with these tags (in this order) and entries: the repair of a file
  // whose trees cannot be trusted. The caller holds a change scope. Until the scope ends, the
  // header carries the mark of a rewrite (see rewriting()), whatever step a kill ends it at.
  void recreate(std::vector<std::pair<TagDefinition, idx::KeyRows>> tags);

  std::uint32_t changeCounter() const { return counter_; }
  // Whether the file was found (or is being) written anew by recreate, which did not finish: its
  // directory then names no tag here (what it holds may be fewer tags than the file had, or none),
  // and the station that repairs it takes the tags from what it knew before.
  bool rewriting() const { return rewriting_; }

  // Marks the file at `path` as found damaged, under the exclusive index lock, whatever its other
  // bytes hold: a byte of the header's reserved area (which other programs leave alone and do not
  // read) and a moved change counter, so that every handle that reads the file next re-reads its
  // header and, from then on, every open and access refuses the file (CorruptIndexError) until it is
  // written anew. Nothing is written when the mark is there already. Throws when the file cannot be
  // opened for writing or its lock cannot be had.
  static void markDamaged(const std::filesystem::path& path, tables::FileOpener& files = tables::defaultFiles());
  static void markDamaged(idx::IndexIo& io);

 private:
  friend class CdxTag;
  CdxFile(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly);

  bool counterMoved() override;
  void reload() override { loadDirectory(); }
  void commit() override;
  void dropCache() override;
  void trimCache() override;
  void flushHeldPages() override;
  void writeChangeMark(bool on) override;
  // The byte of the header's reserved area for a change under way (`on`) or none.
  unsigned char changeMark(bool on) const;
  void loadDirectory();
  void writeEmptyDirectory();
  void writeHeaderField(std::uint32_t headerOffset, std::size_t at, std::uint32_t value);
  void writeTagHeader(std::uint32_t at, const TagDefinition& def, std::uint32_t root,
                      bool directory);
  const Node& readNode(std::uint32_t offset, int keyLength, char trail);
  // The damage of a node offset that does not name a whole node of the file.
  idx::CorruptIndexError outsideTheFile(std::uint32_t offset) const;
  void writeNode(const Node& n, char trail);
  // The same, the node moved into the cache rather than copied.
  void writeNode(Node&& n, char trail);
  // The cached node at `offset` for a change of a file this handle holds alone to make in place:
  // held back as a node written is (see heldAlone); nullptr when it is not cached.
  Node* changeInPlace(std::uint32_t offset, char trail);
  std::uint32_t allocate(std::uint32_t size = kNodeSize);
  void release(std::uint32_t offset);
  void forgetReservedPages();
  std::uint32_t buildTree(const idx::KeyRows& entries, int keyLength, char trail);
  void freeTree(std::uint32_t root, int keyLength, char trail);
  CdxTag& directory() { return *directory_; }

  std::uint32_t counter_ = 0;
  bool rewriting_ = false;
  std::uint32_t freeList_ = kNone;
  std::uint64_t fileSize_ = 0;
  // The end of the pages written empty for a change that holds its pages, the length of the last
  // run reserved, and whether the file may reach past fileSize_ (see allocate).
  std::uint64_t reservedTo_ = 0;
  std::uint32_t reserveRun_ = 0;
  bool grownPastEnd_ = false;
  std::uint64_t generation_ = 1;
  std::unique_ptr<CdxTag> directory_;
  std::vector<std::unique_ptr<CdxTag>> tags_;  // by header offset = order number
  std::vector<std::unique_ptr<CdxTag>> retired_;  // dropped tags stay valid objects
  // The decoded nodes; those a change of a file this handle holds alone changed are held back
  // there until the change ends (see LockedIndex::heldAlone).
  NodeCache cache_;
};

std::string upperAscii(std::string_view s);

}  // namespace vt::cdx
