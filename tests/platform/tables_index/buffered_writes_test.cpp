// Record writes held in the work area's buffer while a put scope lasts: the record is written
// once, at the commit, its index entries agree with it afterwards, another station sees nothing
// of it before the commit and all of it after, every commit point commits, and a process killed
// before the commit leaves a table whose indexes the next open brings back in line. A batch on a
// table held whole writes its records and memos at its end, in a few large writes, and leaves its
// index file as long as single appends would.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <new>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_order.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "forwarding_file.h"
#include "platform/tables/sharing.h"
#include "run_command.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

const char* kNameKey = R"(Upper(PadR(IIf(Empty(LastName),"",Trim(LastName)+", ")+FirstName,24)))";

// Counts the writes into each file it opened, by file name; not the change stamp a shared
// handle gives a table after each write of it (header bytes 16 to 23): the tests count the writes
// of records, memos and headers.
class CountingFiles final : public FileOpener {
 public:
  class Counted final : public test::ForwardingFile {
   public:
    Counted(std::unique_ptr<File> f, int& writes) : ForwardingFile(std::move(f)), writes_(writes) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const bool stamp = o == 16 && n == 8 && Upper(path().extension().string()) == ".DBF";
      if (!stamp) ++writes_;
      ForwardingFile::writeAt(o, d, n);
    }

   private:
    int& writes_;
  };
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Counted>(realFiles().open(p, a), writes[Upper(p.extension().string())]);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return std::make_unique<Counted>(realFiles().create(p), writes[Upper(p.extension().string())]);
  }
  std::map<std::string, int> writes;
};

class BufferedWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    WorkArea::create(table(), {{"ClientID", 'C', 8, 0},
                               {"FirstName", 'C', 20, 0},
                               {"LastName", 'C', 20, 0},
                               {"DayPhone", 'C', 14, 0},
                               {"City", 'C', 20, 0},
                               {"Comments", 'M', 4, 0}});
    auto a = WorkArea::open(table(), "C", {false, false});
    for (int i = 1; i <= 40; ++i) {
      ASSERT_TRUE(a->appendBlank());
      a->put("ClientID", "C" + std::to_string(1000 + i));
      a->put("FirstName", "ANN" + std::to_string(i));
      a->put("LastName", "SMITH");
      a->put("DayPhone", "555-" + std::to_string(2000 + i));
    }
    indexOn(*a, "ClientID", "ClientCode");
    indexOn(*a, kNameKey, "Name");
    indexOn(*a, "DayPhone", "Phone_1", "!Empty(DayPhone)");
  }
  std::filesystem::path table() const { return dir.file("Clients.DBF"); }
  // A station in a child process holding the table alone (in a batch, `inBatch`) appends five
  // clients K1 to K5 with their memos, then does `end` and ends without a commit, a batch end or
  // a close, as a station killed there does.
  void appendFiveThenEnd(bool inBatch, const std::function<void(WorkArea&, std::unique_ptr<WorkArea::Batch>&)>& end) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto a = WorkArea::open(table(), "C", {.shared = false});
      std::unique_ptr<WorkArea::Batch> batch;
      if (inBatch) batch = std::make_unique<WorkArea::Batch>(*a);
      for (int i = 1; i <= 5; ++i) {
        const WorkArea::PutScope once(*a);
        a->appendBlank();
        a->put("ClientID", "K" + std::to_string(i));
        a->put("Comments", "memo " + std::to_string(i));
      }
      end(*a, batch);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
  }
  static void expectIndexesAgree(WorkArea& a) {
    for (size_t n = 1; n <= a.orderCount(); ++n) {
      try {
        dynamic_cast<ExpressionOrder&>(*a.order(n)).check();
      } catch (const TableError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  static bool finds(WorkArea& a, const char* tag, const std::string& key) {
    a.setOrder(tag);
    return a.seek(Value(key));
  }
  test::ScratchFolder dir;
};

TEST_F(BufferedWrites, APutSequenceWritesTheRecordOnceAndItsKeysFollow) {
  CountingFiles files;
  auto a = WorkArea::open(table(), "C", {.shared = true, .files = &files});
  auto b = WorkArea::open(table(), "C2", {.shared = true});
  a->goTo(7);
  ASSERT_TRUE(a->rlock());
  const int before = files.writes[".DBF"];
  {
    const WorkArea::PutScope once(*a);
    a->put("FirstName", std::string("ZOE"));
    a->put("LastName", std::string("ADAMS"));
    a->put("City", std::string("LEEDS"));
    a->put("DayPhone", std::string("555-9999"));
    a->put("City", std::string("YORK"));
    EXPECT_EQ(AllTrim(a->get("City").text()), "YORK");  // the buffer answers
    EXPECT_TRUE(a->uncommitted());
    EXPECT_EQ(files.writes[".DBF"], before);
    b->goTo(7);
    EXPECT_EQ(AllTrim(b->get("FirstName").text()), "ANN7");
    EXPECT_FALSE(finds(*b, "Name", "ADAMS, ZOE"));
  }
  EXPECT_FALSE(a->uncommitted());
  EXPECT_EQ(files.writes[".DBF"], before + 1);
  b->goTo(7);
  EXPECT_EQ(AllTrim(b->get("City").text()), "YORK");
  EXPECT_TRUE(finds(*b, "Name", "ADAMS, ZOE"));
  EXPECT_TRUE(finds(*b, "Phone_1", "555-9999"));
  EXPECT_FALSE(finds(*b, "Phone_1", "555-2007"));
  EXPECT_TRUE(finds(*b, "ClientCode", "C1007"));
  expectIndexesAgree(*b);
  // Outside a scope every put is written at once.
  a->put("City", std::string("HULL"));
  a->put("FirstName", std::string("ZARA"));
  EXPECT_EQ(files.writes[".DBF"], before + 3);
}

TEST_F(BufferedWrites, EveryCommitPointWritesWhatTheBufferHolds) {
  const std::vector<std::pair<const char*, std::function<void(WorkArea&)>>> points = {
      {"skip", [](WorkArea& a) { a.skip(); }},
      {"goTo", [](WorkArea& a) { a.goTo(1); }},
      {"seek", [](WorkArea& a) { finds(a, "ClientCode", "C1001"); }},
      {"unlock", [](WorkArea& a) { a.unlock(); }},
      {"lock of another record", [](WorkArea& a) { a.rlock(3); }},
      {"append", [](WorkArea& a) { a.appendBlank(); }},
      {"commit", [](WorkArea& a) { a.commit(); }},
      {"close", [](WorkArea&) {}},
  };
  int round = 0;
  for (const auto& [what, point] : points) {
    SCOPED_TRACE(what);
    auto a = WorkArea::open(table(), "C", {.shared = true});
    auto b = WorkArea::open(table(), "C2", {.shared = true});
    const std::string city = "CITY" + std::to_string(++round), last = "JONES" + std::to_string(round);
    b->goTo(12);
    const std::string before = AllTrim(b->get("City").text());
    {
      // The scope is ended by hand: after a close there is no work area left for it to commit.
      alignas(WorkArea::PutScope) unsigned char storage[sizeof(WorkArea::PutScope)];
      auto* scope = new (storage) WorkArea::PutScope(*a);
      a->goTo(12);
      ASSERT_TRUE(a->rlock());
      a->put("City", city);
      a->put("LastName", last);
      b->goTo(12);
      EXPECT_EQ(AllTrim(b->get("City").text()), before);
      EXPECT_FALSE(finds(*b, "Name", last + ", ANN12"));
      if (std::string(what) == "close")
        a.reset();
      else
        point(*a);
      b->goTo(12);
      EXPECT_EQ(AllTrim(b->get("City").text()), city);
      EXPECT_TRUE(finds(*b, "Name", last + ", ANN12"));
      if (a) {
        EXPECT_FALSE(a->uncommitted());
        scope->~PutScope();
      }
    }
    expectIndexesAgree(*b);
  }
}

TEST_F(BufferedWrites, AnAppendInAScopeEntersItsKeysOnceWithTheFinalValues) {
  CountingFiles files;
  {
    auto a = WorkArea::open(table(), "C", {.shared = false, .files = &files});
    WorkArea::Batch batch(*a);
    for (int i = 1; i <= 300; ++i) {
      const WorkArea::PutScope once(*a);
      ASSERT_TRUE(a->appendBlank());
      a->put("ClientID", "N" + std::to_string(5000 + i));
      a->put("FirstName", "NEW" + std::to_string(i));
      a->put("LastName", std::string("BAKER"));
      if (i % 3 == 0) a->put("DayPhone", "777-" + std::to_string(i));
      a->put("Comments", "note " + std::to_string(i) + "\r\nsecond line");
    }
    // A deleted record, and a record whose key went back to what it was.
    a->goTo(41);
    {
      const WorkArea::PutScope once(*a);
      a->deleteRecord();
      a->put("ClientID", std::string("X"));
      a->put("ClientID", std::string("N5001"));
    }
    // The batch holds its records and memos: this handle reads them, the files have none yet.
    EXPECT_EQ(files.writes[".DBF"], 0);
    EXPECT_EQ(files.writes[".FPT"], 0);
    EXPECT_EQ(a->recCount(), 340u);
    a->goTo(340);
    EXPECT_EQ(a->get("Comments").text(), "note 300\r\nsecond line");
    EXPECT_TRUE(finds(*a, "ClientCode", "N5150"));
    EXPECT_EQ(AllTrim(a->get("FirstName").text()), "NEW150");
    batch.finish();
    // At its end, a few large writes: the memos, then the records and the header.
    EXPECT_GE(files.writes[".DBF"], 1);
    EXPECT_LE(files.writes[".DBF"], 3);
    EXPECT_GE(files.writes[".FPT"], 1);
    EXPECT_LE(files.writes[".FPT"], 3);
  }
  auto b = WorkArea::open(table(), "C", {.shared = true});
  EXPECT_EQ(b->recCount(), 340u);
  expectIndexesAgree(*b);
  EXPECT_TRUE(finds(*b, "ClientCode", "N5300"));
  EXPECT_EQ(b->get("Comments").text(), "note 300\r\nsecond line");
  b->goTo(41);
  EXPECT_EQ(b->get("Comments").text(), "note 1\r\nsecond line");
  EXPECT_TRUE(finds(*b, "Phone_1", "777-150"));
  EXPECT_FALSE(finds(*b, "Phone_1", "777-151"));
  b->setOrder("Name");
  ASSERT_TRUE(b->seek(Value(std::string("BAKER, NEW1 "))));
  EXPECT_TRUE(b->deleted());
}

// The pages a batch adds at the index file's end are reserved in runs: the pages of a run it did
// not place go at its end, and the file ends where the same appends made one at a time leave it.
TEST_F(BufferedWrites, ABatchThatGrowsTheIndexFileEndsItWhereSingleAppendsWould) {
  test::ScratchFolder single;
  for (const char* ext : {".DBF", ".FPT", ".CDX"})
    std::filesystem::copy_file(dir.file(std::string("Clients") + ext), single.file(std::string("Clients") + ext));
  const auto before = std::filesystem::file_size(dir.file("Clients.CDX"));
  const auto append = [](WorkArea& a, int i) {
    const WorkArea::PutScope once(a);
    ASSERT_TRUE(a.appendBlank());
    a.put("ClientID", "N" + std::to_string(50000 + i));
    a.put("FirstName", "NEW" + std::to_string(i));
    a.put("LastName", "BAKER" + std::to_string(i % 97));
    a.put("DayPhone", "777-" + std::to_string(i));
  };
  {
    auto a = WorkArea::open(table(), "C", {.shared = false});
    WorkArea::Batch batch(*a);
    for (int i = 1; i <= 1500; ++i) append(*a, i);
    batch.finish();
  }
  ASSERT_GT((std::filesystem::file_size(dir.file("Clients.CDX")) - before) / 512, 50u);
  {
    auto a = WorkArea::open(single.file("Clients.DBF"), "C", {.shared = false});
    for (int i = 1; i <= 1500; ++i) append(*a, i);
  }
  EXPECT_EQ(std::filesystem::file_size(dir.file("Clients.CDX")), std::filesystem::file_size(single.file("Clients.CDX")));
  auto b = WorkArea::open(table(), "C", {.shared = true});
  EXPECT_EQ(b->recCount(), 1540u);
  expectIndexesAgree(*b);
  EXPECT_TRUE(finds(*b, "Phone_1", "777-1500"));
}

TEST_F(BufferedWrites, AProcessKilledBeforeTheCommitLeavesIndexesTheNextOpenRepairs) {
  for (const bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "in a batch" : "alone");
    const uint32_t before = WorkArea::open(table(), "C", {.shared = true})->recCount();
    appendFiveThenEnd(inBatch, [&](WorkArea& a, std::unique_ptr<WorkArea::Batch>& batch) {
      if (inBatch) {
        // A finished batch is in the files; the next one holds its records until it ends.
        batch->finish();
        batch = std::make_unique<WorkArea::Batch>(a);
        for (int i = 1; i <= 3; ++i) {
          const WorkArea::PutScope once(a);
          a.appendBlank();
          a.put("ClientID", "HELD" + std::to_string(i));
          a.put("Comments", std::string("held"));
        }
      }
      const auto scope = std::make_unique<WorkArea::PutScope>(a);
      a.appendBlank();
      a.put("ClientID", std::string("LOST"));
      a.put("LastName", std::string("LOST"));
      ::_exit(0);  // killed: no commit, no batch end, no close
    });
    auto b = WorkArea::open(table(), "C", {.shared = false});
    expectIndexesAgree(*b);
    EXPECT_TRUE(finds(*b, "ClientCode", "K5"));
    EXPECT_EQ(b->get("Comments").text(), "memo 5");
    EXPECT_FALSE(finds(*b, "ClientCode", "HELD1"));
    EXPECT_FALSE(finds(*b, "ClientCode", "LOST"));
    // Alone, the blank record of the last append was written, and the open held alone dropped
    // it; in a batch, nothing after the finished batch was.
    EXPECT_EQ(b->recCount(), before + 5u);
  }
}

// A station holding the table alone is ended between an append and its values (alone, or in a
// batch at the write-out that put the blank record and its count in the file): the record is
// counted at the table's end, blank. A station sharing the table leaves it; the next open held
// alone drops it and says so, and another dBase reader then reads every record the station
// wrote. A blank record a station wrote before a record with values stays.
TEST_F(BufferedWrites, ARecordNeverWrittenAtTheTableEndIsDroppedAtTheNextOpenHeldAlone) {
  {
    auto a = WorkArea::open(table(), "C", {.shared = true});
    ASSERT_TRUE(a->appendBlank());
    ASSERT_TRUE(a->appendBlank());
    a->put("ClientID", std::string("AFTER"));
  }
  for (const bool inBatch : {false, true}) {
    SCOPED_TRACE(inBatch ? "in a batch, at a write-out" : "alone");
    const uint32_t before = WorkArea::open(table(), "C", {.shared = true})->recCount();
    appendFiveThenEnd(inBatch, [&](WorkArea& a, std::unique_ptr<WorkArea::Batch>&) {
      const WorkArea::PutScope last(a);
      a.appendBlank();
      // In a batch, what is held goes out here, as when some megabytes of it have collected.
      if (inBatch) a.table().writeHeld();
      ::_exit(0);  // killed before the record's values
    });
    EXPECT_EQ(WorkArea::open(table(), "C", {.shared = true})->recCount(), before + 6u);
    std::string notices;
    tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
    auto b = WorkArea::open(table(), "C", {.shared = false});
    tableNotices() = nullptr;
    EXPECT_EQ(b->recCount(), before + 5u);
    EXPECT_NE(notices.find(table().string() + ": record " + std::to_string(before + 6) +
                           ", counted at the table's end though never written (blank), was dropped"),
              std::string::npos)
        << notices;
    b.reset();
    EXPECT_EQ(test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + table().string() +
                               "\")\nt.open()\nprint(len(t), t[-1].clientid.strip(), len(t[-1].comments), "
                               "sum(1 for r in t if not r.clientid.strip()), end=\"\")'"),
              std::to_string(before + 5) + " K5 6 1");
  }
}

// A table whose writes fail from the n-th on (its memo file's too, counted apart).
class FailingFiles final : public FileOpener {
 public:
  class Failing final : public test::ForwardingFile {
   public:
    Failing(std::unique_ptr<File> f, int& left) : ForwardingFile(std::move(f)), left_(left) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      if (left_ >= 0 && left_-- == 0) throw TableError(TableErrc::Io, "disk full");
      ForwardingFile::writeAt(o, d, n);
    }

   private:
    int& left_;
  };
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    const std::string ext = Upper(p.extension().string());
    return std::make_unique<Failing>(realFiles().open(p, a), ext == ".DBF" ? dbfLeft : ext == ".FPT" ? fptLeft : other);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override { return realFiles().create(p); }
  int dbfLeft = -1, fptLeft = -1, other = -1;
};

TEST_F(BufferedWrites, ABatchWhoseWritesFailSaysSoAndLeavesTheTableAsBefore) {
  for (const char* failing : {".FPT", ".DBF"}) {
    SCOPED_TRACE(failing);
    FailingFiles files;
    (std::string(failing) == ".FPT" ? files.fptLeft : files.dbfLeft) = 0;
    {
      auto a = WorkArea::open(table(), "C", {.shared = false, .files = &files});
      WorkArea::Batch batch(*a);
      for (int i = 1; i <= 50; ++i) {
        const WorkArea::PutScope once(*a);
        ASSERT_TRUE(a->appendBlank());
        a->put("ClientID", "F" + std::to_string(i));
        a->put("Comments", "text " + std::to_string(i));
      }
      EXPECT_THROW(batch.finish(), TableError);
    }
    auto b = WorkArea::open(table(), "C", {.shared = false});
    EXPECT_EQ(b->recCount(), 40u);
    expectIndexesAgree(*b);
    EXPECT_FALSE(finds(*b, "ClientCode", "F1"));
    EXPECT_TRUE(finds(*b, "ClientCode", "C1040"));
  }
}

}  // namespace
}  // namespace vt::tables
