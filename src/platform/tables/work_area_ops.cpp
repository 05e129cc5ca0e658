// The whole-table operations of a work area: pack, zap, copy to, append from, copy structure.
//
// Pack writes the records it keeps (with their memos) into a scratch table beside the original,
// opened exclusively, and then renames the scratch files over the original ones, so that a
// failure half-way (a damaged memo, a full disk) leaves the table as it was. A table without
// deleted records is copied too when its memo file holds more than its records' memos one after
// another in record order: a shared table's changed memo goes to new blocks at the end of the file,
// leaving the old ones behind, so a schedule's memo file grows by a day's text at every save. The
// copy holds the live memos alone, in record order, which a pass over the table reads in runs.

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/xstring.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/folder.h"
#include "platform/tables/number_text_p.h"
#include "platform/tables/pack_copy_p.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/variant_codec.h"
#include "platform/tables/work_area.h"

namespace vt::tables {

namespace fs = std::filesystem;

namespace {

bool isMemoType(char t) { return t == 'M' || t == 'G' || t == 'P' || t == 'V'; }

std::vector<int> memoFieldsOf(const DbfFile& table) {
  std::vector<int> fields;
  for (size_t i = 0; i < table.fields().size(); ++i)
    if (isMemoType(table.fields()[i].type)) fields.push_back(int(i));
  return fields;
}

// Whether the memos of `field` of the records not marked deleted lie out of record order, more
// than one record in eight going back in the file from the memo before it.
bool memosOutOfOrder(DbfFile& table, int field) {
  SequentialScan scan(table);
  uint64_t memos = 0, back = 0;
  uint32_t last = 0;
  while (scan.next()) {
    if (scan.isDeleted()) continue;
    const uint32_t block = table.memoBlock(scan.record(), field);
    if (block == 0) continue;
    ++memos;
    back += block < last;
    last = block;
  }
  return back * 8 > memos;
}

// Copies the records of `from` not marked deleted, with their memos, into the empty table `to`
// (opened by this handle alone): both are read and written in large runs.
void copyKept(DbfFile& from, DbfFile& to) {
  const std::vector<int> memoFields = memoFieldsOf(from);
  std::unique_ptr<MemoAppender> memos;
  if (to.hasMemo()) memos = std::make_unique<MemoAppender>(*to.memo());
  std::unique_ptr<MemosReadBeforehand> before;
  if (memos && !memoFields.empty() && from.hasMemo() && !from.memo()->file().readsInPlace() &&
      uint64_t(from.recordCount()) * from.recordSize() <= SequentialScan::kMemoOrderBytes &&
      memosOutOfOrder(from, memoFields.front()))
    before = std::make_unique<MemosReadBeforehand>(from, memoFields, false);
  constexpr size_t kRun = size_t(1) << 20;
  std::string out, rec;
  SequentialScan scan(from, kRun);
  while (scan.next()) {
    if (scan.isDeleted()) continue;
    rec.assign(scan.record());
    if (memos)
      for (int i : memoFields) {
        const uint32_t block = from.memoBlock(rec, i);
        if (block == 0) continue;
        uint32_t type = 0;
        std::string_view data;
        if (!before || !before->find(scan.recordNumber(), i, block, data, type)) data = scan.memoBytes(i, &type);
        to.setMemoBlock(rec, i, memos->add(data, type));
      }
    out += rec;
    if (out.size() >= kRun) {
      to.appendRecords(out);
      out.clear();
    }
  }
  if (!out.empty()) to.appendRecords(out);
  if (memos) memos->finish();
}

// What a pack finds to do: records to remove, and a memo file to write anew.
struct PackNeeds {
  bool deleted = false;
  bool memos = false;
};

// Whether a record is marked deleted, and whether the memo file is worth writing anew when none
// is: when at least half of what it holds past its first block is blocks no record's memo uses
// (the blocks changed memos left behind, room past the memos), or its header is damaged. Memos out
// of record order alone are not: the copy of every memo and the flush of the file it takes cost
// many times the pack that rebuilds the indexes alone. A damaged memo ends the look at them, and
// the memo file is left as it is (unless records are removed, when the copy meets it).
PackNeeds packNeeds(DbfFile& table) {
  PackNeeds needs;
  const std::vector<int> memoFields = memoFieldsOf(table);
  MemoFile* memo = table.hasMemo() && !memoFields.empty() ? table.memo() : nullptr;
  bool looking = memo != nullptr;
  uint64_t live = 0;
  // The memos' lengths are read in the order the memos lie in the file, in large runs (a read of
  // each one's header is a system call or two where the file is not mapped, many times the pass).
  SequentialScan scan(table, size_t(1) << 20, true);
  scan.readMemosOf([](uint32_t, std::string_view) { return true; });
  if (looking) scan.inMemoOrder(memoFields.front());
  while (scan.next()) {
    if (scan.isDeleted()) {
      needs.deleted = true;
      break;  // copied in any case
    }
    for (size_t i = 0; looking && i < memoFields.size(); ++i) {
      if (table.memoBlock(scan.record(), memoFields[i]) == 0) continue;
      try {
        live += memo->blocksFor(scan.memoBytes(memoFields[i]).size());
      } catch (const TableError& e) {
        if (e.code() != TableErrc::CorruptMemo) throw;
        looking = false;
      }
    }
  }
  // Where the memo file shrank under its mapping meanwhile the lengths are not to be trusted: the
  // copy writes it anew.
  if (looking && !needs.deleted && !scan.intact()) return PackNeeds{false, true};
  if (looking && !needs.deleted) {
    try {
      const uint64_t first = memo->firstBlock();
      const uint64_t held = std::max<uint64_t>(memo->nextFreeBlock(), (memo->file().size() + memo->blockSize() - 1) / memo->blockSize());
      const uint64_t span = held > first ? held - first : 0;
      needs.memos = live < span && (span - live) * 2 >= span;
    } catch (const TableError& e) {
      if (e.code() != TableErrc::CorruptMemo) throw;
      needs.memos = true;  // a damaged header: the copy writes a sound one
    }
  }
  return needs;
}

// A value of one field type made fit for a field of another, the way xBase moves data between
// tables of different structure; NIL where there is no sensible conversion.
Value convertFor(const Value& v, const FieldInfo& target) {
  const char t = target.type;
  switch (t) {
    case 'C': case 'M':
      if (v.isText()) return v;
      if (v.isNumber()) return AllTrim(numtext::format(v.number(), 20, target.decimals));
      if (v.isDate()) return DTOS(v.date());
      if (v.isLogical()) return std::string(v.logical() ? "T" : "F");
      return Value();
    case 'N': case 'F': case 'I': case 'B': case 'Y':
      if (v.isNumber()) return v;
      if (v.isText()) return numtext::parsePrefix(v.text());
      return Value();
    case 'D': case 'T':
      if (v.isDateTime()) return t == 'T' ? v : Value(v.date());
      if (v.isDate()) return v;
      if (v.isText()) {
        Date d = STOD(AllTrim(v.text()));
        return d.isEmpty() ? Value(CTOD(v.text())) : Value(d);
      }
      return Value();
    case 'L':
      if (v.isLogical()) return v;
      if (v.isText() && !v.text().empty()) return std::string("TtYy").find(v.text()[0]) != std::string::npos;
      return Value();
    case 'V':
      return v;
  }
  return Value();
}

// A number, date or logical field defined alike in both tables goes over as its bytes: a wide
// number field (more digits than a double holds) and a currency field (its 8-byte count of
// ten-thousandths) keep them exactly. A currency field's count means the same whatever decimals
// byte the table that holds it has (other programs write 0 there too).
bool sameBytes(const FieldInfo& from, const FieldInfo& to) {
  return from.type == to.type && from.width == to.width && (from.decimals == to.decimals || from.type == 'Y') &&
         std::string_view("NFDLYIBT").find(from.type) != std::string_view::npos;
}

// Removes a table and its memo file (a scratch or half-made copy).
void removeTable(const fs::path& table) {
  removeAnyCase(siblingWithExtension(table, ".FPT"));
  removeAnyCase(siblingWithExtension(table, ".DBT"));
  removeAnyCase(table);
}

}  // namespace

void WorkArea::rebuildIndexes() {
  for (auto& f : indexes_) f->rebuild(*this);
  markStructuralIndex();
}

void WorkArea::pack() {
  requireExclusive("pack");
  commit();
  dropRead();
  // The table is looked at and copied from the files: what a batch holds goes there first.
  table_->writeHeld();
  const PackNeeds needs = packNeeds(*table_);
  if (needs.deleted || needs.memos) {
    const fs::path original = table_->path();
    const fs::path scratch = DbfFile::packScratchPath(original);
    std::unique_ptr<DbfFile> packed;
    std::unique_ptr<IndexChanges> marks;
    const auto giveUp = [&] {
      packed.reset();
      removeTable(scratch);
      if (marks) {
        try {
          marks->finish();  // the table did not change: the indexes still hold
        } catch (...) {
        }
      }
    };
    try {
      DbfFile::createLike(scratch, *table_);
      // The copy takes the table's place: it takes its group and mode too, whatever the umask.
      shareFileLikeFile(scratch, original);
      if (table_->hasMemo())
        if (const fs::path memo = scratchMemoOf(scratch); !memo.empty()) shareFileLikeFile(memo, table_->memo()->file().path());
      packed = DbfFile::open(scratch, OpenMode{false, false}, table_->files());
      copyKept(*table_, *packed);
      packed->file().sync();
      if (packed->hasMemo()) packed->memo()->file().sync();
      // The indexes describe the old record numbers until they are rebuilt below: they are marked
      // as being changed before the packed copy becomes the table, so that an interruption from
      // here on leaves them to be rebuilt by the next open.
      marks = std::make_unique<IndexChanges>(indexFiles());
      packed->commitReplacementOf(original);
    } catch (const TableError& e) {
      giveUp();
      // A damaged memo with no record to remove: the table stays as it is, as the memo file would
      // have without the copy.
      if (needs.deleted || e.code() != TableErrc::CorruptMemo) throw;
    } catch (...) {
      giveUp();
      throw;
    }
    if (packed) {
      // The packed copy is the table now, whatever happens to the renames below. The old handle
      // keeps the old files locked until they are replaced.
      const std::unique_ptr<DbfFile> old = std::move(table_);
      table_ = std::move(packed);
      record_ = table_->blankRecord();
      viewed_ = nullptr;
      locks_.clear();
      fileLocked_ = false;
      recno_ = 0;
      eof_ = true;
      table_->finishReplacementOf(original);
      if (batches_ > 0) table_->holdWrites();
      rebuildIndexes();
      marks->finish();
      goTop();
      return;
    }
  }
  // Nothing to remove, and the memos as the copy would write them: the table stays as it is,
  // without a copy; its indexes are rebuilt in place, marked as being changed meanwhile.
  IndexChanges marks(indexFiles());
  rebuildIndexes();
  marks.finish();
  goTop();
}

void WorkArea::zap() {
  requireExclusive("zap");
  commit();
  dropRead();
  IndexChanges marks(indexFiles());
  table_->truncateTo(0);
  if (table_->hasMemo()) table_->memo()->clear();
  rebuildIndexes();
  marks.finish();
  goTop();
}

uint32_t WorkArea::copyTo(const fs::path& file, const Expression& condition) {
  condition.checkFields(*this);
  return copyTo(file, RecordTest([&condition](WorkArea& record) { return condition.test(record); }));
}

uint32_t WorkArea::copyTo(const fs::path& file, const RecordTest& condition) {
  return copyTo(file, CopyFields{}, condition);
}

uint32_t WorkArea::copyTo(const fs::path& file, const RecordTest& condition, const UnreadableMemo& unreadable) {
  return copyTo(file, CopyFields{}, condition, TableLayout::VisualFoxPro, unreadable);
}

uint32_t WorkArea::copyTo(const fs::path& file, const CopyFields& fields, const RecordTest& condition,
                          TableLayout layout, const UnreadableMemo& unreadable) {
  std::vector<FieldDef> defs;
  if (fields.names.empty()) {
    defs = structure();
  } else {
    for (const std::string& name : fields.names) {
      const int i = fieldIndex(name);
      if (i < 0) throw TableError(TableErrc::NoSuchField, alias_ + ": no field " + name + " to copy");
      defs.push_back(table_->fields()[size_t(i)]);
    }
  }
  if (!fields.recordNumberField.empty()) defs.push_back(FieldDef{fields.recordNumberField, 'N', 10, 0});
  const fs::path target = tablePath(file);
  const uint32_t savedRecno = recno_;
  const bool savedEof = eof_;
  uint32_t copied = 0;
  try {
    DbfFile::create(target, defs, kCodePageMark437, table_->files(), layout);
    copied = copyRecords(target, condition, fields.recordNumberField, unreadable);
  } catch (const TableError& e) {
    // No half-made copy is left behind; a table that is in use was not touched and stays.
    if (e.code() != TableErrc::SharingViolation) removeTable(target);
    throw;
  } catch (...) {
    removeTable(target);
    throw;
  }
  if (savedEof) setEof();
  else goTo(savedRecno);
  return copied;
}

namespace {

// A value for a memo field of a table being filled from empty in one go: as DbfFile::encode
// stores it, the memo added through `memos` instead of written on its own.
void encodeMemo(DbfFile& table, std::string& record, int field, const Value& value, MemoAppender& memos) {
  const FieldInfo& f = table.fields()[size_t(field)];
  if (f.type == 'V') {
    table.setMemoBlock(record, field, value.isNil() ? 0 : memos.add(encodeVariant(value), kMemoTypeObject));
    return;
  }
  if (!value.isNil() && !value.isText())
    throw TableError(TableErrc::BadValue, table.path().string() + ": field " + f.name + " expects text, got " +
                                              describe(value));
  std::string s = value.isNil() ? std::string() : value.text();
  if (s.empty()) return table.setMemoBlock(record, field, 0);
  if (f.type == 'M') table.codePage().fromProgram(s);
  table.setMemoBlock(record, field, memos.add(s, kMemoTypeText));
}

}  // namespace

Value WorkArea::copiedValue(int field, const UnreadableMemo& unreadable) {
  if (!unreadable) return get(field);
  try {
    return get(field);  // read again from the file before it is called damaged (see get)
  } catch (const TableError& e) {
    if (e.code() != TableErrc::CorruptMemo) throw;
    unreadable(*this, field, e);
    return Value();
  }
}

uint32_t WorkArea::copyRecords(const fs::path& target, const RecordTest& condition,
                               const std::string& recordNumberField, const UnreadableMemo& unreadable) {
  auto dst = DbfFile::open(target, OpenMode{false, false}, table_->files());
  std::vector<std::pair<int, int>> map;  // source position, target position
  for (size_t i = 0; i < fieldCount(); ++i) {
    int d = dst->fieldIndex(table_->fields()[i].name);
    if (d >= 0) map.emplace_back(int(i), d);
  }
  const int recnoAt = recordNumberField.empty() ? -1 : dst->fieldIndex(recordNumberField);
  // The copy is new and this handle's alone: its records and memos are laid out in memory and
  // written in large runs, the records being read in runs too (a walk in one go).
  std::unique_ptr<MemoAppender> memos;
  if (dst->hasMemo()) memos = std::make_unique<MemoAppender>(*dst->memo());
  constexpr size_t kRun = size_t(1) << 20;
  std::string out;
  const std::string blank = dst->blankRecord();
  uint32_t copied = 0;
  const WalkScope inOneGo(*this);
  for (goTop(); !eof_; skip(1)) {
    if (condition && !condition(*this)) continue;
    std::string rec = blank;
    for (auto [s, d] : map) {
      if (d == recnoAt) continue;
      const FieldInfo& from = table_->fields()[size_t(s)];
      const FieldInfo& to = dst->fields()[size_t(d)];
      if (sameBytes(from, to))
        rec.replace(to.offset, size_t(to.width), WorkArea::rec(), from.offset, size_t(from.width));
      else if (memos && isMemoType(to.type))
        encodeMemo(*dst, rec, d, copiedValue(s, unreadable), *memos);
      else
        dst->encode(rec, d, copiedValue(s, unreadable));
    }
    if (recnoAt >= 0) dst->encode(rec, recnoAt, Value(double(recno_)));
    rec[0] = deleted() ? '*' : ' ';
    out += rec;
    ++copied;
    if (out.size() >= kRun) {
      dst->appendRecords(out);
      out.clear();
    }
  }
  if (!out.empty()) dst->appendRecords(out);
  if (memos) memos->finish();
  return copied;
}

uint32_t WorkArea::appendFrom(const fs::path& file, const Expression& condition) {
  return appendFromWith(file, &condition, nullptr, {});
}

uint32_t WorkArea::appendFrom(const fs::path& file, const RecordTest& condition, const UnreadableMemo& unreadable) {
  return appendFromWith(file, nullptr, &condition, unreadable);
}

uint32_t WorkArea::appendFromWith(const fs::path& file, const Expression* expression, const RecordTest* test,
                                  const UnreadableMemo& unreadable) {
  requireWritable();
  commit();
  auto src = WorkArea::open(file, "", OpenOptions{true, true, &table_->files()});
  src->setDeletedHidden(deletedHidden_);
  if (expression) expression->checkFields(*src);
  std::vector<std::pair<int, int>> map;
  for (size_t i = 0; i < src->fieldCount(); ++i) {
    int d = table_->fieldIndex(src->field(int(i)).name);
    if (d >= 0 && table_->fields()[size_t(d)].type != '0') map.emplace_back(int(i), d);
  }
  // Only the records there at the start: appending from the table itself must not chase its
  // own new records.
  const uint32_t last = src->recCount();
  uint32_t appended = 0;
  const WalkScope inOneGo(*src);
  // On a table held whole, the index files are marked once for the whole run, and the records
  // are written in a few large writes.
  Batch together(*this);
  for (src->goTop(); !src->eof() && src->recNo() <= last; src->skip(1)) {
    if (expression && !expression->test(*src)) continue;
    if (test && *test && !(*test)(*src)) continue;
    std::string rec = table_->blankRecord();
    for (auto [s, d] : map) {
      const FieldInfo& from = src->table().fields()[size_t(s)];
      const FieldInfo& to = table_->fields()[size_t(d)];
      if (sameBytes(from, to))
        rec.replace(to.offset, size_t(to.width), src->rec(), from.offset, size_t(from.width));
      else
        table_->encode(rec, d, convertFor(src->copiedValue(s, unreadable), to));
    }
    rec[0] = src->deleted() ? '*' : ' ';
    if (!appendRecord(rec, false)) throw TableError(TableErrc::AppendConflict, alias_ + ": another station holds the table header");
    ++appended;
  }
  together.finish();
  return appended;
}

void WorkArea::copyStructure(const fs::path& file) { DbfFile::create(tablePath(file), structure()); }

}  // namespace vt::tables
