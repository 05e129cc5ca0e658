// A station that goes on working while another dies in the middle of a change or writes the index
// anew: its next key write repairs or follows the index instead of failing (or using orders the
// repair replaced), a station that may not write waits for the repair, a walk never lists a record
// through an entry the record has left, a memo put in a put scope leaves the record whole, and an
// append whose keys could not be entered is taken back. The tables are read back by independent readers (python3-dbf, the CDX checker).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

// A station killed after writing record `recno`'s new code, before its entry moved: the index file
// keeps the mark of the unfinished change.
void killMidChange(const test::ScratchFolder& dir, uint32_t recno, const std::string& newCode) {
  ASSERT_EQ(inChild([&] {
              Tripwires files;
              auto a = WorkArea::open(dir.file("T"), "T", {true, false, &files});
              a->goTo(recno);
              if (!a->rlock()) return 3;
              // After the record's write (the change stamp in the header moves before it).
              files.headerSize = a->table().headerSize();
              files.onWrite = [&files](const File&, uint64_t offset) {
                if (offset >= files.headerSize) ::_exit(0);
              };
              a->put("Code", Value(newCode));
              return 2;
            }),
            0);
}

// The station that writes a key right after another died mid-change meets the mark, repairs the
// index and goes on with the orders it collected for its change: they survive the repair.
TEST(StationDeath, AKeyWriteAfterAStationDiedMidChangeRepairsAndMovesItsEntry) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 8);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  a->setOrder("Name");
  a->goTop();  // its orders are in use before the other station dies
  killMidChange(dir, 3, code(1, 3));
  a->goTo(5);
  ASSERT_TRUE(a->rlock());
  ASSERT_NO_THROW(a->put("Code", Value(code(1, 5))));
  ASSERT_NO_THROW(a->put("Name", Value("renamed five")));
  a->unlock();
  a->setOrder("Code");
  EXPECT_TRUE(a->seek(Value(code(1, 5))));
  EXPECT_EQ(a->recNo(), 5u);
  EXPECT_TRUE(a->seek(Value(code(1, 3))));
  EXPECT_EQ(a->recNo(), 3u);
  EXPECT_FALSE(a->seek(Value(code(9, 5))));
  a.reset();
  expectTagsAgreeWithRecords(dir);
}

// A change made through several puts in one scope does the same, and so does an append.
TEST(StationDeath, AScopedChangeAndAnAppendAfterAStationDiedMidChangeGoThrough) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 6);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  a->setOrder("Code");
  a->goTop();
  killMidChange(dir, 2, code(1, 2));
  a->goTo(4);
  ASSERT_TRUE(a->rlock());
  {
    WorkArea::PutScope scope(*a);
    a->put("Code", Value(code(1, 4)));
    a->put("Name", Value("four again"));
  }
  a->unlock();
  killMidChange(dir, 1, code(1, 1));
  ASSERT_TRUE(a->appendBlank());
  a->put("Code", Value(code(1, 7)));
  a->put("Name", Value("seven"));
  a->unlock();
  a.reset();
  expectTagsAgreeWithRecords(dir);
}

// Another station writes the index anew (a repair of its own, a rebuild): a station that had it
// open keeps writing keys through its orders, and one that only reads seeks by every tag.
TEST(StationDeath, StationsGoOnAfterAnotherWroteTheIndexAnew) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 300);  // trees grown by inserts: written anew, the second tag's header moves
  auto writer = WorkArea::open(dir.file("T"), "W", {true, false});
  auto reader = WorkArea::open(dir.file("T"), "R", {true, true});
  writer->setOrder("Name");
  writer->goTop();
  reader->setOrder("Name");
  reader->goTop();
  killMidChange(dir, 2, code(1, 2));
  {
    auto repairer = WorkArea::open(dir.file("T"), "X", {true, false});  // repairs at the open
    EXPECT_TRUE(repairer->rebuildIndexesFromTable());                   // and writes it anew once more
  }
  writer->goTo(6);
  ASSERT_TRUE(writer->rlock());
  ASSERT_NO_THROW(writer->put("Name", Value("zz last")));
  writer->unlock();
  for (int i = 0; i < 3; ++i) {  // every look-up, not the first alone
    reader->setOrder("Name");
    ASSERT_NO_THROW(reader->seek(Value(std::string("ZZ LAST"))));
    EXPECT_TRUE(reader->found());
    EXPECT_EQ(reader->recNo(), 6u);
    reader->setOrder("Code");
    EXPECT_TRUE(reader->seek(Value(code(1, 2))));
    EXPECT_EQ(reader->recNo(), 2u);
  }
  writer.reset();
  reader.reset();
  expectTagsAgreeWithRecords(dir);
}

// A station that may not write meets the mark a dead station left: it waits for a station that
// may write to repair the index instead of failing at once.
TEST(StationDeath, AReadOnlyStationWaitsForTheRepairOfADeadStationsChange) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 6);
  auto reader = WorkArea::open(dir.file("T"), "R", {true, true});
  reader->setOrder("Code");
  reader->goTop();
  killMidChange(dir, 4, code(1, 4));
  auto found = std::async(std::launch::async, [&] {
    const bool hit = reader->seek(Value(code(1, 4)));
    return hit ? reader->recNo() : 0u;
  });
  WorkArea::open(dir.file("T"), "X", {true, false});  // repairs at the open
  uint32_t recno = 0;
  ASSERT_NO_THROW(recno = found.get());
  EXPECT_EQ(recno, 4u);
  // Alone with the mark, it still refuses the index rather than read it as it is (it waits once;
  // later look-ups look again at once), and takes it up again once a station repaired it.
  killMidChange(dir, 5, code(1, 5));
  EXPECT_THROW(reader->seek(Value(code(1, 5))), TableError);
  EXPECT_THROW(reader->seek(Value(code(1, 5))), TableError);
  WorkArea::open(dir.file("T"), "X", {true, false});
  EXPECT_TRUE(reader->seek(Value(code(1, 5))));
  EXPECT_EQ(reader->recNo(), 5u);
}

// A walk in key order meets a new record through its blank entry just as the station adding it
// writes its code (the record read after the entry): the record is listed once, at its code.
TEST(StationDeath, AWalkListsARecordBeingCodedOnceAtItsCode) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 6);
  auto adder = WorkArea::open(dir.file("T"), "A", {true, false});
  ASSERT_TRUE(adder->appendBlank());  // record 7, its entry blank: the first in code order
  Tripwires files;
  auto walker = WorkArea::open(dir.file("T"), "W", {true, true, &files});
  files.headerSize = walker->table().headerSize() + 6 * walker->table().recordSize();
  files.onRecordRead = [&](const File&, uint64_t) {
    files.onRecordRead = nullptr;
    adder->put("Code", Value(code(1, 1)));
  };
  walker->setOrder("Code");
  std::vector<std::pair<std::string, uint32_t>> listed;
  for (walker->goTop(); !walker->eof(); walker->skip()) listed.emplace_back(Trim(walker->get("Code").text()), walker->recNo());
  ASSERT_EQ(listed.size(), 7u);
  EXPECT_EQ(listed.front(), std::make_pair(code(1, 1), 7u));
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}

// The disk fills as the keys of a new record are entered: the record is taken back, so no deleted
// record with a key of its own is left to be indexed again (a candidate tag would then refuse
// every later record with that key), and the next access rebuilds the index from the records.
TEST(StationDeath, AnAppendWhoseKeysCouldNotBeEnteredIsTakenBack) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    indexOn(*a, "Code", "Code");
    indexOn(*a, "Name+Code+Name", "Long");
  }
  const auto cdx = std::filesystem::file_size(dir.file("T.CDX"));
  EXPECT_EQ(inChild([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              rlimit limit{cdx + 2048, cdx + 2048};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
              auto a = WorkArea::open(dir.file("T"), "T", {false, false});
              for (int i = 1; i <= 2000; ++i) {
                try {
                  WorkArea::PutScope oneWrite(*a);  // the keys go in once, at the commit
                  if (!a->appendBlank()) return 5;
                  a->put("Code", Value(code(3, i)));
                  a->put("Name", Value("filled " + std::to_string(i)));
                } catch (const std::exception& e) {
                  if (std::string(e.what()).find("CDX") == std::string::npos) return 6;  // not the index
                  return a->recCount() == uint32_t(i - 1) ? 0 : 7;
                }
              }
              return 2;  // never full
            }),
            0);
  const std::string rows = test::runCommand(
      "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
      "\")\nt.open()\nprint(len(t), sum(1 for r in t if dbf.is_deleted(r) or not r.code.strip()))'");
  ASSERT_EQ(rows.substr(rows.find(' ')), " 0\n") << rows;
  const int appended = std::stoi(rows);
  EXPECT_GT(appended, 10);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  for (std::size_t n = 1; n <= a->orderCount(); ++n) EXPECT_NO_THROW(dynamic_cast<ExpressionOrder&>(*a->order(n)).check());
  a->setOrder("Code");
  EXPECT_TRUE(a->seek(Value(code(3, appended))));
}

// A memo put in a put scope goes to new blocks: a station killed before the commit leaves the
// record as it was, memo and all, even when the new memo would fit the old blocks.
TEST(StationDeath, AKillBeforeTheCommitOfAMemoPutLeavesTheRecordWhole) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3);
  const std::string oldNotes(300, 'o');
  {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    a->goTo(2);
    ASSERT_TRUE(a->rlock());
    a->put("Notes", Value(oldNotes));
  }
  ASSERT_EQ(inChild([&] {
              auto a = WorkArea::open(dir.file("T"), "T", {true, false});
              a->goTo(2);
              if (!a->rlock()) return 3;
              WorkArea::PutScope scope(*a);
              a->put("Notes", Value(std::string(100, 'n')));
              a->put("Name", Value("new name"));
              ::_exit(0);  // killed: no commit
            }),
            0);
  const std::string row = test::runCommand(
      "/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("T.DBF").string() +
      "\")\nt.open()\nr=t[1]\nprint(r.name.strip(), len(r.notes), r.notes[:1])'");
  EXPECT_EQ(row, "name 2 300 o\n");
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  a->goTo(2);
  EXPECT_EQ(a->get("Notes").text(), oldNotes);
  // The commit of a scope writes the new memo and the field together.
  ASSERT_TRUE(a->rlock());
  {
    WorkArea::PutScope scope(*a);
    a->put("Notes", Value(std::string("short")));
    a->put("Notes", Value(std::string("shorter")));
    a->put("Name", Value("committed"));
  }
  a->goTo(2);
  EXPECT_EQ(a->get("Notes").text(), "shorter");
  EXPECT_EQ(Trim(a->get("Name").text()), "committed");
}

}  // namespace
}  // namespace vt::tables
