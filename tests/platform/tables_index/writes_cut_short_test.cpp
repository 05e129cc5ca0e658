// A station ends in the middle of writing a record that crosses a page of the table file, the
// kernel having written the first page and not the second: the record is put back whole, as it was
// before the write, by the next station that opens the table or takes a lock in it, and every
// reader then sees it whole (python3-dbf too). A station that ends after its write leaves it whole
// and new.

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "core/xstring.h"
#include "forwarding_file.h"
#include "platform/tables/record_journal.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

constexpr uint64_t kPage = 4096;

// Three long fields, so that a record spans a page now and then.
void makeTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("W"), {{"A", 'C', 100, 0}, {"B", 'C', 100, 0}, {"C", 'C', 100, 0}});
  auto a = WorkArea::open(dir.file("W"), "W", {false, false});
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(a->appendBlank());
    for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v1"));
  }
}

// The first record whose bytes cross a page of the file.
uint32_t recordAcrossAPage(WorkArea& a) {
  const uint64_t header = a.table().headerSize(), size = a.table().recordSize();
  for (uint32_t r = 1; r <= a.recCount(); ++r) {
    const uint64_t at = header + (r - 1) * size;
    if (at / kPage != (at + size - 1) / kPage) return r;
  }
  return 0;
}

// The table's files, whose writes that cross a page of the ".DBF" end the process: after the
// first page when `cut`, else after the whole write.
class EndingWrites final : public FileOpener {
 public:
  explicit EndingWrites(bool cut) : cut_(cut) {}
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Ending>(openFile(p, a), cut_);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override {
    return std::make_unique<Ending>(createFile(p), cut_);
  }

 private:
  class Ending final : public test::ForwardingFile {
   public:
    Ending(std::unique_ptr<File> f, bool cut) : ForwardingFile(std::move(f)), cut_(cut) {}
    void writeAt(uint64_t o, const void* d, size_t n) override {
      const uint64_t boundary = (o / kPage + 1) * kPage;
      if (path().extension() != ".DBF" || n == 0 || o + n <= boundary) return inner().writeAt(o, d, n);
      inner().writeAt(o, d, cut_ ? size_t(boundary - o) : n);
      ::_exit(0);
    }

   private:
    bool cut_;
  };
  bool cut_;
};

// Another station locks record `recno` and writes all three fields as "v2" in one write, and
// ends in the middle of it or right after it.
void endWhileWriting(const test::ScratchFolder& dir, uint32_t recno, bool cut) {
  ASSERT_EQ(inChild([&] {
              EndingWrites files(cut);
              auto a = WorkArea::open(dir.file("W"), "W", {true, false, &files});
              a->goTo(recno);
              if (!a->rlock()) return 3;
              const WorkArea::PutScope once(*a);
              for (const char* f : {"A", "B", "C"}) a->put(f, Value(std::string(f) + " v2"));
              return 2;  // the commit at the end of the scope ends the process
            }),
            0);
}

std::string versions(WorkArea& a, uint32_t recno) {
  a.goTo(recno);
  return RTrim(a.get("A").text()) + " " + RTrim(a.get("B").text()) + " " + RTrim(a.get("C").text());
}

std::string versionsByPython(const test::ScratchFolder& dir, uint32_t recno) {
  return Trim(test::runCommand("/usr/bin/python3 -c 'import dbf\nt=dbf.Table(\"" + dir.file("W.DBF").string() +
                                  "\")\nt.open()\nr=t[" + std::to_string(recno - 1) +
                                  "]\nprint(r.a.strip(),r.b.strip(),r.c.strip(),end=\"\")'"));
}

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
  RecordJournal other(a->path(), size);
  const std::string before(size, ' '), now(size, 'x');
  ASSERT_TRUE(other.note(7, at, before, now));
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
