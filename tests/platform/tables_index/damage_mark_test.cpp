// An index file one handle found damaged and set aside: marked in the file so that every other
// handle sets it aside alike (a record written without its entries is then never missing from an
// index someone trusts), still read by another program as it was, and written by nobody once it
// cannot be marked. And the count of a tag's entries, which the start compares with the table.

#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_writes.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/index_io.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

namespace fs = std::filesystem;

// The real files, and none of the index files opened for writing once `refuseIndexWrites` is set
// (a file this station may not write, say).
class IndexWritesRefused final : public FileOpener {
 public:
  bool refuseIndexWrites = false;
  std::unique_ptr<File> open(const fs::path& p, FileAccess a) override {
    if (refuseIndexWrites && a != FileAccess::ReadOnly && Upper(p.extension().string()) == ".CDX")
      throw TableError(TableErrc::Io, p.string() + ": permission denied", EACCES);
    return realFiles().open(p, a);
  }
  std::unique_ptr<File> create(const fs::path& p) override { return realFiles().create(p); }
};

std::string checkerDump(const fs::path& cdx, int* status) {
  return test::runCommand("/usr/bin/python3 " +
                              (test::sourceDir() / "tests/platform/tables_index/fixtures/cdx_check.py").string() +
                              " dump " + cdx.string() + " 2>&1",
                          status);
}

TEST(DamageMark, EveryHandleSetsAMarkedIndexAsideAndAnotherProgramStillReadsIt) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 40);
  // A station whose index is sound, its pages read.
  auto sound = WorkArea::open(dir.file("T.DBF"), "Sound", {true, false});
  sound->setOrder("Code");
  ASSERT_TRUE(sound->seek(Value(code(9, 12))));
  int status = -1;
  const std::string before = checkerDump(dir.file("T.CDX"), &status);
  ASSERT_EQ(status, 0) << before;

  // Another station sets it aside: the file is marked, once.
  auto aside = WorkArea::open(dir.file("T.DBF"), "Aside", {true, false});
  EXPECT_TRUE(aside->setIndexesAside("index file T.CDX: node at 1536 is damaged"));
  const std::string marked = test::ScratchFolder::read(dir.file("T.CDX"));
  auto alsoAside = WorkArea::open(dir.file("T.DBF"), "AlsoAside", {true, false, nullptr, false});
  EXPECT_TRUE(alsoAside->setIndexesAside("again"));
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.CDX")), marked) << "a file marked already is not written again";

  // What the station set aside writes has no entries; so the index is trusted by nobody.
  ASSERT_TRUE(aside->appendBlank());
  aside->put("Code", Value(code(1, 1)));
  aside->put("Name", Value("written aside"));
  aside->unlock();
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.CDX")), marked);
  EXPECT_THROW(sound->seek(Value(code(1, 1))), idx::CorruptIndexError);
  EXPECT_THROW(sound->seek(Value(code(9, 12))), idx::CorruptIndexError) << "every look, not the first alone";
  sound->goTo(3);
  ASSERT_TRUE(sound->rlock());
  EXPECT_THROW(sound->put("Name", Value("changed")), idx::CorruptIndexError);
  sound->unlock();
  EXPECT_THROW(WorkArea::open(dir.file("T.DBF"), "Later", {true, false}), idx::CorruptIndexError);
  sound->goTo(3);
  EXPECT_EQ(Trim(sound->get("Name").text()), "name 3") << "nothing written through an index set aside";

  // Another dBase program reads the index file as it was: the mark lies where none of them reads.
  EXPECT_EQ(checkerDump(dir.file("T.CDX"), &status), before);
  EXPECT_EQ(status, 0);

  // Built anew by a station that holds the table alone, it serves every record again.
  sound.reset();
  aside.reset();
  alsoAside.reset();
  {
    auto alone = WorkArea::open(dir.file("T.DBF"), "Alone", {false, false, nullptr, false});
    fs::remove(dir.file("T.CDX"));
    indexOn(*alone, {{"Code", "Code", "", false}, {"Name", "Upper(Name)", "", false}});
  }
  auto again = WorkArea::open(dir.file("T.DBF"), "Again", {true, false});
  again->setOrder("Code");
  EXPECT_TRUE(again->seek(Value(code(1, 1))));
}

// A station ended between the mark and the move of the counter: the other stations meet the mark
// at their next look all the same, and no change of theirs writes over it.
TEST(DamageMark, AMarkWhoseCounterDidNotMoveIsMetAtTheNextLookAndKept) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 40);
  auto sound = WorkArea::open(dir.file("T.DBF"), "Sound", {true, false});
  sound->setOrder("Code");
  ASSERT_TRUE(sound->seek(Value(code(9, 12))));
  const std::string before = test::ScratchFolder::read(dir.file("T.CDX"));
  // The station that sets the index aside, ended right after the mark's write.
  ASSERT_EQ(inChild([&] {
              FaultyWrites files(FaultyWrites::Fault::EndAfter, 1, FaultyWrites::Counted::IndexFiles);
              auto aside = WorkArea::open(dir.file("T.DBF"), "Aside", {true, false, &files, false});
              aside->setIndexesAside("index file T.CDX: node at 1536 is damaged");
              return 2;
            }),
            0);
  ASSERT_NE(test::ScratchFolder::read(dir.file("T.CDX")), before);
  ASSERT_EQ(test::ScratchFolder::read(dir.file("T.CDX")).substr(8, 4), before.substr(8, 4)) << "the counter unmoved";
  const std::string marked = test::ScratchFolder::read(dir.file("T.CDX"));
  EXPECT_THROW(sound->seek(Value(code(9, 12))), idx::CorruptIndexError);
  sound->goTo(3);
  ASSERT_TRUE(sound->rlock());
  EXPECT_THROW(sound->put("Code", Value(code(1, 3))), idx::CorruptIndexError);
  sound->unlock();
  EXPECT_THROW(sound->appendBlank(), idx::CorruptIndexError);
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.CDX")), marked);
  EXPECT_THROW(WorkArea::open(dir.file("T.DBF"), "Later", {true, false}), idx::CorruptIndexError);
}

// Where the index file cannot be marked, the station that set it aside writes nothing to the table
// (its records would lack the entries other stations look for); it goes on reading it.
TEST(DamageMark, AStationThatCannotMarkTheIndexWritesNothing) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 5);
  IndexWritesRefused files;
  auto area = WorkArea::open(dir.file("T.DBF"), "T", {true, false, &files});
  area->setDeletedHidden(true);
  files.refuseIndexWrites = true;
  const std::string index = test::ScratchFolder::read(dir.file("T.CDX"));
  EXPECT_FALSE(area->setIndexesAside("index file T.CDX: damaged"));
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.CDX")), index);
  EXPECT_THROW(area->appendBlank(), idx::CorruptIndexError);
  area->goTo(2);
  ASSERT_TRUE(area->rlock());
  EXPECT_THROW(area->put("Name", Value("changed")), idx::CorruptIndexError);
  EXPECT_THROW(area->deleteRecord(), idx::CorruptIndexError);
  area->unlock();
  EXPECT_EQ(area->recCount(), 5u);
  std::string names;
  for (area->goTop(); !area->eof(); area->skip()) names += Trim(area->get("Name").text()) + ",";
  EXPECT_EQ(names, "name 1,name 2,name 3,name 4,name 5,");

  // A read-only handle marks nothing (and writes nothing in any case).
  files.refuseIndexWrites = false;
  auto reader = WorkArea::open(dir.file("T.DBF"), "Reader", {true, true});
  EXPECT_FALSE(reader->setIndexesAside("damaged"));
  EXPECT_EQ(test::ScratchFolder::read(dir.file("T.CDX")), index);
}

// A tag's entries counted along its leaves, in trees of several levels, read from the mapping or
// by reads (the unmapped run): as many as the records with entries; records appended without the
// index are not among them.
TEST(DamageMark, ATagsEntriesAreCountedAlongItsLeaves) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3000);
  {
    auto a = WorkArea::open(dir.file("T.DBF"), "T", {true, false});
    ASSERT_TRUE(a->appendBlank());
    a->put("Code", Value(code(2, 1)));
    a->unlock();
    auto withoutIndex = WorkArea::open(dir.file("T.DBF"), "Other", {true, false, nullptr, false});
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(withoutIndex->appendBlank());
      withoutIndex->put("Code", Value(code(3, i)));
      withoutIndex->unlock();
    }
  }
  auto a = WorkArea::open(dir.file("T.DBF"), "T", {true, true});
  EXPECT_EQ(a->recCount(), 3003u);
  for (const char* tag : {"Code", "Name"}) {
    a->setOrder(tag);
    auto* order = dynamic_cast<CdxOrder*>(a->activeOrder());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->tag().entryCount(), 3001u) << tag;
    EXPECT_EQ(order->tag().entries().size(), 3001u) << tag;
  }
}

}  // namespace
}  // namespace vt::tables
