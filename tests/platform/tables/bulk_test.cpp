// The bulk paths: a read-only pass over a whole table in large reads gives what a work area
// gives record by record, and pack copies in large runs (or not at all when nothing is deleted and
// at least half of the memo file is the records' memos).

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/code_page_mark.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "counting_files.h"
#include "faulty_writes.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;
using vt::tables::testing::dumpTable;
using vt::tables::testing::peerScript;
using vt::tables::testing::run;
using Clock = std::chrono::steady_clock;

namespace {

std::string memoOf(int i) {
  if (i % 7 == 0) return {};
  std::string s = "memo " + std::to_string(i) + " caf\x82 ";  // \x82 is é in code page 437
  s.resize(size_t(40 + (i * 397) % 3000), char('a' + i % 26));
  return s;
}

// The order of a round of saves of records 1..count: record order, each moved by up to `jitter`
// records (each day saved near its date).
std::vector<int> savedInAboutRecordOrder(int count, unsigned seed, int jitter) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> shift(-jitter, jitter);
  std::vector<std::pair<int, int>> keyed;
  for (int i = 1; i <= count; ++i) keyed.emplace_back(i + shift(rng), i);
  std::sort(keyed.begin(), keyed.end());
  std::vector<int> order;
  for (const auto& k : keyed) order.push_back(k.second);
  return order;
}

// A table "S" in `dir` of `count` records whose memos are saved first in record order, then again
// round by round in the orders `rounds` gives, each save going to new blocks as a station's does.
void fillMemosSavedAgain(test::ScratchFolder& dir, int count, const std::function<std::string(int, int)>& textOf,
                         const std::vector<std::vector<int>>& rounds) {
  WorkArea::create(dir.file("S"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("S"), "S", {false, false});
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(textOf(i, 0)));
    }
  }
  auto t = WorkArea::open(dir.file("S"), "S", {true, false});
  for (size_t round = 1; round <= rounds.size(); ++round)
    for (int i : rounds[round - 1]) {
      t->goTo(uint32_t(i));
      ASSERT_TRUE(t->rlock());
      t->put("NOTES", Value(textOf(i, int(round))));
      t->unlock();
    }
}

// The order of a round of saves of records 1..count: any order.
std::vector<int> savedInAnyOrder(int count, unsigned seed) {
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  return order;
}

ino_t inodeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST(Bulk, SequentialScanReadsWhatTheWorkAreaReads) {
  test::ScratchFolder dir;
  for (uint8_t mark : {kCodePageMark437, uint8_t(0x03)}) {
    SCOPED_TRACE(int(mark));
    DbfFile::create(dir.file("S.DBF"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}, {"DAY", 'D', 8, 0}}, mark);
    {
      auto t = WorkArea::open(dir.file("S"), "S", {false, false});
      for (int i = 1; i <= 300; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->put("NAME", Value("N\x82" + std::to_string(i)));
        t->put("NOTES", Value(memoOf(i)));
        t->put("DAY", Value(Date::fromYmd(2024, 1, 1) + i));
        if (i % 5 == 0) t->deleteRecord();
      }
      // Some memos move to the end of the file: the pass meets them out of order.
      for (int i = 3; i <= 300; i += 50) {
        t->goTo(uint32_t(i));
        t->put("NOTES", Value(memoOf(i) + std::string(4000, '+')));
      }
      t->unlock();
    }
    auto t = WorkArea::open(dir.file("S"), "S", {true, true});
    for (size_t run : {size_t(1000), size_t(1) << 20}) {
      SequentialScan scan(t->table(), run);
      uint32_t n = 0;
      while (scan.next()) {
        ++n;
        t->goTo(n);
        ASSERT_EQ(scan.recordNumber(), n);
        EXPECT_EQ(scan.isDeleted(), t->deleted());
        for (int f = 0; f < 3; ++f) EXPECT_EQ(scan.fieldValue(f), t->get(f)) << n << " " << f;
        EXPECT_EQ(std::string(scan.memoText(1)), t->get("NOTES").text());
      }
      EXPECT_EQ(n, 300u);
    }
  }
  // A memo whose length runs past the end of the file is an error, as in a work area.
  std::string fpt = test::ScratchFolder::read(dir.file("S.FPT"));
  fpt.replace(512 + 4, 4, "\x7F\xFF\xFF\x00");
  std::ofstream(dir.file("S.FPT"), std::ios::binary | std::ios::trunc) << fpt;
  auto t = WorkArea::open(dir.file("S"), "S", {true, true});
  SequentialScan scan(t->table());
  ASSERT_TRUE(scan.next());
  try {
    (void)scan.memoBytes(1);
    ADD_FAILURE() << "a memo past the end was read";
  } catch (const TableError& e) {
    EXPECT_EQ(e.code(), TableErrc::CorruptMemo);
  }
}

// A shared table's changed memo goes to new blocks at the end of the file, so after a while of
// use a pass in record order meets the memos in another order. The pass reads them ahead by their
// place in the file: memos in record order in runs of many; memos written again in about record
// order (each day saved near its date, twice) in runs too, about the live memos once, where it read
// one memo a read; memos written again in any order one a read, never a run for each (tens of times
// the file). Some memos are longer than a read of one. The same for a pass through the bulk path
// and for a walk in one go.
TEST(Bulk, APassOverMemosReadsThemAheadByTheirPlaceInTheFile) {
  constexpr int kCount = 2000;
  const auto textOf = [](int i, int round) {
    return std::string(size_t(i % 37 == 0 ? 6000 : 1000), char('a' + (i + round) % 26)) + std::to_string(i);
  };
  const auto savedInOrder = [](unsigned seed, int jitter) { return savedInAboutRecordOrder(kCount, seed, jitter); };
  const std::vector<int> shuffled = savedInAnyOrder(kCount, 11);
  const struct {
    const char* what;
    std::vector<std::vector<int>> rounds;  // the saves after the first, round by round
    int readsAtMost;      // by the pass
    int walkReadsAtMost;  // by the walk, which reads the memos of a stretch in the order they lie
  } cases[] = {
      {"in record order", {}, kCount / 100, kCount / 100},
      {"written again twice in about record order", {savedInOrder(1, 150), savedInOrder(2, 150)}, kCount / 20,
       kCount / 20},
      {"written again in any order", {shuffled}, kCount + kCount / 8, kCount / 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    fillMemosSavedAgain(dir, kCount, textOf, c.rounds);
    const int last = int(c.rounds.size());
    const uint64_t memoFile = std::filesystem::file_size(dir.file("S.FPT"));
    CountingFiles files;
    auto t = WorkArea::open(dir.file("S"), "S", {true, true, &files});
    {
      SequentialScan scan(t->table(), size_t(64) << 10);
      int n = 0;
      while (scan.next()) ASSERT_EQ(std::string(scan.memoText(1)), textOf(++n, last)) << n;
      EXPECT_EQ(n, kCount);
      EXPECT_LT(files.memoBytesRead, 3 * memoFile) << "a pass through the bulk path";
      EXPECT_LE(files.memoReads, c.readsAtMost) << "a pass through the bulk path";
    }
    files.memoBytesRead = 0;
    files.memoReads = 0;
    {
      const WorkArea::WalkScope inOneGo(*t);
      int n = 0;
      for (t->goTop(); !t->eof(); t->skip()) ASSERT_EQ(t->get("NOTES").text(), textOf(++n, last)) << n;
      EXPECT_EQ(n, kCount);
      EXPECT_LT(files.memoBytesRead, 3 * memoFile) << "a walk in one go";
      EXPECT_LE(files.memoReads, c.walkReadsAtMost) << "a walk in one go";
    }
  }
}

// A copy that meets memos damaged for good (the length of one runs past the memo file's end, the
// block of another lies past that end) copies every other record whole and those with the memo
// empty, telling its handler of those records alone: over memos in record order and saved again
// in any order, on a table shared or held whole, read as on a share (each read a system call: a
// walk then reads the memos of a stretch beforehand, in the order they lie). Without a handler the
// copy ends in the error and leaves no copy behind.
TEST(Bulk, ACopyPastAMemoThatCannotBeReadEmptiesThatMemoAlone) {
  constexpr int kCount = 3000;
  constexpr uint32_t kLengthPast = 1234, kBlockPast = 2345;
  const auto textOf = [](int i, int round) {
    return std::string(size_t(300 + i % 500), char('a' + (i + round) % 26)) + std::to_string(i);
  };
  for (const bool anyOrder : {false, true}) {
    test::ScratchFolder dir;
    std::vector<std::vector<int>> rounds;
    if (anyOrder) rounds.push_back(savedInAnyOrder(kCount, 5));
    fillMemosSavedAgain(dir, kCount, textOf, rounds);
    {
      auto t = WorkArea::open(dir.file("S"), "S", {false, false});
      DbfFile& table = t->table();
      std::string record;
      table.readRecord(kLengthPast, record);
      const unsigned char huge[4] = {0x7F, 0xFF, 0xFF, 0xF0};
      table.memo()->file().writeAt(uint64_t(table.memoBlock(record, 1)) * table.memo()->blockSize() + 4, huge, sizeof huge);
      const unsigned char past[4] = {0x00, 0xFF, 0xFF, 0x00};
      table.file().writeAt(table.headerSize() + uint64_t(kBlockPast - 1) * table.recordSize() + table.fields()[1].offset,
                           past, sizeof past);
    }
    for (const bool shared : {true, false}) {
      SCOPED_TRACE(std::string(anyOrder ? "saved again in any order" : "in record order") + (shared ? ", shared" : ", held whole"));
      CountingFiles files;
      auto t = WorkArea::open(dir.file("S"), "S", {shared, true, &files});
      std::vector<uint32_t> told;
      const uint32_t copied =
          t->copyTo(dir.file("C"), WorkArea::RecordTest(), [&](WorkArea& r, int field, const TableError& e) {
            told.push_back(r.recNo());
            EXPECT_EQ(field, 1);
            EXPECT_EQ(e.code(), TableErrc::CorruptMemo);
          });
      EXPECT_EQ(copied, uint32_t(kCount));
      EXPECT_EQ(told, (std::vector<uint32_t>{kLengthPast, kBlockPast}));
      {
        auto c = WorkArea::open(dir.file("C"), "C", {false, true});
        uint32_t n = 0;
        for (c->goTop(); !c->eof(); c->skip()) {
          ++n;
          const bool damaged = n == kLengthPast || n == kBlockPast;
          ASSERT_EQ(c->get("NOTES").text(), damaged ? std::string() : textOf(int(n), anyOrder ? 1 : 0)) << n;
        }
        EXPECT_EQ(n, uint32_t(kCount));
      }
      for (const char* made : {"C.DBF", "C.FPT"}) std::filesystem::remove(dir.file(made));
      EXPECT_THROW(t->copyTo(dir.file("C"), WorkArea::RecordTest()), TableError);
      EXPECT_FALSE(std::filesystem::exists(dir.file("C.DBF")));
    }
  }
}

// Passes of one thread read ahead into buffers that a pass ended or moved on from leaves to the
// next: passes stepped in turn over tables whose memos were saved again near their place (some
// empty, some longer than a read of one) and in any order, one of them ended halfway and another
// begun, each read its own memos whole, and the pass over memos near their place reads them in
// few reads also where records without a memo lie among them.
TEST(Bulk, PassesSteppedInTurnInOneThreadEachReadTheirOwnMemos) {
  constexpr int kCount = 2000;
  const auto textOf = [](int i, int round) {
    if (i % 5 == 0) return std::string();
    return std::string(size_t(i % 37 == 0 ? 9000 : 700 + i % 600), char('a' + (i + round) % 26)) + std::to_string(i);
  };
  const std::vector<int> shuffled = savedInAnyOrder(kCount, 17);
  test::ScratchFolder nearDir, anyDir;
  fillMemosSavedAgain(nearDir, kCount, textOf,
                      {savedInAboutRecordOrder(kCount, 3, 150), savedInAboutRecordOrder(kCount, 4, 150)});
  fillMemosSavedAgain(anyDir, kCount, textOf, {shuffled});
  CountingFiles nearFiles, anyFiles;
  auto nearTable = WorkArea::open(nearDir.file("S"), "N", {true, true, &nearFiles});
  auto anyTable = WorkArea::open(anyDir.file("S"), "A", {true, true, &anyFiles});
  struct Pass {
    std::unique_ptr<SequentialScan> scan;
    int last = 0;  // the round of saves whose texts the table holds
    int n = 0;
    bool step(const std::function<std::string(int, int)>& textOf) {
      if (!scan || !scan->next()) return false;
      ++n;
      EXPECT_EQ(std::string(scan->memoText(1)), textOf(n, last)) << n << " of a pass over round " << last;
      return true;
    }
  };
  const auto over = [](WorkArea& t, int last) { return Pass{std::make_unique<SequentialScan>(t.table(), size_t(64) << 10), last}; };
  Pass first = over(*nearTable, 2), other = over(*anyTable, 1), later;
  for (bool going = true; going;) {
    going = first.step(textOf);
    going = other.step(textOf) || going;
    going = later.step(textOf) || going;
    if (other.n == kCount / 2 && other.scan) {
      other.scan.reset();  // ended halfway
      later = over(*nearTable, 2);
      going = true;
    }
  }
  EXPECT_EQ(first.n, kCount);
  EXPECT_EQ(later.n, kCount);
  // Both passes over the near table together.
  EXPECT_LE(nearFiles.memoReads, 2 * kCount / 20);
}

// A LOCATE continued over hits a few hundred records apart, through memos saved again in about
// record order, goes on with the memos it read ahead: about the live memos are read once, not the
// memos around each hit again. Another station's change between LOCATE and CONTINUE is seen: a
// memo that now holds the text is found, one that no longer does is passed over.
TEST(Bulk, AContinuedLocateReadsTheMemosAboutOnce) {
  constexpr int kCount = 3000, kApart = 150;
  const auto textOf = [](int i, int round) {
    std::string s = std::string(1000, char('a' + (i + round) % 26)) + std::to_string(i);
    if (i % kApart == 7) s += " WANTED";
    return s;
  };
  test::ScratchFolder dir;
  fillMemosSavedAgain(dir, kCount, textOf,
                      {savedInAboutRecordOrder(kCount, 1, 300), savedInAboutRecordOrder(kCount, 2, 300)});
  auto station = WorkArea::open(dir.file("S"), "Station", {true, false});
  uint64_t liveBytes = 0;
  for (int i = 1; i <= kCount; ++i) liveBytes += textOf(i, 2).size() + 8;
  CountingFiles files;
  auto t = WorkArea::open(dir.file("S"), "S", {true, true, &files});
  std::vector<uint32_t> hits;
  for (bool found = t->locate("'WANTED' $ NOTES"); found; found = t->continueLocate()) hits.push_back(t->recNo());
  std::vector<uint32_t> expected;
  for (int i = 7; i <= kCount; i += kApart) expected.push_back(uint32_t(i));
  EXPECT_EQ(hits, expected);
  EXPECT_LT(files.memoBytesRead, liveBytes * 3 / 2) << "the memos around each hit read again";
  // Another station changes two memos beyond the next hit while this one stands on a hit.
  ASSERT_TRUE(t->locate("'WANTED' $ NOTES"));
  ASSERT_EQ(t->recNo(), 7u);
  for (const auto& [record, text] : {std::pair{uint32_t(7 + kApart), std::string("no longer")},
                                     std::pair{uint32_t(100), std::string("now WANTED")}}) {
    station->goTo(record);
    ASSERT_TRUE(station->rlock());
    station->put("NOTES", Value(text));
    station->unlock();
  }
  ASSERT_TRUE(t->continueLocate());
  EXPECT_EQ(t->recNo(), 100u);
  EXPECT_EQ(t->get("NOTES").text(), "now WANTED");
  ASSERT_TRUE(t->continueLocate());
  EXPECT_EQ(t->recNo(), uint32_t(7 + 2 * kApart));
}

// Where every read is a system call, a LOCATE over memos saved again in any order, continued to
// its last hit, reads them at about the cost of reading them in order: a few dozen reads one by
// one, then the rest in the order of the memos in large reads, not a read per memo. Its CONTINUEs
// go on from what that found while the table stands; a change another station makes between two
// CONTINUEs is seen: a memo that now holds the text is found, one that no longer does is passed
// over, and a record deleted is passed over where deleted records are hidden.
TEST(Bulk, ALocateOverMemosSavedAgainInAnyOrderReadsThemInLargeReadsAndSeesChangesMeanwhile) {
  constexpr int kCount = 6000, kApart = 500;
  const auto textOf = [](int i, int round) {
    std::string s = std::string(1000, char('a' + (i + round) % 26)) + std::to_string(i);
    if (i % kApart == 7) s += " WANTED";
    return s;
  };
  const std::vector<int> shuffled = savedInAnyOrder(kCount, 13);
  test::ScratchFolder dir;
  fillMemosSavedAgain(dir, kCount, textOf, {shuffled});
  std::vector<uint32_t> expected;
  for (int i = 7; i <= kCount; i += kApart) expected.push_back(uint32_t(i));
  CountingFiles files;
  auto t = WorkArea::open(dir.file("S"), "S", {true, true, &files});
  t->setDeletedHidden(true);
  files.memoReads = 0;
  std::vector<uint32_t> hits;
  for (bool found = t->locate("'WANTED' $ NOTES"); found; found = t->continueLocate()) hits.push_back(t->recNo());
  EXPECT_EQ(hits, expected);
  EXPECT_LT(files.memoReads, kCount / 10) << "a read per memo";

  auto station = WorkArea::open(dir.file("S"), "Station", {true, false});
  const auto change = [&](uint32_t record, const std::function<void()>& how) {
    station->goTo(record);
    ASSERT_TRUE(station->rlock());
    how();
    station->unlock();
  };
  ASSERT_TRUE(t->locate("'WANTED' $ NOTES"));
  ASSERT_TRUE(t->continueLocate());
  ASSERT_EQ(t->recNo(), uint32_t(7 + kApart));
  change(7 + 2 * kApart, [&] { station->put("NOTES", Value("no longer")); });
  change(1000, [&] { station->put("NOTES", Value("now WANTED")); });
  change(7 + 3 * kApart, [&] { station->deleteRecord(); });
  ASSERT_TRUE(t->continueLocate());
  EXPECT_EQ(t->recNo(), 1000u);
  EXPECT_EQ(t->get("NOTES").text(), "now WANTED");
  ASSERT_TRUE(t->continueLocate());
  EXPECT_EQ(t->recNo(), uint32_t(7 + 4 * kApart));
}

namespace {

// Another program writing record `to`'s memo field with the memo block of record `from`, as it
// may without moving the change stamp a station moves.
void pointMemoAsAnotherProgram(const std::filesystem::path& table, WorkArea& t, uint32_t from, uint32_t to) {
  const FieldInfo& notes = t.field(t.fieldIndex("NOTES"));
  const auto at = [&](uint32_t recno) {
    return std::streamoff(t.table().headerSize() + uint64_t(recno - 1) * t.table().recordSize() + notes.offset);
  };
  std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
  std::string block(size_t(notes.width), '\0');
  f.seekg(at(from));
  f.read(block.data(), std::streamsize(block.size()));
  f.seekp(at(to));
  f.write(block.data(), std::streamsize(block.size()));
  ASSERT_TRUE(f.good());
}

// Waits until what a work area read of a table is older than it is trusted for without a look
// (another program moves no stamp).
void letTheReadsAge() {
  const Clock::time_point until = Clock::now() + KeptRecords::kTrustedFor + std::chrono::milliseconds(100);
  while (Clock::now() < until) std::this_thread::sleep_until(until);
}

}  // namespace

// Where every read is a system call, a LOCATE over memos saved again in any order reads about the
// memos of the records up to its hit, and each CONTINUE, however long after the one before, about
// those of the records it passes: the pass goes on while the table's stamp and count stand. What
// another program wrote meanwhile, moving no stamp, is seen by a CONTINUE made more than a second
// later, in record order and among the records a pass that went on long tested in stretches in the
// order of their memos.
TEST(Bulk, ALocateAndItsContinuesReadAboutTheMemosOfTheRecordsTheyPass) {
  constexpr int kCount = 6000, kApart = 20;
  const auto textOf = [](int i, int) {
    std::string s = std::string(size_t(2000 + (i * 389) % 1000), char('a' + i % 26)) + std::to_string(i);
    if (i % kApart == 8) s += " WANTED";
    return s;
  };
  test::ScratchFolder dir;
  fillMemosSavedAgain(dir, kCount, textOf, {savedInAnyOrder(kCount, 17)});
  const uint64_t memoFile = std::filesystem::file_size(dir.file("S.FPT"));
  const auto memosOf = [&](uint32_t first, uint32_t last) {
    uint64_t bytes = 0;
    for (uint32_t r = first; r <= last; ++r) bytes += textOf(int(r), 1).size() + 8;
    return bytes;
  };
  CountingFiles files;
  auto t = WorkArea::open(dir.file("S"), "S", {true, true, &files});
  ASSERT_TRUE(t->locate("'WANTED' $ NOTES"));
  ASSERT_EQ(t->recNo(), 8u);
  EXPECT_LT(files.memoBytesRead, memoFile / 100) << "the LOCATE read ahead of its hit";
  const auto continueAfterAPause = [&](uint32_t hit, uint32_t passedFrom) {
    letTheReadsAge();
    files.memoBytesRead = 0;
    ASSERT_TRUE(t->continueLocate());
    ASSERT_EQ(t->recNo(), hit);
    EXPECT_LE(files.memoBytesRead, 3 * memosOf(passedFrom, hit)) << "the CONTINUE to " << hit;
  };
  continueAfterAPause(28, 9);
  // Record 40 now names a memo that holds the text, the next hit no longer, as another program
  // wrote them.
  pointMemoAsAnotherProgram(dir.file("S.DBF"), *t, 48, 40);
  pointMemoAsAnotherProgram(dir.file("S.DBF"), *t, 9, 48);
  continueAfterAPause(40, 29);
  ASSERT_TRUE(t->continueLocate());
  EXPECT_EQ(t->recNo(), 68u);
  // Among the records a pass that went on long tested in the order of their memos.
  std::vector<uint32_t> hits{t->recNo()};
  while (t->recNo() < 308 && t->continueLocate()) hits.push_back(t->recNo());
  ASSERT_EQ(hits.back(), 308u);
  pointMemoAsAnotherProgram(dir.file("S.DBF"), *t, 8, 318);
  letTheReadsAge();
  while (t->continueLocate()) hits.push_back(t->recNo());
  std::vector<uint32_t> expected;
  for (uint32_t r = 68; r <= uint32_t(kCount); r += kApart) {
    expected.push_back(r);
    if (r == 308) expected.push_back(318);
  }
  EXPECT_EQ(hits, expected);
}

// Where every read is a system call, a walk in one go over memos saved again in any order reads
// the memos of a stretch of records in the order they lie, in few reads, and not a read per memo
// (records wide enough that the walk's run of records holds few of them, as a client table's);
// a memo another station saves again while the walk goes on is read as saved, the walk's record
// naming its new blocks.
TEST(Bulk, AWalkInOneGoOverMemosSavedAgainInAnyOrderReadsThemInLargeReads) {
  constexpr int kCount = 6000;
  const auto textOf = [](int i, int round) {
    return std::to_string(i) + ":" + std::to_string(round) + std::string(size_t(600 + (i * 131) % 900), char('a' + i % 26));
  };
  test::ScratchFolder dir;
  WorkArea::create(dir.file("W"), {{"NAME", 'C', 250, 0}, {"ADDRESS", 'C', 250, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("W"), "W", {false, false});
    for (int i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(textOf(i, 0)));
    }
    for (int i : savedInAnyOrder(kCount, 5)) {
      t->goTo(uint32_t(i));
      t->put("NOTES", Value(textOf(i, 1)));
    }
  }
  auto station = WorkArea::open(dir.file("W"), "Station", {true, false});
  CountingFiles files;
  auto t = WorkArea::open(dir.file("W"), "W", {true, true, &files});
  const WorkArea::WalkScope inOneGo(*t);
  int n = 0;
  for (t->goTop(); !t->eof(); t->skip()) {
    ++n;
    if (n == 1000)
      for (const uint32_t r : {1500u, 2500u}) {
        station->goTo(r);
        ASSERT_TRUE(station->rlock());
        station->put("NOTES", Value(textOf(int(r), 2)));
        station->unlock();
      }
    ASSERT_EQ(t->get("NOTES").text(), textOf(n, n > 1000 && (n == 1500 || n == 2500) ? 2 : 1)) << n;
  }
  EXPECT_EQ(n, kCount);
  EXPECT_LT(files.memoReads, kCount / 20) << "a read per memo";
}

TEST(Bulk, PackCopiesInRunsAndLeavesAnUndeletedTableAlone) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("P"), {{"ID", 'N', 6, 0}, {"NAME", 'C', 12, 0}, {"NOTES", 'M', 4, 0}});
  constexpr int kCount = 4500;  // memos of about 4.6 MB: more than one run of writes
  const std::string memo(1000, 'm');
  {
    auto t = WorkArea::open(dir.file("P"), "P", {false, false});
    for (int i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("ID", Value(i));
      t->put("NAME", Value("NAME" + std::to_string(kCount - i)));
      t->put("NOTES", Value(std::to_string(i) + memo));
      if (i % 3 == 0) t->deleteRecord();
    }
    t->unlock();
    indexOn(*t, {{"ID", "ID", "", false}, {"NAME", "Upper(NAME)", "!Deleted()", false}});
  }
  auto t = WorkArea::open(dir.file("P"), "P", {false, false});
  t->pack();
  const uint32_t kept = kCount - kCount / 3;
  ASSERT_EQ(t->recCount(), kept);
  uint32_t n = 0;
  for (t->goTop(); !t->eof(); t->skip()) {
    const int id = int(t->get("ID").number());
    EXPECT_NE(id % 3, 0);
    EXPECT_EQ(t->get("NOTES").text(), std::to_string(id) + memo);
    ++n;
  }
  EXPECT_EQ(n, kept);
  for (size_t o = 1; o <= t->orderCount(); ++o) dynamic_cast<ExpressionOrder&>(*t->order(o)).check();
  // The memos lie one after another from the first free block: nothing unused in between.
  uint64_t blocks = 0;
  for (int i = 1; i <= kCount; ++i)
    if (i % 3 != 0) blocks += (8 + std::to_string(i).size() + memo.size() + 63) / 64;
  EXPECT_EQ(std::filesystem::file_size(dir.file("P.FPT")), 512 + blocks * 64);

  // Nothing deleted: the files stay as they are, not copied.
  const ino_t table = inodeOf(dir.file("P.DBF")), memoFile = inodeOf(dir.file("P.FPT"));
  const std::string before = test::ScratchFolder::read(dir.file("P.FPT"));
  t->pack();
  EXPECT_EQ(inodeOf(dir.file("P.DBF")), table);
  EXPECT_EQ(inodeOf(dir.file("P.FPT")), memoFile);
  EXPECT_EQ(test::ScratchFolder::read(dir.file("P.FPT")), before);
  EXPECT_EQ(t->recCount(), kept);
  for (size_t o = 1; o <= t->orderCount(); ++o) dynamic_cast<ExpressionOrder&>(*t->order(o)).check();
}

// A shared table's changed memo goes to new blocks at the end of the file and leaves the old ones
// behind. A pack with no record to remove writes the memo file anew all the same, in the table's
// own memo layout: the live memos alone, one after another in record order, each whole, and
// another dBase reader reads the table as before.
TEST(Bulk, APackWithNothingDeletedLeavesTheMemoFileHoldingTheLiveMemosAlone) {
  struct Case {
    const char* what;
    const char* pythonType;  // the table made by python3-dbf in this layout; ours when null
    const char* memoFile;
    uint32_t blockSize;
    uint32_t firstBlock;
    uint32_t memoHeader;  // bytes a memo takes besides its text
  };
  const Case cases[] = {
      {"our own tables", nullptr, "T.FPT", 64, 8, 8},
      {"FoxPro 2, blocks of 128", "fp", "T.FPT", 128, 4, 8},
      {"dBase III", "db3", "T.DBT", 512, 1, 2},
  };
  constexpr int kRecords = 150;
  const auto textOf = [](int record, int round, size_t length) {
    std::string s = "r" + std::to_string(record) + " v" + std::to_string(round) + " ";
    s.resize(length, char('a' + (record + round) % 26));
    return s;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    if (c.pythonType) {
      int status = 0;
      const std::string out = run("/usr/bin/python3 -c \"import dbf, sys; t = dbf.Table(sys.argv[1], "
                                  "'name C(10); notes M; more M', dbf_type=sys.argv[2]); t.open(dbf.READ_WRITE); "
                                  "t.close()\" " + dir.file("T.DBF").string() + " " + c.pythonType + " 2>&1",
                                  &status);
      ASSERT_EQ(status, 0) << out;
    } else {
      WorkArea::create(dir.file("T"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}, {"MORE", 'M', 4, 0}});
    }
    // Each record's texts as last written; the lengths change by turns: equal, shorter, longer.
    std::vector<std::array<std::string, 2>> texts(kRecords + 1);
    {
      auto t = WorkArea::open(dir.file("T"), "T", {false, false});
      for (int i = 1; i <= kRecords; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->put("NAME", Value("N" + std::to_string(i)));
        texts[i] = {textOf(i, 0, size_t(200 + i * 37 % 1500)), i % 4 == 0 ? std::string() : textOf(i, 0, 90)};
        t->put("NOTES", Value(texts[i][0]));
        t->put("MORE", Value(texts[i][1]));
      }
    }
    {
      auto t = WorkArea::open(dir.file("T"), "T", {true, false});
      std::mt19937 rng(5);
      for (int round = 1; round <= 9; ++round) {
        std::vector<int> order(kRecords);
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), rng);
        for (int i : order) {
          const size_t was = texts[i][0].size();
          const size_t length = round % 3 == 1 ? was : round % 3 == 2 ? std::max<size_t>(20, was / 3) : was * 3 % 4000 + 30;
          texts[i][0] = textOf(i, round, length);
          t->goTo(uint32_t(i));
          ASSERT_TRUE(t->rlock());
          t->put("NOTES", Value(texts[i][0]));
          if (i % 5 == round % 5) {
            texts[i][1] = texts[i][1].empty() ? textOf(i, round, 300) : std::string();
            t->put("MORE", Value(texts[i][1]));
          }
          t->unlock();
        }
      }
    }
    uint64_t liveBlocks = 0;
    for (int i = 1; i <= kRecords; ++i)
      for (const std::string& text : texts[i])
        if (!text.empty()) liveBlocks += (text.size() + c.memoHeader + c.blockSize - 1) / c.blockSize;
    const uint64_t bound = uint64_t(c.firstBlock + liveBlocks) * c.blockSize + 4096;
    ASSERT_GT(std::filesystem::file_size(dir.file(c.memoFile)), 3 * bound) << "the rewrites left blocks behind";
    {
      auto t = WorkArea::open(dir.file("T"), "T", {false, false});
      t->pack();
      EXPECT_EQ(t->recCount(), uint32_t(kRecords));
    }
    const std::string memoFile = test::ScratchFolder::read(dir.file(c.memoFile));
    EXPECT_LE(memoFile.size(), bound);
    EXPECT_EQ(memoFile.size() % c.blockSize, 0u);
    if (c.blockSize != 512) {
      EXPECT_EQ((uint8_t(memoFile[6]) << 8) | uint8_t(memoFile[7]), int(c.blockSize)) << "the block size kept";
    }
    auto t = WorkArea::open(dir.file("T"), "T", {true, true});
    SequentialScan scan(t->table());
    uint32_t last = 0;
    int n = 0;
    while (scan.next()) {
      ++n;
      for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(std::string(scan.memoText(1 + f)), texts[n][f]) << n << " " << f;
        const uint32_t block = t->table().memoBlock(scan.record(), 1 + f);
        if (block == 0) continue;
        EXPECT_GT(block, last) << "the memos in record order";
        last = block;
      }
    }
    EXPECT_EQ(n, kRecords);
    int status = 0;
    const std::string peer = run("/usr/bin/python3 " + peerScript() + " dump " + dir.file("T.DBF").string() + " 2>&1", &status);
    ASSERT_EQ(status, 0) << peer;
    EXPECT_EQ(peer, dumpTable(dir.file("T")));
  }
}

// A memo file mostly in use is not worth the copy: after a fifth of the memos were changed by a
// station, in a shuffled order, a pack with nothing deleted leaves the memo file and every record
// as they were (the indexes rebuilt), and the memos read as before.
// Where every read is a system call, a pack over memos saved again in any order (which reads them
// beforehand in the order they lie in the file) reads them in large reads, not one a read; every
// record kept keeps its own memo (some have none), and the memo file then holds them in record
// order.
TEST(Bulk, APackOverMemosSavedAgainInAnyOrderReadsThemInLargeReads) {
  constexpr int kCount = 6000;
  const auto textOf = [](int i, int round) {
    if (i % 11 == 0) return std::string();
    return std::string(size_t(700 + i * 37 % 700), char('a' + (i + round) % 26)) + std::to_string(i);
  };
  const std::vector<int> shuffled = savedInAnyOrder(kCount, 29);
  test::ScratchFolder dir;
  fillMemosSavedAgain(dir, kCount, textOf, {shuffled});
  CountingFiles files;
  auto t = WorkArea::open(dir.file("S"), "S", {false, false, &files});
  for (int i = 7; i <= kCount; i += 7) {
    t->goTo(uint32_t(i));
    t->deleteRecord();
  }
  files.memoReads = 0;
  t->pack();
  EXPECT_LT(files.memoReads, kCount / 20) << "a read per memo";
  ASSERT_EQ(t->recCount(), uint32_t(kCount - kCount / 7));
  uint32_t n = 0;
  for (int i = 1; i <= kCount; ++i) {
    if (i % 7 == 0) continue;
    t->goTo(++n);
    ASSERT_EQ(t->get("NOTES").text(), textOf(i, 1)) << i;
  }
  SequentialScan scan(t->table());
  uint32_t last = 0;
  while (scan.next())
    if (const uint32_t block = t->table().memoBlock(scan.record(), 1); block != 0) {
      EXPECT_GT(block, last) << "record " << scan.recordNumber();
      last = block;
    }
}

// The same pack with each call on the files failing in turn (an open, a read of the memos read
// beforehand, a write, a rename): the table is left as it was, or packed whole, and no scratch
// copy is left beside it.
TEST(Bulk, APackOverMemosSavedAgainInAnyOrderWithAnyCallFailingLeavesTheTableAsItWasOrPacked) {
  constexpr int kCount = 60;
  const auto textOf = [](int i, int round) {
    if (i % 11 == 0) return std::string();
    return std::string(size_t(100 + i * 37 % 900), char('a' + (i + round) % 26)) + std::to_string(i);
  };
  const std::vector<int> shuffled = savedInAnyOrder(kCount, 31);
  for (int at = 1;; ++at) {
    SCOPED_TRACE("call " + std::to_string(at) + " fails");
    test::ScratchFolder dir;
    fillMemosSavedAgain(dir, kCount, textOf, {shuffled});
    {
      auto t = WorkArea::open(dir.file("S"), "S", {false, false});
      for (int i = 7; i <= kCount; i += 7) {
        t->goTo(uint32_t(i));
        t->deleteRecord();
      }
    }
    FaultyWrites files(FaultyWrites::Fault::Fail, at, FaultyWrites::Counted::AllFiles, FaultyWrites::kEveryCall);
    try {
      auto t = WorkArea::open(dir.file("S"), "S", {false, false, &files});
      t->pack();
    } catch (const TableError&) {
      EXPECT_TRUE(files.met()) << "a failure without the fault";
    }
    auto t = WorkArea::open(dir.file("S"), "S", {true, true});
    const bool packed = t->recCount() == uint32_t(kCount - kCount / 7);
    ASSERT_TRUE(packed || t->recCount() == uint32_t(kCount)) << t->recCount();
    uint32_t n = 0;
    for (int i = 1; i <= kCount; ++i) {
      if (packed && i % 7 == 0) continue;
      t->goTo(++n);
      ASSERT_EQ(t->get("NOTES").text(), textOf(i, 1)) << i;
      EXPECT_EQ(t->deleted(), !packed && i % 7 == 0) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("S.$pk.DBF")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("S.$pk.FPT")));
    if (!files.met()) {
      EXPECT_TRUE(packed);
      break;
    }
    ASSERT_LT(at, 2000) << "the pack never runs through";
  }
}

TEST(Bulk, APackWithNothingDeletedLeavesAMemoFileMostlyInUseAsItIs) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  constexpr int kRecords = 150;
  std::vector<std::string> texts(kRecords + 1);
  {
    auto t = WorkArea::open(dir.file("T"), "T", {false, false});
    indexOn(*t, "NAME", "NAME");
    for (int i = 1; i <= kRecords; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NAME", Value("N" + std::to_string(i)));
      texts[i] = std::string(size_t(300 + i * 37 % 700), char('a' + i % 26));
      t->put("NOTES", Value(texts[i]));
    }
  }
  {
    auto t = WorkArea::open(dir.file("T"), "T", {true, false});
    std::vector<int> order(kRecords);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (int k = 0; k < kRecords / 5; ++k) {
      const int i = order[size_t(k)];
      texts[i] = "changed " + texts[i];
      t->goTo(uint32_t(i));
      ASSERT_TRUE(t->rlock());
      t->put("NOTES", Value(texts[i]));
      t->unlock();
    }
  }
  const std::string memoBefore = test::ScratchFolder::read(dir.file("T.FPT"));
  const std::string tableBefore = test::ScratchFolder::read(dir.file("T.DBF"));
  {
    auto t = WorkArea::open(dir.file("T"), "T", {false, false});
    ASSERT_TRUE(openStructuralIndex(*t));
    t->pack();
    EXPECT_EQ(t->recCount(), uint32_t(kRecords));
    t->setOrder("NAME");
    ASSERT_TRUE(t->seek(Value("N42")));
    EXPECT_EQ(t->get("NOTES").text(), texts[42]);
  }
  EXPECT_TRUE(test::ScratchFolder::read(dir.file("T.FPT")) == memoBefore) << "the memo file was written anew";
  const std::string tableAfter = test::ScratchFolder::read(dir.file("T.DBF"));
  ASSERT_EQ(tableAfter.size(), tableBefore.size());
  EXPECT_TRUE(tableAfter.substr(32) == tableBefore.substr(32)) << "the records were copied";
  auto t = WorkArea::open(dir.file("T"), "T", {true, true});
  for (int i = 1; i <= kRecords; ++i) {
    t->goTo(uint32_t(i));
    EXPECT_EQ(t->get("NOTES").text(), texts[i]) << i;
  }
}

// A station reads memos by LOCATE, a walk in one go and passes over the table (copies, and views
// of the mapping where the file has one) while another station saves them again without a pause,
// each save to new blocks at the end of the file: every memo read is whole, one save of its own
// record, whether it came from the mapping or from runs of reads.
TEST(Bulk, MemosReadBesideAStationSavingThemAgainAreEachOneWholeSaveOfTheirRecord) {
  constexpr int kCount = 400;
  // Record i as save v wrote it: a tag naming both at each end, its length changing with the save.
  const auto tagOf = [](int i, int v) { return "<" + PadL(std::to_string(i), 6) + ":" + PadL(std::to_string(v), 8) + ">"; };
  const auto textOf = [&](int i, int v) {
    std::string s = tagOf(i, v);
    s.resize(size_t(300 + (i * 131 + v * 977) % 2500), char('a' + (i + v) % 26));
    return s + tagOf(i, v);
  };
  constexpr size_t kTag = 17;
  const auto fault = [&](uint32_t recno, std::string_view text) -> std::string {
    if (text.size() >= 2 * kTag && text.substr(0, kTag) == text.substr(text.size() - kTag) &&
        text.substr(1, 6) == PadL(std::to_string(recno), 6))
      return {};
    return "record " + std::to_string(recno) + ": " + std::string(text.substr(0, 40)) + "..." +
           std::string(text.substr(text.size() > 20 ? text.size() - 20 : 0));
  };
  test::ScratchFolder dir;
  WorkArea::create(dir.file("S"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("S"), "S", {false, false});
    for (int i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(textOf(i, 0)));
    }
  }
  // The saving station goes on until the reader has read enough, however slowly a loaded machine
  // lets both run; it counts its saves.
  void* shared = ::mmap(nullptr, 2 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* stop = new (shared) std::atomic<int>(0);
  auto* saves = new (static_cast<std::atomic<int>*>(shared) + 1) std::atomic<int>(0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int status = 1;
    try {
      auto t = WorkArea::open(dir.file("S"), "Station", {true, false});
      std::mt19937 rng(3);
      for (int v = 1; stop->load() == 0; ++v) {
        const int i = 1 + int(rng() % kCount);
        t->goTo(uint32_t(i));
        if (!t->rlock()) continue;
        t->put("NOTES", Value(textOf(i, v)));
        t->unlock();
        saves->fetch_add(1);
      }
      status = 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "saving station: %s\n", e.what());
    }
    ::_exit(status);
  }
  long memos = 0, faults = 0;
  std::string firstFault;
  const auto check = [&](uint32_t recno, std::string_view text) {
    ++memos;
    if (std::string f = fault(recno, text); !f.empty()) {
      if (faults++ == 0) firstFault = f;
    }
  };
  auto t = WorkArea::open(dir.file("S"), "S", {true, true});
  const Expression notWhole =
      Expression::parse("SubStr(NOTES, 2, 6) != Str(RecNo(), 6) .OR. Left(NOTES, 17) != Right(NOTES, 17)");
  const Clock::time_point least = Clock::now() + std::chrono::milliseconds(2500);
  const Clock::time_point most = least + std::chrono::seconds(60);
  int rounds = 0;
  while ((Clock::now() < least || rounds < 6 || saves->load() < 200) && Clock::now() < most) {
    ++rounds;
    if (t->locate(notWhole)) check(t->recNo(), t->get("NOTES").text());
    {
      const WorkArea::WalkScope inOneGo(*t);
      for (t->goTop(); !t->eof(); t->skip()) check(t->recNo(), t->get("NOTES").text());
    }
    for (const bool views : {false, true}) {
      SequentialScan scan(t->table(), size_t(64) << 10, views);
      std::vector<std::pair<uint32_t, std::string>> seen;
      while (scan.next()) {
        seen.emplace_back(scan.recordNumber(), scan.memoText(1));
        check(scan.recordNumber(), scan.fieldValue(1).text());
      }
      if (!scan.intact()) continue;  // the memo file shrank meanwhile: no station here does that
      for (const auto& [recno, text] : seen) check(recno, text);
    }
  }
  stop->store(1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  const int saved = saves->load();
  ::munmap(shared, 2 * sizeof(std::atomic<int>));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(saved, 200);
  EXPECT_EQ(faults, 0) << "of " << memos << " memos read in " << rounds << " rounds; first: " << firstFault;
}
