#include "platform/tables/index_order.h"

#include <algorithm>
#include <cstring>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/index_io.h"
#include "platform/tables/table_error.h"

namespace vt::tables {

namespace {

// Calls `fn(bytes, recno)` for every record of the table, in record-number order, reading runs
// of records of about 256 KB at a time.
template <typename Fn>
void forEachRecordBytes(DbfFile& table, Fn&& fn) {
  const std::uint32_t count = table.recordCount();
  const std::uint32_t size = table.recordSize();
  const std::uint32_t kBlock = std::max<std::uint32_t>(1, (1u << 18) / std::max<std::uint32_t>(size, 1));
  std::string block;
  for (std::uint32_t first = 1; first <= count; first += kBlock) {
    const std::uint32_t n = std::min(kBlock, count - first + 1);
    block.resize(static_cast<std::size_t>(n) * size);
    const std::uint64_t at = table.headerSize() + std::uint64_t(first - 1) * size;
    if (table.file().readAt(at, block.data(), block.size()) != block.size())
      throw TableError(TableErrc::CorruptHeader, table.path().string() + ": the table ends early");
    for (std::uint32_t i = 0; i < n; ++i) fn(block.data() + static_cast<std::size_t>(i) * size, first + i);
  }
}

}  // namespace

void forEachRecord(DbfFile& table, const std::function<void(const RawRecord&)>& fn) {
  RawRecord rec(table);
  forEachRecordBytes(table, [&](const char* bytes, std::uint32_t recno) {
    rec.bytes().assign(bytes, table.recordSize());
    rec.setRecno(recno);
    fn(rec);
  });
}

KeyMaker KeyMaker::forNewIndex(DbfFile& table, std::string_view keyExpr, std::string_view forExpr,
                               KeyFormat format) {
  Expression key = Expression::parse(keyExpr);
  Expression cond = Expression::parse(forExpr);
  RawRecord blank(table);
  blank.set(1, table.blankRecord());
  key.checkFields(blank);
  cond.checkFields(blank);
  const KeyShape shape = keyShapeOf(key, table, format);
  return KeyMaker(std::move(key), std::move(cond), shape, format);
}

KeyShape keyShapeOf(const Expression& key, DbfFile& table, KeyFormat format) {
  RawRecord blank(table);
  blank.set(1, table.blankRecord());
  const Value v = key.evaluate(blank);
  KeyShape s;
  switch (v.type()) {
    case 'C':
      s.type = idx::KeyType::Character;
      s.length = static_cast<int>(v.text().size());
      break;
    case 'N':
      s.type = idx::KeyType::Numeric;
      s.length = 8;
      if (format == KeyFormat::Cdx) {
        const int field = table.fieldIndex(key.text());
        if (field >= 0 && table.fields()[static_cast<std::size_t>(field)].type == 'I') {
          s.length = 4;
          s.integer = true;
        }
      } else {
        s.length = 20;
        s.decimals = 4;
        const int field = table.fieldIndex(key.text());
        if (field >= 0) {
          s.length = table.fields()[static_cast<std::size_t>(field)].width;
          s.decimals = table.fields()[static_cast<std::size_t>(field)].decimals;
        }
      }
      break;
    case 'D':
      s.type = idx::KeyType::Date;
      s.length = 8;
      break;
    case 'L':
      s.type = idx::KeyType::Logical;
      s.length = 1;
      break;
    default:
      throw TableError(TableErrc::BadExpression,
                       "index key " + key.text() + " gives a value that cannot be indexed");
  }
  const int maxLength = format == KeyFormat::Cdx ? 240 : 256;
  if (s.length < 1 || s.length > maxLength)
    throw TableError(TableErrc::BadExpression, "index key " + key.text() + " gives a key of " +
                                                   std::to_string(s.length) + " characters");
  return s;
}

ExpressionOrder::ExpressionOrder(std::string name, KeyMaker keys, bool unique, WorkArea& area)
    : name_(std::move(name)), keys_(std::move(keys)), unique_(unique), area_(area) {}

std::string KeyMaker::encode(const Value& v) const {
  const char want = static_cast<char>(shape_.type);
  if (v.type() != want)
    throw TableError(TableErrc::BadValue, "index key " + key_.text() + ": a " + std::string(1, v.type()) +
                                              " value for a key of type " + std::string(1, want));
  switch (shape_.type) {
    case idx::KeyType::Character:
      return idx::characterKey(v.text(), static_cast<std::size_t>(shape_.length));
    case idx::KeyType::Numeric:
      if (format_ == KeyFormat::Ntx) return idx::ntxNumberKey(v.number(), shape_.length, shape_.decimals);
      return shape_.integer ? idx::cdxIntegerKey(v.number()) : idx::cdxNumberKey(v.number());
    case idx::KeyType::Date:
      return format_ == KeyFormat::Cdx ? idx::cdxDateKey(v.date()) : DTOS(v.date());
    case idx::KeyType::Logical:
      return idx::logicalKey(v.logical());
  }
  return {};
}

std::string ExpressionOrder::keyOf(const RecordContext& record) { return keys_.keyOf(record); }

std::string KeyMaker::seekKey(const Value& key) const {
  if (shape_.type == idx::KeyType::Character && key.isText())
    return key.text().substr(0, static_cast<std::size_t>(shape_.length));
  return encode(key);
}

std::uint32_t ExpressionOrder::first() { return treeFirst() ? treeRecno() : 0; }
std::uint32_t ExpressionOrder::last() { return treeLast() ? treeRecno() : 0; }

std::uint32_t ExpressionOrder::next(std::uint32_t recno, const RecordContext& current) {
  // A walk goes on from the entry it stands on, by that entry's key and record number, even when
  // the tree or the record changed since (another station changed the record's key, or inserted
  // entries around it): finding the record again by its new key would take the walk back to an
  // earlier key, or past records it has not seen.
  if (treeValid() && treeRecno() == recno) {
    const int moved = treeStepIfFresh(true);
    if (moved >= 0) return moved ? treeRecno() : 0;
    return treeNext() ? treeRecno() : 0;
  }
  // The work area came to this record another way (go to, a natural-order walk): start from
  // where its key is.
  const std::string key = keyOf(current);
  if (!treeSeek(key, recno)) return 0;
  if (!(treeRecno() == recno && treeKey() == key)) return treeRecno();  // it has no entry
  return treeNext() ? treeRecno() : 0;
}

std::size_t ExpressionOrder::entriesAfter(std::string_view key, std::uint32_t recno, std::size_t max,
                                          idx::KeyBlock& out) {
  if (max == 0) return 0;
  // From the entry itself where the cursor still stands on it (the tree's run finds it again by
  // its key and record number should another handle have changed the tree), else from where it
  // sorts: never from where the record's key is now, which another station may have moved behind
  // the walk or ahead of it.
  if (!(treeValid() && treeRecno() == recno && treeKey() == key)) {
    if (!treeSeek(key, recno)) return 0;
    if (!(treeRecno() == recno && treeKey() == key)) {  // the entry is gone: this one sorts after it
      out.add(treeKey(), treeRecno());
      return 1 + treeRun(true, max - 1, out);
    }
  }
  return treeRun(true, max, out);
}

std::uint32_t ExpressionOrder::prev(std::uint32_t recno, const RecordContext& current) {
  if (treeValid() && treeRecno() == recno) {
    const int moved = treeStepIfFresh(false);
    if (moved >= 0) return moved ? treeRecno() : 0;
    return treePrev() ? treeRecno() : 0;
  }
  const std::string key = keyOf(current);
  if (!treeSeek(key, recno)) return last();  // it would be after every entry
  return treePrev() ? treeRecno() : 0;
}

SeekResult ExpressionOrder::seek(const Value& key, bool last) {
  const std::string k = keys_.seekKey(key);
  auto matchesHere = [&] { return treeValid() && treeKey().compare(0, k.size(), k) == 0; };
  if (!last) {
    if (!treeSeek(k, 0)) return {};
    return {treeRecno(), matchesHere()};
  }
  // The last entry <= key: past the run of matching entries, then one back.
  bool ok = treeSeek(k, 0);
  while (ok && matchesHere()) ok = treeNext();
  if (!ok) {
    if (!treeLast()) return {};
  } else if (!treePrev()) {
    return {};
  }
  return {treeRecno(), matchesHere()};
}

void ExpressionOrder::walkKeys(const Value& from, const KeyVisit& visit) {
  // The blocks grow from a few entries (a visitor that looks at two or three, as a search for a
  // free code does, has not had many read for nothing) to a size at which the look at the index's
  // change counter is a small part of a block.
  constexpr std::size_t kFirstBlock = 8, kLargestBlock = 512;
  idx::KeyBlock block;
  if (from.isNil() ? treeFirst() : treeSeek(keys_.seekKey(from), 0)) {
    block.add(treeKey(), treeRecno());
    std::size_t size = kFirstBlock;
    bool atEnd = treeRun(true, size - 1, block) < size - 1;
    for (;;) {
      for (const idx::KeyEntry& e : block)
        if (!visit(e.key, e.recno)) {
          treeForget();
          return;
        }
      if (atEnd) break;
      block.clear();
      size = std::min(kLargestBlock, size * 2);
      atEnd = treeRun(true, size, block) < size;
    }
  }
  treeForget();
}

bool ExpressionOrder::matches(const Value& key, const RecordContext& record) {
  const std::string k = keys_.seekKey(key);
  return keyOf(record).compare(0, k.size(), k) == 0;
}

bool ExpressionOrder::movedOn(const RecordContext& record, bool forward) {
  if (!(treeValid() && treeRecno() == record.recordNumber())) return false;
  // Where it costs no system call, a look at the index file's change counter tells that no
  // station began a change since the step read the tree: the record read since holds the key of
  // the entry, and the key need not be made (a step of a list spends most of its time there).
  if (treeFile().unchangedSinceRead()) return false;
  if (!keys_.included(record)) return false;
  const std::string now = keys_.keyOf(record);
  return forward ? now > treeKey() : now < treeKey();
}

bool ExpressionOrder::blankKey(std::string_view key) {
  if (!blankKey_) {
    RawRecord blank(area_.table());
    blank.set(1, area_.table().blankRecord());
    blankKey_ = keys_.included(blank) ? keys_.keyOf(blank) : std::string();
  }
  // Most keys differ from it in their first byte.
  return !blankKey_->empty() && !key.empty() && key[0] == (*blankKey_)[0] && key == *blankKey_;
}

const std::string* ExpressionOrder::keyAt(std::uint32_t recno) {
  return treeValid() && treeRecno() == recno ? &treeKey() : nullptr;
}

// Asked only for a record whose entry moves (or a new one), so a key the tree holds is another
// record's. The tree's cursor is left where the walk put it.
void ExpressionOrder::admit(std::uint32_t, const RecordContext& record) {
  if (!candidate_ || !keys_.included(record)) return;
  const std::string key = keys_.keyOf(record);
  if (!treeContains(key)) return;
  refuseCandidate(record);
}

void ExpressionOrder::refuseCandidate(const RecordContext& record) const {
  // The key as the user knows the value (the key bytes of a number or a date are binary).
  Value shown = keys_.keyExpression().evaluate(record);
  if (shown.isText()) shown = Value(Trim(shown.text()));
  throw TableError(TableErrc::BadValue,
                   "tag " + name_ + ": the key " + describe(shown) + " belongs to another record (a candidate key is unique)");
}

void ExpressionOrder::add(std::string_view key, std::uint32_t recno, const RecordContext& record) {
  if (!unique_) {
    treeInsert(key, recno);
    return;
  }
  // Looking for the key's owner and inserting must be one change: another station adding the
  // same key in between would leave two owners.
  idx::LockedIndex::WriteScope scope(treeFile());
  if (treeContains(key)) {
    if (candidate_) refuseCandidate(record);
    // The key has its owner already; the lower record number owns it.
    if (!treeSeek(key, 0) || treeRecno() < recno) return;
    treeRemove(key, treeRecno());
  }
  treeInsert(key, recno);
}

void ExpressionOrder::takeOut(const std::string& key, std::uint32_t recno) {
  if (!treeRemove(key, recno) || !unique_) return;
  // A unique key lost its owner: the next record with that key (and meeting the condition)
  // takes the place.
  std::uint32_t heir = 0;
  forEachRecord(area_.table(), [&](const RawRecord& r) {
    if (heir != 0 || r.recordNumber() == recno) return;
    if (keys_.included(r) && keys_.keyOf(r) == key) heir = r.recordNumber();
  });
  if (heir != 0) treeInsert(key, heir);
}

void ExpressionOrder::recordAppended(std::uint32_t recno, const RecordContext& record) {
  if (!keys_.included(record)) return;
  add(keys_.keyOf(record), recno, record);
}

bool ExpressionOrder::recordChanging(std::uint32_t recno, const RecordContext& before,
                                     const RecordContext& after) {
  Before old{keys_.included(before), keys_.keyOf(before)};
  if (old.included == keys_.included(after) && old.key == keys_.keyOf(after)) {
    before_.erase(recno);
    return false;
  }
  before_[recno] = std::move(old);
  return true;
}

void ExpressionOrder::recordChanged(std::uint32_t recno, const RecordContext& after) {
  auto it = before_.find(recno);
  if (it == before_.end()) return;
  const Before old = std::move(it->second);
  before_.erase(it);
  const bool included = keys_.included(after);
  const std::string key = keys_.keyOf(after);
  if (included == old.included && key == old.key) return;
  idx::LockedIndex::WriteScope scope(treeFile());
  if (old.included) takeOut(old.key, recno);
  if (included) add(key, recno, after);
  // This work area moved its own record: its next step starts from where the record is now.
  if (treeValid() && treeRecno() == recno) treeForget();
}

idx::KeyRows KeyMaker::entriesFrom(DbfFile& table) const {
  return std::move(tables::entriesFrom(table, {*this}).front());
}

namespace {

// A key of one character field or of such fields joined with "+", with no condition or the
// condition "!Empty(<character field>)": its bytes are the fields' bytes as stored, so a build
// takes them straight from the record instead of evaluating the expressions. Only for fields
// read as they are stored (no code-page conversion, no varchar length).
struct DirectKey {
  bool usable = false;
  std::vector<std::pair<std::size_t, std::size_t>> parts;  // offset and width in the record
  bool conditional = false;
  std::pair<std::size_t, std::size_t> notEmpty{0, 0};
};

const FieldInfo* storedAsRead(const DbfFile& table, const std::string& name) {
  const int i = table.fieldIndex(name);
  if (i < 0) return nullptr;
  const FieldInfo& f = table.fields()[static_cast<std::size_t>(i)];
  const bool raw = (f.flags & 0x04) != 0 || table.codePage().identity();
  return f.type == 'C' && f.varLengthBit < 0 && raw ? &f : nullptr;
}

DirectKey directKeyOf(const KeyMaker& maker, const DbfFile& table) {
  DirectKey d;
  if (maker.shape().type != idx::KeyType::Character) return d;
  const std::vector<std::string> names = maker.keyExpression().joinedFieldNames();
  if (names.empty()) return d;
  std::size_t length = 0;
  for (const std::string& name : names) {
    const FieldInfo* f = storedAsRead(table, name);
    if (!f) return d;
    d.parts.emplace_back(f->offset, static_cast<std::size_t>(f->width));
    length += static_cast<std::size_t>(f->width);
  }
  if (length != static_cast<std::size_t>(maker.shape().length)) return d;
  if (!maker.condition().empty()) {
    const FieldInfo* f = storedAsRead(table, maker.condition().notEmptyFieldName());
    if (!f) return d;
    d.conditional = true;
    d.notEmpty = {f->offset, static_cast<std::size_t>(f->width)};
  }
  d.usable = true;
  return d;
}

}  // namespace

std::vector<idx::KeyRows> entriesFrom(DbfFile& table, const std::vector<KeyMaker>& makers) {
  std::vector<idx::KeyRows> entries;
  const std::uint32_t count = table.recordCount();
  for (const KeyMaker& m : makers) {
    entries.emplace_back(static_cast<std::size_t>(m.shape().length));
    entries.back().reserve(count);
  }
  std::vector<DirectKey> direct;
  bool anyEvaluated = false;
  for (const KeyMaker& m : makers) {
    direct.push_back(directKeyOf(m, table));
    anyEvaluated = anyEvaluated || !direct.back().usable;
  }
  const std::uint32_t size = table.recordSize();
  RawRecord rec(table);
  forEachRecordBytes(table, [&](const char* bytes, std::uint32_t recno) {
    if (anyEvaluated) {
      rec.bytes().assign(bytes, size);
      rec.setRecno(recno);
    }
    for (std::size_t m = 0; m < makers.size(); ++m) {
      const DirectKey& d = direct[m];
      if (!d.usable) {
        if (makers[m].included(rec)) entries[m].add(makers[m].keyOf(rec), recno);
        continue;
      }
      if (d.conditional && Empty(std::string_view(bytes + d.notEmpty.first, d.notEmpty.second))) continue;
      char* key = entries[m].append(recno);
      for (const auto& [offset, width] : d.parts) {
        std::memcpy(key, bytes + offset, width);
        key += width;
      }
    }
  });
  return entries;
}

void ExpressionOrder::check() {
  treeVerify();
  idx::KeyRows want = entriesFromTable();
  want.sort();
  if (unique_) want.keepFirstOfEachKey();
  std::size_t i = 0;
  for (bool ok = treeFirst(); ok; ok = treeNext(), ++i) {
    if (i >= want.size() || treeKey() != want.key(i) || treeRecno() != want.recno(i))
      throw treeFile().damage("order " + name_ + ": entry " + std::to_string(i + 1) +
                                   " (record " + std::to_string(treeRecno()) +
                                   ") differs from the table");
  }
  if (i != want.size())
    throw treeFile().damage("order " + name_ + ": " + std::to_string(want.size() - i) +
                                 " records of the table have no entry");
}

void reindex(WorkArea& area) {
  std::vector<IndexFile*> files;
  for (std::size_t n = 1; n <= area.orderCount(); ++n)
    if (auto* o = dynamic_cast<ExpressionOrder*>(area.order(n))) {
      IndexFile* f = &o->indexFile();
      if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    }
  for (IndexFile* f : files) f->rebuild(area);
  area.markStructuralIndex();
}

}  // namespace vt::tables
