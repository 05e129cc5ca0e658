#pragma once
// A compound index file attached to a work area: every tag of the file is one order, in order of
// creation. Tags are created from the table's current records (`index on <key> tag <name> [for
// <cond>] [unique]`), rebuilt after pack and zap, and kept up to date by the work area.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/cdx_file.h"
#include "platform/tables/index_order.h"
#include "platform/tables/work_area.h"

namespace vt::tables {

class CdxIndex;

// One tag of the file; the tag it reads is replaced when the tag is written anew.
class CdxOrder final : public TreeOrder<cdx::CdxTag, cdx::TagCursor> {
 public:
  cdx::CdxTag& tag() { return *tree_; }
  CdxIndex& index() { return *index_; }
  IndexFile& indexFile() override;

 private:
  friend class CdxIndex;
  CdxOrder(CdxIndex& index, cdx::CdxTag& tag, KeyMaker keys, WorkArea& area);

  std::size_t treeRun(bool forward, std::size_t max, idx::KeyBlock& out) override {
    if (forward)
      return tree_->file().readBlock(cursor_, out, [&](cdx::TagCursor& c, idx::KeyBlock& entries) {
        return tree_->nextRun(c, max, entries);
      });
    return tree_->file().readRun(cursor_, max, out, [&](cdx::TagCursor& c) { return tree_->prev(c); });
  }
  idx::LockedIndex& treeFile() override { return tree_->file(); }

  CdxIndex* index_;
};

class CdxIndex final : public IndexFile {
 public:
  // Opens the compound index `path` for the table of `area` (shared as the work area is).
  // TableError(FileNotFound) when it does not exist, (CorruptHeader) when it is damaged, and
  // (BadExpression) when a tag's key or condition does not fit the table.
  static std::unique_ptr<CdxIndex> open(const std::filesystem::path& path, WorkArea& area);
  // Creates an empty compound index (no tags), replacing any file of that name.
  static std::unique_ptr<CdxIndex> create(const std::filesystem::path& path, WorkArea& area);

  const std::filesystem::path& path() const override { return path_; }
  std::size_t orderCount() const override { return orders_.size(); }
  IndexOrder& order(std::size_t i) override { return *orders_.at(i); }
  void rebuild(WorkArea& area) override;
  idx::LockedIndex& lockedFile() override { return *file_; }
  std::vector<std::string> leftOut() const override { return leftOut_; }
  bool rewriteFromTable(bool onlyWhenMarked) override;
  void refreshOrders() override { syncOrders(); }
  std::uint64_t orderGeneration() const override { return generation_; }

  // Creates (or replaces) a tag from the table's current records; returns its order.
  CdxOrder& addTag(std::string_view name, std::string_view keyExpr, std::string_view forExpr,
                   bool unique);
  // Creates (or replaces) several tags from one pass over the table's records; returns the
  // order of the last.
  CdxOrder& addTags(const std::vector<TagRequest>& tags);
  void dropTag(std::string_view name);
  cdx::CdxFile& file() { return *file_; }

 private:
  CdxIndex(std::filesystem::path path, std::unique_ptr<cdx::CdxFile> file, WorkArea& area);
  void syncOrders();
  // The order of a tag read from the file; nullptr (and the reason in `leftOut`) for a tag keyed on
  // fields this table lacks.
  std::unique_ptr<CdxOrder> newOrder(cdx::CdxTag& tag, std::vector<std::string>& leftOut);
  // Writes the file anew from the table: it was left by a change that did not finish.
  void repairUnfinished();
  // The tags of a file another station wrote anew and did not finish, each with its entries from
  // the table: those this handle held before, else the program's own (OpenOptions::ownTags); false
  // when it knows none.
  bool tagsToRewrite(std::vector<std::pair<cdx::TagDefinition, idx::KeyRows>>& tags);

  std::filesystem::path path_;
  std::unique_ptr<cdx::CdxFile> file_;
  WorkArea& area_;  // owns this index file
  std::vector<std::unique_ptr<CdxOrder>> orders_;
  std::vector<std::string> leftOut_;
  std::uint64_t generation_ = 0;
  // A handle that may not write waited for another station to repair the file, in vain.
  bool waitedInVain_ = false;
  // The tags of the file as this handle last read it whole, and the ones its program gives the
  // file.
  std::vector<cdx::TagDefinition> heldTags_;
  std::vector<TagRequest> ownTags_;
};

// The structural compound index of a table: the table's path with the extension ".CDX" (an
// existing file matched case-insensitively).
std::filesystem::path structuralIndexPath(const WorkArea& area);

// `index on <key> tag <name> [for <cond>] [unique]`: creates the tag in `cdxPath` (the
// structural index when empty), attaching that index file to the work area when it is not yet
// attached, and makes the new tag the controlling order. Building tags in the structural index sets
// the table's structural-index mark (header byte 28), as other dBase programs do.
CdxOrder& indexOn(WorkArea& area, std::string_view keyExpr, std::string_view tagName,
                  std::string_view forExpr = {}, bool unique = false,
                  const std::filesystem::path& cdxPath = {});

// `index on` for several tags of one file at once, reading the table's records once; the last
// tag becomes the controlling order.
CdxOrder& indexOn(WorkArea& area, const std::vector<TagRequest>& tags,
                  const std::filesystem::path& cdxPath = {});

// Attaches the table's structural index (the compound index file named like the table) when the
// table's header marks it or the file exists; returns whether it is attached (opening a table
// attaches it already, and then this keeps that handle). A marked but missing or a damaged index
// raises its error, so the caller can rebuild it.
bool openStructuralIndex(WorkArea& area);

// What opening a table does, by the same rule: attaches the structural index when the file exists
// (whether or not the header marks it). A missing file leaves the table without it (whoever
// rebuilds indexes finds it missing); a damaged one raises its error. Returns whether it is attached.
bool attachStructuralIndex(WorkArea& area);

}  // namespace vt::tables
