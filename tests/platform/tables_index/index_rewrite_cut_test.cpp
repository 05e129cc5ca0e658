// A station writing a table's index anew (a start that found it short of the records another
// program appended) ended at any change of the file: the stations that keep the table open go on
// saving records through every order they had, and find them by each.

#include <gtest/gtest.h>

#include <string>

#include "faulty_writes.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

// The station that writes the index of T anew, ended at the `at`th change of the index file (a
// write cut at its page where it crosses one): 0 when it was ended, 2 when the rewrite finished
// before that change came.
int rewriteEndedAt(const test::ScratchFolder& dir, int at) {
  return inChild([&] {
    FaultyWrites files(FaultyWrites::Fault::Cut, at, FaultyWrites::Counted::IndexFiles,
                       FaultyWrites::Writes | FaultyWrites::Truncations);
    auto a = WorkArea::open(dir.file("T"), "S", {true, false, &files});
    if (!a->rebuildIndexesFromTable()) return 3;
    return 2;
  });
}

// Another program appends a record without the index (the index is then one short of the table).
void appendWithoutTheIndex(const test::ScratchFolder& dir, const std::string& c, const std::string& name) {
  auto other = WorkArea::open(dir.file("T"), "O", {true, false, nullptr, false});
  ASSERT_TRUE(other->appendBlank());
  other->put("Code", Value(c));
  other->put("Name", Value(name));
  other->unlock();
}

TEST(IndexRewriteCut, StationsBesideARewriteEndedAtAnyChangeSaveAndFindByEveryOrder) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 40);
  auto first = WorkArea::open(dir.file("T"), "A", {true, false});
  auto second = WorkArea::open(dir.file("T"), "B", {true, false});
  WorkArea* stations[] = {first.get(), second.get()};
  for (WorkArea* s : stations) {
    s->setOrder("Name");
    s->goTop();
  }
  int saved = 0, ended = 0;
  bool finished = false;
  for (int at = 1; !finished && at < 400; ++at) {
    appendWithoutTheIndex(dir, code(7, at), "other " + std::to_string(at));
    const int status = rewriteEndedAt(dir, at);
    ASSERT_TRUE(status == 0 || status == 2) << "at change " << at << ": " << status;
    finished = status == 2;
    if (!finished) ++ended;
    for (WorkArea* s : stations) {
      SCOPED_TRACE("change " + std::to_string(at) + ", station " + s->alias());
      ++saved;
      const std::string name = "saved " + std::to_string(saved);
      // The save goes in order 1, as a client's does.
      ASSERT_NO_THROW(s->setOrder(size_t(1)));
      ASSERT_NO_THROW({
        ASSERT_TRUE(s->appendBlank());
        s->put("Code", Value(code(1, saved)));
        s->put("Name", Value(name));
        s->unlock();
      });
      ASSERT_EQ(s->orderCount(), 2u);
      s->setOrder("Name");
      EXPECT_TRUE(s->seek(Value(Upper(name)))) << name;
      s->setOrder("Code");
      EXPECT_TRUE(s->seek(Value(code(1, saved))));
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(ended, 10);  // the header, the directory and each tag's pages among them
  first.reset();
  second.reset();
  // The last rewrite went through: every record, the other program's among them, is in each tag.
  expectTagsAgreeWithRecords(dir);
}

// Ended after its first tag and before its last: a station that opens the table then, knowing no
// tags of the file before, takes them from what its program gives the index, never from the half
// file's directory; one given none refuses the file and leaves it for a station that knows them.
TEST(IndexRewriteCut, AnOpenAfterARewriteEndedHalfWayWritesTheProgramsTagsOrNone) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 40);
  // The changes a whole rewrite makes, and a point among its last tag's.
  const int changes = inChild([&] {
    FaultyWrites files(FaultyWrites::Fault::Cut, 1000, FaultyWrites::Counted::IndexFiles,
                       FaultyWrites::Writes | FaultyWrites::Truncations);
    auto a = WorkArea::open(dir.file("T"), "S", {true, false, &files});
    a->rebuildIndexesFromTable();
    return files.callsCounted();
  });
  ASSERT_GT(changes, 10);
  ASSERT_EQ(rewriteEndedAt(dir, changes - 4), 0);
  EXPECT_THROW(WorkArea::open(dir.file("T"), "N", {true, false}), idx::CorruptIndexError);
  const std::vector<TagRequest> own = {{"Code", "Code", "", false}, {"Name", "Upper(Name)", "", false}};
  auto a = WorkArea::open(dir.file("T"), "P", {true, false, nullptr, true, own});
  ASSERT_EQ(a->orderCount(), 2u);
  ASSERT_TRUE(a->appendBlank());
  a->put("Code", Value(code(1, 1)));
  a->put("Name", Value("after the repair"));
  a->unlock();
  a->setOrder("Name");
  EXPECT_TRUE(a->seek(Value(std::string("AFTER THE REPAIR"))));
  a.reset();
  expectTagsAgreeWithRecords(dir);
}

}  // namespace
}  // namespace vt::tables
