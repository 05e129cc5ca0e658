// A station ends in the middle of writing a record that crosses a page of the table file, the
// kernel having written the first page and not the second: the record is put back whole, as it was
// before the write, by the next station that opens the table or takes a lock in it, and every
// reader then sees it whole (python3-dbf too). A station that ends after its write leaves it whole
// and new.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "cut_writes.h"
#include "platform/tables/record_journal.h"

namespace vt::tables {
namespace {

TEST(WritesCutShort, ARecordCutAtAPageIsPutBackByTheNextOpenOrLockAndOneWrittenWholeStaysNew) {
  struct Case {
    const char* what;
    bool cut;
    bool nextIsALock;  // else the next open
    const char* after;
  };
  const Case cases[] = {
      {"cut, then opened", true, false, "A v1 B v1 C v1"},
      {"cut, then a lock of another record", true, true, "A v1 B v1 C v1"},
      {"written whole, then opened", false, false, "A v2 B v2 C v2"},
      {"written whole, then a lock of another record", false, true, "A v2 B v2 C v2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    makeTable(dir);
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    const uint32_t recno = recordAcrossAPage(*a);
    ASSERT_GT(recno, 1u);
    if (!c.nextIsALock) a.reset();
    endWhileWriting(dir, recno, c.cut);
    if (c.nextIsALock) {
      a->goTo(1);
      ASSERT_TRUE(a->rlock());
      a->unlock();
    } else {
      a = WorkArea::open(dir.file("W"), "W", {true, false});
    }
    EXPECT_EQ(versions(*a, recno), c.after);
    EXPECT_EQ(versionsByPython(dir, recno), c.after);
    // The record's neighbours were not touched.
    EXPECT_EQ(versions(*a, recno - 1), "A v1 B v1 C v1");
    EXPECT_EQ(versions(*a, recno + 1), "A v1 B v1 C v1");
  }
}

// A write the next station made over a record after its writer ended half way (say, a program
// that knows no journal) is left as that station wrote it.
// A hard-link snapshot of the folder taken while stations work gives the journal a second name: it
// is never written, and goes aside, its notes read, at the next look of a station that shares the
// table; the journal made in its place notes the next write, so that a writer cut in the middle
// of it leaves no record mixed, and the snapshot's journal keeps its bytes.
TEST(WritesCutShort, AfterAHardLinkSnapshotOfTheFolderACutWriteIsPutBack) {
  test::ScratchFolder dir;
  makeTable(dir);
  auto running = WorkArea::open(dir.file("W"), "Running", {true, false});
  // (The first record across a page differs from its next version on both sides of the page.)
  const uint32_t cut = recordAcrossAPage(*running), other = recordAcrossAPage(*running, cut);
  ASSERT_NE(other, 0u);
  // The running station has written across a page: it holds the journal.
  running->goTo(other);
  ASSERT_TRUE(running->rlock());
  running->put("A", Value(std::string("A v2")));
  running->unlock();
  ASSERT_TRUE(std::filesystem::exists(dir.file("W.$RJ")));
  test::ScratchFolder snapshots;
  const std::filesystem::path snapshot = snapshots.file("snapshot");
  ASSERT_EQ(test::runCommand("cp -al " + dir.path().string() + " " + snapshot.string() + " && echo done"), "done\n");
  const std::string snapshotJournal = test::ScratchFolder::read(snapshot / "W.$RJ");
  std::string notices;
  tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
  endWhileWriting(dir, cut, true);
  auto next = WorkArea::open(dir.file("W"), "Next", {true, false});
  EXPECT_EQ(versions(*next, cut), "A v1 B v1 C v1") << notices;
  EXPECT_EQ(versionsByPython(dir, cut), "A v1 B v1 C v1");
  EXPECT_EQ(versions(*running, cut), "A v1 B v1 C v1");
  // The running station's next write across a page is noted in the journal at the name.
  running->goTo(other);
  ASSERT_TRUE(running->rlock());
  running->put("B", Value(std::string("B v2")));
  running->unlock();
  EXPECT_EQ(versions(*next, other), "A v2 B v2 C v1");
  tableNotices() = nullptr;
  EXPECT_EQ(test::ScratchFolder::read(snapshot / "W.$RJ"), snapshotJournal);
  EXPECT_EQ(std::filesystem::hard_link_count(dir.file("W.$RJ")), 1u);
  EXPECT_EQ(notices.find("written without its journal"), std::string::npos) << notices;
}

// A hard-link snapshot of the folder a night, each followed by a day's write across a page by a
// station started that morning: each snapshot's journal goes from the folder once its notes are
// read (the snapshot keeps it), so that none piles up beside the table, and after the hundredth
// snapshot a write is noted as after the first: a writer cut in its middle leaves its record for
// the next open to put back whole. So too in a folder where an earlier version left a set-aside
// journal of every night of 99.
TEST(WritesCutShort, HardLinkSnapshotsNightAfterNightLeaveNoPileOfJournals) {
  for (const bool pileLeft : {false, true}) {
    SCOPED_TRACE(pileLeft ? "99 journals left aside before" : "a fresh folder");
    test::ScratchFolder dir, snapshots;
    makeTable(dir);
    uint32_t cut = 0, other = 0;
    {
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      cut = recordAcrossAPage(*a);
      other = recordAcrossAPage(*a, cut);
    }
    ASSERT_NE(other, 0u);
    if (pileLeft)
      for (int n = 1; n <= 99; ++n) {
        const std::filesystem::path kept = snapshots.write("kept." + std::to_string(n), std::string(1024, '\0'));
        std::filesystem::create_hard_link(kept, dir.file("W.$RJ." + std::to_string(n)));
      }
    std::string notices;
    tableNotices() = [&](const std::string& text) { notices += text + "\n"; };
    const auto asideBeside = [&] {
      int aside = 0;
      for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        aside += e.path().filename().string().starts_with("W.$RJ.");
      return aside;
    };
    int mostAside = 0;
    // (Where the pile was left, the second night's station already meets it.)
    const int nights = pileLeft ? 3 : 100;
    for (int night = 1; night <= nights; ++night) {
      {
        auto station = WorkArea::open(dir.file("W"), "W", {true, false});
        station->goTo(other);
        ASSERT_TRUE(station->rlock());
        {
          const WorkArea::PutScope once(*station);  // the record in one write, across a page
          for (const char* f : {"A", "B", "C"}) station->put(f, Value(std::string(f) + " day " + std::to_string(night)));
        }
        station->unlock();
      }
      ASSERT_EQ(test::runCommand("cp -al " + dir.path().string() + " " +
                                 snapshots.file("night." + std::to_string(night)).string() + " && echo done"),
                "done\n");
      mostAside = std::max(mostAside, asideBeside());
    }
    endWhileWriting(dir, cut, true);
    auto next = WorkArea::open(dir.file("W"), "Next", {true, false});
    tableNotices() = nullptr;
    EXPECT_EQ(versions(*next, cut), "A v1 B v1 C v1") << notices;
    EXPECT_EQ(versionsByPython(dir, cut), "A v1 B v1 C v1");
    EXPECT_EQ(versions(*next, other), "A day " + std::to_string(nights) + " B day " + std::to_string(nights) + " C day " +
                                          std::to_string(nights));
    EXPECT_LE(mostAside, pileLeft ? 99 : 1);
    EXPECT_LE(asideBeside(), 1);
    EXPECT_EQ(notices.find("written without its journal"), std::string::npos) << notices;
    // Every snapshot keeps the journal it was taken with.
    for (const int night : {1, 2, nights})
      EXPECT_TRUE(std::filesystem::is_regular_file(snapshots.file("night." + std::to_string(night)) / "W.$RJ")) << night;
  }
}

// A journal holding the note of a cut write gets a second name from a snapshot of the folder: the
// station that meets it first, ended at any call of its open (each file opened, read, written or
// locked), leaves the record for the next open to put back whole.
TEST(WritesCutShort, ANoteInAJournalThatGotASecondNameIsPutBackWhereverTheStationMeetingItEnds) {
  bool finished = false;
  int ended = 0;
  for (int at = 1; !finished && at < 300; ++at) {
    SCOPED_TRACE("ended at call " + std::to_string(at));
    test::ScratchFolder dir, snapshots;
    const uint32_t x = tableWithACutWrite(dir);
    ASSERT_EQ(test::runCommand("cp -al " + dir.path().string() + " " + snapshots.file("snapshot").string() +
                               " && echo done"),
              "done\n");
    const int status = inChild([&] {
      FaultyWrites files(FaultyWrites::Fault::Cut, at, FaultyWrites::Counted::AllFiles, FaultyWrites::kEveryCall);
      auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
      return 2;
    });
    ASSERT_TRUE(status == 0 || status == 2) << status;
    finished = status == 2;
    if (!finished) ++ended;
    auto next = WorkArea::open(dir.file("W"), "Next", {true, false});
    EXPECT_EQ(versions(*next, x), "A v1 B v1 C v1");
    EXPECT_EQ(versionsByPython(dir, x), "A v1 B v1 C v1");
  }
  EXPECT_TRUE(finished);
  EXPECT_GT(ended, 3);
}

TEST(WritesCutShort, ARecordWrittenAgainSinceIsLeftAsWritten) {
  test::ScratchFolder dir;
  makeTable(dir);
  uint32_t recno = 0;
  {
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    recno = recordAcrossAPage(*a);
  }
  endWhileWriting(dir, recno, true);
  // Another program writes the record whole meanwhile, straight into the file.
  {
    auto raw = openFile(dir.file("W.DBF"), FileAccess::ReadWrite);
    auto a = DbfFile::open(dir.file("W.DBF"), {true, false});
    std::string record = a->blankRecord();
    for (int f = 0; f < 3; ++f) a->encode(record, f, Value(std::string(1, char('A' + f)) + " v3"));
    raw->writeAt(a->headerSize() + uint64_t(recno - 1) * a->recordSize(), record.data(), record.size());
  }
  auto a = WorkArea::open(dir.file("W"), "W", {true, false});
  EXPECT_EQ(versions(*a, recno), "A v3 B v3 C v3");
}

// Stations write a record only under its lock: a station reads the record it holds locked without
// the write marks. While another handle's note stands in the journal (a write, or a record being
// put back, under way), its reads go under the marks as every other read.
TEST(WritesCutShort, ARecordHeldLockedIsReadWithoutTheMarksUnlessANoteIsUnderWay) {
  test::ScratchFolder dir;
  makeTable(dir);
  Tripwires files;
  auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
  files.headerSize = a->table().headerSize();
  int markedReads = 0;
  files.beforeLock = [&](uint64_t offset, bool exclusive) {
    if (!exclusive && offset >= DbfFile::kWriteMarkBase) ++markedReads;
  };
  const auto lockedRead = [&] {
    a->goTo(5);
    markedReads = 0;
    EXPECT_TRUE(a->rlock());
    EXPECT_EQ(versions(*a, 5), "A v1 B v1 C v1");
    const int marked = markedReads;
    a->unlock();
    return marked;
  };
  EXPECT_EQ(lockedRead(), 0);

  const uint32_t size = a->table().recordSize();
  const uint64_t at = a->table().headerSize() + 6 * uint64_t(size);
  RecordJournal other(a->path(), size, realFiles());
  const std::string before(size, ' '), now(size, 'x');
  ASSERT_TRUE(other.note(7, at, before, now, 0));
  // As the writer goes on: the stamp moves after its note.
  const uint64_t moved = freshStamp();
  openFile(dir.file("W.DBF"), FileAccess::ReadWrite)->writeAt(DbfFile::kStampOffset, &moved, sizeof moved);
  EXPECT_GT(lockedRead(), 0);
  other.clear();
  EXPECT_EQ(lockedRead(), 0);
  // A read of a record not held goes under the marks where every read is a system call.
  a->goTo(6);
  markedReads = 0;
  a->goTo(5);
  EXPECT_GT(markedReads, 0);
}

}  // namespace
}  // namespace vt::tables
