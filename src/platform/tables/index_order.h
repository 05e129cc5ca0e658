#pragma once
// An index order driven by expressions: the key and FOR expressions as text, parsed by the
// engine's evaluator, turned into key bytes as the file format wants them, and kept up to date
// from the work area's append/change notifications. The B-tree underneath is the format's own
// (a CDX tag or an NTX file); this class only asks it to seek, step, insert and remove.
//
// Navigation follows the work area's contract: next/prev get the record they start from and go
// on from the entry the last step landed on, found again by that entry's key and record number,
// so a walk stays in order even when the tree or the record changed (through another handle)
// since the last step. A record the walk did not reach through this order is found by its
// current key. Unique orders keep one
// entry per key: the lowest-numbered record that has the key, and when that record changes its
// key or stops meeting the condition, the next record with the key takes its place.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/tables/dbf_file.h"
#include "platform/tables/expression.h"
#include "platform/tables/index_key.h"
#include "platform/tables/index_lock.h"
#include "platform/tables/order.h"
#include "platform/tables/work_area.h"

namespace vt::tables {

// A record read straight from the table file, for building keys without moving a work area.
class RawRecord final : public RecordContext {
 public:
  explicit RawRecord(DbfFile& table) : table_(table) {}
  void set(std::uint32_t recno, std::string bytes) {
    recno_ = recno;
    bytes_ = std::move(bytes);
  }
  std::string& bytes() { return bytes_; }
  void setRecno(std::uint32_t recno) { recno_ = recno; }

  int fieldIndex(std::string_view name) const override { return table_.fieldIndex(name); }
  Value fieldValue(int index) const override { return table_.decode(bytes_, index); }
  bool isDeleted() const override { return !bytes_.empty() && bytes_[0] == '*'; }
  std::uint32_t recordNumber() const override { return recno_; }
  const void* layoutKey() const override { return &table_.fields(); }

 private:
  DbfFile& table_;
  std::string bytes_;
  std::uint32_t recno_ = 0;
};

// Calls `fn` for every record of the table, in record-number order, reading in large blocks.
void forEachRecord(DbfFile& table, const std::function<void(const RawRecord&)>& fn);

enum class KeyFormat { Cdx, Ntx };

class KeyMaker;
// Every entry the table's current records give each of `makers`, from one pass over the table.
std::vector<idx::KeyRows> entriesFrom(DbfFile& table, const std::vector<KeyMaker>& makers);

struct KeyShape {
  idx::KeyType type = idx::KeyType::Character;
  int length = 0;
  int decimals = 0;
  // A compound-index key of a lone integer field: 4-byte integer keys (an 8-byte tag that an
  // earlier build wrote over such a field keeps its number keys: length 8, integer false).
  bool integer = false;
};

// The type and length of the keys of `keyExpr` over `table`, from a blank record (a numeric
// key of an NTX index takes the width and decimals of the field when the key is one field; a
// compound-index key that is one integer field has 4-byte integer keys).
KeyShape keyShapeOf(const Expression& key, DbfFile& table, KeyFormat format);

// Turns records into key bytes: the key and condition expressions with the key's shape and the
// file format's encoding.
class KeyMaker {
 public:
  KeyMaker(Expression key, Expression cond, KeyShape shape, KeyFormat format)
      : key_(std::move(key)), cond_(std::move(cond)), shape_(shape), format_(format) {}
  // For a new index: parses both expressions, refuses fields the table does not have (checked
  // on a blank record, so before any key is built) and takes the key's shape from it.
  static KeyMaker forNewIndex(DbfFile& table, std::string_view keyExpr, std::string_view forExpr,
                              KeyFormat format);
  const Expression& keyExpression() const { return key_; }
  const Expression& condition() const { return cond_; }
  const KeyShape& shape() const { return shape_; }
  std::string encode(const Value& v) const;
  std::string keyOf(const RecordContext& record) const { return encode(key_.evaluate(record)); }
  // Whether `record` has an entry (its condition holds).
  bool included(const RecordContext& record) const { return cond_.test(record); }
  // The key bytes a seek for `key` compares with (text: a prefix; other types: the whole key).
  std::string seekKey(const Value& key) const;
  // Every entry the table's current records give, for a build.
  idx::KeyRows entriesFrom(DbfFile& table) const;

 private:
  Expression key_;
  Expression cond_;
  KeyShape shape_;
  KeyFormat format_;
};

class ExpressionOrder : public IndexOrder {
 public:
  std::string tagName() const override { return name_; }
  std::string keyExpression() const override { return keys_.keyExpression().text(); }
  std::string forExpression() const override { return keys_.condition().text(); }
  bool unique() const override { return unique_; }
  bool descending() const override { return false; }

  std::string keyOf(const RecordContext& record) override;
  std::uint32_t first() override;
  std::uint32_t last() override;
  std::uint32_t next(std::uint32_t recno, const RecordContext& current) override;
  std::uint32_t prev(std::uint32_t recno, const RecordContext& current) override;
  SeekResult seek(const Value& key, bool last = false) override;
  bool matches(const Value& key, const RecordContext& record) override;
  bool movedOn(const RecordContext& record, bool forward) override;
  bool blankKey(std::string_view key) override;
  const std::string* keyAt(std::uint32_t recno) override;
  void walkKeys(const Value& from, const KeyVisit& visit) override;
  std::size_t entriesAfter(std::string_view key, std::uint32_t recno, std::size_t max, idx::KeyBlock& out) override;

  void recordAppended(std::uint32_t recno, const RecordContext& record) override;
  bool recordChanging(std::uint32_t recno, const RecordContext& before, const RecordContext& after) override;
  void recordChanged(std::uint32_t recno, const RecordContext& after) override;
  void admit(std::uint32_t recno, const RecordContext& record) override;

  const KeyMaker& keys() const { return keys_; }
  // The index file this order lives in.
  virtual IndexFile& indexFile() = 0;
  // The integrity check: the tree's own invariants, then its entries against the ones the
  // table's records give. Throws TableError(CorruptHeader) naming the first difference.
  void check();
  idx::KeyRows entriesFromTable() const { return keys_.entriesFrom(area_.table()); }

 protected:
  ExpressionOrder(std::string name, KeyMaker keys, bool unique, WorkArea& area);
  // A candidate order keeps one entry per key and refuses a second record with a key it holds.
  void setCandidate(bool on) { candidate_ = on; }

  // The B-tree's cursor and changes.
  virtual bool treeFirst() = 0;
  virtual bool treeLast() = 0;
  // First entry >= key (as a prefix), or >= (key, recno) with a record number.
  virtual bool treeSeek(std::string_view key, std::uint32_t recno) = 0;
  virtual bool treeNext() = 0;
  virtual bool treePrev() = 0;
  // Steps when the tree did not change since the cursor was placed: 1 moved, 0 at the end,
  // -1 stale.
  virtual int treeStepIfFresh(bool forward) = 0;
  // Up to `max` entries after the cursor's, in one read of the tree (see LockedIndex::readRun);
  // the cursor ends on the last of them, or is let go at the end.
  virtual std::size_t treeRun(bool forward, std::size_t max, idx::KeyBlock& out) = 0;
  virtual bool treeValid() const = 0;
  // Lets go of the cursor's entry (the next step finds the record by its key).
  virtual void treeForget() = 0;
  virtual const std::string& treeKey() const = 0;
  virtual std::uint32_t treeRecno() const = 0;
  virtual void treeInsert(std::string_view key, std::uint32_t recno) = 0;
  virtual bool treeRemove(std::string_view key, std::uint32_t recno) = 0;
  virtual bool treeContains(std::string_view key) = 0;
  // Walks the whole tree checking its structure.
  virtual void treeVerify() = 0;
  // The file the tree lives in, to group the removal and insertion of one change under one lock.
  virtual idx::LockedIndex& treeFile() = 0;

 private:
  void add(std::string_view key, std::uint32_t recno, const RecordContext& record);
  // Refuses `record`, whose key another record holds, naming the key readably.
  [[noreturn]] void refuseCandidate(const RecordContext& record) const;
  void takeOut(const std::string& key, std::uint32_t recno);

  std::string name_;
  KeyMaker keys_;
  bool unique_;
  bool candidate_ = false;
  // The work area owns the index file and so outlives this order; its table object is asked for
  // each time, because pack and zap replace it.
  WorkArea& area_;
  struct Before {
    bool included;
    std::string key;
  };
  std::unordered_map<std::uint32_t, Before> before_;
  // A blank record's key, made at the first question (empty when a blank record has no entry).
  std::optional<std::string> blankKey_;
};

// An order over one B-tree with the cursor API of the index files (first, last, seek, next, prev,
// stepIfFresh, insert, remove, containsKey, verify): its tree calls go to that tree with the
// order's own cursor.
template <class Tree, class Cursor>
class TreeOrder : public ExpressionOrder {
 protected:
  TreeOrder(std::string name, KeyMaker keys, bool unique, WorkArea& area, Tree& tree)
      : ExpressionOrder(std::move(name), std::move(keys), unique, area), tree_(&tree) {}

  bool treeFirst() override { return tree_->first(cursor_); }
  bool treeLast() override { return tree_->last(cursor_); }
  bool treeSeek(std::string_view key, std::uint32_t recno) override { return tree_->seek(key, cursor_, recno); }
  bool treeNext() override { return tree_->next(cursor_); }
  bool treePrev() override { return tree_->prev(cursor_); }
  int treeStepIfFresh(bool forward) override { return tree_->stepIfFresh(cursor_, forward); }
  bool treeValid() const override { return cursor_.valid(); }
  void treeForget() override { cursor_.clear(); }
  const std::string& treeKey() const override { return cursor_.key; }
  std::uint32_t treeRecno() const override { return cursor_.recno; }
  void treeInsert(std::string_view key, std::uint32_t recno) override { tree_->insert(key, recno); }
  bool treeRemove(std::string_view key, std::uint32_t recno) override { return tree_->remove(key, recno); }
  void treeVerify() override { tree_->verify(); }
  bool treeContains(std::string_view key) override { return tree_->containsKey(key); }

  Tree* tree_;
  Cursor cursor_;
};

// Rebuilds every index file attached to the work area from the table's current records
// (`reindex`); the files keep their tags and order numbers.
void reindex(WorkArea& area);

}  // namespace vt::tables
