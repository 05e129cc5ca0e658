// The shared data folder under load: stations opening tables while others append, index walks
// while others append, and what a crash or a failed write leaves for the next open.
//
// The multi-process tests are bounded in time so that they pass on a loaded machine; setting
// VT_STRESS_SCALE (a whole number, default 1) multiplies their work for a longer soak, e.g.
// VT_STRESS_SCALE=10 for 20,000 opens against three appending processes.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/file.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "forwarding_file.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

int stressScale() {
  const char* s = std::getenv("VT_STRESS_SCALE");
  const int n = s ? std::atoi(s) : 1;
  return n < 1 ? 1 : n;
}

// A station that appends records, each with its name, a memo and (when `keyed`) its code, until
// `stop` exists.
int appender(const std::filesystem::path& table, int owner, const std::filesystem::path& stop, bool keyed = true) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    for (int i = 1; i <= 100000 && !std::filesystem::exists(stop); ++i) {
      if (!a->appendBlank()) continue;
      if (keyed) a->put("Code", Value(code(owner, i)));
      a->put("Name", Value("appended " + code(owner, i)));
      a->put("Notes", Value(std::string(size_t(20 + i % 50), 'n')));
      a->unlock();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "appender %d: %s\n", owner, e.what());
    return 1;
  }
}

class Children {
 public:
  explicit Children(const test::ScratchFolder& dir) : stop_(dir.file("stop")) {}
  ~Children() { finish(); }
  const std::filesystem::path& stopFile() const { return stop_; }
  void start(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    pids_.push_back(pid);
  }
  // Tells the children to stop and returns whether every one ended with status 0.
  bool finish() {
    touch(stop_);
    bool ok = true;
    for (pid_t pid : pids_) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    pids_.clear();
    return ok;
  }

 private:
  static void touch(const std::filesystem::path& p) {
    if (FILE* f = std::fopen(p.c_str(), "w")) std::fclose(f);
  }
  std::filesystem::path stop_;
  std::vector<pid_t> pids_;
};

// Real files; the table file's first size() runs `hook` after taking the size, as another station
// appending right then would.
class AppendDuringOpen final : public FileOpener {
 public:
  explicit AppendDuringOpen(std::function<void()> hook) : hook_(std::move(hook)) {}
  std::unique_ptr<File> open(const std::filesystem::path& p, FileAccess a) override {
    return std::make_unique<Hooked>(openFile(p, a), p.extension() == ".DBF" ? &hook_ : nullptr);
  }
  std::unique_ptr<File> create(const std::filesystem::path& p) override { return createFile(p); }

 private:
  class Hooked final : public test::ForwardingFile {
   public:
    Hooked(std::unique_ptr<File> f, std::function<void()>* hook) : ForwardingFile(std::move(f)), hook_(hook) {}
    uint64_t size() override {
      const uint64_t s = inner().size();
      if (hook_ && *hook_) {
        auto h = std::move(*hook_);
        *hook_ = nullptr;
        h();
      }
      return s;
    }

   private:
    std::function<void()>* hook_;
  };
  std::function<void()> hook_;
};

TEST(SharedFolder, AnOpenDuringAnotherStationsAppendSeesAWholeTable) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 3);
  auto other = WorkArea::open(dir.file("T"), "O", {true, false});
  AppendDuringOpen files([&] {
    ASSERT_TRUE(other->appendBlank());
    other->put("Code", Value(code(1, 1)));
    other->unlock();
  });
  std::unique_ptr<WorkArea> a;
  ASSERT_NO_THROW(a = WorkArea::open(dir.file("T"), "T", {true, true, &files}));
  EXPECT_EQ(a->recCount(), 4u);
  a->setOrder("Code");
  EXPECT_TRUE(a->seek(Value(code(1, 1))));
}

// A station starting up while three others book: every open succeeds and sees whole records.
TEST(SharedFolder, OpensWhileThreeStationsAppendNeverFail) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 10);
  Children children(dir);
  for (int owner = 1; owner <= 3; ++owner)
    children.start([&, owner] { return appender(dir.file("T"), owner, children.stopFile()); });
  // As many opens as fit the time budget, and never fewer than a meaningful number however
  // slow a loaded machine makes them.
  const int opens = 2000 * stressScale();
  const int atLeast = 60;
  const auto budget = std::chrono::seconds(4 * stressScale());
  const auto start = std::chrono::steady_clock::now();
  int done = 0, failures = 0;
  std::string firstError;
  for (; done < opens && (done < atLeast || std::chrono::steady_clock::now() - start < budget); ++done) {
    try {
      auto a = WorkArea::open(dir.file("T"), "T", {true, true});
      a->setOrder("Code");
      a->goBottom();
      if (a->eof()) throw TableError(TableErrc::CorruptHeader, "an empty order");
    } catch (const std::exception& e) {
      if (failures++ == 0) firstError = e.what();
    }
  }
  EXPECT_TRUE(children.finish());
  std::printf("%d opens against three appending stations, %d failed\n", done, failures);
  EXPECT_EQ(failures, 0) << "of " << done << " opens; the first: " << firstError;
  EXPECT_GE(done, atLeast);
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  for (std::size_t n = 1; n <= a->orderCount(); ++n)
    EXPECT_NO_THROW(dynamic_cast<ExpressionOrder&>(*a->order(n)).check());
}


// A walk in index order goes on from the key it stands on: another station moving the current
// record to an earlier key (and the walker re-reading the record, as a lock does) must not take
// the walk back.
TEST(SharedFolder, AWalkGoesOnFromItsKeyWhenAnotherStationMovesTheRecord) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 8);
  auto walker = WorkArea::open(dir.file("T"), "W", {true, false});
  auto other = WorkArea::open(dir.file("T"), "O", {true, false});
  walker->setOrder("Code");
  walker->goTop();
  walker->skip(4);
  ASSERT_EQ(walker->recNo(), 5u);
  other->goTo(5);
  ASSERT_TRUE(other->rlock());
  other->put("Code", Value(code(0, 1)));  // now the first key
  other->unlock();
  ASSERT_TRUE(walker->rlock());  // re-reads record 5 with its new key
  walker->unlock();
  walker->skip();
  EXPECT_EQ(walker->recNo(), 6u);
  walker->skip(-1);
  EXPECT_EQ(walker->recNo(), 4u);  // the entry before the one it stood on
  // Its own change of the key moves the record, and the walk with it.
  walker->goTo(6);
  walker->skip();
  EXPECT_EQ(walker->recNo(), 7u);
  ASSERT_TRUE(walker->rlock());
  walker->put("Code", Value(code(0, 2)));
  walker->unlock();
  walker->skip();
  EXPECT_EQ(AllTrim(walker->get("Code").text()), code(9, 1));
}

// Listings while three stations append: the walk meets every entry once, in order, while the
// tree grows and splits under it, whether it steps record by record, in one go (entries read in
// blocks) or reads the keys alone. (The appended records keep their blank codes, so each record's key is the one its entry
// has.)
TEST(SharedFolder, IndexWalksWhileThreeStationsAppendStayInOrder) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 10);
  Children children(dir);
  for (int owner = 1; owner <= 3; ++owner)
    children.start([&, owner] { return appender(dir.file("T"), owner, children.stopFile(), false); });
  auto walker = WorkArea::open(dir.file("T"), "W", {true, true});
  walker->setOrder("Code");
  const auto budget = std::chrono::seconds(3 * stressScale());
  const auto start = std::chrono::steady_clock::now();
  int walks = 0, keyWalks = 0, backwards = 0, twice = 0;
  long visited = 0;
  while (std::chrono::steady_clock::now() - start < budget) {
    std::set<std::uint32_t> seen;
    std::pair<std::string, std::uint32_t> last;
    const auto meet = [&](std::string code, std::uint32_t recno) {
      std::pair<std::string, std::uint32_t> at{std::move(code), recno};
      if (at <= last) ++backwards;
      last = std::move(at);
      if (!seen.insert(recno).second) ++twice;
      ++visited;
    };
    if (walks % 3 == 0) {
      for (walker->goTop(); !walker->eof(); walker->skip()) meet(walker->get("Code").text(), walker->recNo());
    } else if (walks % 3 == 1) {
      const WorkArea::WalkScope inOneGo(*walker);
      for (walker->goTop(); !walker->eof(); walker->skip()) meet(walker->get("Code").text(), walker->recNo());
    } else {
      walker->walkKeys(Value(), [&](std::string_view key, std::uint32_t recno) {
        meet(std::string(key), recno);
        return true;
      });
      ++keyWalks;
    }
    ++walks;
  }
  EXPECT_TRUE(children.finish());
  EXPECT_EQ(backwards, 0) << "in " << walks << " walks over " << visited << " records";
  EXPECT_EQ(twice, 0) << "in " << walks << " walks over " << visited << " records";
  EXPECT_GT(keyWalks, 1);
}

// Walks in key order while four stations add records and write their codes: each record is
// listed once, and never at its blank code while the station adding it still writes it; a walk
// step by step lists a record only at the key it holds, so its listing stays in key order (a walk
// in one go lists a record at the entry it meets it by, which may still be its old one).
TEST(SharedFolder, KeyOrderWalksWhileFourStationsAddCodedRecordsListEachRecordAtItsKey) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 10);
  Children children(dir);
  for (int owner = 1; owner <= 4; ++owner)
    children.start([&, owner] { return appender(dir.file("T"), owner, children.stopFile()); });
  auto walker = WorkArea::open(dir.file("T"), "W", {true, true});
  walker->setOrder("Code");
  const auto budget = std::chrono::seconds(3 * stressScale());
  const auto start = std::chrono::steady_clock::now();
  int walks = 0, backwards = 0, twice = 0, blankFirst = 0;
  long visited = 0;
  while (std::chrono::steady_clock::now() - start < budget || walks < 20) {
    std::map<std::uint32_t, std::string> seen;
    std::pair<std::string, std::uint32_t> last;
    const auto meet = [&] {
      std::pair<std::string, std::uint32_t> at{walker->get("Code").text(), walker->recNo()};
      if (at <= last && walks % 2 == 0) ++backwards;
      const auto [it, first] = seen.emplace(at.second, at.first);
      if (!first) (Empty(it->second) && !Empty(at.first) ? blankFirst : twice) += 1;
      last = std::move(at);
      ++visited;
    };
    if (walks % 2 == 0) {
      for (walker->goTop(); !walker->eof(); walker->skip()) meet();
    } else {
      const WorkArea::WalkScope inOneGo(*walker);
      for (walker->goTop(); !walker->eof(); walker->skip()) meet();
    }
    ++walks;
  }
  EXPECT_TRUE(children.finish());
  EXPECT_EQ(backwards, 0) << "in " << walks << " walks over " << visited << " records";
  EXPECT_EQ(twice, 0) << "in " << walks << " walks over " << visited << " records";
  EXPECT_EQ(blankFirst, 0) << "in " << walks << " walks over " << visited << " records";
}

// A station renaming the table's records to a later name beside the old one ("NAME 105" to
// "NAME 1055", then "NAME 10555", ...), one record after another, until `stop` exists.
int renamer(const std::filesystem::path& table, uint32_t records, const std::filesystem::path& stop) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    for (int round = 0; round < 12; ++round)
      for (uint32_t r = 1; r <= records; ++r) {
        if (std::filesystem::exists(stop)) return 0;
        a->goTo(r);
        if (!a->rlock()) continue;
        a->put("Name", Value(Trim(a->get("Name").text()) + "5"));
        a->unlock();
      }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "renamer: %s\n", e.what());
    return 1;
  }
}

// A station adding records as the client store does, each written with its values in one go.
int scopedAppender(const std::filesystem::path& table, int owner, const std::filesystem::path& stop) {
  try {
    auto a = WorkArea::open(table, "T", {true, false});
    for (int i = 1; i <= 100000 && !std::filesystem::exists(stop); ++i) {
      {
        const WorkArea::PutScope oneWrite(*a);
        if (!a->appendBlank()) continue;
        a->put("Code", Value(code(owner, i)));
        a->put("Name", Value("added " + code(owner, i)));
      }
      a->unlock();
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scoped appender %d: %s\n", owner, e.what());
    return 1;
  }
}

// Walks in one go in name order while stations add records (value by value, and in one write)
// and another renames records to later names close by: every record the table had before is
// listed exactly once, an added one at most once, and none with a blank name.
TEST(SharedFolder, WalksInOneGoDuringAppendsAndRenamesListEachRecordOnce) {
  test::ScratchFolder dir;
  constexpr uint32_t kRecords = 600;
  makeIndexedTable(dir, int(kRecords));
  Children children(dir);
  children.start([&] { return renamer(dir.file("T"), kRecords, children.stopFile()); });
  children.start([&] { return appender(dir.file("T"), 1, children.stopFile()); });
  children.start([&] { return scopedAppender(dir.file("T"), 2, children.stopFile()); });
  auto walker = WorkArea::open(dir.file("T"), "W", {true, true});
  walker->setOrder("Name");
  const auto budget = std::chrono::seconds(3 * stressScale());
  const auto start = std::chrono::steady_clock::now();
  int walks = 0, missed = 0, twice = 0, blank = 0;
  std::string firstFault;
  while (std::chrono::steady_clock::now() - start < budget || walks < 20) {
    std::map<std::uint32_t, int> listed;
    {
      const WorkArea::WalkScope inOneGo(*walker);
      for (walker->goTop(); !walker->eof(); walker->skip()) {
        if (++listed[walker->recNo()] == 2) {
          ++twice;
          if (firstFault.empty()) firstFault = "record " + std::to_string(walker->recNo()) + " listed twice";
        }
        if (Empty(walker->get("Name").text())) {
          ++blank;
          if (firstFault.empty()) firstFault = "record " + std::to_string(walker->recNo()) + " listed blank";
        }
      }
    }
    for (uint32_t r = 1; r <= kRecords; ++r)
      if (listed.count(r) == 0) {
        ++missed;
        if (firstFault.empty()) firstFault = "record " + std::to_string(r) + " not listed";
      }
    ++walks;
  }
  EXPECT_TRUE(children.finish());
  const std::string in = "in " + std::to_string(walks) + " walks; the first: " + firstFault;
  EXPECT_EQ(missed, 0) << in;
  EXPECT_EQ(twice, 0) << in;
  EXPECT_EQ(blank, 0) << in;
}


// The day table of the office: an account and a date, ordered by account then date and by date
// then account, with `kDays` days spread over five hundred accounts, its index built whole (as
// after a repair: leaves as full as they go).
constexpr uint32_t kDays = 3000;
std::string dayDate(std::mt19937& rng) {
  return "2009" + PadL(std::to_string(1 + rng() % 12), 2, '0') + PadL(std::to_string(1 + rng() % 28), 2, '0');
}
void makeDayTable(const test::ScratchFolder& dir) {
  WorkArea::create(dir.file("S"), {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
  auto a = WorkArea::open(dir.file("S"), "S", {false, false});
  std::mt19937 rng(7);
  {
    const WorkArea::Batch batch(*a);
    for (uint32_t i = 1; i <= kDays; ++i) {
      const WorkArea::PutScope once(*a);
      ASSERT_TRUE(a->appendBlank());
      a->put("AcctID", Value("P" + std::to_string(rng() % 500)));
      a->put("ApptDate", Value(dayDate(rng)));
    }
  }
  indexOn(*a, "AcctID+ApptDate", "ByAcct");
  indexOn(*a, "ApptDate+AcctID", "ByDate");
}

// A station moving day after day (chosen at random) to another account and date until `stop`
// exists: in one write, or value by value, now and then with the date cleared first (the day's
// key is then its account alone for a moment), and once in a while the date is left blank.
// Writes "<changes> <refused> <first refusal>" to `result`.
int keyChanger(const std::filesystem::path& table, int owner, const std::filesystem::path& stop,
               const std::filesystem::path& result) {
  long changes = 0, refused = 0;
  std::string first;
  try {
    auto a = WorkArea::open(table, "S", {true, false});
    std::mt19937 rng(static_cast<unsigned>(owner));
    while (!std::filesystem::exists(stop)) {
      for (int n = 0; n < 100; ++n) {
        a->goTo(1 + rng() % kDays);
        if (!a->rlock()) continue;
        const std::string acct = (rng() % 3 == 0 ? "K" : "P") + std::to_string(rng() % 500);
        const std::string date = rng() % 16 == 0 ? "" : dayDate(rng);
        try {
          switch (rng() % 3) {
            case 0: {
              const WorkArea::PutScope once(*a);
              a->put("AcctID", Value(acct));
              a->put("ApptDate", Value(date));
              break;
            }
            case 1:
              a->put("ApptDate", Value(date));
              a->put("AcctID", Value(acct));
              break;
            default:
              a->put("ApptDate", Value(std::string()));
              a->put("AcctID", Value(acct));
              a->put("ApptDate", Value(date));
          }
          ++changes;
        } catch (const std::exception& e) {
          if (refused++ == 0) first = e.what();
        }
        a->unlock();
      }
    }
  } catch (const std::exception& e) {
    ++refused;
    first = std::string("the station stopped: ") + e.what();
  }
  std::ofstream(result) << changes << ' ' << refused << ' ' << first;
  return 0;
}

// Three stations change the account and date of days without pause while a fourth walks both
// orders in one go: no change is refused, and every walk lists each day once.
TEST(SharedFolder, ThreeStationsChangingKeysWithoutPauseAreNeverRefusedAndEveryWalkListsEachRecordOnce) {
  test::ScratchFolder dir;
  makeDayTable(dir);
  Children children(dir);
  for (int owner = 1; owner <= 3; ++owner)
    children.start([&, owner] {
      return keyChanger(dir.file("S"), owner, children.stopFile(), dir.file("station" + std::to_string(owner)));
    });
  auto walker = WorkArea::open(dir.file("S"), "W", {true, true});
  const auto budget = std::chrono::seconds(20 * stressScale());
  const auto start = std::chrono::steady_clock::now();
  int walks = 0, wrong = 0;
  std::string firstFault;
  while (std::chrono::steady_clock::now() - start < budget || walks < 20) {
    const char* tag = walks % 2 == 0 ? "ByAcct" : "ByDate";
    walker->setOrder(tag);
    std::vector<int> listed(kDays + 1, 0);
    try {
      const WorkArea::WalkScope inOneGo(*walker);
      for (walker->goTop(); !walker->eof(); walker->skip())
        if (walker->recNo() <= kDays) ++listed[walker->recNo()];
    } catch (const std::exception& e) {
      listed.assign(kDays + 1, 0);
      if (firstFault.empty()) firstFault = std::string(tag) + ": " + e.what();
    }
    for (uint32_t r = 1; r <= kDays; ++r)
      if (listed[r] != 1) {
        ++wrong;
        if (firstFault.empty())
          firstFault = std::string(tag) + ": record " + std::to_string(r) + " listed " + std::to_string(listed[r]) + " times";
        break;
      }
    ++walks;
  }
  EXPECT_TRUE(children.finish());
  long changes = 0;
  for (int owner = 1; owner <= 3; ++owner) {
    std::ifstream in(dir.file("station" + std::to_string(owner)));
    long made = 0, refused = -1;
    in >> made >> refused;
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(refused, 0) << "station " << owner << " of " << made << " changes; the first:" << first;
    changes += made;
  }
  std::printf("%ld changes by three stations, %d walks\n", changes, walks);
  EXPECT_EQ(wrong, 0) << "of " << walks << " walks; the first: " << firstFault;
  auto a = WorkArea::open(dir.file("S"), "S", {true, true});
  for (std::size_t n = 1; n <= a->orderCount(); ++n) {
    try {
      dynamic_cast<ExpressionOrder&>(*a->order(n)).check();
    } catch (const TableError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Every order of a fresh shared handle agrees with the table, and each record is found by its code.
void expectIndexMatchesTable(const std::filesystem::path& table) {
  auto a = WorkArea::open(table, "T", {true, false});
  ASSERT_GE(a->orderCount(), 2u);
  for (std::size_t n = 1; n <= a->orderCount(); ++n) {
    try {
      dynamic_cast<ExpressionOrder&>(*a->order(n)).check();
    } catch (const TableError& e) {
      ADD_FAILURE() << e.what();
    }
  }
  a->setOrder("Code");
  for (uint32_t r = 1; r <= a->recCount(); ++r) {
    a->goTo(r);
    const std::string c = a->get("Code").text();
    ASSERT_TRUE(a->seek(Value(c))) << c;
    EXPECT_EQ(a->recNo(), r) << c;
  }
}

// A pack killed after the packed copy took the table's place but before the index was rebuilt:
// the next open notices and rebuilds the index instead of seeking with the old record numbers.
TEST(SharedFolder, APackKilledBeforeItsIndexIsRebuiltLeavesAnIndexTheNextOpenRebuilds) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 12);
  const uint64_t headerSize = WorkArea::open(dir.file("T"), "T", {true, true})->table().headerSize();
  EXPECT_EQ(inChild([&] {
              Tripwires files;
              files.headerSize = headerSize;
              auto a = WorkArea::open(dir.file("T"), "T", {false, false, &files});
              for (uint32_t r : {2u, 5u, 6u}) {
                a->goTo(r);
                a->deleteRecord();
              }
              // The first read of the packed copy's records is the index rebuild.
              files.onRecordRead = [](const File& f, uint64_t) {
                if (f.path().filename().string().find(".$pk.") != std::string::npos) ::_exit(0);
              };
              a->pack();
              return 2;
            }),
            0);
  // A station that may not write cannot rebuild it, and says so rather than use it.
  EXPECT_THROW(WorkArea::open(dir.file("T"), "T", {true, true}), TableError);
  expectIndexMatchesTable(dir.file("T"));
  EXPECT_EQ(WorkArea::open(dir.file("T"), "T", {true, true})->recCount(), 9u);
}

// A station killed between writing a record's new key and moving its index entry: the next open
// rebuilds the index, and the record is found by its new key, never its old one.
TEST(SharedFolder, AChangeKilledBetweenTheRecordAndItsEntryIsRebuiltAtTheNextOpen) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 6);
  EXPECT_EQ(inChild([&] {
              Tripwires files;
              auto a = WorkArea::open(dir.file("T"), "T", {true, false, &files});
              a->goTo(3);
              if (!a->rlock()) return 3;
              // After the record's write (the change stamp in the header moves before it).
              files.headerSize = a->table().headerSize();
              files.onWrite = [&files](const File&, uint64_t offset) {
                if (offset >= files.headerSize) ::_exit(0);
              };
              a->put("Code", Value(code(1, 1)));
              return 2;
            }),
            0);
  expectIndexMatchesTable(dir.file("T"));
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  a->setOrder("Code");
  EXPECT_TRUE(a->seek(Value(code(1, 1))));
  EXPECT_EQ(a->recNo(), 3u);
  EXPECT_FALSE(a->seek(Value(code(9, 3))));
}

// The disk fills while the index grows (a node split needs a new node): the append reports the
// error, the handle then refuses to use the half-changed index, and the next open rebuilds it.
TEST(SharedFolder, AnIndexThatFailedToGrowIsRepairedOrRefusedAndRebuiltAtTheNextOpen) {
  test::ScratchFolder dir;
  WorkArea::create(dir.file("T"), {{"Code", 'C', 8, 0}, {"Name", 'C', 24, 0}});
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    indexOn(*a, "Code", "Code");
    indexOn(*a, "Upper(Name)", "Name");
    indexOn(*a, "Name+Code+Name", "Long");
  }
  const auto cdx = std::filesystem::file_size(dir.file("T.CDX"));
  ASSERT_LT(std::filesystem::file_size(dir.file("T.DBF")) + 4096, cdx);
  EXPECT_EQ(inChild([&] {
              std::signal(SIGXFSZ, SIG_IGN);
              rlimit limit{cdx + 2048, cdx + 2048};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
              auto a = WorkArea::open(dir.file("T"), "T", {true, false});
              int i = 1;
              try {
                for (; i <= 2000; ++i) {
                  if (!a->appendBlank()) return 5;
                  a->put("Code", Value(code(2, i)));
                  a->put("Name", Value("grows " + std::to_string(i)));
                  a->unlock();
                }
                return 2;  // never full
              } catch (const std::exception& e) {
                if (std::string(e.what()).find("CDX") == std::string::npos) return 6;  // not the index
              }
              // The half-changed index is never read as it is: the handle that meets it writes
              // it anew from the table where it can, or refuses.
              try {
                a->setOrder("Code");
                if (!a->seek(Value(code(2, 1)))) return 3;
                return Trim(a->get("Code").text()) == code(2, 1) ? 0 : 3;
              } catch (const TableError& e) {
                return e.code() == TableErrc::CorruptHeader ? 0 : 7;
              }
            }),
            0);
  expectIndexMatchesTable(dir.file("T"));
}


// A pack killed while it copies leaves its scratch files; the next open that may write removes
// them (a station that only reads leaves them).
TEST(SharedFolder, TheScratchFilesOfAnInterruptedPackGoAtTheNextOpen) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 5);
  {
    auto a = WorkArea::open(dir.file("T"), "T", {false, false});
    a->goTo(1);
    a->put("Notes", Value(std::string("a memo to carry")));
  }
  EXPECT_EQ(inChild([&] {
              Tripwires files;
              auto a = WorkArea::open(dir.file("T"), "T", {false, false, &files});
              a->goTo(2);
              a->deleteRecord();
              files.onWrite = [](const File& f, uint64_t offset) {
                if (f.path().filename() == "T.$pk.DBF" && offset > 4) ::_exit(0);  // copying records
              };
              a->pack();
              return 2;
            }),
            0);
  ASSERT_TRUE(std::filesystem::exists(dir.file("T.$pk.DBF")));
  ASSERT_TRUE(std::filesystem::exists(dir.file("T.$pk.FPT")));
  WorkArea::open(dir.file("T"), "T", {true, true});
  EXPECT_TRUE(std::filesystem::exists(dir.file("T.$pk.DBF")));
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  EXPECT_FALSE(std::filesystem::exists(dir.file("T.$pk.DBF")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("T.$pk.FPT")));
  EXPECT_EQ(a->recCount(), 5u);
  a->goTo(1);
  EXPECT_EQ(a->get("Notes"), Value(std::string("a memo to carry")));
}

// A file whose header counts fewer records than its index has entries for (written by a tool
// that cut the count): index navigation keeps to the records the header counts.
TEST(SharedFolder, IndexEntriesPastTheRecordCountAreNotFollowed) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, 6);
  {
    auto f = openFile(dir.file("T.DBF"), FileAccess::ReadWrite);
    const unsigned char three[4] = {3, 0, 0, 0};
    f->writeAt(4, three, 4);
  }
  auto a = WorkArea::open(dir.file("T"), "T", {true, true});
  a->setOrder("Code");
  std::vector<uint32_t> seen;
  for (a->goTop(); !a->eof(); a->skip()) seen.push_back(a->recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
  seen.clear();
  for (a->goBottom(); !a->bof(); a->skip(-1)) seen.push_back(a->recNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_FALSE(a->seek(Value(code(9, 5))));
  EXPECT_TRUE(a->eof());
  EXPECT_TRUE(a->seek(Value(code(9, 2))));
}

}  // namespace
}  // namespace vt::tables
