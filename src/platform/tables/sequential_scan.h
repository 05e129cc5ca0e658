#pragma once
// A read-only pass over a whole table in record-number order, for work that reads every record
// (finding a client's appointments, pack's copy, a check of every record): the table and its
// memo file are read in large sequential runs rather than a record and a memo at a time, and
// memo text is handed out without a copy when the table's code page is the program's. Work that
// takes the records in any order may have them in the order of their memos (see inMemoOrder).
//
// The pass covers the records the header counted when it began. It sees a record as it was when
// its run was read, read as a step reads it where other handles may write the table (never in the
// middle of their write, see DbfFile::readRecords): callers that need the current bytes of
// one record (to change it) read that record again through a work area.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tables/dbf_file.h"
#include "platform/tables/memo_file.h"
#include "platform/tables/record_context.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

class SequentialScan final : public RecordContext {
 public:
  // Memos are read in place from the memo file's mapping where it has one (see MemoReadAhead).
  // `memosInPlace`: memoBytes and memoText hand them out from there without a copy, and the caller
  // asks intact() at the end of the pass and, when it answers false, makes the pass again without;
  // otherwise those from a mapping are copies, the file's bytes also where the mapping let go of
  // them. fieldValue is a copy either way.
  explicit SequentialScan(DbfFile& table, size_t runBytes = size_t(1) << 20, bool memosInPlace = false);

  // The records whose memos the pass reads (those not marked deleted unless told): the memos are
  // read ahead for those alone. A memo of another record costs a read ahead of its own.
  using MemosWanted = std::function<bool(uint32_t recno, std::string_view record)>;
  void readMemosOf(MemosWanted wanted) { wanted_ = std::move(wanted); }

  // For work that takes the records in any order (a search that marks what it finds): the pass
  // goes over the records whose memos it reads (see readMemosOf) alone, in the order of their
  // memos of `field` in the memo file, so that memos saved again in any order are read one after
  // another, in large runs where every read is a system call. The records are read first, all in
  // one go, and held for the pass; a pass over more than kMemoOrderBytes of records is taken in
  // record order. Asked before the first next().
  void inMemoOrder(int field) { memoOrderField_ = field; }
  static constexpr uint64_t kMemoOrderBytes = uint64_t(64) << 20;

  // A pass over the records from `recno` on (asked before the first next()), and one that ends
  // before record `end` (in memo order: one over a stretch of the table, whose records alone are
  // read).
  void startAt(uint32_t recno) { recno_ = recno > 0 ? recno - 1 : 0; }
  void stopBefore(uint32_t end) { end_ = end; }
  // Moves to the next record; false after the last.
  bool next();
  // The reads of the memo file the pass made so far (none where it reads the memos in place).
  uint64_t memoReads() const { return memos_ ? memos_->reads() : 0; }
  // The usual length of the memos read so far (0 before the first).
  uint64_t usualMemoLength() const { return memos_ ? memos_->usualLength() : 0; }
  // For a pass taken up again after a pause: the memos of the next records are read ahead from few
  // again (see MemoReadAhead::readAheadAnew), and the records after the current one are read again
  // from the file (the memos read ahead stay: a memo's blocks are not written again while another
  // handle may read them, a changed memo goes to new ones).
  void takeUpAgain();
  // In memo order: the bytes of the records of the pass, from its first (see startAt) on, as read.
  std::string_view recordsRead() const;
  uint32_t count() const { return count_; }
  // The current record's bytes, the deleted mark first.
  std::string_view record() const;
  // The memo a memo field of the current record refers to, as stored (no code-page conversion;
  // empty when there is none), valid until the next memo read. Of a shared table, a memo that reads
  // wrong is read again from the file with its record (the current record is then as read again)
  // before it counts as damaged (TableError(CorruptMemo)); so is one fieldValue reads.
  std::string_view memoBytes(int field, uint32_t* type = nullptr) const;
  // A text memo in the program's code page, valid until the next memo read.
  std::string_view memoText(int field) const;
  // Whether every memo handed out was the file's bytes (false only in place, when the memo file
  // shrank under its mapping meanwhile).
  bool intact() const { return !memos_ || memos_->intact(); }

  // The table the pass reads.
  const std::filesystem::path& path() const { return table_.path(); }

  int fieldIndex(std::string_view name) const override { return table_.fieldIndex(name); }
  Value fieldValue(int index) const override;
  bool isDeleted() const override { return record()[0] == '*'; }
  uint32_t recordNumber() const override { return recno_; }
  const void* layoutKey() const override { return &table_.fields(); }

 private:
  DbfFile& table_;
  uint32_t count_;
  uint32_t perRun_;
  uint32_t recno_ = 0;
  uint32_t end_ = UINT32_MAX;
  uint32_t runFirst_ = 1;  // record number of the run's first record
  mutable std::string run_;  // (a record read again takes its place here)
  MemosWanted wanted_;
  bool memosInPlace_;
  // In memo order: the records the pass goes over, by number, and where it stands among them.
  int memoOrderField_ = -1;
  bool ordered_ = false;
  std::unique_ptr<char[]> all_;  // the records of the pass, read over without being cleared first
  uint32_t allFirst_ = 1;         // the record number of the first of them
  size_t allBytes_ = 0;
  std::vector<uint32_t> order_;
  size_t orderAt_ = 0;
  bool nextInMemoOrder();
  bool readAgainWhenWrong(const TableError& e) const;
  void readAgain(int field, std::string& memo, uint32_t* type, const TableError& first) const;
  mutable std::unique_ptr<MemoReadAhead> memos_;
  mutable std::string copied_;
  mutable std::string converted_;
};

// The memos of some records of a pass in record order, read beforehand in the order they lie in
// the memo file: where the file is not mapped and the memos lie out of record order, a pass would
// read them one a system call. Held a stretch of records at a time, about kHeld bytes of memos,
// those of the records not marked deleted (or all, `deletedToo`): as many records as memos of
// `usualLength` bytes fill that, or where it is 0 as many as the memo file holds in that share of
// it. A memo not held, or not at the block the pass's record names (the record changed since), is
// for the pass to read itself.
class MemosReadBeforehand {
 public:
  MemosReadBeforehand(DbfFile& table, std::vector<int> fields, bool deletedToo, uint64_t usualLength = 0);
  // The memo of `field` at `block` of record `recno` (records asked in record order); false where
  // it is not held.
  bool find(uint32_t recno, int field, uint32_t block, std::string_view& data, uint32_t& type);
  const std::vector<int>& fields() const { return fields_; }
  static constexpr uint64_t kHeld = uint64_t(64) << 20;

 private:
  struct Held {
    uint32_t recno;
    int field;
    uint32_t block;
    uint32_t type;
    size_t at;  // in bytes_
    size_t length;
    std::pair<uint32_t, int> key() const { return {recno, field}; }
  };
  void readFrom(uint32_t recno);

  DbfFile& table_;
  std::vector<int> fields_;
  bool deletedToo_;
  uint32_t per_ = 0;
  uint32_t first_ = 0, end_ = 0;  // the records [first_, end_) whose memos are held
  std::vector<Held> held_;
  std::string bytes_;  // the memos held, one after another (an allocation each cost more than reading them)
};

}  // namespace vt::tables
