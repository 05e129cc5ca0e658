#pragma once
// A single-order index file in the Clipper NTX layout: a 1024-byte header (signature, change
// counter, root and free-page offsets, key size, items per page, key expression, unique flag,
// condition) and 1024-byte pages of a B-tree whose keys live in interior pages too. A page holds
// its item count, a table of item offsets and the items, each a left-child offset, a record
// number and the key; the item after the last key carries only the rightmost child.
//
// Sharing works as for compound indexes: reads under the shared index lock, changes under the
// exclusive one, and the change counter (bytes 2-3) tells a handle to drop its cached pages.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/tables/index_io.h"
#include "platform/tables/index_key.h"
#include "platform/tables/index_lock.h"

namespace vt::ntx {

constexpr std::size_t kPageSize = 1024;

struct NtxDefinition {
  std::string keyExpr;
  std::string forExpr;  // empty for none
  int keyLength = 0;    // 1..256
  int decimals = 0;     // of a numeric key
  bool unique = false;
};

using NtxEntry = idx::KeyEntry;

// A position: the pages from the root down to the entry, with the item index at each level
// (for the pages above, the child followed), plus a copy of the entry to find it again.
struct NtxCursor {
  std::vector<std::pair<std::uint32_t, int>> path;
  std::uint64_t generation = 0;
  std::string key;
  std::uint32_t recno = 0;
  bool valid() const { return !path.empty(); }
  void clear() { path.clear(); key.clear(); recno = 0; }
};

class NtxFile : public idx::LockedIndex {
 public:
  ~NtxFile() override;
  NtxFile(const NtxFile&) = delete;
  NtxFile& operator=(const NtxFile&) = delete;

  // Creates the file with the given entries (any order; a unique index keeps the first record
  // of each key).
  static std::unique_ptr<NtxFile> create(const std::filesystem::path& path, const NtxDefinition& def,
                                         std::vector<NtxEntry> entries);
  static std::unique_ptr<NtxFile> open(const std::filesystem::path& path, bool shared = true,
                                       idx::OpenMode mode = idx::OpenMode::ReadWrite);

  const NtxDefinition& definition() const { return def_; }

  bool first(NtxCursor& c);
  bool last(NtxCursor& c);
  // The first entry whose key (compared over the length of `key`) is >= key; with a record
  // number, the first entry >= (key, recno).
  bool seek(std::string_view key, NtxCursor& c, std::uint32_t recno = 0);
  bool next(NtxCursor& c);
  bool prev(NtxCursor& c);
  // Steps only when nothing changed the tree since the cursor was placed: 1 moved, 0 moved past
  // the end (cursor cleared), -1 stale (cursor untouched).
  int stepIfFresh(NtxCursor& c, bool forward);

  void insert(std::string_view key, std::uint32_t recno);
  bool remove(std::string_view key, std::uint32_t recno);
  bool containsKey(std::string_view key);
  // Replaces every entry.
  void rebuild(std::vector<NtxEntry> entries);

  std::vector<NtxEntry> entries();
  // Checks order, page fill and that all leaves are at one depth; throws CorruptIndexError.
  void verify();

 private:
  struct Page {
    std::uint32_t offset = 0;
    std::vector<std::uint32_t> child;  // count + 1
    std::vector<std::uint32_t> recno;  // count
    std::vector<std::string> key;      // count
    int count() const { return static_cast<int>(key.size()); }
    bool leaf() const { return child.empty() || child[0] == 0; }
  };

  NtxFile(std::unique_ptr<idx::IndexIo> io, bool shared, bool readOnly);
  void loadHeader();
  void writeHeader();
  bool counterMoved() override;
  void reload() override { loadHeader(); }
  void commit() override;
  void dropCache() override;
  void trimCache() override;
  void writeChangeMark(bool on) override;
  const Page& page(std::uint32_t offset);
  void writePage(const Page& p);
  std::uint32_t allocate();
  void release(std::uint32_t offset);
  int compare(const std::string& k, std::uint32_t r, std::string_view key, std::uint32_t recno,
              bool withRecno) const;
  int lowerBound(const Page& p, std::string_view key, std::uint32_t recno, bool withRecno) const;
  bool fillCursor(NtxCursor& c);
  // Appends the way from `from` down to its first entry (its last with `rightmost`).
  bool descendEdge(NtxCursor& c, std::uint32_t from, bool rightmost);
  // The way from the root to the first entry >= (key, recno), by key alone without `withRecno`;
  // false when every entry is smaller, with the way down to the last leaf's end in `path`.
  bool lowerPath(std::string_view key, std::uint32_t recno, bool withRecno,
                 std::vector<std::pair<std::uint32_t, int>>& path);
  bool refind(NtxCursor& c, bool& exact);
  void rebalance(std::vector<std::pair<std::uint32_t, int>>& path);
  void verifyPage(std::uint32_t off, int depth, int& leafDepth, std::string& lastKey,
                  std::uint32_t& lastRec);

  NtxDefinition def_;
  int maxItems_ = 0;
  std::uint32_t root_ = 0;
  std::uint32_t freeList_ = 0;
  std::uint16_t counter_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint64_t generation_ = 1;
  std::unordered_map<std::uint32_t, Page> cache_;
};

}  // namespace vt::ntx
