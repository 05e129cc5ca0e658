// Reads served from a mapping of the file: what another process writes or appends is seen as a
// pread sees it, a file cut short under the mapping reads as a pread would (never a SIGBUS),
// and a file layer that wraps the real files (the tests' faults) still sees every read.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "forwarding_file.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/file.h"
#include "platform/tables/sequential_scan.h"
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
