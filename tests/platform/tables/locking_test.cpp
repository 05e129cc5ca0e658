// Locks and sharing between work areas of one process and between processes: OFD locks make
// two handles in one process conflict as two stations do; appends from two processes never
// overwrite each other; a shared reader sees what others appended or changed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "counting_files.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

void makeTable(const test::ScratchFolder& dir, int records) {
  WorkArea::create(dir.file("Shared"), {{"OWNER", 'N', 6, 0}, {"SEQ", 'N', 6, 0}, {"TEXT", 'M', 4, 0}});
  auto t = WorkArea::open(dir.file("Shared"));
  for (int i = 1; i <= records; ++i) {
    if (!t->appendBlank()) throw std::runtime_error("append failed");
    t->put("SEQ", Value(i));
  }
}

// Runs `body` in a child process; returns its pid. The child's exit status is 0 when the body
// returned normally.
template <class F>
pid_t spawn(F&& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      rc = body() ? 0 : 1;
    } catch (...) {
      rc = 2;
    }
    ::_exit(rc);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A one-byte signal between processes over a pipe.
struct Channel {
  int fd[2];
  Channel() { EXPECT_EQ(::pipe(fd), 0); }
  ~Channel() { ::close(fd[0]); ::close(fd[1]); }
  void send() { char c = 1; EXPECT_EQ(::write(fd[1], &c, 1), 1); }
  void receive() { char c; EXPECT_EQ(::read(fd[0], &c, 1), 1); }
};

}  // namespace

TEST(Locking, TwoWorkAreasOfOneProcessConflictLikeTwoStations) {
  test::ScratchFolder dir;
  makeTable(dir, 3);
  auto a = WorkArea::open(dir.file("Shared"), "A");
  auto b = WorkArea::open(dir.file("Shared"), "B");
  EXPECT_TRUE(a->rlock(1));
  EXPECT_FALSE(b->rlock(1));
  EXPECT_TRUE(b->rlock(2));
  EXPECT_FALSE(a->flock());  // b holds record 2
  // Locking another record releases the first unless several are kept.
  EXPECT_TRUE(a->rlock(3));
  EXPECT_FALSE(a->isLocked(1));
  EXPECT_TRUE(b->rlock(1));  // now free... and taking it released b's record 2
  EXPECT_FALSE(b->isLocked(2));
  b->setMultiLocks(true);
  EXPECT_TRUE(b->rlock(2));
  EXPECT_EQ(b->lockedRecords(), (std::vector<uint32_t>{1, 2}));
  EXPECT_FALSE(a->rlock(2));
  b->unlock(2);
  EXPECT_TRUE(a->rlock(2));
  a->unlock();
  b->unlock();
  // The file lock shuts out record locks and appends of the other work area.
  EXPECT_TRUE(a->flock());
  EXPECT_FALSE(b->rlock(3));
  EXPECT_FALSE(b->flock());
  EXPECT_FALSE(b->appendBlank());
  EXPECT_EQ(a->recCount(), 3u);
  EXPECT_TRUE(a->appendBlank());  // the holder of the file lock appends
  EXPECT_TRUE(a->rlock(2));
  a.reset();  // closing releases everything
  EXPECT_TRUE(b->rlock(3));
  EXPECT_TRUE(b->flock());
}

// A refused lock says what it ran into: the record's own lock, or the table's lock another handle
// holds over every record; a file lock or an append refused is the table's.
TEST(Locking, ARefusedLockSaysWhetherTheRecordOrTheWholeTableIsHeld) {
  test::ScratchFolder dir;
  makeTable(dir, 3);
  auto a = WorkArea::open(dir.file("Shared"), "A");
  auto b = WorkArea::open(dir.file("Shared"), "B");
  const std::string file = b->path().string();
  ASSERT_TRUE(a->rlock(2));
  EXPECT_FALSE(b->rlock(2));
  const TableError record = b->lockRefusal(2);
  EXPECT_EQ(record.code(), TableErrc::LockFailed);
  EXPECT_EQ(record.held().over, HeldLock::Over::Record);
  EXPECT_EQ(record.held().record, 2u);
  EXPECT_EQ(record.held().file, file);
  a->unlock();
  ASSERT_TRUE(a->flock());
  EXPECT_FALSE(b->rlock(2));
  for (const TableError& table : {b->lockRefusal(2), b->lockRefusal()}) {
    EXPECT_EQ(table.held().over, HeldLock::Over::File);
    EXPECT_EQ(table.held().file, file);
    EXPECT_EQ(std::string(table.what()).rfind("lock failed: " + file + ": ", 0), 0u) << table.what();
  }
}

TEST(Locking, ExclusiveOpenRefusesAndIsRefused) {
  test::ScratchFolder dir;
  makeTable(dir, 1);
  {
    auto shared = WorkArea::open(dir.file("Shared"));
    try {
      WorkArea::open(dir.file("Shared"), "X", {false, false});
      FAIL() << "exclusive open succeeded";
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::SharingViolation);
    }
  }
  auto exclusive = WorkArea::open(dir.file("Shared"), "X", {false, false});
  try {
    WorkArea::open(dir.file("Shared"));
    FAIL() << "shared open succeeded";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::SharingViolation);
  }
  EXPECT_TRUE(exclusive->rlock(1));
  EXPECT_TRUE(exclusive->flock());
  exclusive.reset();
  // Exclusive and read-only: still keeps every other open out, and still refuses writes.
  auto reading = WorkArea::open(dir.file("Shared"), "X", {false, true});
  EXPECT_THROW(WorkArea::open(dir.file("Shared"), "S", {true, true}), TableError);
  EXPECT_THROW(reading->put("SEQ", Value(5)), TableError);
  reading.reset();
  try {
    auto shared = WorkArea::open(dir.file("Missing"));
    FAIL();
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::FileNotFound);
  }
}

TEST(Locking, ARecordLockedByOneProcessIsRefusedToAnother) {
  test::ScratchFolder dir;
  makeTable(dir, 2);
  Channel locked, release, released;
  pid_t child = spawn([&] {
    auto t = WorkArea::open(dir.file("Shared"));
    if (!t->rlock(1)) return false;
    locked.send();
    release.receive();
    t->unlock();
    released.send();
    release.receive();  // stay open until the parent is done
    return true;
  });
  locked.receive();
  auto t = WorkArea::open(dir.file("Shared"));
  EXPECT_FALSE(t->rlock(1));
  EXPECT_TRUE(t->rlock(2));
  EXPECT_FALSE(t->flock());
  release.send();
  released.receive();
  EXPECT_TRUE(t->rlock(1));
  release.send();
  EXPECT_EQ(waitFor(child), 0);
}

TEST(Locking, AppendsFromTwoProcessesNeverOverwriteEachOther) {
  test::ScratchFolder dir;
  makeTable(dir, 0);
  constexpr int kEach = 1000;
  auto appender = [&](int owner) {
    return spawn([&, owner] {
      auto t = WorkArea::open(dir.file("Shared"));
      for (int i = 1; i <= kEach; ++i) {
        // An append refused because the other process held the header longer than the append
        // tries (a loaded machine) is tried again, as a user would; what counts is that no
        // append overwrites another.
        int refusals = 0;
        while (!t->appendBlank())
          if (++refusals == 100) return false;
        t->put("OWNER", Value(owner));
        t->put("SEQ", Value(i));
        t->put("TEXT", Value("memo " + std::to_string(owner) + "/" + std::to_string(i)));
        t->unlock();
      }
      return true;
    });
  };
  pid_t first = appender(1);
  pid_t second = appender(2);
  EXPECT_EQ(waitFor(first), 0);
  EXPECT_EQ(waitFor(second), 0);
  auto t = WorkArea::open(dir.file("Shared"));
  ASSERT_EQ(t->recCount(), 2u * kEach);
  std::map<int, std::vector<int>> seen;
  for (t->goTop(); !t->eof(); t->skip()) {
    int owner = int(t->get("OWNER").number());
    int seq = int(t->get("SEQ").number());
    seen[owner].push_back(seq);
    EXPECT_EQ(t->get("TEXT").text(), "memo " + std::to_string(owner) + "/" + std::to_string(seq));
  }
  ASSERT_EQ(seen.size(), 2u);
  for (auto& [owner, seqs] : seen) {
    ASSERT_EQ(seqs.size(), size_t(kEach)) << owner;
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(seqs[size_t(i)], i + 1) << owner;  // each in its own order
  }
}

// A memo goes where the memo file's header says the free blocks begin, but never short of the
// file's end, which is asked for unless the header stands where this station's last memo left it:
// a station saving again asks nothing, one saving after another station's memo, or after the
// header was set back short of the end, asks and writes over no memo.
TEST(Locking, AMemoNeverGoesOverAnotherAndAStationSavingAgainAsksNotTheFilesEnd) {
  struct Case {
    const char* what;
    std::function<void(WorkArea& other, const std::filesystem::path& memo, const std::string& header)> between;
    bool asks;
    const char* third;
  };
  const auto save = [](WorkArea& w, uint32_t recno, const std::string& text) {
    w.goTo(recno);
    ASSERT_TRUE(w.rlock());
    w.put("TEXT", Value(text));
    w.unlock();
  };
  const Case cases[] = {
      {"the same station saving again", [](auto&, auto&, auto&) {}, false, ""},
      {"another station's memo between", [&](auto& other, auto&, auto&) { save(other, 3, "three"); }, true, "three"},
      {"the header set back short of the end",
       [](auto&, auto& memo, auto& header) {
         std::fstream f(memo, std::ios::in | std::ios::out | std::ios::binary);
         f.write(header.data(), std::streamsize(header.size()));
       },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    makeTable(dir, 3);
    CountingFiles files;
    auto station = WorkArea::open(dir.file("Shared"), "A", {true, false, &files});
    auto other = WorkArea::open(dir.file("Shared"), "B");
    save(*station, 1, "one");
    const std::string header = test::ScratchFolder::read(dir.file("Shared.FPT")).substr(0, 4);
    save(*station, 2, "two");
    c.between(*other, dir.file("Shared.FPT"), header);
    const int asked = files.memoSizeAsks;
    save(*station, 1, "one again");
    EXPECT_EQ(files.memoSizeAsks > asked, c.asks);
    auto fresh = WorkArea::open(dir.file("Shared"));
    const char* texts[] = {"one again", "two", c.third};
    for (uint32_t r = 1; r <= 3; ++r) {
      fresh->goTo(r);
      EXPECT_EQ(fresh->get("TEXT").text(), texts[r - 1]) << "record " << r;
    }
  }
}

TEST(Locking, ASharedReaderSeesAnotherProcessesAppendsAndChanges) {
  test::ScratchFolder dir;
  makeTable(dir, 1);
  auto reader = WorkArea::open(dir.file("Shared"));
  auto other = WorkArea::open(dir.file("Shared"), "Other");  // same process, other handle
  EXPECT_EQ(reader->recCount(), 1u);
  pid_t child = spawn([&] {
    auto t = WorkArea::open(dir.file("Shared"));
    for (int i = 2; i <= 5; ++i) {
      if (!t->appendBlank()) return false;
      t->put("SEQ", Value(i));
    }
    t->goTo(1);
    if (!t->rlock()) return false;
    t->put("TEXT", Value("changed elsewhere"));
    return true;
  });
  ASSERT_EQ(waitFor(child), 0);
  EXPECT_EQ(reader->recCount(), 5u);
  reader->goBottom();
  EXPECT_EQ(reader->get("SEQ"), Value(5));
  reader->goTo(1);
  EXPECT_EQ(reader->get("TEXT"), Value("changed elsewhere"));
  // A reader positioned at the old end skips on into the new records.
  other->goTo(1);
  other->skip();
  EXPECT_FALSE(other->eof());
  EXPECT_EQ(other->get("SEQ"), Value(2));
  // And a change by a handle of this process is seen on re-reading.
  reader->goTo(3);
  other->goTo(3);
  ASSERT_TRUE(other->rlock());
  other->put("SEQ", Value(33));
  EXPECT_EQ(reader->get("SEQ"), Value(3));  // the buffer is the record as read...
  reader->refresh();
  EXPECT_EQ(reader->get("SEQ"), Value(33));  // ...and a re-read goes to the file
}

TEST(Locking, ThreadsWithTheirOwnWorkAreasAppendSafely) {
  test::ScratchFolder dir;
  makeTable(dir, 0);
  constexpr int kEach = 300;
  bool ok[2] = {false, false};
  auto body = [&](int owner) {
    auto t = WorkArea::open(dir.file("Shared"), "T" + std::to_string(owner));
    for (int i = 1; i <= kEach; ++i) {
      if (!t->appendBlank()) return;
      t->put("OWNER", Value(owner));
      t->put("SEQ", Value(i));
      t->put("TEXT", Value(std::string(size_t(50 + i), char('a' + owner))));
      t->unlock();
    }
    ok[owner] = true;
  };
  std::thread a(body, 0), b(body, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0] && ok[1]);
  auto t = WorkArea::open(dir.file("Shared"));
  ASSERT_EQ(t->recCount(), 2u * kEach);
  int next[2] = {1, 1};
  for (t->goTop(); !t->eof(); t->skip()) {
    int owner = int(t->get("OWNER").number());
    ASSERT_TRUE(owner == 0 || owner == 1);
    EXPECT_EQ(t->get("SEQ"), Value(next[owner]));
    EXPECT_EQ(t->get("TEXT").text(), std::string(size_t(50 + next[owner]), char('a' + owner)));
    ++next[owner];
  }
}
