#pragma once
// A single-order NTX index file attached to a work area (the second driver, for work files):
// one order named after the file, created from the table's current records, kept up to date by
// the work area and rebuilt after pack and zap.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/tables/index_order.h"
#include "platform/tables/ntx_file.h"
#include "platform/tables/work_area.h"

namespace vt::tables {

// The file's one order, over the tree the order owns.
class NtxOrder final : public TreeOrder<ntx::NtxFile, ntx::NtxCursor> {
 public:
  ntx::NtxFile& file() { return *file_; }
  IndexFile& indexFile() override { return *index_; }

 private:
  friend class NtxIndex;
  NtxOrder(std::string name, std::unique_ptr<ntx::NtxFile> file, KeyMaker keys, WorkArea& area);

  std::size_t treeRun(bool forward, std::size_t max, idx::KeyBlock& out) override {
    return file_->readRun(cursor_, max, out,
                          [&](ntx::NtxCursor& c) { return forward ? file_->next(c) : file_->prev(c); });
  }
  idx::LockedIndex& treeFile() override { return *file_; }

  std::unique_ptr<ntx::NtxFile> file_;
  IndexFile* index_ = nullptr;
};

class NtxIndex final : public IndexFile {
 public:
  // Creates the index file from the table's current records (replacing any file of that name).
  static std::unique_ptr<NtxIndex> create(const std::filesystem::path& path, WorkArea& area,
                                          std::string_view keyExpr, std::string_view forExpr = {},
                                          bool unique = false);
  // TableError(FileNotFound) when missing, (CorruptHeader) when damaged.
  static std::unique_ptr<NtxIndex> open(const std::filesystem::path& path, WorkArea& area);

  const std::filesystem::path& path() const override { return path_; }
  std::size_t orderCount() const override { return 1; }
  IndexOrder& order(std::size_t i) override;
  void rebuild(WorkArea& area) override;
  idx::LockedIndex& lockedFile() override { return order_->file(); }

 private:
  NtxIndex(std::filesystem::path path, std::unique_ptr<NtxOrder> order)
      : path_(std::move(path)), order_(std::move(order)) {
    order_->index_ = this;
  }

  std::filesystem::path path_;
  std::unique_ptr<NtxOrder> order_;
};

}  // namespace vt::tables
