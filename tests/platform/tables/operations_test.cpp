// Whole-table operations: pack keeps exactly the live records and their memos, zap leaves an
// empty valid table, copy to / append from move exactly the matching records, locate walks a
// condition, copy structure copies only the structure.

#include <gtest/gtest.h>

#include <fstream>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/pack_copy_p.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

const std::vector<FieldDef> kFields{{"ID", 'N', 5, 0}, {"NAME", 'C', 12, 0}, {"DAY", 'D', 8, 0},
                                    {"NOTES", 'M', 4, 0}, {"ITEMS", 'V', 10, 0}};

std::string memoFor(int id) { return std::string(size_t(id) * 37, char('a' + id % 26)) + "\r\n" + std::to_string(id); }

// Records 1..n; every third one deleted.
void fill(const std::filesystem::path& file, int n) {
  WorkArea::create(file, kFields);
  auto t = WorkArea::open(file);
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(t->appendBlank());
    t->put("ID", Value(i));
    t->put("NAME", Value("Name " + std::to_string(i)));
    t->put("DAY", Value(Date::fromYmd(2024, 1, i)));
    t->put("NOTES", Value(memoFor(i)));
    t->put("ITEMS", Value(ValueList{Value(std::to_string(i)), Value("x\r\ny")}));
    if (i % 3 == 0) t->deleteRecord();
  }
}

// A station that may read the data folder but not write to it.
struct ReadOnlyStation final : FileOpener {
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    if (a == FileAccess::ReadWrite) throw TableError(TableErrc::SharingViolation, "no access to " + p.string(), EACCES);
    return openFile(p, a);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override { return open(p, FileAccess::ReadWrite); }
};

std::vector<int> ids(WorkArea& t) {
  std::vector<int> out;
  for (t.goTop(); !t.eof(); t.skip()) out.push_back(int(t.get("ID").number()));
  return out;
}

}  // namespace

TEST(Operations, PackRemovesExactlyTheDeletedRecordsAndKeepsMemos) {
  test::ScratchFolder dir;
  fill(dir.file("T"), 10);
  {
    auto t = WorkArea::open(dir.file("T"));
    t->goTo(1);
    t->put("NOTES", Value(std::string(500, 'z')));  // leaves abandoned blocks behind
    try {
      t->pack();
      FAIL() << "pack on a shared table";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::ExclusiveRequired);
    }
  }
  const auto memoBefore = std::filesystem::file_size(dir.file("T.FPT"));
  auto t = WorkArea::open(dir.file("T"), "T", {false, false});
  t->pack();
  EXPECT_EQ(t->recCount(), 7u);
  EXPECT_EQ(ids(*t), (std::vector<int>{1, 2, 4, 5, 7, 8, 10}));
  for (t->goTop(); !t->eof(); t->skip()) {
    int id = int(t->get("ID").number());
    EXPECT_FALSE(t->deleted());
    EXPECT_EQ(t->get("NOTES").text(), id == 1 ? std::string(500, 'z') : memoFor(id));
    EXPECT_EQ(t->get("ITEMS"), Value(ValueList{Value(std::to_string(id)), Value("x\r\ny")}));
    EXPECT_EQ(t->get("DAY"), Value(Date::fromYmd(2024, 1, id)));
  }
  EXPECT_LT(std::filesystem::file_size(dir.file("T.FPT")), memoBefore);
  EXPECT_FALSE(std::filesystem::exists(dir.file("T.$pk.DBF")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("T.DBF")), t->table().headerSize() + 7u * t->table().recordSize() + 1);
  // Still usable, and what it holds is what a fresh open reads.
  ASSERT_TRUE(t->appendBlank());
  t->put("ID", Value(11));
  t.reset();
  auto again = WorkArea::open(dir.file("T"));
  EXPECT_EQ(ids(*again), (std::vector<int>{1, 2, 4, 5, 7, 8, 10, 11}));
}

// Gives the copy `copy` of the table `table` the change stamp a pack's copy of it starts with: the
// one naming that very table, without which no open takes the copy for the table.
void stampAsAPacksCopy(const std::filesystem::path& copy, const std::filesystem::path& table) {
  unsigned char stamp[8];
  openFile(table, FileAccess::ReadOnly)->readExact(DbfFile::kStampOffset, stamp, 8, "stamp");
  uint64_t s = 0;
  for (int i = 7; i >= 0; --i) s = (s << 8) | stamp[i];
  s = copyStampOf(table, s);
  for (unsigned char& b : stamp) {
    b = static_cast<unsigned char>(s);
    s >>= 8;
  }
  openFile(copy, FileAccess::ReadWrite)->writeAt(DbfFile::kStampOffset, stamp, 8);
}

// A pack interrupted after its copy was complete (a crash between the renames) is finished by
// the next open, so the table is never read with the other table's memo file; one interrupted
// before that leaves the old table as it was.
TEST(Operations, InterruptedPackIsFinishedOrForgottenByTheNextOpen) {
  namespace fs = std::filesystem;
  enum class Stage { CopyWritten, Committed, MemoRenamed };
  for (Stage stage : {Stage::CopyWritten, Stage::Committed, Stage::MemoRenamed}) {
    SCOPED_TRACE(int(stage));
    test::ScratchFolder dir;
    fill(dir.file("T"), 10);
    {
      // The scratch pair a pack writes: the live records, their memos at other block numbers.
      auto t = WorkArea::open(dir.file("T"));
      t->setDeletedHidden(true);
      ASSERT_EQ(t->copyTo(dir.file("T.$pk.DBF")), 7u);
    }
    stampAsAPacksCopy(dir.file("T.$pk.DBF"), dir.file("T.DBF"));
    if (stage != Stage::CopyWritten) fs::rename(dir.file("T.$pk.DBF"), dir.file("T.$pc.DBF"));
    if (stage == Stage::MemoRenamed) {
      // The memo file in place under a second name; its scratch name stays until the table is.
      fs::create_hard_link(dir.file("T.$pk.FPT"), dir.file("T.$pm.FPT"));
      fs::rename(dir.file("T.$pm.FPT"), dir.file("T.FPT"));
    }

    if (stage != Stage::CopyWritten) {
      // Nothing is touched while another handle has the table open exclusively (as the pack
      // itself does until its renames are done).
      auto holder = openFile(dir.file("T.DBF"), FileAccess::ReadWrite);
      ASSERT_TRUE(holder->tryLock(DbfFile::kOpenLockOffset, 1, true));
      for (bool readOnly : {false, true}) {
        try {
          WorkArea::open(dir.file("T"), "T", {true, readOnly});
          ADD_FAILURE() << "opened while the packed copy waits";
        } catch (const TableError& e) {
          EXPECT_EQ(e.code(), TableErrc::SharingViolation);
        }
      }
      EXPECT_TRUE(fs::exists(dir.file("T.$pc.DBF")));
    }
    if (stage != Stage::CopyWritten) {
      // A station that cannot finish the pack does not read the table half-replaced either.
      ReadOnlyStation readOnly;
      EXPECT_THROW(WorkArea::open(dir.file("T"), "T", {true, true, &readOnly}), TableError);
      EXPECT_TRUE(fs::exists(dir.file("T.$pc.DBF")));
    }
    auto t = WorkArea::open(dir.file("T"));
    const bool finished = stage != Stage::CopyWritten;
    EXPECT_EQ(ids(*t), finished ? (std::vector<int>{1, 2, 4, 5, 7, 8, 10})
                                : (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (t->goTop(); !t->eof(); t->skip()) {
      const int id = int(t->get("ID").number());
      EXPECT_EQ(t->get("NOTES").text(), memoFor(id));
      EXPECT_EQ(t->get("ITEMS"), Value(ValueList{Value(std::to_string(id)), Value("x\r\ny")}));
    }
    EXPECT_FALSE(fs::exists(dir.file("T.$pc.DBF")));
    if (finished) {
      EXPECT_FALSE(fs::exists(dir.file("T.$pk.FPT")));
      EXPECT_FALSE(fs::exists(dir.file("T.$pm.FPT")));
    }
  }
}

TEST(Operations, ZapLeavesAnEmptyValidTable) {
  test::ScratchFolder dir;
  fill(dir.file("T"), 5);
  {
    auto t = WorkArea::open(dir.file("T"), "T", {false, false});
    t->zap();
    EXPECT_EQ(t->recCount(), 0u);
    EXPECT_TRUE(t->eof());
    EXPECT_TRUE(t->bof());
  }
  EXPECT_EQ(std::filesystem::file_size(dir.file("T.FPT")), 512u);
  auto t = WorkArea::open(dir.file("T"));
  EXPECT_EQ(t->recCount(), 0u);
  ASSERT_TRUE(t->appendBlank());
  t->put("NOTES", Value("after zap"));
  EXPECT_EQ(t->get("NOTES"), Value("after zap"));
}

TEST(Operations, ACallersRecordTestIsAskedOnceForEveryRecordExamined) {
  test::ScratchFolder dir;
  fill(dir.file("Src"), 12);
  auto src = WorkArea::open(dir.file("Src"));
  src->setDeletedHidden(true);  // records 3, 6, 9 and 12 are deleted: they are not examined
  std::vector<int> asked;
  const auto odd = [&asked](WorkArea& r) {
    asked.push_back(int(r.get("ID").number()));
    return int(r.get("ID").number()) % 2 == 1;
  };
  src->goTo(4);
  EXPECT_EQ(src->copyTo(dir.file("Odd"), WorkArea::RecordTest(odd)), 4u);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 4, 5, 7, 8, 10, 11}));
  EXPECT_EQ(src->recNo(), 4u);
  {
    auto copy = WorkArea::open(dir.file("Odd"));
    EXPECT_EQ(ids(*copy), (std::vector<int>{1, 5, 7, 11}));
    // Every memo and list comes over with its record (the copy lays them out anew).
    for (copy->goTop(); !copy->eof(); copy->skip()) {
      const int id = int(copy->get("ID").number());
      EXPECT_EQ(copy->get("NOTES").text(), memoFor(id));
      EXPECT_EQ(copy->get("ITEMS"), Value(ValueList{Value(std::to_string(id)), Value("x\r\ny")}));
    }
  }

  WorkArea::create(dir.file("Dst"), kFields);
  auto dst = WorkArea::open(dir.file("Dst"));
  dst->setDeletedHidden(true);
  asked.clear();
  EXPECT_EQ(dst->appendFrom(dir.file("Src"), WorkArea::RecordTest(odd)), 4u);
  EXPECT_EQ(asked.size(), 8u);
  dst->goTo(4);
  EXPECT_EQ(dst->get("NOTES").text(), memoFor(11));
}

TEST(Operations, ACopyOfChosenFieldsKeepsTheirDefinitionsAndItsSourceRecordNumbers) {
  test::ScratchFolder dir;
  fill(dir.file("Src"), 7);
  auto src = WorkArea::open(dir.file("Src"));
  src->setDeletedHidden(true);  // records 3 and 6 are deleted: not copied
  const WorkArea::CopyFields fields{{"NAME", "ID"}, "SOURCEREC"};
  EXPECT_EQ(src->copyTo(dir.file("Narrow"), fields, {}, TableLayout::DBase3), 5u);
  {
    auto narrow = WorkArea::open(dir.file("Narrow"));
    ASSERT_EQ(narrow->fieldCount(), 3u);
    EXPECT_EQ(narrow->field(0).name, "NAME");
    EXPECT_EQ(narrow->field(0).width, 12);
    EXPECT_EQ(narrow->field(1).name, "ID");
    EXPECT_EQ(narrow->field(2).name, "SOURCEREC");
    std::vector<std::pair<std::string, int>> rows;
    for (narrow->goTop(); !narrow->eof(); narrow->skip())
      rows.emplace_back(RTrim(narrow->get("NAME").text()), int(narrow->get("SOURCEREC").number()));
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int>>{{"Name 1", 1}, {"Name 2", 2}, {"Name 4", 4}, {"Name 5", 5}, {"Name 7", 7}}));
  }
  {
    std::ifstream in(dir.file("Narrow.DBF"), std::ios::binary);
    EXPECT_EQ(in.get(), 0x03);  // a plain dBase III table
  }
  // A field the table lacks: refused, and no copy is left.
  try {
    src->copyTo(dir.file("Bad"), WorkArea::CopyFields{{"NAME", "NOPE"}, {}}, {});
    ADD_FAILURE() << "copied a missing field";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::NoSuchField);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("Bad.DBF")));
}

TEST(Operations, CopyToAndAppendFromMoveExactlyTheMatchingRecords) {
  test::ScratchFolder dir;
  fill(dir.file("Src"), 12);
  auto src = WorkArea::open(dir.file("Src"));
  src->goTo(5);
  EXPECT_EQ(src->copyTo(dir.file("Even"), Expression::parse("ID % 2 = 0")), 6u);
  EXPECT_EQ(src->recNo(), 5u);  // position kept
  {
    auto even = WorkArea::open(dir.file("Even"));
    EXPECT_EQ(ids(*even), (std::vector<int>{2, 4, 6, 8, 10, 12}));
    even->goTo(3);  // record 6 was deleted in the source, and stays so
    EXPECT_TRUE(even->deleted());
    EXPECT_EQ(even->get("NOTES").text(), memoFor(6));
    EXPECT_EQ(even->get("ITEMS"), Value(ValueList{Value("6"), Value("x\r\ny")}));
  }
  src->setDeletedHidden(true);
  {
    // A copy onto a table that is open is refused, and that table is left as it was.
    auto even = WorkArea::open(dir.file("Even"));
    try {
      src->copyTo(dir.file("EVEN"));
      ADD_FAILURE() << "copied over an open table";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::SharingViolation);
    }
    EXPECT_THROW(WorkArea::create(dir.file("Even"), kFields), TableError);
    EXPECT_EQ(ids(*even), (std::vector<int>{2, 4, 6, 8, 10, 12}));
    even->goTo(6);
    EXPECT_EQ(even->get("NOTES").text(), memoFor(12));
  }
  EXPECT_EQ(src->copyTo(dir.file("Live")), 8u);
  EXPECT_EQ(ids(*WorkArea::open(dir.file("Live"))), (std::vector<int>{1, 2, 4, 5, 7, 8, 10, 11}));

  // Append from a table of another structure: fields matched by name, others left blank.
  WorkArea::create(dir.file("Dst"), {{"NAME", 'C', 6, 0}, {"ID", 'C', 4, 0}, {"NOTES", 'M', 4, 0}, {"EXTRA", 'L', 1, 0}});
  auto dst = WorkArea::open(dir.file("Dst"));
  dst->setDeletedHidden(true);
  EXPECT_EQ(dst->appendFrom(dir.file("Src"), Expression::parse("ID > 6 .AND. 'Name 1' $ Name")), 2u);  // 10, 11
  dst->goTop();
  EXPECT_EQ(dst->get("NAME"), Value("Name 1"));  // cut to the target's width
  EXPECT_EQ(dst->get("ID"), Value("10  "));      // number into text
  EXPECT_EQ(dst->get("NOTES").text(), memoFor(10));
  EXPECT_EQ(dst->get("EXTRA"), Value(false));
  dst->skip();
  EXPECT_EQ(dst->get("ID"), Value("11  "));
  EXPECT_THROW(dst->appendFrom(dir.file("Src"), Expression::parse("NoSuchField = 1")), TableError);
  EXPECT_EQ(dst->recCount(), 2u);
  // From the table itself: what it held at the start, once.
  EXPECT_EQ(dst->appendFrom(dir.file("Dst")), 2u);
  EXPECT_EQ(dst->recCount(), 4u);
  dst->goTo(4);
  EXPECT_EQ(dst->get("ID"), Value("11  "));
  EXPECT_EQ(dst->get("NOTES").text(), memoFor(11));
}

TEST(Operations, LocateAndContinue) {
  test::ScratchFolder dir;
  fill(dir.file("T"), 10);
  auto t = WorkArea::open(dir.file("T"));
  t->setDeletedHidden(true);
  std::vector<int> hits;
  for (bool ok = t->locate("ID >= 4 .AND. ID <= 8"); ok; ok = t->continueLocate()) hits.push_back(int(t->get("ID").number()));
  EXPECT_EQ(hits, (std::vector<int>{4, 5, 7, 8}));
  EXPECT_TRUE(t->eof());
  EXPECT_FALSE(t->found());
  EXPECT_FALSE(t->locate("Name = 'Nobody'"));
  EXPECT_TRUE(t->eof());
  EXPECT_TRUE(t->locate("DToS(Day) = '20240110'"));
  EXPECT_EQ(t->recNo(), 10u);
  EXPECT_THROW(t->locate("Missing = 1"), TableError);
}

TEST(Operations, CopyStructureMakesAnEmptyTableOfTheSameFields) {
  test::ScratchFolder dir;
  fill(dir.file("T"), 3);
  auto t = WorkArea::open(dir.file("T"));
  t->copyStructure(dir.file("Empty"));
  auto e = WorkArea::open(dir.file("Empty"));
  EXPECT_EQ(e->recCount(), 0u);
  ASSERT_EQ(e->fieldCount(), kFields.size());
  for (size_t i = 0; i < kFields.size(); ++i) {
    EXPECT_EQ(e->field(int(i)).name, kFields[i].name);
    EXPECT_EQ(e->field(int(i)).type, kFields[i].type);
    EXPECT_EQ(e->field(int(i)).width, kFields[i].type == 'D' ? 8 : kFields[i].width);
  }
}

namespace {

// A walk made in one go reads the order's entries, the records and their memos in blocks, and
// meets what a walk step by step meets, in natural and in index order; the work area's own writes
// and appends made during it are seen, and a lock reads what another station wrote meanwhile.
TEST(Operations, AWalkInOneGoMeetsWhatAWalkStepByStepMeets) {
  test::ScratchFolder dir;
  const auto file = dir.file("W");
  WorkArea::create(file, {{"ID", 'N', 5, 0}, {"NAME", 'C', 12, 0}, {"NOTES", 'M', 4, 0}});
  constexpr int kRecords = 5000;  // more than a run of records and a block of entries
  {
    auto t = WorkArea::open(file, "W", {false, false});
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("ID", Value(i));
      t->put("NAME", Value("N" + std::to_string((i * 7919) % kRecords)));
      t->put("NOTES", Value(std::string(size_t(i % 50), 'm') + std::to_string(i)));
      if (i % 11 == 0) t->deleteRecord();
    }
    indexOn(*t, "NAME", "Name");
  }
  auto t = WorkArea::open(file);
  auto other = WorkArea::open(file, "Other");
  t->setDeletedHidden(true);
  const auto walk = [&] {
    std::vector<std::string> met;
    for (t->goTop(); !t->eof(); t->skip())
      met.push_back(std::to_string(t->recNo()) + "|" + t->get("NAME").text() + "|" + t->get("NOTES").text());
    return met;
  };
  for (const size_t order : {size_t(0), size_t(1)}) {
    SCOPED_TRACE(order);
    t->setOrder(order);
    const std::vector<std::string> stepByStep = walk();
    ASSERT_EQ(stepByStep.size(), size_t(kRecords - kRecords / 11));
    const WorkArea::WalkScope inOneGo(*t);
    EXPECT_EQ(walk(), stepByStep);
  }

  const WorkArea::WalkScope inOneGo(*t);
  t->setOrder(0);
  t->goTop();
  t->skip(20);
  const uint32_t r = t->recNo();
  ASSERT_TRUE(t->rlock());
  t->put("NOTES", Value(std::string("changed")));
  t->unlock();
  t->skip(-1);
  t->skip();
  EXPECT_EQ(t->recNo(), r);
  EXPECT_EQ(t->get("NOTES").text(), "changed");
  other->goTo(r + 1);
  ASSERT_TRUE(other->rlock());
  other->put("NOTES", Value(std::string("by another station")));
  other->unlock();
  t->skip();
  ASSERT_TRUE(t->rlock());
  EXPECT_EQ(t->get("NOTES").text(), "by another station");
  t->unlock();
  ASSERT_TRUE(t->appendBlank());
  t->put("NAME", Value(std::string("N9999")));
  t->unlock();
  t->setOrder("Name");
  t->seek(Value(std::string("N9998")), true);
  ASSERT_FALSE(t->eof());
  uint32_t last = 0;
  for (; !t->eof(); t->skip()) last = t->recNo();
  EXPECT_EQ(last, uint32_t(kRecords + 1));
}

}  // namespace
