// Walks in an order over a shared table keep the records they read from one walk to the next
// (read with pread, their pages): a list filled again reads no record, and a list begun after
// another handle's commit shows that commit, whether it moved an index entry or not.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/kept_records.h"
#include "platform/tables/work_area.h"
#include "counting_files.h"
#include "scratch_folder.h"

namespace vt::tables {
namespace {

constexpr int kRecords = 2000;

// Name order is not record order.
std::string nameOf(int i) { return "N" + PadL(std::to_string(i * 7919 % kRecords), 6, '0'); }

// Up to twenty names with their phones from where a soft seek of `prefix` lands, in one go, as a
// list fills its rows.
std::vector<std::string> listFrom(WorkArea& a, const std::string& prefix) {
  std::vector<std::string> rows;
  const WorkArea::WalkScope inOneGo(a);
  a.seek(Value(prefix), true);
  for (int i = 0; i < 20 && !a.eof(); ++i, a.skip())
    rows.push_back(RTrim(a.get("Name").text()) + " " + RTrim(a.get("Phone").text()));
  return rows;
}

// People numbered 0 to kRecords - 1, each with its number for a phone, in a name order.
void createPeople(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("People"), {{"Name", 'C', 10, 0}, {"Phone", 'C', 10, 0}});
  auto a = WorkArea::open(dir.file("People"), "People", {false, false});
  for (int i = 0; i < kRecords; ++i) {
    ASSERT_TRUE(a->appendBlank());
    a->put("Name", nameOf(i));
    a->put("Phone", std::to_string(i));
  }
  indexOn(*a, "Name", "Name");
}

// The people opened shared in name order through `files`, which count its record reads; their
// reads are system calls, or served from the mapping where `inPlace`.
std::unique_ptr<WorkArea> openCounted(const test::ScratchFolder& dir, CountingFiles& files, bool inPlace,
                                      bool readOnly) {
  files.inPlace = inPlace;
  auto area = WorkArea::open(dir.file("People"), "R", {true, readOnly, &files});
  files.headerSize = area->table().headerSize();
  area->setOrder("Name");
  return area;
}

// Where the table's reads are system calls and where they are served from its mapping.
void listFilledAgainReadsNoRecordAndOneAfterAnotherHandlesCommitShowsIt(bool inPlace) {
  test::ScratchFolder dir;
  createPeople(dir);
  CountingFiles files;
  auto reader = openCounted(dir, files, inPlace, true);
  reader->setDeletedHidden(true);
  auto other = WorkArea::open(dir.file("People"), "O", {true, false});
  other->setOrder("Name");
  const std::string prefix = "N0010";

  const auto first = listFrom(*reader, prefix);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_GT(files.recordReads, 0);
  files.recordReads = 0;
  EXPECT_EQ(listFrom(*reader, prefix), first);
  EXPECT_EQ(files.recordReads, 0);

  const auto changeRecordOf = [&](const char* name, const std::function<void()>& change) {
    ASSERT_TRUE(other->seek(Value(name)));
    ASSERT_TRUE(other->rlock());
    change();
    other->unlock();
  };
  struct Commit {
    const char* what;
    std::function<void()> make;
    bool changesTheList;
  };
  const Commit commits[] = {
      {"a field that is no key", [&] { changeRecordOf("N001003", [&] { other->put("Phone", Value("5550101")); }); }, true},
      {"a delete", [&] { changeRecordOf("N001005", [&] { other->deleteRecord(); }); }, true},
      {"a recall", [&] { changeRecordOf("N001005", [&] { other->recall(); }); }, true},
      {"an append",
       [&] {
         ASSERT_TRUE(other->appendBlank());
         other->put("Name", Value("N0010005"));
         other->unlock();
       },
       true},
      {"the index written anew", [&] { ASSERT_TRUE(other->rebuildIndexesFromTable()); }, false},
  };
  for (const Commit& c : commits) {
    SCOPED_TRACE(c.what);
    const auto seen = listFrom(*reader, prefix);
    c.make();
    auto fresh = WorkArea::open(dir.file("People"), "F", {true, true});
    fresh->setOrder("Name");
    fresh->setDeletedHidden(true);
    const auto truth = listFrom(*fresh, prefix);
    EXPECT_EQ(listFrom(*reader, prefix), truth);
    if (c.changesTheList) {
      EXPECT_NE(truth, seen);
    }
  }
}

TEST(KeptRecords, AListFilledAgainReadsNoRecordAndOneAfterAnotherHandlesCommitShowsIt) {
  listFilledAgainReadsNoRecordAndOneAfterAnotherHandlesCommitShowsIt(false);
}

TEST(KeptRecords, AListFilledAgainReadsNoRecordAndOneAfterAnotherHandlesCommitShowsItWhereReadsAreInPlace) {
  listFilledAgainReadsNoRecordAndOneAfterAnotherHandlesCommitShowsIt(true);
}

// A list leaves its work area on a record it read among the kept ones, in place: a change made
// there writes that record with its own values, also after another handle's commit and a walk
// that let the kept records go, and the list filled again shows the change.
void aChangeWhereAListEndedWritesThatRecord(bool inPlace) {
  test::ScratchFolder dir;
  createPeople(dir);
  CountingFiles files;
  auto reader = openCounted(dir, files, inPlace, false);
  auto other = WorkArea::open(dir.file("People"), "O", {true, false});
  other->setOrder("Name");
  const std::string prefix = "N0010";
  ASSERT_EQ(listFrom(*reader, prefix).size(), 20u);
  ASSERT_EQ(listFrom(*reader, prefix).size(), 20u);  // from the kept records
  ASSERT_FALSE(reader->eof());
  const std::string name = reader->get("Name").text();

  ASSERT_TRUE(other->seek(Value("N001003")));
  ASSERT_TRUE(other->rlock());
  other->put("Phone", Value("5550103"));
  other->unlock();
  {
    // A walk that meets the new stamp lets the kept records go, and comes back.
    const WorkArea::WalkScope inOneGo(*reader);
    reader->skip();
    reader->skip(-1);
  }
  EXPECT_EQ(reader->get("Name").text(), name);
  // Without a lock, which would read the record again.
  reader->put("Phone", Value("5550777"));
  EXPECT_EQ(reader->get("Name").text(), name);

  auto fresh = WorkArea::open(dir.file("People"), "F", {true, true});
  fresh->setOrder("Name");
  ASSERT_TRUE(fresh->seek(Value(RTrim(name))));
  EXPECT_EQ(RTrim(fresh->get("Phone").text()), "5550777");
  const auto rows = listFrom(*reader, prefix);
  EXPECT_EQ(rows, listFrom(*fresh, prefix));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "N001003 5550103"), rows.end());
}

TEST(KeptRecords, AChangeWhereAListEndedWritesThatRecord) { aChangeWhereAListEndedWritesThatRecord(false); }

TEST(KeptRecords, AChangeWhereAListEndedWritesThatRecordWhereReadsAreInPlace) {
  aChangeWhereAListEndedWritesThatRecord(true);
}

// The read system calls this process has made so far.
long readCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value)
    if (name == "syscr:") return value;
  return -1;
}

// A report that looks up each line's record by key (a client per appointment) makes its seeks in
// one walk scope: once the pages are kept, the seeks read nothing from the files, not even the
// index's header, and a scope begun after another handle moved a key finds it where it is now.
TEST(KeptRecords, SeeksInOneWalkReadNoFileAndOneBegunAfterAKeyMovedFindsIt) {
  test::ScratchFolder dir;
  createPeople(dir);
  auto reader = WorkArea::open(dir.file("People"), "R", {true, true});
  reader->setOrder("Name");
  const auto phonesOf = [&](const std::vector<std::string>& names) {
    std::string phones;
    const WorkArea::WalkScope inOneGo(*reader);
    for (const std::string& name : names)
      phones += (reader->seek(Value(name)) ? RTrim(reader->get("Phone").text()) : "-") + ",";
    return phones;
  };
  std::vector<std::string> names;
  std::string truth;
  for (int i = 0; i < kRecords; i += 7) {
    names.push_back(nameOf(i));
    truth += std::to_string(i) + ",";
  }
  ASSERT_EQ(phonesOf(names), truth);
  const long before = readCalls();
  ASSERT_GE(before, 0);
  EXPECT_EQ(phonesOf(names), truth);
  EXPECT_LE(readCalls() - before, 8) << names.size() << " seeks";

  auto other = WorkArea::open(dir.file("People"), "O", {true, false});
  other->setOrder("Name");
  ASSERT_TRUE(other->seek(Value(nameOf(7))));
  ASSERT_TRUE(other->rlock());
  other->put("Name", Value("MOVED"));
  other->unlock();
  std::string moved = truth;
  moved[moved.find(",7,") + 1] = '-';
  EXPECT_EQ(phonesOf(names), moved);
  EXPECT_EQ(phonesOf({"MOVED"}), "7,");
}

// Every put moves the stamp once, with its write (under the record's write mark, just before it),
// under a record's lock or not, so that a list begun after it shows it even while the writer
// still holds the lock (a list that kept the record before the write must not take that copy);
// the lock's end moves nothing more.
TEST(KeptRecords, EveryPutMovesTheStampOnceWithItsWriteLockOrNot) {
  test::ScratchFolder dir;
  createPeople(dir);
  auto reader = WorkArea::open(dir.file("People"), "R", {true, true});
  reader->setOrder("Name");
  const std::string prefix = "N0010";
  ASSERT_EQ(listFrom(*reader, prefix).front(), "N001000 1000");
  CountingFiles files;
  auto writer = WorkArea::open(dir.file("People"), "W", {true, false, &files});
  writer->setOrder("Name");
  ASSERT_TRUE(writer->seek(Value("N001000")));
  ASSERT_TRUE(writer->rlock());
  const auto movesBy = [&](const std::function<void()>& change, int least, int most) {
    const int before = files.stampWrites;
    change();
    EXPECT_GE(files.stampWrites - before, least);
    EXPECT_LE(files.stampWrites - before, most);
  };
  movesBy([&] { writer->put("Phone", Value("5550100")); }, 1, 1);
  EXPECT_EQ(listFrom(*reader, prefix).front(), "N001000 5550100");
  movesBy([&] {
    writer->put("Phone", Value("5550101"));
    writer->deleteRecord();
    writer->recall();
  }, 3, 3);
  EXPECT_EQ(listFrom(*reader, prefix).front(), "N001000 5550101");
  movesBy([&] { writer->unlock(); }, 0, 0);

  movesBy([&] { writer->put("Phone", Value("5550102")); }, 1, 1);
  EXPECT_EQ(listFrom(*reader, prefix).front(), "N001000 5550102");
}

// The pages kept stay under their bound: the piece the clock hand finds unused since it last
// passed goes, one used meanwhile stays; a page holds no record past the count it was read up to;
// a new stamp, record count or index change drops every page, and a look a second after a page
// was read drops that page.
TEST(KeptRecords, PagesStayUnderTheirBoundAndGoWhenTheStampMovesOrTheirTimeIsUp) {
  test::ScratchFolder dir;
  constexpr uint32_t kHeader = 64, kSize = 100, kPerPage = 4096 / kSize;
  std::string bytes(kHeader, 'h');
  for (uint32_t r = 1; r <= 10 * kPerPage; ++r) bytes += PadR(std::to_string(r), kSize, '.');
  createFile(dir.file("T.DBF"))->writeAt(0, bytes.data(), bytes.size());
  auto file = openFile(dir.file("T.DBF"), FileAccess::ReadOnly);
  const auto recordOf = [&](uint32_t r) { return bytes.substr(kHeader + (r - 1) * kSize, kSize); };
  const auto firstOfPage = [&](uint32_t page) { return page * kPerPage + 1; };

  KeptRecords kept(kHeader, kSize, KeptRecords::Pieces::Pages, true, 3 * kPerPage * kSize);
  const KeptRecords::Clock::time_point t0 = KeptRecords::Clock::now();
  kept.readUnder({7, 10 * kPerPage, 0, t0});
  for (uint32_t page = 0; page < 3; ++page)
    EXPECT_EQ(kept.read(*file, firstOfPage(page) + 1, 10 * kPerPage, false), recordOf(firstOfPage(page) + 1));
  EXPECT_EQ(kept.find(firstOfPage(1) + 5), recordOf(firstOfPage(1) + 5));
  ASSERT_FALSE(kept.read(*file, firstOfPage(3), 10 * kPerPage, false).empty());  // the first page goes
  EXPECT_TRUE(kept.find(firstOfPage(0)).empty());
  EXPECT_FALSE(kept.find(firstOfPage(1)).empty());  // used again since the hand passed it
  ASSERT_FALSE(kept.read(*file, firstOfPage(4), 10 * kPerPage, false).empty());
  EXPECT_FALSE(kept.find(firstOfPage(1)).empty());
  EXPECT_TRUE(kept.find(firstOfPage(2)).empty());
  EXPECT_LE(kept.bytes(), size_t(3 * kPerPage * kSize));

  // Read when the table ended at record 3 of page 6: records after it are not taken from there.
  const uint32_t last = firstOfPage(6) + 2;
  EXPECT_EQ(kept.read(*file, last, last, false), recordOf(last));
  EXPECT_TRUE(kept.find(last + 1).empty());
  EXPECT_EQ(kept.read(*file, last + 1, 10 * kPerPage, false), recordOf(last + 1));

  const auto keptAfter = [&](const KeptRecords::Look& look) {
    kept.readUnder({7, 10 * kPerPage, 0, t0});
    if (kept.find(last).empty()) {
      EXPECT_FALSE(kept.read(*file, last, 10 * kPerPage, false).empty());
    }
    const bool keepsAll = kept.keepsAllUnder(look);
    kept.readUnder(look);
    const bool keeps = !kept.find(last).empty();
    EXPECT_EQ(keepsAll, keeps);
    return keeps;
  };
  using std::chrono::milliseconds;
  EXPECT_TRUE(keptAfter({7, 10 * kPerPage, 0, t0 + KeptRecords::kTrustedFor - milliseconds(1)}));
  EXPECT_FALSE(keptAfter({7, 10 * kPerPage, 1, t0}));
  EXPECT_EQ(kept.bytes(), 0u);
  EXPECT_FALSE(keptAfter({8, 10 * kPerPage, 0, t0}));
  EXPECT_FALSE(keptAfter({7, 10 * kPerPage + 1, 0, t0}));  // another program's append, its old stamp written back
  EXPECT_FALSE(keptAfter({7, 10 * kPerPage, 0, t0 + KeptRecords::kTrustedFor}));
  // A page read later than another stays when the other's time is up.
  kept.readUnder({7, 10 * kPerPage, 0, t0});
  ASSERT_FALSE(kept.read(*file, last, 10 * kPerPage, false).empty());
  kept.readUnder({7, 10 * kPerPage, 0, t0 + milliseconds(500)});
  ASSERT_FALSE(kept.read(*file, firstOfPage(1), 10 * kPerPage, false).empty());
  kept.readUnder({7, 10 * kPerPage, 0, t0 + KeptRecords::kTrustedFor + milliseconds(100)});
  EXPECT_TRUE(kept.find(last).empty());
  EXPECT_FALSE(kept.find(firstOfPage(1)).empty());
}

// A long walk reads sixteen pages at once where the whole table fits the bound, so that a walk
// over it in any order reads each page about once. Over a larger table, walked in an order that
// meets its records out of their places, the pieces would go before the walk came back for their
// other records: there a wide read keeps the record's own piece, a page or, read from a mapping,
// the record alone.
TEST(KeptRecords, AWideReadOfATableLargerThanTheBoundKeepsItsPageOrRecordAlone) {
  test::ScratchFolder dir;
  constexpr uint32_t kHeader = 64, kSize = 100, kPerPage = 4096 / kSize, kCount = 40 * kPerPage;
  std::string bytes(kHeader, 'h');
  for (uint32_t r = 1; r <= kCount; ++r) bytes += PadR(std::to_string(r), kSize, '.');
  createFile(dir.file("T.DBF"))->writeAt(0, bytes.data(), bytes.size());
  auto file = openFile(dir.file("T.DBF"), FileAccess::ReadOnly);
  const auto recordOf = [&](uint32_t r) { return bytes.substr(kHeader + (r - 1) * kSize, kSize); };
  const struct {
    KeptRecords::Pieces pieces;
    size_t bound;
    size_t kept;  // the bytes a wide read of record 100 keeps
  } cases[] = {
      {KeptRecords::Pieces::Pages, kCount * kSize, 16 * kPerPage * kSize},
      {KeptRecords::Pieces::Records, kCount * kSize, 16 * kPerPage * kSize},
      {KeptRecords::Pieces::Pages, 20 * kPerPage * kSize, kPerPage * kSize},
      {KeptRecords::Pieces::Records, 20 * kPerPage * kSize, kSize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.pieces)) + " " + std::to_string(c.bound));
    KeptRecords kept(kHeader, kSize, c.pieces, true, c.bound);
    kept.readUnder({7, kCount, 0, KeptRecords::Clock::now()});
    EXPECT_EQ(kept.read(*file, 100, kCount, true), recordOf(100));
    EXPECT_EQ(kept.bytes(), c.kept);
  }
}

// A walk asks ahead for the parts of its next records that it reads: the spans of a field's bytes,
// the last standing for the rest of a long record.
TEST(KeptRecords, TheSpansOfAFieldAreThoseItsBytesLieIn) {
  struct Case {
    size_t offset, width;
    uint64_t spans;
  };
  const Case cases[] = {
      {0, 1, 0b1},                                  // the deleted mark
      {1, 8, 0b1},                                  // a code beside it
      {60, 10, 0b11},                               // across two spans
      {64, 64, 0b10},                               // one whole span
      {100, 200, 0b11110},                          // several
      {4000, 200, uint64_t(3) << 62},               // into the rest of a long record
      {5000, 10, uint64_t(1) << 63},                // within the rest
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeptRecords::spansOf(c.offset, c.width), c.spans) << c.offset << "+" << c.width;
}

}  // namespace
}  // namespace vt::tables
