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

class NtxOrder final : public ExpressionOrder {
 public:
  ntx::NtxFile& file() { return *file_; }
  IndexFile& indexFile() override { return *index_; }

 private:
  friend class NtxIndex;
  NtxOrder(std::string name, std::unique_ptr<ntx::NtxFile> file, KeyMaker keys, WorkArea& area);

  bool treeFirst() override { return file_->first(cursor_); }
  bool treeLast() override { return file_->last(cursor_); }
  bool treeSeek(std::string_view key, std::uint32_t recno) override { return file_->seek(key, cursor_, recno); }
  bool treeNext() override { return file_->next(cursor_); }
  bool treePrev() override { return file_->prev(cursor_); }
  int treeStepIfFresh(bool forward) override { return file_->stepIfFresh(cursor_, forward); }
  std::size_t treeRun(bool forward, std::size_t max, idx::KeyBlock& out) override {
    return file_->readRun(cursor_, max, out,
                          [&](ntx::NtxCursor& c) { return forward ? file_->next(c) : file_->prev(c); });
  }
  bool treeValid() const override { return cursor_.valid(); }
  void treeForget() override { cursor_.clear(); }
  const std::string& treeKey() const override { return cursor_.key; }
  std::uint32_t treeRecno() const override { return cursor_.recno; }
  void treeInsert(std::string_view key, std::uint32_t recno) override { file_->insert(key, recno); }
  bool treeRemove(std::string_view key, std::uint32_t recno) override { return file_->remove(key, recno); }
  void treeVerify() override { file_->verify(); }
  idx::LockedIndex& treeFile() override { return *file_; }
  bool treeContains(std::string_view key) override { return file_->containsKey(key); }

  std::unique_ptr<ntx::NtxFile> file_;
  ntx::NtxCursor cursor_;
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
