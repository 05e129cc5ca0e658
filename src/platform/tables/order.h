#pragma once
// The seam between work areas and indexes. A work area navigates in natural (record number)
// order, or in the order of one active IndexOrder; it keeps every order of its attached index
// files up to date by telling them about appends and changes. The CDX and NTX index files
// implement these interfaces.
//
// Record numbers are 1-based; 0 means "no record" (before the first or after the last entry).
// Navigation methods return the record they land on and never filter: the work area skips
// records hidden as deleted itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <vector>

#include "platform/tables/index_lock.h"
#include "platform/tables/record_context.h"
#include "platform/tables/value.h"

namespace vt::tables {

class WorkArea;

struct SeekResult {
  uint32_t recno = 0;  // the record landed on; 0 when past the last key
  bool found = false;  // the key matched (for text keys: as a prefix, the xBase rule)
};

class IndexOrder {
 public:
  virtual ~IndexOrder() = default;

  virtual std::string tagName() const = 0;
  virtual std::string keyExpression() const = 0;
  virtual std::string forExpression() const = 0;  // empty when the tag has no condition
  virtual bool unique() const = 0;
  virtual bool descending() const = 0;

  // The key this order holds for `record` (the key expression's value as the index stores it).
  virtual std::string keyOf(const RecordContext& record) = 0;

  virtual uint32_t first() = 0;
  virtual uint32_t last() = 0;
  // The entry after / before the one of `recno`, whose current field values are `current`.
  // A record that has no entry (its FOR condition is false) gives the entry after / before
  // where its key would be.
  virtual uint32_t next(uint32_t recno, const RecordContext& current) = 0;
  virtual uint32_t prev(uint32_t recno, const RecordContext& current) = 0;
  // Positions on the first entry whose key is >= `key` (the last one <= `key` when `last`).
  virtual SeekResult seek(const Value& key, bool last = false) = 0;
  // Whether `record`'s key matches `key` as seek matches (text keys: the record's key begins
  // with the key sought).
  virtual bool matches(const Value& key, const RecordContext& record) = 0;
  // A walk that needs only what the keys hold: the entries from where seek(`from`) lands (from
  // the first entry when `from` is NIL) to the last, each as its key bytes and record number,
  // until `visit` returns false. No record is read, so records a work area hides as deleted are
  // among them. The entries come in blocks, each read with one look at whether another handle
  // changed the index; from block to block the walk goes on by key and record number, so it never
  // steps back, and it meets an entry another handle adds or moves meanwhile where its key puts
  // it. The order's own walk position is let go: the work area's next step finds its record anew.
  using KeyVisit = std::function<bool(std::string_view key, std::uint32_t recno)>;
  virtual void walkKeys(const Value& from, const KeyVisit& visit) = 0;
  // Up to `max` entries after the entry (`key`, `recno`) in the order's sort (key, then record
  // number), appended to `out`, read with one look at whether another handle changed the index;
  // fewer only at the end. The entry need not be there any more (another handle moved or removed
  // it): the entries are those that sort after it. An empty key with record number 0 stands
  // before every entry.
  virtual std::size_t entriesAfter(std::string_view key, std::uint32_t recno, std::size_t max,
                                   idx::KeyBlock& out) = 0;

  // Whether `record`, as read now, has left the entry the last step landed on for one further on
  // in the walk's direction: another station wrote the record after its entry was read and moves
  // the entry next, so a walk meets the record there.
  virtual bool movedOn(const RecordContext& record, bool forward) {
    (void)record;
    (void)forward;
    return false;
  }

  // Whether `key` is the key a blank record has in this order: the entry an append enters before
  // the record's values are written.
  virtual bool blankKey(std::string_view key) {
    (void)key;
    return false;
  }
  // The key of the entry the last step landed on, when it is the entry of record `recno`.
  virtual const std::string* keyAt(std::uint32_t recno) {
    (void)recno;
    return nullptr;
  }

  // Maintenance. recordChanging is called before a change is written (also delete and recall),
  // with the record as it is and as it will be; it answers whether the order's entry changes, and
  // only then is recordChanged called once the change is written. recordAppended after an append.
  virtual void recordAppended(uint32_t recno, const RecordContext& record) = 0;
  virtual bool recordChanging(uint32_t recno, const RecordContext& before, const RecordContext& after) = 0;
  virtual void recordChanged(uint32_t recno, const RecordContext& after) = 0;
  // Called before record `recno` is written or appended as `record`: an order that refuses the
  // record (a candidate key another record holds already) throws TableError(BadValue), so that
  // nothing is written.
  virtual void admit(uint32_t recno, const RecordContext& record) {
    (void)recno;
    (void)record;
  }
};

// An index file attached to a work area: one order (NTX) or several tags (CDX).
class IndexFile {
 public:
  virtual ~IndexFile() = default;
  virtual const std::filesystem::path& path() const = 0;
  virtual size_t orderCount() const = 0;
  virtual IndexOrder& order(size_t i) = 0;
  // Rebuilds every order from the table's current records (after pack and zap).
  virtual void rebuild(WorkArea& area) = 0;
  // The file's locking and change marking, for changes that span the table and the index.
  virtual idx::LockedIndex& lockedFile() = 0;
  // The orders of the file this table cannot use (a key naming a field the table lacks), each
  // as "TAG: reason". They are neither read nor kept up to date.
  virtual std::vector<std::string> leftOut() const { return {}; }
  // Writes the file anew from the table's records under the file's exclusive lock, as the repair
  // of a change that did not finish does (other stations' changes wait meanwhile). With
  // `onlyWhenMarked` only while the file still carries the mark of such a change (another
  // station may have repaired it first). False when this file cannot be written that way.
  virtual bool rewriteFromTable(bool onlyWhenMarked) {
    (void)onlyWhenMarked;
    return false;
  }
  // Binds the orders to the file's tags as they are now (the file was re-read: another handle
  // may have written a tag anew). An order whose tag is still there, also written anew, stays the
  // same object; one whose tag left the file is destroyed, and orderGeneration() then moves, so
  // that whoever holds orders across a repair can tell.
  virtual void refreshOrders() {}
  virtual std::uint64_t orderGeneration() const { return 0; }
};

}  // namespace vt::tables
