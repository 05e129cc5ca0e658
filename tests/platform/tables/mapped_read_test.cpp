// Reads served from a mapping of the file: what another process writes or appends is seen as a
// pread sees it, a file cut short under the mapping reads as a pread would (never a SIGBUS),
// and a file layer that wraps the real files (the tests' faults) still sees every read.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting_files.h"
#include "forwarding_file.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "test_support.h"

using namespace vt;
using namespace vt::tables;

namespace {

// A scratch folder whose files this process reads through mappings: the temporary folder when its
// file system maps, otherwise one in /dev/shm (a container's temporary folder may sit on a file
// system whose reads stay preads). Null when neither maps.
std::unique_ptr<test::ScratchFolder> mappedScratch() {
  for (const std::filesystem::path& parent : {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/shm")}) {
    if (!std::filesystem::is_directory(parent)) continue;
    auto dir = std::make_unique<test::ScratchFolder>(parent);
    const auto probe = dir->file("probe.bin");
    createFile(probe)->writeAt(0, "probe", 5);
    auto reader = openFile(probe, FileAccess::ReadOnly);
    const MappedBytes bytes = reader->mapped(0, 5);
    if (test::mappedHere(probe)) return dir;
  }
  return nullptr;
}

std::string pattern(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + char(i % 23));
  return s;
}

// Runs `body` in a child process and waits for it; true when it ran through.
template <class F>
bool inAnotherProcess(F&& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 0;
    try {
      body();
    } catch (...) {
      rc = 1;
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The kilobytes of the process's mappings of the file that are in its page tables: the pages
// touched through them.
long touchedKilobytes(const std::filesystem::path& path) {
  std::ifstream smaps("/proc/self/smaps");
  long kilobytes = 0;
  bool ours = false;
  std::string mapped = " ";  // a mapping's line ends with a blank and the file's path
  mapped += path.string();
  for (std::string line; std::getline(smaps, line);) {
    const std::string first = line.substr(0, line.find(' '));
    if (first.empty() || first.back() != ':') ours = line.ends_with(mapped);
    else if (ours && first == "Rss:") kilobytes += std::stol(line.substr(first.size()));
  }
  return kilobytes;
}

std::string readAll(File& f, uint64_t at, size_t n) {
  std::string out(n, '\0');
  out.resize(f.readAt(at, out.data(), n));
  return out;
}

}  // namespace

TEST(MappedReads, WritesAndAppendsOfAnotherProcessAreSeenAtOnce) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  const test::ScratchFolder& dir = *scratch;
  const auto path = dir.file("data.bin");
  createFile(path)->writeAt(0, pattern(65536, 'a').data(), 65536);
  auto reader = openFile(path, FileAccess::ReadOnly);
  const MappedBytes before = reader->mapped(0, 65536);
  ASSERT_TRUE(test::mappedHere(path));
  ASSERT_EQ(before.bytes(), pattern(65536, 'a'));
  ASSERT_EQ(readAll(*reader, 0, 65536), pattern(65536, 'a'));

  // A write in place, an append just past the end and one far past the mapping's room.
  const std::string far = pattern(1000, 'A');
  ASSERT_TRUE(inAnotherProcess([&] {
    auto writer = openFile(path, FileAccess::ReadWrite);
    writer->writeAt(100, "CHANGED", 7);
    writer->writeAt(65536, "APPENDED", 8);
    writer->writeAt(uint64_t(40) << 20, far.data(), far.size());
  }));
  EXPECT_EQ(readAll(*reader, 98, 11), pattern(65536, 'a').substr(98, 2) + "CHANGED" + pattern(65536, 'a').substr(107, 2));
  EXPECT_EQ(before.bytes().substr(100, 7), "CHANGED");
  EXPECT_TRUE(before.intact());
  EXPECT_EQ(readAll(*reader, 65530, 20), pattern(65536, 'a').substr(65530) + "APPENDED" + std::string(6, '\0'));
  EXPECT_EQ(readAll(*reader, (uint64_t(40) << 20) - 2, 2000), std::string(2, '\0') + far);
  EXPECT_EQ(readAll(*reader, (uint64_t(40) << 20) + 1000, 10), "");
  EXPECT_EQ(reader->mapped((uint64_t(40) << 20), 5000).bytes(), far);
}

// An open reads a few headers and index nodes: a handle holds its file's mapping from the open, but
// its first reads are preads, which leave the mapping's pages untouched; it reads from the mapping
// once it reads on. A handle of a file this process had mapped already reads from the mapping at
// once.
TEST(MappedReads, AHandleReadsFromTheMappingOnlyOnceItReadsOn) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  const auto path = scratch->file("data.bin");
  const std::string bytes = pattern(8 << 20, 'a');
  createFile(path)->writeAt(0, bytes.data(), bytes.size());
  auto reader = openFile(path, FileAccess::ReadOnly);
  ASSERT_TRUE(test::mappedHere(path));
  for (int i = 0; i < kPreadsBeforeMapping; ++i)
    ASSERT_EQ(readAll(*reader, uint64_t(i) * 4099, 512), bytes.substr(size_t(i) * 4099, 512));
  EXPECT_EQ(touchedKilobytes(path), 0);
  EXPECT_EQ(readAll(*reader, 1000000, 100000), bytes.substr(1000000, 100000));
  const long touched = touchedKilobytes(path);
  EXPECT_GT(touched, 0);

  // A second handle's first read, far from what the first one touched, comes from the mapping;
  // a write of another process in place shows in it at once.
  auto second = openFile(path, FileAccess::ReadOnly);
  ASSERT_TRUE(inAnotherProcess([&] { openFile(path, FileAccess::ReadWrite)->writeAt(6000000, "CHANGED", 7); }));
  EXPECT_EQ(readAll(*second, 5999998, 11), bytes.substr(5999998, 2) + "CHANGED" + bytes.substr(6000007, 2));
  EXPECT_GT(touchedKilobytes(path), touched);
}

TEST(MappedReads, AFileCutShortUnderTheMappingReadsAsAPreadWouldAndNeverFaults) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  const test::ScratchFolder& dir = *scratch;
  const auto path = dir.file("data.bin");
  createFile(path)->writeAt(0, pattern(40000, 'a').data(), 40000);
  auto reader = openFile(path, FileAccess::ReadOnly);
  const MappedBytes held = reader->mapped(0, 40000);
  ASSERT_EQ(held.bytes().size(), 40000u);
  ASSERT_TRUE(held.intact());

  // Another process cuts the file to one page and a half.
  ASSERT_TRUE(inAnotherProcess([&] { openFile(path, FileAccess::ReadWrite)->truncate(6000); }));
  // A page the file no longer reaches reads as zeros from the held bytes, which then say so...
  EXPECT_EQ(held.bytes()[20000], '\0');
  EXPECT_FALSE(held.intact());
  // ... and reads through the file give what pread gives.
  EXPECT_EQ(readAll(*reader, 20000, 100), "");
  EXPECT_EQ(readAll(*reader, 5990, 100), pattern(40000, 'a').substr(5990, 10));
  EXPECT_EQ(reader->mapped(0, 40000).bytes(), pattern(40000, 'a').substr(0, 6000));

  // Written again past the cut, the file reads whole again.
  ASSERT_TRUE(inAnotherProcess([&] { openFile(path, FileAccess::ReadWrite)->writeAt(6000, "NEW", 3); }));
  EXPECT_EQ(readAll(*reader, 5998, 100), pattern(40000, 'a').substr(5998, 2) + "NEW");
  const MappedBytes again = reader->mapped(5998, 100);
  EXPECT_EQ(again.bytes(), pattern(40000, 'a').substr(5998, 2) + "NEW");
  EXPECT_TRUE(again.intact());

  // This handle's own truncation (a zap) while the bytes are held.
  auto own = openFile(path, FileAccess::ReadWrite);
  const MappedBytes whole = own->mapped(0, 6003);
  own->truncate(0);
  EXPECT_EQ(readAll(*own, 0, 10), "");
  EXPECT_EQ(whole.bytes()[5000], '\0');
  EXPECT_FALSE(whole.intact());
}

TEST(MappedReads, ATablesMemosReadInPlaceMatchTheirReadsAndAWrappedFileKeepsItsReads) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  const test::ScratchFolder& dir = *scratch;
  WorkArea::create(dir.file("T"), {{"ID", 'N', 6, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("T"));
    for (int i = 1; i <= 300; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("ID", Value(i));
      t->put("NOTES", Value(pattern(size_t(i) * 37 % 3000, char('a' + i % 20))));
    }
  }
  // Reads counted by a file layer around the real files.
  struct Counting final : FileOpener {
    int reads = 0;  // of the memo file
    struct CountingFile final : test::ForwardingFile {
      CountingFile(std::unique_ptr<File> f, int& n) : ForwardingFile(std::move(f)), n_(n) {}
      size_t readAt(uint64_t o, void* b, size_t n) override {
        if (path().extension() != ".dbf") ++n_;
        return inner().readAt(o, b, n);
      }
      int& n_;
    };
    std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
      return std::make_unique<CountingFile>(openFile(p, a), reads);
    }
    std::unique_ptr<File> create(const std::filesystem::path& p) override {
      return std::make_unique<CountingFile>(createFile(p), reads);
    }
  };
  Counting counting;
  auto real = DbfFile::open(dir.file("T.dbf"), {true, true});
  auto wrapped = DbfFile::open(dir.file("T.dbf"), {true, true}, counting);
  SequentialScan inPlace(*real, size_t(1) << 20, true);
  SequentialScan wrappedInPlace(*wrapped, size_t(1) << 20, true);
  for (int i = 1; i <= 300; ++i) {
    ASSERT_TRUE(inPlace.next());
    ASSERT_TRUE(wrappedInPlace.next());
    const std::string expected = pattern(size_t(i) * 37 % 3000, char('a' + i % 20));
    EXPECT_EQ(inPlace.memoText(1), expected);
    EXPECT_EQ(wrappedInPlace.memoText(1), expected);
  }
  EXPECT_TRUE(inPlace.intact());
  EXPECT_TRUE(wrappedInPlace.intact());
  // The wrapped memo file was read through the wrapper: its reads are where faults are injected.
  EXPECT_GT(counting.reads, 1);
}

namespace {

// A table "S" in `dir` of `count` records whose memos were each saved once more by a station, in a
// shuffled order, so that the memos of records next to each other lie anywhere in the file.
void makeMemosSavedAgainInAnyOrder(const test::ScratchFolder& dir, int count, const std::function<std::string(int)>& textOf) {
  WorkArea::create(dir.file("S"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(dir.file("S"), "S", {false, false});
    for (int i = 1; i <= count; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(std::string(500, '-')));
    }
  }
  std::vector<int> order(size_t(count), 0);
  for (int i = 0; i < count; ++i) order[size_t(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  auto t = WorkArea::open(dir.file("S"), "S", {true, false});
  for (const int i : order) {
    t->goTo(uint32_t(i));
    ASSERT_TRUE(t->rlock());
    t->put("NOTES", Value(textOf(i)));
    t->unlock();
  }
}

}  // namespace

// Where the memo file is mapped, LOCATE, its CONTINUE, a walk in one go and a pass over the
// table take every memo from the mapping wherever it lies, none with a read of the file (the
// reads of a memo a hit is read again with aside), and give what a read of each gives.
TEST(MappedReads, LocateAWalkInOneGoAndAPassTakeTheMemosFromTheMappingWhereverTheyLie) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  constexpr int kCount = 600;
  const auto textOf = [](int i) {
    return pattern(size_t(200 + i * 37 % 2000), char('a' + i % 20)) + (i % 250 == 9 ? " WANTED" : "");
  };
  makeMemosSavedAgainInAnyOrder(*scratch, kCount, textOf);
  CountingFiles files;
  files.inPlace = true;
  files.mapsInPlace = true;
  auto t = WorkArea::open(scratch->file("S"), "S", {true, true, &files});
  files.memoReads = 0;
  EXPECT_FALSE(t->locate(Expression::parse("'NOWHERE' $ NOTES")));
  EXPECT_EQ(files.memoReads, 0) << "LOCATE";

  std::vector<uint32_t> hits;
  for (bool found = t->locate(Expression::parse("'WANTED' $ NOTES")); found; found = t->continueLocate())
    hits.push_back(t->recNo());
  EXPECT_EQ(hits, (std::vector<uint32_t>{9, 259, 509}));
  EXPECT_LE(files.memoReads, 4 * int(hits.size())) << "LOCATE and CONTINUE";

  files.memoReads = 0;
  {
    const WorkArea::WalkScope inOneGo(*t);
    int n = 0;
    for (t->goTop(); !t->eof(); t->skip()) ASSERT_EQ(t->get("NOTES").text(), textOf(++n)) << n;
    EXPECT_EQ(n, kCount);
  }
  EXPECT_LE(files.memoReads, 2) << "a walk in one go (the record it begins on is read as any record is)";

  files.memoReads = 0;
  SequentialScan scan(t->table());
  for (int n = 1; n <= kCount; ++n) {
    ASSERT_TRUE(scan.next());
    ASSERT_EQ(scan.memoText(1), textOf(n)) << n;
    ASSERT_EQ(scan.fieldValue(1).text(), textOf(n)) << n;
  }
  EXPECT_EQ(files.memoReads, 0) << "a pass";
}

// A memo file another program cuts short (at a page) under a walk in one go and a pass that read
// its memos from the mapping: a memo past the cut is never taken for an empty one or one ending
// in zeros (what the mapping then shows there); it is refused as damaged, as a read of the file
// refuses it, and the memos before the cut read as they are.
TEST(MappedReads, AMemoPastWhereAnotherProgramCutTheMemoFileUnderAWalkIsRefusedNotEmpty) {
  const auto scratch = mappedScratch();
  if (!scratch) GTEST_SKIP() << "no file system here maps its files";
  constexpr int kCount = 400;
  const auto textOf = [](int i) { return pattern(3000, char('a' + i % 20)); };
  WorkArea::create(scratch->file("S"), {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 4, 0}});
  {
    auto t = WorkArea::open(scratch->file("S"), "S", {false, false});
    for (int i = 1; i <= kCount; ++i) {
      ASSERT_TRUE(t->appendBlank());
      t->put("NOTES", Value(textOf(i)));
    }
  }
  const uint64_t cut = std::filesystem::file_size(scratch->file("S.FPT")) / 2 / 4096 * 4096;
  const auto cutShort = [&] {
    ASSERT_TRUE(inAnotherProcess([&] { openFile(scratch->file("S.FPT"), FileAccess::ReadWrite)->truncate(cut); }));
  };
  const auto putBack = [&] {
    auto t = WorkArea::open(scratch->file("S"), "W", {false, false});
    for (int i = 1; i <= kCount; ++i) {
      t->goTo(uint32_t(i));
      t->put("NOTES", Value(textOf(i)));
    }
  };
  const auto expectWholeOrRefused = [&](int n, const std::function<std::string()>& read, int& refused) {
    try {
      EXPECT_EQ(read(), textOf(n)) << n;
    } catch (const TableError& e) {
      EXPECT_EQ(e.code(), TableErrc::CorruptMemo) << n;
      ++refused;
    }
  };
  {
    auto t = WorkArea::open(scratch->file("S"), "S", {true, true});
    const WorkArea::WalkScope inOneGo(*t);
    int n = 0, refused = 0;
    for (t->goTop(); !t->eof(); t->skip()) {
      if (++n == kCount / 4) cutShort();
      expectWholeOrRefused(n, [&] { return t->get("NOTES").text(); }, refused);
    }
    EXPECT_GT(refused, kCount / 4) << "a walk in one go";
  }
  putBack();
  for (const bool copies : {true, false}) {
    SCOPED_TRACE(copies ? "a pass's copies" : "a pass's values");
    int refused = 0;
    {
      auto t = WorkArea::open(scratch->file("S"), "S", {true, true});
      SequentialScan scan(t->table());
      for (int n = 1; scan.next(); ++n) {
        if (n == kCount / 4) cutShort();
        expectWholeOrRefused(
            n, [&] { return copies ? std::string(scan.memoText(1)) : scan.fieldValue(1).text(); }, refused);
      }
    }
    EXPECT_GT(refused, kCount / 4);
    putBack();
  }
}
