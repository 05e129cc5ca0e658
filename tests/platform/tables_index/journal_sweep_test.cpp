// Every write of every path that writes records, one at a time, is cut at its page, fails, or has
// its station end before it: a record write (its stamp, its journal note, the record, the note's
// clearing), a batch's held records going out, a gone writer's record being put back, a write over
// such a record, a memo change, and a pack (its copy, memo file, index and renames). Every read,
// lock and truncation of a record write and of a put-back fails in its turn. Beside them work a
// station that locked a record before, a read-only station and a station open since before. After
// each: every record reads wholly old or wholly new to each of them, a write that was done is kept,
// and a write made after the fault is not undone by a later put-back.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "cut_writes.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

// A record write, a batch, a gone writer's cut record put back by the next station to open (one
// that shares the table, or one that holds it alone and empties the journal), and a record write
// over such a cut record.
enum class Path { RecordWrite, Batch, PutBack, ExclusivePutBack, WriteOverCut };
using Fault = FaultyWrites::Fault;

const char* pathName(Path p) {
  switch (p) {
    case Path::RecordWrite: return "a record write";
    case Path::Batch: return "a batch";
    case Path::PutBack: return "a put-back";
    case Path::ExclusivePutBack: return "a put-back by an exclusive open";
    case Path::WriteOverCut: return "a write over a cut record";
  }
  return "";
}

bool putBack(Path p) { return p == Path::PutBack || p == Path::ExclusivePutBack; }

const char* faultName(Fault f) {
  switch (f) {
    case Fault::Cut: return "cut";
    case Fault::EndAfter: return "end after";
    case Fault::EndBefore: return "end before";
    case Fault::Fail: return "fail";
    case Fault::Hold: return "hold";
    case Fault::Stop: return "stop";
    case Fault::Garble: return "garble";
  }
  return "";
}

// How the station with the fault ended, besides by it (0).
constexpr int kReported = 4;   // it met the fault and was told so
constexpr int kMixed = 5;      // it read a record half old, half new
constexpr int kUntold = 6;     // it met the fault, was told of none, and its work reads done
constexpr int kLost = 7;       // it was told of no fault, yet its work does not read done
constexpr int kDone = 10;      // it did all of its work without meeting the fault

bool whole(const std::string& v) { return v == "A v1 B v1 C v1" || v == "A v2 B v2 C v2" || v == "A v3 B v3 C v3"; }

// The station that writes along `path` through files with `fault` at their `at`-th call of
// `calls`, and then reads what it wrote.
int writer(const test::ScratchFolder& dir, Path path, Fault fault, int at, uint32_t x,
           unsigned calls = FaultyWrites::Writes | FaultyWrites::Renames) {
  return inChild([&] {
    FaultyWrites files(fault, at, FaultyWrites::Counted::AllFiles, calls);
    try {
      auto a = WorkArea::open(dir.file("W"), "W", {path != Path::ExclusivePutBack, false, &files});
      if (path == Path::RecordWrite || path == Path::WriteOverCut) {
        a->goTo(x);
        if (!a->rlock()) return files.met() ? kReported : 3;
        const WorkArea::PutScope once(*a);
        for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
      } else if (path == Path::Batch) {
        if (!a->flock()) return files.met() ? kReported : 3;
        rewriteAllInABatch(*a);
      }
      for (const uint32_t r : {x - 1, x, x + 1}) {
        const std::string v = versions(*a, r);
        if (!whole(v)) return kMixed;
        if (!putBack(path) && (r == x || path == Path::Batch) && v != "A v2 B v2 C v2") return kLost;
      }
    } catch (const TableError&) {
      return kReported;
    }
    return files.met() ? kUntold : kDone;
  });
}

// The record once it reads whole (old or new); a mixture read for more than the promised second
// (ten on a loaded machine) is returned as it is.
std::string wholeVersions(WorkArea& a, uint32_t recno) {
  const auto start = std::chrono::steady_clock::now();
  std::string v;
  while (!whole(v = versions(a, recno)) && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
  }
  return v;
}

void writeV3(WorkArea& a, uint32_t recno) {
  a.goTo(recno);
  ASSERT_TRUE(a.rlock());
  {
    const WorkArea::PutScope once(a);
    for (const char* f : {"A", "B", "C"}) a.put(f, Value(std::string(f) + " v3"));
  }
  a.unlock();
}

// Sweeps the calls `calls` of `path`, each in its turn meeting `fault`, beside a station that locked
// a record before, a read-only station and a station open since before. After each: every record
// reads wholly old or wholly new to each of them, a write that was done is kept, and a write made
// after the fault is not undone by a later put-back.
void sweep(Path path, Fault fault, unsigned calls) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE(std::string(pathName(path)) + ", " + faultName(fault) + " at call " + std::to_string(at));
    ASSERT_LT(at, 400);
    test::ScratchFolder dir;
    // Just the records up to the second that crosses a page and one after it: a batch writes
    // every record, each write a call of the sweep.
    makeTable(dir, 27);
    auto open = WorkArea::open(dir.file("W"), "W", {true, false});
    const uint32_t x = recordAcrossAPage(*open), y = recordAcrossAPage(*open, x);
    ASSERT_GT(y, x);
    ASSERT_LT(y, open->recCount());
    // (A batch takes the file lock, which a record lock held elsewhere refuses: its station
    // locks afterwards.)
    auto lockedFirst = WorkArea::open(dir.file("W"), "W", {true, false});
    lockedFirst->goTo(y);
    if (path != Path::Batch) {
      ASSERT_TRUE(lockedFirst->rlock());
    }
    auto reader = WorkArea::open(dir.file("W"), "W", {true, true});
    EXPECT_EQ(versions(*reader, x), "A v1 B v1 C v1");
    // A put-back is a gone writer's record being put back by the next station to open. (No
    // other station has the table open while one holds it alone.)
    if (putBack(path) || path == Path::WriteOverCut) endWhileWriting(dir, x, true);
    if (path == Path::ExclusivePutBack) {
      open.reset();
      lockedFirst.reset();
      reader.reset();
    }
    const int status = writer(dir, path, fault, at, x, calls);
    if (path == Path::ExclusivePutBack) {
      open = WorkArea::open(dir.file("W"), "W", {true, false});
      lockedFirst = WorkArea::open(dir.file("W"), "W", {true, false});
      reader = WorkArea::open(dir.file("W"), "W", {true, true});
    }
    ASSERT_TRUE(status == 0 || status == kReported || status == kUntold || status == kDone) << status;
    const bool done = status == kDone || status == kUntold;

    // Each record whole to each station, and the work that was done kept.
    const std::string old = "A v1 B v1 C v1", now = "A v2 B v2 C v2";
    for (WorkArea* station : {reader.get(), open.get()}) {
      const std::string seen = wholeVersions(*station, x);
      const bool expected = putBack(path) ? seen == old : done ? seen == now : seen == old || seen == now;
      EXPECT_TRUE(expected) << seen;
      for (const uint32_t r : {x - 1, x + 1}) {
        const std::string v = versions(*station, r);
        EXPECT_TRUE(v == old || (path == Path::Batch && v == now)) << r << ": " << v;
      }
    }
    // The station that locked first writes its record across a page, and another one writes
    // the cut record: neither write is undone afterwards.
    lockedFirst->goTo(y);
    ASSERT_TRUE(lockedFirst->rlock());
    {
      const WorkArea::PutScope once(*lockedFirst);
      for (const char* f : {"A", "B", "C"}) lockedFirst->put(f, Value(std::string(f) + " v3"));
    }
    lockedFirst->unlock();
    writeV3(*open, x);
    lockedFirst.reset();
    open.reset();
    reader.reset();
    auto after = WorkArea::open(dir.file("W"), "W", {true, false});
    EXPECT_EQ(versions(*after, x), "A v3 B v3 C v3");
    EXPECT_EQ(versions(*after, y), "A v3 B v3 C v3");
    for (uint32_t r = 1; r <= after->recCount(); ++r) {
      if (r == x || r == y) continue;
      const std::string v = versions(*after, r);
      const bool expected = path == Path::Batch ? v == now || (!done && v == old) : v == old;
      EXPECT_TRUE(expected) << r << ": " << v;
    }
    if (status == kDone) break;
  }
}

TEST(JournalSweep, EveryWriteOfEveryPathCutFailedOrEndedLeavesRecordsWholeAndLaterWritesKept) {
  for (const Path path : {Path::RecordWrite, Path::Batch, Path::PutBack, Path::WriteOverCut})
    for (const Fault fault : {Fault::Cut, Fault::EndBefore, Fault::Fail}) sweep(path, fault, FaultyWrites::Writes);
}

// A read, a lock or a truncation that fails is reported, or the work reads done; no record is
// served half old, half new, and none that was written is lost.
TEST(JournalSweep, EveryReadLockOrTruncationOfARecordWriteOrPutBackFailedIsReportedAndLeavesRecordsWhole) {
  for (const Path path : {Path::RecordWrite, Path::PutBack, Path::ExclusivePutBack, Path::WriteOverCut})
    sweep(path, Fault::Fail, FaultyWrites::Reads | FaultyWrites::Locks | FaultyWrites::Truncations);
}


// A table of names and notes, each note long enough to cross pages of the memo file.
const std::string kOldNotes(5000, 'o'), kNewNotes(5000, 'n'), kLaterNotes(5000, 'l');

void makeNotesTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("N"), {{"Name", 'C', 20, 0}, {"Notes", 'M', 4, 0}});
  auto a = WorkArea::open(dir.file("N"), "N", {false, false});
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("Name", Value("old"));
    a->put("Notes", Value(kOldNotes));
  }
}

// "<name> <notes>" of a record, the notes named by their version ("mixed" when they are not one).
std::string notesVersions(WorkArea& a, uint32_t recno) {
  a.goTo(recno);
  const std::string notes = a.get("Notes").text();
  const char* version = notes == kOldNotes ? "old" : notes == kNewNotes ? "new" : notes == kLaterNotes ? "later" : "mixed";
  return RTrim(a.get("Name").text()) + " " + version;
}

// A memo changed by a station that shares the table (the name and notes in one change), by one
// that holds it exclusively (the notes, then the name), or by a batch of a station that holds the
// file lock (every record).
enum class MemoPath { Shared, Exclusive, Batch };

const char* memoPathName(MemoPath p) {
  switch (p) {
    case MemoPath::Shared: return "a shared change";
    case MemoPath::Exclusive: return "an exclusive change";
    case MemoPath::Batch: return "a batch";
  }
  return "";
}

void changeNotes(WorkArea& a, uint32_t recno, const std::string& name, const std::string& notes, bool scoped = true) {
  a.goTo(recno);
  if (!scoped) {
    a.put("Notes", Value(notes));
    a.put("Name", Value(name));
    return;
  }
  const WorkArea::PutScope once(a);
  a.put("Notes", Value(notes));
  a.put("Name", Value(name));
}

TEST(JournalSweep, EveryWriteOfAMemoChangeCutFailedOrEndedLeavesNotesWholeAndLaterWritesKept) {
  for (const MemoPath path : {MemoPath::Shared, MemoPath::Exclusive, MemoPath::Batch})
    for (const Fault fault : {Fault::Cut, Fault::EndBefore, Fault::Fail})
      for (int at = 1;; ++at) {
        SCOPED_TRACE(std::string(memoPathName(path)) + ", " + faultName(fault) + " at write " + std::to_string(at));
        ASSERT_LT(at, 80);
        test::ScratchFolder dir;
        makeNotesTable(dir);
        constexpr uint32_t x = 2, y = 3;
        // Beside a shared writer: a station that locked a record first, a read-only one and one
        // open since before. A table held exclusively has them open only afterwards.
        std::unique_ptr<WorkArea> lockedFirst, reader, open;
        const auto openBeside = [&] {
          open = WorkArea::open(dir.file("N"), "N", {true, false});
          lockedFirst = WorkArea::open(dir.file("N"), "N", {true, false});
          reader = WorkArea::open(dir.file("N"), "N", {true, true});
        };
        if (path != MemoPath::Exclusive) {
          openBeside();
          EXPECT_EQ(notesVersions(*reader, x), "old old");
        }
        if (path == MemoPath::Shared) {
          lockedFirst->goTo(y);
          ASSERT_TRUE(lockedFirst->rlock());
        }
        const int status = inChild([&] {
          FaultyWrites files(fault, at);
          try {
            auto a = WorkArea::open(dir.file("N"), "N", {path != MemoPath::Exclusive, false, &files});
            if (path == MemoPath::Shared) {
              a->goTo(x);
              if (!a->rlock()) return 3;
              changeNotes(*a, x, "new", kNewNotes);
            } else if (path == MemoPath::Exclusive) {
              changeNotes(*a, x, "new", kNewNotes, false);
            } else {
              if (!a->flock()) return 3;
              WorkArea::Batch batch(*a);
              for (uint32_t r = 1; r <= a->recCount(); ++r) changeNotes(*a, r, "new", kNewNotes);
              batch.finish();
            }
          } catch (const TableError&) {
            return kReported;
          }
          return files.met() ? kReported : kDone;
        });
        ASSERT_TRUE(status == 0 || status == kReported || status == kDone) << status;
        const bool done = status == kDone;
        if (path == MemoPath::Exclusive) openBeside();

        // Each record whole to each station (its notes never half old, half new), the work that
        // was done kept.
        const auto whole = [&](const std::string& v) {
          return v == "old old" || v == "new new" || (path == MemoPath::Exclusive && v == "old new");
        };
        for (WorkArea* station : {reader.get(), open.get()}) {
          const auto start = std::chrono::steady_clock::now();
          std::string seen;
          while (!whole(seen = notesVersions(*station, x)) &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
          }
          EXPECT_TRUE(done ? seen == "new new" : whole(seen)) << seen;
          for (const uint32_t r : {x - 1, x + 1}) {
            const std::string v = notesVersions(*station, r);
            EXPECT_TRUE(v == "old old" || (path == MemoPath::Batch && v == "new new")) << r << ": " << v;
          }
        }
        // Later changes of the record locked first and of the one the fault met are kept.
        lockedFirst->goTo(y);
        ASSERT_TRUE(lockedFirst->rlock());
        changeNotes(*lockedFirst, y, "later", kLaterNotes);
        lockedFirst->unlock();
        open->goTo(x);
        ASSERT_TRUE(open->rlock());
        changeNotes(*open, x, "later", kLaterNotes);
        open->unlock();
        lockedFirst.reset();
        open.reset();
        reader.reset();
        auto after = WorkArea::open(dir.file("N"), "N", {true, false});
        for (uint32_t r = 1; r <= after->recCount(); ++r) {
          const std::string v = notesVersions(*after, r);
          const bool expected = r == x || r == y ? v == "later later"
                                : path == MemoPath::Batch ? v == "new new" || (!done && v == "old old")
                                                          : v == "old old";
          EXPECT_TRUE(expected) << r << ": " << v;
        }
        if (done) break;
      }
}


// A client's notes, long enough to cross pages of the memo file, that name whose they are.
std::string notesOf(const std::string& name) { return name + std::string(5000, '.') + name; }

// The records in their order, "*" before a deleted one, "!" after one whose notes are not its
// own; then the names in the index's order.
std::string listing(WorkArea& a) {
  std::string s;
  a.setOrder(size_t(0));
  for (a.goTop(); !a.eof(); a.skip(1)) {
    const std::string name = RTrim(a.get("Name").text());
    s += (a.deleted() ? "*" : "") + name + (a.get("Notes").text() == notesOf(name) ? "" : "!") + ",";
  }
  s += " |";
  a.setOrder("Name");
  for (a.goTop(); !a.eof(); a.skip(1)) s += " " + RTrim(a.get("Name").text());
  return s;
}

// A pack by a station that holds the table alone, of a table with deleted records or of one whose
// memo file is mostly unused: every write of its copy, the copy's memo file and the index, and
// every rename that puts the copy in place, is cut, fails, or has its station end before it. The
// table then opens whole to a station that writes and one that reads, as it was or as packed, its
// index agreeing, and a change made afterwards is kept. (No other station has a table open while
// it is packed.)
TEST(JournalSweep, EveryWriteAndRenameOfAPackLeavesATableThatOpensWholeAsItWasOrPacked) {
  for (const bool deleted : {true, false})
    for (const Fault fault : {Fault::Cut, Fault::EndBefore, Fault::Fail})
      for (int at = 1;; ++at) {
        SCOPED_TRACE(std::string(deleted ? "a pack of deleted records, " : "a pack of unused memo blocks, ") +
                     faultName(fault) + " at write or rename " + std::to_string(at));
        const std::string all = " | name 1 name 2 name 3 name 4 name 5 name 6";
        const std::string before = deleted ? "name 1,*name 2,name 3,name 4,*name 5,name 6," + all
                                           : "name 1,name 2,name 3,name 4,name 5,name 6," + all;
        const std::string packed = deleted ? "name 1,name 3,name 4,name 6, | name 1 name 3 name 4 name 6" : before;
        ASSERT_LT(at, 80);
        test::ScratchFolder dir;
        WorkArea::create(dir.file("P"), {{"Name", 'C', 20, 0}, {"Notes", 'M', 4, 0}});
        {
          auto a = WorkArea::open(dir.file("P"), "P", {false, false});
          indexOn(*a, "Upper(Name)", "Name");
          for (int r = 1; r <= 6; ++r) {
            const std::string name = "name " + std::to_string(r);
            ASSERT_TRUE(a->appendBlank());
            a->put("Name", Value(name));
            for (int i = 0; i < (deleted ? 1 : 3); ++i) a->put("Notes", Value(notesOf(name)));
            if (deleted && (r == 2 || r == 5)) a->deleteRecord();
          }
        }
        const auto memoFile = std::filesystem::file_size(dir.file("P.FPT"));
        const int status = inChild([&] {
          FaultyWrites files(fault, at);
          try {
            WorkArea::open(dir.file("P"), "P", {false, false, &files})->pack();
          } catch (const TableError&) {
            return kReported;
          }
          return files.met() ? kReported : kDone;
        });
        ASSERT_TRUE(status == 0 || status == kReported || status == kDone) << status;
        const bool done = status == kDone;

        auto writer = WorkArea::open(dir.file("P"), "P", {true, false});
        auto reader = WorkArea::open(dir.file("P"), "P", {true, true});
        const std::string seen = listing(*writer);
        EXPECT_TRUE(done ? seen == packed : seen == before || seen == packed) << seen;
        EXPECT_EQ(listing(*reader), seen);
        if (done) {
          EXPECT_LT(std::filesystem::file_size(dir.file("P.FPT")), memoFile);
        }
        writer->setOrder(size_t(0));
        writer->goTop();
        ASSERT_TRUE(writer->rlock());
        writer->put("Name", Value("name 0"));
        writer->put("Notes", Value(notesOf("name 0")));
        writer->unlock();
        writer.reset();
        reader.reset();
        auto after = WorkArea::open(dir.file("P"), "P", {true, false});
        const std::string later = listing(*after);
        std::string expected = seen;
        expected.replace(expected.find("name 1"), 6, "name 0");
        expected.replace(expected.find("name 1"), 6, "name 0");
        EXPECT_EQ(later, expected);
        if (done) break;
      }
}

}  // namespace
}  // namespace vt::tables
