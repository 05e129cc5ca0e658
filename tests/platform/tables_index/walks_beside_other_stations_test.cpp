// Walks in one go over an order beside other stations:
// - while another station gives one record a key elsewhere in it, the walk ends and lists every
//   record exactly once, whichever record moved (the first, one in the middle, the last of the
//   block of entries the walk has read, the first after it, the last of the order) and wherever it
//   went (before every entry, just behind the walk, just ahead of it, after every entry), in
//   tables of a few records to a few thousand;
// - a record another station wrote and still holds locked is shown as written, as a plain read
//   shows it, not as a walk before the write kept it;
// - a record another station was adding when the walk met its blank entry is not listed there,
//   at the front of the order, once that station let it go;
// - a record of the table's own whose key is blank is listed while another station holds the
//   whole table;
// - a list refreshed as one moment while another station keeps moving one record about the order
//   lists every record once, each row in its place by the name it shows;
// - a walk step by step, after another station moved a record ahead of it or added one there,
//   meets that record at its new place, once, every row in order, also where a step spares its
//   look at the index file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "stations.h"

#include <filesystem>

#include <unistd.h>

namespace vt::tables {
namespace {

// Record i's name: the names sort as the records are numbered.
std::string nameOf(int i) { return "name " + PadL(std::to_string(i), 5, '0'); }

// The entry (1-based, in name order) the walk's blocks of entries end at, the first from where it
// began at the first entry: blocks of 24, then twice the last, at most 512.
int blockEndAtOrAfter(int entry) {
  int end = 1;
  for (int block = 24; end < entry; block = std::min(512, block * 2)) end += block;
  return end;
}

// The table T with `records` records, record i named nameOf(i).
void makeNamedTable(const test::ScratchFolder& dir, int records) {
  makeIndexedTable(dir, records);
  auto a = WorkArea::open(dir.file("T"), "T", {false, false});
  ASSERT_TRUE(openStructuralIndex(*a));
  for (int i = 1; i <= records; ++i) {
    a->goTo(uint32_t(i));
    a->put("Name", Value(nameOf(i)));
  }
}

// Another station gives record `recno` the name `name`, as a station saves a client.
void renameElsewhere(const test::ScratchFolder& dir, uint32_t recno, const std::string& name) {
  ASSERT_EQ(inChild([&] {
              auto a = WorkArea::open(dir.file("T"), "T", {true, false});
              if (!openStructuralIndex(*a)) return 2;
              a->goTo(recno);
              if (!a->rlock()) return 3;
              a->put("Name", Value(name));
              a->unlock();
              return 0;
            }),
            0);
}

TEST(WalksBesideOtherStations, AWalkEndsAndListsEveryRecordOnceWhereverAnotherStationMovesOne) {
  for (const int size : {10, 100, 1000, 5000}) {
    test::ScratchFolder dir;
    makeIndexedTable(dir);
    {
      auto a = WorkArea::open(dir.file("T"), "T", {false, false});
      ASSERT_TRUE(openStructuralIndex(*a));
      const WorkArea::Batch batch(*a);
      for (int i = 1; i <= size; ++i) {
        const WorkArea::PutScope once(*a);
        ASSERT_TRUE(a->appendBlank());
        a->put("Code", Value(code(9, i)));
        a->put("Name", Value(nameOf(i)));
      }
    }
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    ASSERT_TRUE(openStructuralIndex(*a));
    a->setOrder("Name");
    // The walk has listed this many records when the other station moves one.
    const int stand = size / 2;
    const int blockEnd = blockEndAtOrAfter(stand);
    std::map<std::string, int> movers = {{"first", 1}, {"middle", (stand + size) / 2}, {"last", size}};
    if (blockEnd < size) {
      movers["end of the block read"] = blockEnd;
      movers["first after the block"] = blockEnd + 1;
    }
    // It stands on record stand + 1 then, listed but for the count.
    const std::map<std::string, std::string> places = {{"before every entry", "a"},
                                                       {"just behind the walk", nameOf(stand) + "z"},
                                                       {"just ahead of the walk", nameOf(stand + 1) + "z"},
                                                       {"after every entry", "zzz"}};
    for (const auto& [which, recno] : movers) {
      for (const auto& [where, name] : places) {
        SCOPED_TRACE(std::to_string(size) + " records, the " + which + " moved " + where);
        std::vector<int> seen(size_t(size) + 1, 0);
        int steps = 0;
        {
          const WorkArea::WalkScope walk(*a);
          a->goTop();
          for (; !a->eof() && steps < stand; a->skip()) ++seen[a->recNo()], ++steps;
          renameElsewhere(dir, uint32_t(recno), name);
          // A walk that goes back is stopped by the bound rather than left to run for ever.
          for (; !a->eof() && steps < 3 * size; a->skip()) ++seen[a->recNo()], ++steps;
          EXPECT_TRUE(a->eof()) << "the walk did not end";
        }
        std::string wrong;
        for (int r = 1; r <= size; ++r)
          if (seen[size_t(r)] != 1) wrong += " " + std::to_string(r) + " x" + std::to_string(seen[size_t(r)]);
        EXPECT_EQ(wrong, "") << "records not listed exactly once";
        // The record gets its name back for the next case.
        a->goTo(uint32_t(recno));
        ASSERT_TRUE(a->rlock());
        a->put("Name", Value(nameOf(recno)));
        a->unlock();
      }
    }
  }
}

// Two processes taking turns: each says a letter and waits for the other's.
class Turns {
 public:
  Turns() {
    EXPECT_EQ(::pipe(toChild_), 0);
    EXPECT_EQ(::pipe(toParent_), 0);
  }
  ~Turns() {
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) ::close(fd);
  }
  void childSays(char c) { EXPECT_EQ(::write(toParent_[1], &c, 1), 1); }
  void parentSays(char c) { EXPECT_EQ(::write(toChild_[1], &c, 1), 1); }
  char childHears() { return hear(toChild_[0]); }
  char parentHears() { return hear(toParent_[0]); }

 private:
  static char hear(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '\0';
  }
  int toChild_[2];
  int toParent_[2];
};

// Record `recno`'s notes as a walk in code order lists it.
std::string notesInAWalk(WorkArea& a, uint32_t recno) {
  std::string notes = "(not listed)";
  const WorkArea::WalkScope walk(a);
  a.setOrder("Code");
  for (a.goTop(); !a.eof(); a.skip())
    if (a.recNo() == recno) notes = a.get("Notes").text();
  return notes;
}

TEST(WalksBesideOtherStations, ARecordWrittenUnderAnotherStationsLockIsShownAsWrittenNotAsKeptBefore) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 30);
  constexpr uint32_t kRecord = 12;
  Turns turns;
  const pid_t child = startChild([&] {
    Tripwires files;
    auto a = WorkArea::open(dir.file("T"), "T", {true, false, &files});
    a->goTo(kRecord);
    if (!a->rlock()) return 2;
    // The walk of the other station runs just before the record's write (as its write mark is
    // taken), and again after it while the lock is still held.
    bool held = false;
    files.beforeLock = [&](uint64_t offset, bool exclusive) {
      if (offset != DbfFile::kWriteMarkBase + kRecord || !exclusive || held) return;
      held = true;
      turns.childSays('w');
      turns.childHears();
    };
    a->put("Notes", Value(std::string("written")));
    turns.childSays('d');
    turns.childHears();
    a->unlock();
    return 0;
  });
  ASSERT_GT(child, 0);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  ASSERT_TRUE(openStructuralIndex(*a));
  ASSERT_EQ(turns.parentHears(), 'w');
  EXPECT_EQ(notesInAWalk(*a, kRecord), "");
  turns.parentSays('g');
  ASSERT_EQ(turns.parentHears(), 'd');
  a->goTo(kRecord);
  EXPECT_EQ(a->get("Notes").text(), "written");
  EXPECT_EQ(notesInAWalk(*a, kRecord), "written");
  turns.parentSays('g');
  EXPECT_EQ(endOfChild(child), 0);
}

TEST(WalksBesideOtherStations, ARecordAddedWhileTheWalkMetItsBlankEntryIsNotListedAtTheFront) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 20);
  Turns turns;
  const pid_t child = startChild([&] {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    if (!openStructuralIndex(*a) || !a->appendBlank()) return 2;
    turns.childSays('a');
    turns.childHears();
    {
      const WorkArea::PutScope once(*a);
      a->put("Code", Value(code(9, 99)));
      a->put("Name", Value(std::string("zz added")));
    }
    a->unlock();
    turns.childSays('d');
    return 0;
  });
  ASSERT_GT(child, 0);
  ASSERT_EQ(turns.parentHears(), 'a');
  // The station lets the record go just as the walk reads it, after the walk met its entry.
  Tripwires files;
  auto a = WorkArea::open(dir.file("T"), "T", {true, false, &files});
  ASSERT_TRUE(openStructuralIndex(*a));
  a->setOrder("Name");
  files.headerSize = a->table().headerSize();
  std::vector<uint32_t> listed;
  {
    const WorkArea::WalkScope walk(*a);
    bool held = false;
    files.onRecordRead = [&](const File&, uint64_t) {
      if (held) return;
      held = true;
      turns.parentSays('g');
      turns.parentHears();
    };
    for (a->goTop(); !a->eof() && listed.size() < 100; a->skip()) listed.push_back(a->recNo());
  }
  EXPECT_EQ(endOfChild(child), 0);
  ASSERT_FALSE(listed.empty());
  EXPECT_NE(listed.front(), 21u) << "the added record was listed before the first";
  const auto times = std::count(listed.begin(), listed.end(), 21u);
  EXPECT_LE(times, 1);
  if (times == 1) {
    EXPECT_EQ(listed.back(), 21u) << "listed, it comes where its name puts it";
  }
  EXPECT_EQ(listed.size(), size_t(20 + times));
}

TEST(WalksBesideOtherStations, ARecordWhoseKeyIsBlankIsListedWhileAnotherStationHoldsTheTable) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 10);
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    ASSERT_TRUE(openStructuralIndex(*a));
    a->goTo(4);
    a->put("Code", Value(std::string()));
    a->put("Name", Value(std::string()));
  }
  auto other = WorkArea::open(dir.file("T"), "O", {true, false});
  ASSERT_TRUE(other->flock());
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  for (const char* order : {"Code", "Name"}) {
    SCOPED_TRACE(order);
    a->setOrder(order);
    std::vector<uint32_t> listed;
    {
      const WorkArea::WalkScope walk(*a);
      for (a->goTop(); !a->eof() && listed.size() < 30; a->skip()) listed.push_back(a->recNo());
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
}

TEST(WalksBesideOtherStations, AListRefreshedAsOneMomentBesideAStationMovingARecordShowsEveryRecordOnceInOrder) {
  constexpr int kRecords = 30;
  constexpr uint32_t kMover = 15;
  test::ScratchFolder dir;
  makeNamedTable(dir, kRecords);
  const std::filesystem::path stop = dir.file("stop");
  // The other station moves the record to the front, the back and its own place, again and again.
  const pid_t child = startChild([&] {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    if (!openStructuralIndex(*a)) return 2;
    const std::string places[] = {"name 00000", "name 99999", nameOf(int(kMover))};
    for (int n = 0; !std::filesystem::exists(stop); ++n) {
      a->goTo(kMover);
      if (!a->rlock()) continue;
      a->put("Name", Value(places[n % 3]));
      a->unlock();
    }
    return 0;
  });
  ASSERT_GT(child, 0);
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  ASSERT_TRUE(openStructuralIndex(*a));
  a->setOrder("Name");
  std::string wrong;
  std::string moverWas;
  int moves = 0;
  for (int refresh = 0; refresh < 200000 && moves < 300 && wrong.empty(); ++refresh) {
    std::vector<std::pair<uint32_t, std::string>> rows;
    a->readAsOneMoment([&] {
      rows.clear();
      a->seek(Value(std::string("NAME")), true);
      for (int i = 0; i < kRecords + 5 && !a->eof(); ++i, a->skip()) rows.emplace_back(a->recNo(), Trim(a->get("Name").text()));
    });
    std::vector<int> seen(kRecords + 1, 0);
    for (size_t i = 0; i < rows.size(); ++i) {
      ++seen[rows[i].first];
      if (i > 0 && rows[i].second < rows[i - 1].second)
        wrong += " " + rows[i - 1].second + " before " + rows[i].second + ";";
      if (rows[i].first == kMover && rows[i].second != moverWas) moverWas = rows[i].second, ++moves;
    }
    for (int r = 1; r <= kRecords; ++r)
      if (seen[size_t(r)] != 1) wrong += " record " + std::to_string(r) + " x" + std::to_string(seen[size_t(r)]) + ";";
    if (!wrong.empty()) wrong = "refresh " + std::to_string(refresh) + ":" + wrong;
  }
  { std::ofstream(stop.string()) << "stop"; }
  EXPECT_EQ(endOfChild(child), 0);
  EXPECT_EQ(wrong, "") << "a list mixed two moments";
  EXPECT_GE(moves, 300) << "the other station's moves were seen too rarely to tell";
}

TEST(WalksBesideOtherStations, AWalkStepByStepMeetsWhatAnotherStationChangedAheadOfItAtItsNewPlace) {
  constexpr int kRecords = 30;
  constexpr int kStand = 10;  // the rows listed before the other station's change
  struct Case {
    const char* what;
    std::function<bool(WorkArea&)> change;
  };
  const auto rename = [](uint32_t recno, std::string name) {
    return [recno, name](WorkArea& a) {
      a.goTo(recno);
      if (!a.rlock()) return false;
      a.put("Name", Value(name));
      a.unlock();
      return true;
    };
  };
  const Case cases[] = {
      {"a record moved just ahead of the walk", rename(20, nameOf(kStand) + "z")},
      {"a record moved after every entry", rename(20, "zzz")},
      {"a record moved further ahead", rename(12, nameOf(25) + "z")},
      {"a record added just ahead of the walk",
       [](WorkArea& a) {
         if (!a.appendBlank()) return false;
         {
           const WorkArea::PutScope once(a);
           a.put("Code", Value(code(9, 99)));
           a.put("Name", Value(nameOf(kStand) + "y"));
         }
         a.unlock();
         return true;
       }},
      // Records added whole move the record count and no stamp.
      {"a record added whole just ahead of the walk",
       [](WorkArea& a) {
         const std::filesystem::path more = a.path().parent_path() / "More.dbf";
         WorkArea::create(more, {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}});
         {
           auto m = WorkArea::open(more, "M", {false, false});
           if (!m->appendBlank()) return false;
           m->put("Code", Value(code(9, 98)));
           m->put("Name", Value(nameOf(kStand) + "x"));
         }
         return a.appendFrom(more) == 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    makeNamedTable(dir, kRecords);
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    ASSERT_TRUE(openStructuralIndex(*a));
    a->setOrder("Name");
    std::vector<std::string> rows;
    for (a->goTop(); !a->eof(); a->skip()) {
      rows.push_back(Trim(a->get("Name").text()));
      if (int(rows.size()) == kStand) break;
    }
    ASSERT_EQ(rows.back(), nameOf(kStand));
    ASSERT_EQ(inChild([&] {
                auto other = WorkArea::open(dir.file("T"), "T", {true, false});
                if (!openStructuralIndex(*other)) return 2;
                return c.change(*other) ? 0 : 3;
              }),
              0);
    // Stopped by the bound should the walk go back.
    for (a->skip(); !a->eof() && rows.size() < 3 * kRecords; a->skip()) rows.push_back(Trim(a->get("Name").text()));
    // What the walk must have listed: its first rows, then every name now after the last of them.
    std::vector<std::string> names;
    for (uint32_t r = 1; r <= a->recCount(); ++r) {
      a->goTo(r);
      names.push_back(Trim(a->get("Name").text()));
    }
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) { return Upper(x) < Upper(y); });
    std::vector<std::string> expected(rows.begin(), rows.begin() + kStand);
    for (const std::string& n : names)
      if (Upper(n) > Upper(nameOf(kStand))) expected.push_back(n);
    EXPECT_EQ(rows, expected);
  }
}

}  // namespace
}  // namespace vt::tables
