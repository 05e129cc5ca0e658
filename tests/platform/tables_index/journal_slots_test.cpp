// The journal beside a table is believed only field by field: slots damaged or planted by another
// account are cleared without a byte read or written for them beyond the slot, and a good slot
// after them is still put back. A gone writer's note is never taken over by another station's
// write, and a record cut short is put back within a second by whichever station meets it first,
// one that only reads or one that was open all along.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>

#include "cut_writes.h"
#include "platform/tables/record_journal.h"

namespace vt::tables {
namespace {

void putLE(std::string& s, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) s[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

// A slot as a station writes it: the mark, the record, the offset, the length, the check sum over
// these and the bytes (correct unless `badSum`), the stamp (zero), the old and the new bytes.
std::string slotBytes(size_t slotSize, uint32_t recno, uint64_t offset, uint32_t length, const std::string& before,
                      const std::string& now, bool badSum = false) {
  std::string s(slotSize, '\0');
  std::memcpy(s.data(), "VTRJ", 4);
  putLE(s, 4, recno, 4);
  putLE(s, 8, offset, 8);
  putLE(s, 16, length, 4);
  uint32_t h = 2166136261u;
  const auto mix = [&](const std::string& bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
  };
  mix(s.substr(4, 16));
  mix(before);
  mix(now);
  putLE(s, 20, badSum ? h ^ 1u : h, 4);
  const std::string both = before + now;
  std::memcpy(s.data() + 32, both.data(), std::min(both.size(), slotSize - 32));
  return s;
}

// Two texts each byte of `is` matches one of: `is` with its first byte changed, and with its
// last one changed (a write of the one cut short over the other would leave `is`).
std::pair<std::string, std::string> mixtureAround(const std::string& is) {
  std::string before = is, now = is;
  before.back() = char(before.back() ^ 0x55);
  now.front() = char(now.front() ^ 0x55);
  return {before, now};
}

// Real files that record every write of the table file and the longest read of the journal.
class Watching final : public test::WrappingFiles {
 public:
  struct Write {
    uint64_t offset;
    size_t n;
  };
  std::vector<Write> tableWrites;
  size_t longestJournalRead = 0;
  int journalReads = 0;

 protected:
  std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Watched>(std::move(f), *this); }

 private:
  class Watched final : public test::ForwardingFile {
   public:
    Watched(std::unique_ptr<File> f, Watching& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
    size_t readAt(uint64_t o, void* b, size_t n) override {
      if (path().extension() == ".$RJ") {
        owner_.longestJournalRead = std::max(owner_.longestJournalRead, n);
        ++owner_.journalReads;
      }
      return inner().readAt(o, b, n);
    }
    void writeAt(uint64_t o, const void* d, size_t n) override {
      if (path().extension() == ".DBF") owner_.tableWrites.push_back({o, n});
      inner().writeAt(o, d, n);
    }

   private:
    Watching& owner_;
  };
};

std::string bytesAt(const std::filesystem::path& file, uint64_t at, size_t n) {
  return test::ScratchFolder::read(file).substr(size_t(at), n);
}

TEST(JournalSlots, ForgedSlotsAreClearedUntouchedAndAGoodSlotAfterThemIsPutBack) {
  // Who meets the journal first: a station opening the table for writing, or one reading it only.
  for (const bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "a read-only station reads" : "a station opens for writing");
    test::ScratchFolder dir;
    makeTable(dir);
    uint64_t header = 0, size = 0;
    uint32_t cut = 0;
    {
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      header = a->table().headerSize();
      size = a->table().recordSize();
      cut = recordAcrossAPage(*a);
    }
    ASSERT_GT(cut, 8u);
    const auto table = dir.file("W.DBF");
    const auto recordAt = [&](uint32_t r) { return header + (r - 1) * size; };
    const std::string whole = test::ScratchFolder::read(table);
    const std::string record5 = whole.substr(recordAt(5), size), record6 = whole.substr(recordAt(6), size),
                      record8 = whole.substr(recordAt(8), size), head = whole.substr(0, 32);
    // The cut record: its first page new, its second one old.
    const std::string old = whole.substr(recordAt(cut), size);
    std::string now = old;
    std::fill(now.begin() + 1, now.end(), 'Z');
    std::string mixed = now;
    const size_t firstPage = size_t(kPage - recordAt(cut) % kPage);
    std::copy(old.begin() + long(firstPage), old.end(), mixed.begin() + long(firstPage));
    openFile(table, FileAccess::ReadWrite)->writeAt(recordAt(cut), mixed.data(), mixed.size());

    const size_t slot = (32 + 2 * size + 63) / 64 * 64;
    const auto [b5, n5] = mixtureAround(record5);
    const auto [bh, nh] = mixtureAround(head);
    const auto [b6, n6] = mixtureAround(record6);
    const auto [b8, n8] = mixtureAround(record8);
    std::string journal;
    journal += slotBytes(slot, 5, recordAt(5), 4000000000u, "", "");                     // a huge length
    journal += slotBytes(slot, 4000000000u, recordAt(5), uint32_t(size), b5, n5);        // a record past the end
    journal += slotBytes(slot, 1, 0, 32, bh, nh);                                        // the header
    journal += slotBytes(slot, 6, uint64_t(1) << 63, 10, b6.substr(0, 10), n6.substr(0, 10));  // offset >= 2^63
    journal += slotBytes(slot, 6, recordAt(6), uint32_t(size), b6, n6, true);            // a wrong check sum
    journal += slotBytes(slot, 7, recordAt(8), uint32_t(size), b8, n8);                  // in another record
    journal += slotBytes(slot, cut, recordAt(cut), uint32_t(size), old, now);           // a good one
    dir.write("W.$RJ", journal);

    Watching files;
    auto a = WorkArea::open(dir.file("W"), "W", {true, reader, &files});
    if (reader) {
      EXPECT_EQ(versions(*a, cut), "A v1 B v1 C v1");
    }
    a.reset();

    EXPECT_LE(files.longestJournalRead, 16 * slot);
    for (const auto& w : files.tableWrites) {
      SCOPED_TRACE("a write at " + std::to_string(w.offset));
      // Only the stamp and the good slot's record.
      const bool stamp = w.offset >= DbfFile::kStampOffset && w.offset + w.n <= DbfFile::kStampOffset + 8;
      EXPECT_TRUE(stamp || (w.offset >= recordAt(cut) && w.offset + w.n <= recordAt(cut) + size));
    }
    EXPECT_EQ(bytesAt(table, recordAt(cut), size), old);
    EXPECT_EQ(bytesAt(table, recordAt(5), size), record5);
    EXPECT_EQ(bytesAt(table, recordAt(6), size), record6);
    EXPECT_EQ(bytesAt(table, recordAt(8), size), record8);
    EXPECT_EQ(bytesAt(table, 0, 16), head.substr(0, 16));
    EXPECT_EQ(bytesAt(table, 24, 8), head.substr(24, 8));
    // Every slot cleared, all of it.
    const std::string left = test::ScratchFolder::read(dir.file("W.$RJ"));
    EXPECT_EQ(left.find_first_not_of('\0'), std::string::npos);
    auto again = WorkArea::open(dir.file("W"), "W", {true, false});
    EXPECT_EQ(versions(*again, cut), "A v1 B v1 C v1");
  }
}

// A station locked a record before another one died in the middle of its write: the first write
// of it across a page takes a slot of its own, not the gone writer's, whose record goes back.
TEST(JournalSlots, AGoneWritersNoteIsNotTakenByAStationThatLockedBeforeTheDeath) {
  test::ScratchFolder dir;
  makeTable(dir);
  auto s = WorkArea::open(dir.file("W"), "W", {true, false});
  const uint32_t x = recordAcrossAPage(*s), y = recordAcrossAPage(*s, x);
  ASSERT_GT(y, x);
  s->goTo(y);
  ASSERT_TRUE(s->rlock());
  endWhileWriting(dir, x, true);
  {
    const WorkArea::PutScope once(*s);
    for (const char* f : {"A", "B", "C"}) s->put(f, Value(std::string(f) + " v3"));
  }
  s->unlock();
  s.reset();
  auto a = WorkArea::open(dir.file("W"), "W", {true, false});
  EXPECT_EQ(versions(*a, x), "A v1 B v1 C v1");
  EXPECT_EQ(versions(*a, y), "A v3 B v3 C v3");
  EXPECT_EQ(versionsByPython(dir, x), "A v1 B v1 C v1");
}

// A record cut short is put back within a second by a station that reads it, read-only or open
// since before the death, without a lock or an open in between.
TEST(JournalSlots, ACutRecordIsPutBackWithinASecondByAStationThatOnlyReads) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "a read-only station" : "a station open for writing");
    test::ScratchFolder dir;
    makeTable(dir);
    auto a = WorkArea::open(dir.file("W"), "W", {true, readOnly});
    const uint32_t x = recordAcrossAPage(*a);
    EXPECT_EQ(versions(*a, x), "A v1 B v1 C v1");
    endWhileWriting(dir, x, true);
    const auto died = std::chrono::steady_clock::now();
    std::string seen;
    // The promise is a second; a loaded machine gets more before the test gives up.
    while ((seen = versions(*a, x)) != "A v1 B v1 C v1" &&
           std::chrono::steady_clock::now() - died < std::chrono::seconds(10)) {
      EXPECT_TRUE(seen == "A v2 B v1 C v1" || seen == "A v2 B v2 C v1") << seen;
    }
    EXPECT_EQ(seen, "A v1 B v1 C v1");
    EXPECT_EQ(versionsByPython(dir, x), "A v1 B v1 C v1");
  }
}

// A station that looked and found no journal learns of the one another station makes for a write
// it is killed in the middle of: the station stopped just before it made the journal while the
// first one looked, and the first one then locks the cut record and reads it as it was.
TEST(JournalSlots, AStationThatFoundNoJournalLearnsOfOneMadeByAWriterKilledInItsWrite) {
  test::ScratchFolder dir;
  makeTable(dir);
  std::filesystem::remove(dir.file("W.$RJ"));
  auto b = WorkArea::open(dir.file("W"), "W", {true, false});
  const uint32_t x = recordAcrossAPage(*b);
  ASSERT_GT(x, 1u);
  const pid_t writer = startChild([&] {
    FaultyWrites files(FaultyWrites::Fault::Cut, 1, FaultyWrites::Counted::TableWritesAcrossPages);
    files.beforeMakingASideFile = [] { ::raise(SIGSTOP); };
    auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
    a->goTo(x);
    if (!a->rlock()) return 3;
    const WorkArea::PutScope once(*a);
    for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
    return 2;  // the cut write ends the process first
  });
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
  ASSERT_TRUE(WIFSTOPPED(status));
  // The look of a lock, while the writer has yet to make the journal.
  b->goTo(x - 1);
  ASSERT_TRUE(b->rlock());
  b->unlock();
  ASSERT_FALSE(std::filesystem::exists(dir.file("W.$RJ")));
  ::kill(writer, SIGCONT);
  ASSERT_EQ(endOfChild(writer), 0);
  ASSERT_TRUE(std::filesystem::exists(dir.file("W.$RJ")));
  b->goTo(x);
  ASSERT_TRUE(b->rlock());
  EXPECT_EQ(versions(*b, x), "A v1 B v1 C v1");
  b->unlock();
  EXPECT_EQ(versionsByPython(dir, x), "A v1 B v1 C v1");
}

// A station looks at the journal again only once the table changed: locks of records with no write
// between them read it once, and a write by another station, or its own, has the next lock look,
// but for the lock of the record the station itself wrote last, taken again (a day saved again).
TEST(JournalSlots, LocksWithNoWriteBetweenThemLookAtTheJournalOnce) {
  test::ScratchFolder dir;
  makeTable(dir);
  Watching files;
  auto b = WorkArea::open(dir.file("W"), "W", {true, false, &files});
  auto other = WorkArea::open(dir.file("W"), "W", {true, false});
  const uint32_t x = recordAcrossAPage(*b);
  const auto lockAndRead = [&](uint32_t r) {
    const int before = files.journalReads;
    b->goTo(r);
    EXPECT_TRUE(b->rlock());
    EXPECT_EQ(versions(*b, r), "A v1 B v1 C v1");
    b->unlock();
    return files.journalReads > before;
  };
  const auto write = [&](WorkArea& station, uint32_t r) {
    station.goTo(r);
    ASSERT_TRUE(station.rlock());
    station.put("A", Value(std::string("A v1")));
    station.unlock();
  };
  struct Case {
    const char* what;
    bool ownWrite;
    uint32_t locked;
    bool looks;
  };
  for (const Case& c : {Case{"its own write, another record", true, 2, true},
                        Case{"its own write, the record written", true, x, false},
                        Case{"another station's write", false, x, true}}) {
    SCOPED_TRACE(c.what);
    write(c.ownWrite ? *b : *other, x);
    EXPECT_EQ(lockAndRead(c.locked), c.looks);
    lockAndRead(2);  // the look a lock of another record makes after a write
    for (uint32_t r = 3; r < 30; ++r) EXPECT_FALSE(lockAndRead(r)) << r;
  }
}

// A batch writes the records it held in a few large writes; a station ending in the middle of any
// of them leaves each record of the batch wholly old or wholly new, for the next open and for
// python3-dbf alike.
TEST(JournalSlots, ABatchCutAtAnyPageLeavesEachRecordOldOrNew) {
  for (const bool shared : {true, false})
    for (int spared = 0; spared < 6; ++spared) {
      SCOPED_TRACE(std::string(shared ? "shared, file lock" : "exclusive") + ", cut after " + std::to_string(spared) +
                   " writes across a page");
      test::ScratchFolder dir;
      makeTable(dir);
      ASSERT_EQ(inChild([&] {
                  FaultyWrites files(FaultyWrites::Fault::Cut, spared + 1, FaultyWrites::Counted::TableWritesAcrossPages);
                  auto a = WorkArea::open(dir.file("W"), "W", {shared, false, &files});
                  if (shared && !a->flock()) return 3;
                  rewriteAllInABatch(*a);
                  return 0;
                }),
                0);
      auto a = WorkArea::open(dir.file("W"), "W", {true, false});
      for (uint32_t r = 1; r <= a->recCount(); ++r) {
        const std::string v = versions(*a, r);
        EXPECT_TRUE(v == "A v1 B v1 C v1" || v == "A v2 B v2 C v2") << "record " << r << ": " << v;
        if (r % 13 == 0) {
          const std::string p = versionsByPython(dir, r);
          EXPECT_TRUE(p == "A v1 B v1 C v1" || p == "A v2 B v2 C v2") << "record " << r << ": " << p;
        }
      }
    }
}

// Nothing of a record's old or new bytes stays in the journal after its write, nor anything at all
// once a station holds the table alone (as a pack, a repair, a purge or a rebuild does).
TEST(JournalSlots, NoBytesOfARecordOutliveItsWriteInTheJournal) {
  test::ScratchFolder dir;
  makeTable(dir);
  {
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    const uint32_t x = recordAcrossAPage(*a);
    a->goTo(x);
    ASSERT_TRUE(a->rlock());
    a->put("B", Value(std::string("secret")));
    a->unlock();
    const std::string journal = test::ScratchFolder::read(dir.file("W.$RJ"));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.find("secret"), std::string::npos);
    EXPECT_EQ(journal.find("B v1"), std::string::npos);
  }
  // A note of a writer gone long ago, its record written again since.
  dir.write("W.$RJ", std::string(64, '\0') + "B v1 secret");
  auto a = WorkArea::open(dir.file("W"), "W", {false, false});
  a->pack();
  EXPECT_EQ(test::ScratchFolder::read(dir.file("W.$RJ")).find_first_not_of('\0'), std::string::npos);
}

// A station stopped in the middle of a record's write keeps that record from being read, and no
// other: a read of the records around it, in the same page of the file, goes on at once.
TEST(JournalSlots, AStoppedWriterHoldsUpOnlyTheRecordItWrites) {
  test::ScratchFolder dir;
  makeTable(dir);
  uint32_t x = 0;
  {
    auto a = WorkArea::open(dir.file("W"), "W", {true, false});
    x = recordAcrossAPage(*a);
  }
  const pid_t writer = startChild([&] {
    Tripwires files;
    auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
    a->goTo(x);
    if (!a->rlock()) return 3;
    files.headerSize = a->table().headerSize();
    files.onWrite = [&files](const File&, uint64_t offset) {
      if (offset >= files.headerSize) ::raise(SIGSTOP);
    };
    a->put("A", Value(std::string("A v2")));
    return 0;
  });
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
  ASSERT_TRUE(WIFSTOPPED(status));
  const auto start = std::chrono::steady_clock::now();
  std::string seen;
  try {
    auto a = WorkArea::open(dir.file("W"), "W", {true, true});
    for (const uint32_t r : {x - 1, x + 1, x - 2}) seen += versions(*a, r) + "|";
    const WorkArea::WalkScope walk(*a);
    for (a->goTo(x - 3); a->recNo() < x; a->skip()) {
      seen += versions(*a, a->recNo()) + "|";
      if (a->recNo() == x - 1) break;
    }
  } catch (const TableError& e) {
    seen += e.what();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  ::kill(writer, SIGKILL);
  endOfChild(writer);
  EXPECT_EQ(seen, "A v1 B v1 C v1|A v1 B v1 C v1|A v1 B v1 C v1|A v1 B v1 C v1|A v1 B v1 C v1|A v1 B v1 C v1|");
  EXPECT_LT(took, std::chrono::seconds(5));
}

}  // namespace
}  // namespace vt::tables
