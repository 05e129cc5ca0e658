// Every write of every path that writes records, one at a time, is cut at its page, fails, or has
// its station end before it: a record write (its stamp, its journal note, the record, the note's
// clearing), a batch's held records going out, and a gone writer's record being put back. Beside
// it work a station that locked a record before, a read-only station and a station open since
// before. After each: every record reads wholly old or wholly new to each of them, a write that
// was done is kept, and a write made after the fault is not undone by a later put-back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cut_writes.h"
#include "platform/tables/table_error.h"

namespace vt::tables {
namespace {

enum class Path { RecordWrite, Batch, PutBack };
using Fault = FaultyWrites::Fault;

const char* pathName(Path p) {
  switch (p) {
    case Path::RecordWrite: return "a record write";
    case Path::Batch: return "a batch";
    case Path::PutBack: return "a put-back";
  }
  return "";
}

const char* faultName(Fault f) {
  switch (f) {
    case Fault::Cut: return "cut";
    case Fault::EndAfter: return "end after";
    case Fault::EndBefore: return "end before";
    case Fault::Fail: return "fail";
  }
  return "";
}

constexpr int kDone = 10;  // the station did all of its work without meeting the fault

// The station that writes along `path` through files with `fault` at their `at`-th write.
int writer(const test::ScratchFolder& dir, Path path, Fault fault, int at, uint32_t x) {
  return inChild([&] {
    FaultyWrites files(fault, at);
    try {
      auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
      if (path == Path::RecordWrite) {
        a->goTo(x);
        if (!a->rlock()) return 3;
        const WorkArea::PutScope once(*a);
        for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
      } else if (path == Path::Batch) {
        if (!a->flock()) return 3;
        rewriteAllInABatch(*a);
      }
    } catch (const TableError&) {
      return 4;
    }
    return files.met() ? 4 : kDone;
  });
}

// The record once it reads whole (old or new); a mixture read for more than the promised second
// (ten on a loaded machine) is returned as it is.
std::string wholeVersions(WorkArea& a, uint32_t recno) {
  const auto start = std::chrono::steady_clock::now();
  std::string v;
  while ((v = versions(a, recno)) != "A v1 B v1 C v1" && v != "A v2 B v2 C v2" && v != "A v3 B v3 C v3" &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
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

TEST(JournalSweep, EveryWriteOfEveryPathCutFailedOrEndedLeavesRecordsWholeAndLaterWritesKept) {
  for (const Path path : {Path::RecordWrite, Path::Batch, Path::PutBack})
    for (const Fault fault : {Fault::Cut, Fault::EndBefore, Fault::Fail})
      for (int at = 1;; ++at) {
        SCOPED_TRACE(std::string(pathName(path)) + ", " + faultName(fault) + " at write " + std::to_string(at));
        ASSERT_LT(at, 80);
        test::ScratchFolder dir;
        makeTable(dir);
        auto open = WorkArea::open(dir.file("W"), "W", {true, false});
        const uint32_t x = recordAcrossAPage(*open), y = recordAcrossAPage(*open, x);
        ASSERT_GT(y, x);
        // (A batch takes the file lock, which a record lock held elsewhere refuses: its station
        // locks afterwards.)
        auto lockedFirst = WorkArea::open(dir.file("W"), "W", {true, false});
        lockedFirst->goTo(y);
        if (path != Path::Batch) {
          ASSERT_TRUE(lockedFirst->rlock());
        }
        auto reader = WorkArea::open(dir.file("W"), "W", {true, true});
        EXPECT_EQ(versions(*reader, x), "A v1 B v1 C v1");
        // A put-back is a gone writer's record being put back by the next station to open.
        if (path == Path::PutBack) endWhileWriting(dir, x, true);
        const int status = writer(dir, path, fault, at, x);
        ASSERT_TRUE(status == 0 || status == 4 || status == kDone) << status;
        const bool done = status == kDone;

        // Each record whole to each station, and the work that was done kept.
        const std::string old = "A v1 B v1 C v1", now = "A v2 B v2 C v2";
        for (WorkArea* station : {reader.get(), open.get()}) {
          const std::string seen = wholeVersions(*station, x);
          const bool expected = path == Path::PutBack ? seen == old : done ? seen == now : seen == old || seen == now;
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
        if (done) break;
      }
}

}  // namespace
}  // namespace vt::tables
