// A station reads records while another writes them: it never takes a record another station was
// writing in the middle of that write (fields of two versions, a memo reference half old), never
// calls a healthy memo file damaged, and never shows a kept record older than another writer's
// change for longer than the kept pages are trusted: not after another program's append that
// writes back the header it read, another program's change in place, or a station killed before
// its lock went.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/xstring.h"
#include "counting_files.h"
#include "forwarding_file.h"
#include "platform/tables/file.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

using Clock = std::chrono::steady_clock;

// Client i as the filling station writes it, version v: a long name and long address lines, so
// that a copy of the record takes long enough to meet a write, and the code once more at the
// record's end.
std::string clientName(int i, int v) { return PadR("client " + std::to_string(i) + " v" + std::to_string(v), 200, '.'); }
std::string clientNote(int i, int v) { return "note " + std::to_string(i) + " v" + std::to_string(v); }

constexpr int kAddressLines = 12;
std::string addressLine(int n) { return "Line" + std::to_string(n); }

void makeClients(const test::ScratchFolder& dir) {
  std::vector<FieldDef> fields = {{"Code", 'C', 8, 0}, {"Name", 'C', 200, 0}, {"Notes", 'M', 4, 0}};
  for (int n = 1; n <= kAddressLines; ++n) fields.push_back({addressLine(n), 'C', 250, 0});
  fields.push_back({"Tail", 'C', 8, 0});
  WorkArea::create(dir.file("C"), fields);
  auto a = WorkArea::open(dir.file("C"), "C", {false, false});
  indexOn(*a, "Code", "Code");
}

// What is wrong with the current record ("" when it is blank, as just appended, or whole).
std::string partWritten(WorkArea& a) {
  const std::string c = AllTrim(a.get("Code").text());
  const std::string name = a.get("Name").text(), tail = AllTrim(a.get("Tail").text()), notes = a.get("Notes").text();
  if (c.empty() && AllTrim(name).empty() && tail.empty() && notes.empty()) return {};
  const int i = c.size() == 7 ? std::atoi(c.c_str() + 1) : -1;
  for (int v = 1; v <= 2; ++v)
    if (c == code(1, i) && tail == c && name == clientName(i, v) && notes == clientNote(i, v)) return {};
  return "record " + std::to_string(a.recNo()) + ": " + c + "|" + RTrim(name) + "|" + notes + "|" + tail;
}

// Another station adds clients the usual way, each appended and filled in one put scope, and
// gives every third one a new name and memo, until `stop` is set.
int fillClients(const std::filesystem::path& table, const std::atomic<int>& stop) {
  auto a = WorkArea::open(table, "C", {true, false});
  if (!openStructuralIndex(*a)) return 2;
  for (int i = 1; stop.load() == 0; ++i) {
    {
      const WorkArea::PutScope once(*a);
      if (!a->appendBlank()) return 3;
      a->put("Code", Value(code(1, i)));
      a->put("Name", Value(clientName(i, 1)));
      a->put("Notes", Value(clientNote(i, 1)));
      for (int n = 1; n <= kAddressLines; ++n) a->put(addressLine(n), Value(clientName(i, 1)));
      a->put("Tail", Value(code(1, i)));
    }
    a->unlock();
    if (i % 3 == 0) {
      const uint32_t recno = a->recNo() - 1;
      a->goTo(recno);
      if (!a->rlock()) continue;
      const int j = std::atoi(AllTrim(a->get("Code").text()).c_str() + 1);
      {
        const WorkArea::PutScope once(*a);
        a->put("Name", Value(clientName(j, 2)));
        a->put("Notes", Value(clientNote(j, 2)));
      }
      a->unlock();
    }
  }
  return 0;
}

TEST(ReadingBesideAWriter, TheNewestRecordsReadWhileAnotherStationFillsThemAreWhole) {
  test::ScratchFolder dir;
  makeClients(dir);
  // The filling station goes on until the reader has read enough, however slowly a loaded
  // machine lets both run.
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* stop = new (shared) std::atomic<int>(0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int status = 1;
    try {
      status = fillClients(dir.file("C"), *stop);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "filling station: %s\n", e.what());
    }
    ::_exit(status);
  }
  auto b = WorkArea::open(dir.file("C"), "C", {true, true});
  ASSERT_TRUE(openStructuralIndex(*b));
  b->setOrder("Code");
  long reads = 0, torn = 0, corrupt = 0;
  std::string firstFault;
  const auto check = [&] {
    ++reads;
    try {
      if (std::string fault = partWritten(*b); !fault.empty()) {
        ++torn;
        if (firstFault.empty()) firstFault = fault;
      }
    } catch (const TableError& e) {
      ++corrupt;
      if (firstFault.empty()) firstFault = e.what();
    }
  };
  constexpr long kEnough = 5000;
  const Clock::time_point least = Clock::now() + std::chrono::milliseconds(2500);
  const Clock::time_point most = least + std::chrono::seconds(60);
  while ((Clock::now() < least || reads < kEnough) && Clock::now() < most) {
    // By number, as a station that counts the records and shows the last ones, and in the code
    // order from the end within one walk, as a list does.
    const uint32_t count = b->recCount();
    for (uint32_t r = count > 3 ? count - 3 : 1; r <= count; ++r) {
      b->goTo(r);
      check();
    }
    const WorkArea::WalkScope inOneGo(*b);
    b->goBottom();
    for (int i = 0; i < 4 && !b->bof(); ++i, b->skip(-1)) check();
  }
  stop->store(1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::munmap(shared, sizeof(std::atomic<int>));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GE(reads, kEnough);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads; first: " << firstFault;
  EXPECT_EQ(corrupt, 0) << "of " << reads << " reads; first: " << firstFault;
}

// People 1 to 30 with a code (the one tag), a name, a phone and a memo.
void makePeople(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("P"),
                   {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}, {"Phone", 'C', 12, 0}, {"Notes", 'M', 4, 0}});
  auto a = WorkArea::open(dir.file("P"), "P", {false, false});
  indexOn(*a, "Code", "Code");
  for (int i = 1; i <= 30; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("Code", Value(code(9, i)));
    a->put("Name", Value("name " + std::to_string(i)));
  }
}

std::unique_ptr<WorkArea> openPeople(const test::ScratchFolder& dir, bool readOnly) {
  auto a = WorkArea::open(dir.file("P"), "P", {true, readOnly});
  if (!openStructuralIndex(*a)) throw TableError(TableErrc::FileNotFound, "P.CDX");
  a->setOrder("Code");
  return a;
}

// The first person's phone and memo in a list of twenty in code order, filled in one go.
std::string firstRow(WorkArea& a) {
  const WorkArea::WalkScope inOneGo(a);
  std::string first;
  int rows = 0;
  for (a.goTop(); rows < 20 && !a.eof(); a.skip(), ++rows)
    if (rows == 0) first = AllTrim(a.get("Phone").text()) + "|" + a.get("Notes").text();
  return first;
}

// Raw bytes of another program's own handle of the table file.
struct OtherProgram {
  std::unique_ptr<File> file;
  explicit OtherProgram(const std::filesystem::path& table) : file(openFile(table, FileAccess::ReadWrite)) {}
  std::string read(uint64_t at, size_t n) {
    std::string b(n, '\0');
    file->readExact(at, b.data(), n, "table");
    return b;
  }
  void write(uint64_t at, const std::string& bytes) { file->writeAt(at, bytes.data(), bytes.size()); }
};

// The first row of the first list `reader` begins once the kept pages' time is up after `change`
// (the lists begun before may show the change or not).
std::string firstRowOnceTheBoundIsPast(WorkArea& reader, Clock::time_point change) {
  while (Clock::now() - change < KeptRecords::kTrustedFor) firstRow(reader);
  return firstRow(reader);
}

// Another program that appends writes back the header it read at its open, with the change stamp
// it found there: the station's kept pages still go, the record count having moved.
TEST(ReadingBesideAWriter, AnotherProgramsAppendWithTheHeaderItReadLetsNoKeptPageStay) {
  test::ScratchFolder dir;
  makePeople(dir);
  OtherProgram other(dir.file("P.DBF"));
  auto reader = openPeople(dir, true);
  const uint32_t headerSize = reader->table().headerSize(), recordSize = reader->table().recordSize();
  const std::string header = other.read(0, 32);
  ASSERT_EQ(firstRow(*reader), "|");

  auto station = openPeople(dir, false);
  station->goTo(1);
  ASSERT_TRUE(station->rlock());
  station->put("Phone", Value("5550101"));
  station->unlock();

  const uint32_t count = 30;
  other.write(headerSize + uint64_t(count) * recordSize, other.read(headerSize, recordSize) + "\x1A");
  std::string old = header;
  old[4] = char(count + 1);
  other.write(0, old);
  ASSERT_EQ(reader->recCount(), count + 1);
  EXPECT_EQ(firstRow(*reader), "5550101|");
}

// Another program changes a record in place and moves no stamp; a station killed while it held a
// record's lock may have written without moving it. Lists begun a second (kTrustedFor) later show
// both.
TEST(ReadingBesideAWriter, ChangesThatMoveNoStampAtTheEndAreShownOnceTheKeptPagesTimeIsUp) {
  test::ScratchFolder dir;
  makePeople(dir);
  auto reader = openPeople(dir, true);
  ASSERT_EQ(firstRow(*reader), "|");
  OtherProgram other(dir.file("P.DBF"));
  const int phone = reader->table().fieldIndex("Phone");
  other.write(reader->table().headerSize() + reader->table().fields()[size_t(phone)].offset, PadR("5550102", 12));
  EXPECT_EQ(firstRowOnceTheBoundIsPast(*reader, Clock::now()), "5550102|");

  ASSERT_EQ(inChild([&] {
              auto a = openPeople(dir, false);
              a->goTo(1);
              if (!a->rlock()) return 2;
              a->put("Phone", Value("5550103"));
              ::_exit(0);  // killed before the unlock
            }),
            0);
  EXPECT_EQ(firstRowOnceTheBoundIsPast(*reader, Clock::now()), "5550103|");
}

// A station that kept a record's page while another changes its fields and memo with plain puts
// shows the record as one version, its memo with its fields.
TEST(ReadingBesideAWriter, AKeptRecordShowsItsOwnMemoAfterAPlainPutOfANewOne) {
  test::ScratchFolder dir;
  makePeople(dir);
  auto writer = openPeople(dir, false);
  writer->goTo(1);
  writer->put("Notes", Value("first"));
  auto reader = openPeople(dir, true);
  const WorkArea::WalkScope held(*reader);
  ASSERT_EQ(firstRow(*reader), "|first");
  ASSERT_TRUE(writer->rlock());
  writer->put("Phone", Value("5550104"));
  writer->put("Notes", Value("later"));
  writer->unlock();
  const std::string row = firstRow(*reader);
  EXPECT_TRUE(row == "|first" || row == "5550104|later") << row;
}

// A station that rewrites two records without a pause, one within a page of the file and one
// across two, each written whole in one write under its lock, every field with one letter: a
// station reading them by number over and over never takes a copy with two letters, over more
// reads than the rare write stalled in the middle of its copy needs to show.
TEST(ReadingBesideAWriter, RecordsRewrittenWithoutAPauseAreNeverReadMixed) {
  test::ScratchFolder dir;
  std::vector<FieldDef> fields;
  for (int f = 1; f <= 8; ++f) fields.push_back({"F" + std::to_string(f), 'C', 250, 0});
  WorkArea::create(dir.file("S"), fields);
  uint32_t within = 0, across = 0;
  {
    auto a = WorkArea::open(dir.file("S"), "S", {false, false});
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(a->appendBlank());
    const uint64_t header = a->table().headerSize(), size = a->table().recordSize();
    for (uint32_t r = 1; r <= 8; ++r) {
      const uint64_t at = header + (r - 1) * size;
      (at / 4096 == (at + size - 1) / 4096 ? within : across) = r;
    }
  }
  ASSERT_NE(within, 0u);
  ASSERT_NE(across, 0u);
  const auto letterOf = [](int v) { return char('a' + v % 26); };
  const Clock::time_point until = Clock::now() + std::chrono::seconds(12);
  const pid_t writer = startChild([&] {
    auto a = WorkArea::open(dir.file("S"), "S", {true, false});
    for (int v = 0; Clock::now() < until; ++v) {
      for (uint32_t r : {within, across}) {
        a->goTo(r);
        if (!a->rlock()) continue;
        {
          const WorkArea::PutScope once(*a);
          for (int f = 0; f < 8; ++f) a->put(f, Value(std::string(250, letterOf(v))));
        }
        a->unlock();
      }
    }
    return 0;
  });
  ASSERT_GT(writer, 0);
  auto b = WorkArea::open(dir.file("S"), "S", {true, true});
  long reads = 0, mixed = 0;
  std::string first;
  constexpr long kEnough = 3'000'000;
  // Mostly the record within a page: one across pages waits for each write under way.
  for (long round = 0; reads < kEnough && Clock::now() < until; ++round) {
    for (uint32_t r : {within, round % 64 == 0 ? across : within}) {
      b->goTo(r);
      ++reads;
      const std::string f0 = b->get(0).text();
      for (int f = 1; f < 8; ++f)
        if (b->get(f).text() != f0) {
          if (mixed++ == 0) first = "record " + std::to_string(r) + ": field 1 " + f0.substr(0, 1) + ", field " +
                                     std::to_string(f + 1) + " " + b->get(f).text().substr(0, 1);
          break;
        }
    }
  }
  EXPECT_EQ(endOfChild(writer), 0);
  EXPECT_GT(reads, 1'000);  // enough to have met writes under way, also on a loaded machine
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads; first: " << first;

}

// Right after another station's save, and after its own, a station reads records from its mapping
// without their write marks (after its own without asking for them); while a write is under way it
// reads under them.
TEST(ReadingBesideAWriter, RecordsReadJustAfterASaveTakeNoMarksUnlessAWriteIsUnderWay) {
  test::ScratchFolder dir;
  makePeople(dir);
  CountingFiles files;
  files.inPlace = true;
  auto reader = WorkArea::open(dir.file("P"), "R", {true, false, &files});
  if (!reader->table().file().readsInPlace()) GTEST_SKIP() << "the folder's files are not mapped";
  const auto readAll = [&](uint32_t but = 0) {
    files.readMarks = 0;
    for (uint32_t r = 1; r <= 30; ++r) {
      if (r == but) continue;
      reader->goTo(r);
      EXPECT_EQ(AllTrim(reader->get("Code").text()), code(9, int(r)));
    }
    return files.readMarks;
  };
  readAll();
  ASSERT_EQ(inChild([&] {
              auto a = openPeople(dir, false);
              a->goTo(3);
              if (!a->rlock()) return 2;
              a->put("Phone", Value("5550105"));
              a->unlock();
              return 0;
            }),
            0);
  EXPECT_LE(readAll(), 1);
  reader->goTo(3);
  EXPECT_EQ(AllTrim(reader->get("Phone").text()), "5550105");
  EXPECT_EQ(readAll(), 0);

  ASSERT_TRUE(reader->rlock());
  reader->put("Phone", Value("5550106"));
  reader->unlock();
  // The station asked about the marks once, as its write ended: the reads after it ask nothing.
  files.markQuestions = 0;
  EXPECT_LE(readAll(), 1);
  EXPECT_EQ(files.markQuestions, 0);
  EXPECT_EQ(readAll(), 0);

  // Another station's write of record 9 under way (its mark held) after a new stamp: the reads
  // of the other records go under the marks until it is done.
  auto writer = openPeople(dir, false);
  writer->goTo(9);
  ASSERT_TRUE(writer->rlock());
  writer->put("Phone", Value("5550107"));
  ASSERT_TRUE(writer->table().file().tryLock(DbfFile::kWriteMarkBase + 9, 1, true));
  EXPECT_EQ(readAll(9), 29);
  writer->table().file().unlock(DbfFile::kWriteMarkBase + 9, 1);
  writer->unlock();
  EXPECT_LE(readAll(), 1);
  EXPECT_EQ(readAll(), 0);
}

// A station writes a record within a page and at once another across two pages, the second write
// stopping between the pages for three seconds, holding the record's write mark: a station
// reading the record meanwhile from its mapping, also long after it found the table's stamp moved,
// never takes it half written.
TEST(ReadingBesideAWriter, ARecordWhoseWriteStopsBetweenItsPagesIsNeverReadHalfWritten) {
  test::ScratchFolder dir;
  std::vector<FieldDef> fields;
  for (int f = 1; f <= 3; ++f) fields.push_back({"F" + std::to_string(f), 'C', 250, 0});
  WorkArea::create(dir.file("S"), fields);
  uint32_t across = 0;
  {
    auto a = WorkArea::open(dir.file("S"), "S", {false, false});
    for (int i = 0; i < 12; ++i) {
      ASSERT_TRUE(a->appendBlank());
      for (int f = 0; f < 3; ++f) a->put(f, Value(std::string(250, 'a')));
    }
    const uint64_t header = a->table().headerSize(), size = a->table().recordSize();
    for (uint32_t r = 1; r <= 12 && across == 0; ++r) {
      const uint64_t at = header + (r - 1) * size;
      if (at / 4096 != (at + size - 1) / 4096) across = r;
    }
  }
  ASSERT_NE(across, 0u);
  const uint32_t other = 1;
  ASSERT_NE(across, other);
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* stage = new (shared) std::atomic<int>(0);  // 1: the first page written, 2: the write done

  // The writing station's table file stops for three seconds after the first page of a write
  // across two pages.
  class Stopping final : public FileOpener {
   public:
    explicit Stopping(std::atomic<int>& stage) : stage_(stage) {}
    std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
      return std::make_unique<Stops>(openFile(p, a), stage_);
    }
    std::unique_ptr<File> create(const std::filesystem::path& p) override { return createFile(p); }

   private:
    class Stops final : public test::ForwardingFile {
     public:
      Stops(std::unique_ptr<File> f, std::atomic<int>& stage) : ForwardingFile(std::move(f)), stage_(stage) {}
      void writeAt(uint64_t o, const void* d, size_t n) override {
        const uint64_t boundary = (o / 4096 + 1) * 4096;
        if (path().extension() != ".DBF" || n < 250 || o + n <= boundary) return inner().writeAt(o, d, n);
        const size_t first = size_t(boundary - o);
        inner().writeAt(o, d, first);
        stage_.store(1);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        inner().writeAt(boundary, static_cast<const char*>(d) + first, n - first);
      }

     private:
      std::atomic<int>& stage_;
    };
    std::atomic<int>& stage_;
  };
  auto reader = WorkArea::open(dir.file("S"), "R", {true, true});
  if (!reader->table().file().readsInPlace()) GTEST_SKIP() << "the folder's files are not mapped";
  const pid_t writer = startChild([&] {
    Stopping files(*stage);
    auto a = WorkArea::open(dir.file("S"), "S", {true, false, &files});
    a->goTo(other);
    if (!a->rlock()) return 2;
    a->put(0, Value(std::string(250, 'z')));
    a->goTo(across);
    if (!a->rlock()) return 2;
    {
      const WorkArea::PutScope once(*a);
      for (int f = 0; f < 3; ++f) a->put(f, Value(std::string(250, 'c')));
    }
    stage->store(2);
    a->unlock();
    return 0;
  });
  ASSERT_GT(writer, 0);
  // The reader reads another record until the write has stopped for a second and a half, then the
  // record being written, over and over until the write is done.
  long reads = 0, mixed = 0;
  std::string first;
  Clock::time_point stoppedAt{};
  while (stage->load() < 2) {
    const bool stopped = stage->load() == 1;
    if (stopped && stoppedAt == Clock::time_point{}) stoppedAt = Clock::now();
    const bool late = stopped && Clock::now() - stoppedAt > std::chrono::milliseconds(1500);
    reader->goTo(late ? across : other);
    if (!late) continue;
    ++reads;
    const std::string f0 = reader->get(0).text();
    for (int f = 1; f < 3; ++f)
      if (reader->get(f).text() != f0 && mixed++ == 0)
        first = "field 1 " + f0.substr(0, 1) + ", field " + std::to_string(f + 1) + " " + reader->get(f).text().substr(0, 1);
  }
  EXPECT_EQ(endOfChild(writer), 0);
  ::munmap(shared, sizeof(std::atomic<int>));
  EXPECT_GT(reads, 0);
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads; first: " << first;
  reader->goTo(across);
  EXPECT_EQ(reader->get(2).text(), std::string(250, 'c'));
}

// A station saves a day's text again three times, each time its write of the memo reference, which
// crosses a page of the table file (its first byte on the first page), stopping between the pages
// while it holds the record's write mark, until the reader has tried that mark or is done. The
// passes over the table meanwhile (in record order, in the order of the memos, LOCATE) read that
// record as it was or as the write leaves it, never with a reference half old and half new, which
// leads to another record's memo or past the end of the memo file; every other record shows its own.
TEST(ReadingBesideAWriter, PassesNeverReadAMemoReferenceHalfWritten) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("D"), {{"Code", 'C', 8, 0}, {"Day", 'C', 8, 0}, {"Text", 'M', 4, 0}});
  uint32_t across = 0;
  auto filling = WorkArea::open(dir.file("D"), "D", {false, false});
  const uint64_t header = filling->table().headerSize(), size = filling->table().recordSize();
  const uint64_t memoAt = filling->table().fields()[2].offset;
  for (uint32_t r = 1; r <= 4096 && across == 0; ++r)
    if ((header + (r - 1) * size + memoAt) % 4096 == 4095) across = r;
  ASSERT_NE(across, 0u);
  // The last record's text and each save's take hundreds of blocks, so that every reference the
  // saves leave differs from the one before beyond its first byte.
  const uint32_t records = across + 40;
  const auto textOf = [&](uint32_t r) {
    const std::string text = "text " + std::to_string(r) + " v0";
    return r == records ? PadR(text, 40000, '.') : text;
  };
  const auto savedText = [](int save) { return PadR("across v" + std::to_string(save), 40000, '.'); };
  for (uint32_t r = 1; r <= records; ++r) {
    ASSERT_TRUE(filling->appendBlank());
    filling->put(0, Value(PadL(std::to_string(r), 8, '0')));
    filling->put(2, Value(textOf(r)));
  }
  filling.reset();

  // What the two stations tell each other: the save the reader lets begin, the save whose write
  // stopped between its pages, and the save the reader let finish.
  struct Turns {
    std::atomic<int> go{0}, stopped{0}, released{0};
  };
  void* shared = ::mmap(nullptr, sizeof(Turns), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* turns = new (shared) Turns;
  const auto waitFor = [](const std::atomic<int>& value, int wanted) {
    const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
    while (value.load() < wanted && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return value.load() >= wanted;
  };

  // The writing station's table file writes a record part across a page in two writes, waiting
  // between them until the reader has let the save go on.
  class StoppingFiles final : public test::WrappingFiles {
   public:
    explicit StoppingFiles(Turns& turns, std::function<bool(const std::atomic<int>&, int)> waitFor)
        : turns_(turns), waitFor_(std::move(waitFor)) {}

   private:
    class Stops final : public test::ForwardingFile {
     public:
      Stops(std::unique_ptr<File> f, StoppingFiles& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
      void writeAt(uint64_t o, const void* d, size_t n) override {
        const uint64_t boundary = (o / 4096 + 1) * 4096;
        if (path().extension() != ".DBF" || o < 512 || o + n <= boundary) return inner().writeAt(o, d, n);
        const size_t first = size_t(boundary - o);
        inner().writeAt(o, d, first);
        const int save = owner_.turns_.go.load();
        owner_.turns_.stopped.store(save);
        owner_.waitFor_(owner_.turns_.released, save);
        inner().writeAt(boundary, static_cast<const char*>(d) + first, n - first);
      }

     private:
      StoppingFiles& owner_;
    };
    std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Stops>(std::move(f), *this); }
    Turns& turns_;
    std::function<bool(const std::atomic<int>&, int)> waitFor_;
  };
  // The reader's: a write mark of that record found held lets the save go on. It counts the other
  // tries of marks, which a pass meeting the write makes a few of, not one a record.
  class ReleasingFiles final : public test::WrappingFiles {
   public:
    ReleasingFiles(Turns& turns, uint32_t across) : turns_(turns), across_(across) {}
    long otherTries = 0;

   private:
    class Releases final : public test::ForwardingFile {
     public:
      Releases(std::unique_ptr<File> f, ReleasingFiles& owner) : ForwardingFile(std::move(f)), owner_(owner) {}
      bool readsInPlace() const override { return inner().readsInPlace(); }
      bool tryLock(uint64_t o, uint64_t l, bool e) override {
        const bool got = inner().tryLock(o, l, e);
        const uint64_t mark = DbfFile::kWriteMarkBase + owner_.across_;
        if (!got && !e && o <= mark && o + l > mark) owner_.turns_.released.store(owner_.turns_.stopped.load());
        if (!e && o >= DbfFile::kWriteMarkBase && !(o == mark && l == 1)) ++owner_.otherTries;
        return got;
      }

     private:
      ReleasingFiles& owner_;
    };
    std::unique_ptr<File> wrap(std::unique_ptr<File> f) override { return std::make_unique<Releases>(std::move(f), *this); }
    Turns& turns_;
    uint32_t across_;
  };

  constexpr int kSaves = 3;
  const pid_t writer = startChild([&] {
    StoppingFiles files(*turns, waitFor);
    auto a = WorkArea::open(dir.file("D"), "W", {true, false, &files});
    for (int save = 1; save <= kSaves; ++save) {
      if (!waitFor(turns->go, save)) return 2;
      a->goTo(across);
      if (!a->rlock()) return 3;
      a->put(2, Value(savedText(save)));
      a->unlock();
    }
    return 0;
  });
  ASSERT_GT(writer, 0);

  ReleasingFiles files(*turns, across);
  auto reader = WorkArea::open(dir.file("D"), "R", {true, true, &files});
  // Each pass: what it read wrong ("" when nothing).
  const auto wrongIn = [&](SequentialScan& scan, int save) {
    std::string wrong;
    uint32_t seen = 0;
    while (scan.next()) {
      ++seen;
      const uint32_t r = scan.recordNumber();
      const std::string text(scan.memoText(2));
      const std::string before = save == 1 ? textOf(r) : savedText(save - 1);
      const bool right = r == across ? text == before || text == savedText(save) : text == textOf(r);
      if (!right) wrong += " record " + std::to_string(r) + ": \"" + text.substr(0, 20) + "\";";
    }
    return seen == records ? wrong : wrong + " " + std::to_string(seen) + " records seen";
  };
  const std::function<std::string(int)> passes[kSaves] = {
      [&](int save) {
        SequentialScan scan(reader->table());
        return wrongIn(scan, save);
      },
      [&](int save) {
        SequentialScan scan(reader->table());
        scan.inMemoOrder(2);
        return wrongIn(scan, save);
      },
      [&](int) -> std::string {
        if (!reader->locate("'across v' $ Text")) return "LOCATE found nothing";
        return reader->recNo() == across ? "" : "LOCATE found record " + std::to_string(reader->recNo());
      }};
  const char* names[kSaves] = {"in record order", "in memo order", "LOCATE"};
  for (int save = 1; save <= kSaves; ++save) {
    SCOPED_TRACE(names[save - 1]);
    turns->go.store(save);
    if (!waitFor(turns->stopped, save)) {
      ADD_FAILURE() << "the save did not stop between the pages";
      turns->go.store(kSaves);
      turns->released.store(kSaves);
      break;
    }
    std::string wrong;
    files.otherTries = 0;
    try {
      wrong = passes[save - 1](save);
    } catch (const TableError& e) {
      wrong = e.what();
    }
    turns->released.store(save);
    EXPECT_EQ(wrong, "");
    EXPECT_LT(files.otherTries, 100) << "tries of other records' marks";
  }
  EXPECT_EQ(endOfChild(writer), 0);
  ::munmap(shared, sizeof(Turns));
  reader->goTo(across);
  EXPECT_EQ(reader->get(2).text(), savedText(kSaves));
}

}  // namespace
}  // namespace vt::tables
