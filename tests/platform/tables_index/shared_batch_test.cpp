// A batch on a shared table whose file lock its work area holds writes in slices: other handles
// (another process, another thread of this one) read the table as the last slice left it, wait
// for the slice under way when they look a key up, and never see part of a slice. A station
// killed in a slice leaves its index marked, and the next open rebuilds it with every record the
// table has.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/xstring.h"
#include "platform/tables/file.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "stations.h"

namespace vt::tables {
namespace {

constexpr int kBefore = 10;  // owner 9's records, there before the batch
constexpr int kRun = 1500;   // more than a slice takes

// Appends owner 1's records `from` to `to`, each with a name and a memo in one put scope, as an
// import does. Their names are not those of owner 9's records, so a look-up by name finds the
// batch's own record also when a slice ended after a few of them. False when an append was
// refused.
bool appendRun(WorkArea& a, int from, int to) {
  for (int i = from; i <= to; ++i) {
    const WorkArea::PutScope once(a);
    if (!a.appendBlank()) return false;
    a.put("Code", Value(code(1, i)));
    a.put("Name", Value("batch " + std::to_string(i)));
    a.put("Notes", Value("note " + std::to_string(i)));
  }
  return true;
}

// The table as handle `b` sees it now: the last record the header counts is found through both
// tags, with its memo, and the one after it is not there unless the count moved meanwhile.
// Returns what was wrong ("" when nothing); `seen` is the count.
std::string lookWhole(WorkArea& b, uint32_t& seen) {
  const uint32_t count = b.recCount();
  seen = count;
  const int last = int(count) - kBefore;
  const std::string at = " at " + std::to_string(count) + " records";
  if (last > 0) {
    b.setOrder("Code");
    if (!b.seek(Value(code(1, last))) || b.recNo() != count) return "the last record's code is not found" + at;
    if (b.get("Notes").text() != "note " + std::to_string(last)) return "the last record's memo is wrong" + at;
    b.setOrder("Name");
    if (!b.seek(Value(PadR("BATCH " + std::to_string(last), 24))) || b.recNo() != count)
      return "the last record's name is not found" + at;
  }
  b.setOrder("Code");
  if (b.seek(Value(code(1, last + 1))) && b.recCount() == count) return "a record past the count is found" + at;
  return {};
}

// Looks until the table has `final` records (or `stop` says the writer gave up); the first fault
// ends it.
std::string watchUntil(WorkArea& b, uint32_t final, const std::function<bool()>& stop) {
  for (uint32_t seen = 0; seen < final && !stop();)
    if (std::string fault = lookWhole(b, seen); !fault.empty()) return fault;
  return {};
}

TEST(SharedBatch, OtherHandlesSeeTheTableAsTheLastSliceLeftIt) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, kBefore);
  const uint32_t final = kBefore + 2 * kRun;
  // The other station opens its handle before the batch marks the index, then waits for a word:
  // it reads the header and the records it counts without the index and says what it counted;
  // then it looks keys up until the batch is over.
  int ask[2], answer[2];
  ASSERT_EQ(::pipe(ask), 0);
  ASSERT_EQ(::pipe(answer), 0);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ask[1]);
    ::close(answer[0]);
    int status = 1;
    try {
      auto b = WorkArea::open(dir.file("T"), "T", {true, false});
      char word = 0;
      if (::write(answer[1], "r", 1) != 1 || ::read(ask[0], &word, 1) != 1) ::_exit(2);
      const uint32_t count = b->recCount();
      b->goTo(count);
      const std::string last = count > kBefore ? code(1, int(count) - kBefore) : code(9, int(count));
      const bool whole = AllTrim(b->get("Code").text()) == last &&
                         (b->goTo(count + 1), b->eof());
      const std::string told = std::to_string(whole ? count : 0) + "\n";
      if (::write(answer[1], told.data(), told.size()) != ssize_t(told.size())) ::_exit(3);
      const std::string fault = watchUntil(*b, final, [&] { return ::getppid() != parent; });
      if (!fault.empty()) std::fprintf(stderr, "other station: %s\n", fault.c_str());
      status = fault.empty() ? 0 : 4;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "other station: %s\n", e.what());
    }
    ::_exit(status);
  }
  ::close(ask[0]);
  ::close(answer[1]);
  // A thread of this process does the same with a handle of its own.
  std::atomic<bool> gaveUp{false};
  struct GiveUp {
    std::atomic<bool>& flag;
    ~GiveUp() { flag = true; }
  };
  std::promise<void> opened;
  std::future<std::string> threadFault = std::async(std::launch::async, [&] {
    auto c = WorkArea::open(dir.file("T"), "T", {true, false});
    opened.set_value();
    return watchUntil(*c, final, [&] { return gaveUp.load(); });
  });
  const GiveUp giveUp{gaveUp};
  opened.get_future().wait();
  char ready = 0;
  ASSERT_EQ(::read(answer[0], &ready, 1), 1);

  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  ASSERT_TRUE(a->flock());
  {
    WorkArea::Batch batch(*a);
    ASSERT_TRUE(appendRun(*a, 1, kRun));
    // In the middle of a slice: the other station counts the records of the slices ended so far.
    EXPECT_EQ(a->recCount(), uint32_t(kBefore + kRun));
    ASSERT_EQ(::write(ask[1], "l", 1), 1);
    char told[16] = {};
    ASSERT_GT(::read(answer[0], told, sizeof told - 1), 0);
    const long counted = std::stol(told);
    EXPECT_GT(counted, kBefore) << "no slice was written";
    EXPECT_LT(counted, kBefore + kRun) << "the slice under way was seen (0: a record it counted was not whole)";
    ASSERT_TRUE(appendRun(*a, kRun + 1, 2 * kRun));
    batch.finish();
  }
  a->unlock();
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station saw a slice in part";
  EXPECT_EQ(threadFault.get(), "");
  a.reset();
  expectTagsAgreeWithRecords(dir);
}

// A record the batch changed without moving a key (a memo) is seen by a walk that kept the pages
// it read before: the batch's end moves the table's change stamp, though its file lock stays.
TEST(SharedBatch, AWalkAfterTheBatchSeesTheRecordsItChangedThoughTheFileLockStays) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, kBefore);
  auto b = WorkArea::open(dir.file("T"), "T", {true, false});
  const auto notes = [&] {
    const WorkArea::WalkScope walk(*b);
    b->setOrder("Name");
    std::string all;
    for (b->goTop(); !b->eof(); b->skip()) all += b->get("Notes").text() + "|";
    return all;
  };
  EXPECT_EQ(notes(), std::string(kBefore, '|'));
  auto a = WorkArea::open(dir.file("T"), "T", {true, false});
  ASSERT_TRUE(a->flock());
  {
    WorkArea::Batch batch(*a);
    a->goTo(1);
    const WorkArea::PutScope once(*a);
    a->put("Notes", Value("changed"));
  }
  EXPECT_EQ(notes(), "changed" + std::string(kBefore, '|'));
  a->unlock();
}

// How often the scheduler has taken the processor from the calling thread.
long timesSetAside() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nivcsw;
}

// A look-up of another station during a long batch gets in at the end of the slice it waits for
// or the next one, however soon the batch goes on: slice ends are seen as the header's change
// stamp moving, and no look-up spans more than two of them. On a loaded machine the times are
// kept to what the lock decides: a slice end counts only when both looks of the watcher that
// bound it lie within the look-up, and a look-up counts only when its thread kept the processor
// (one set aside by the scheduler stands still as long as the machine wants).
TEST(SharedBatch, ALookUpWaitsForTwoSlicesAtMost) {
  using Clock = std::chrono::steady_clock;
  test::ScratchFolder dir;
  makeIndexedTable(dir, kBefore);
  auto b = WorkArea::open(dir.file("T"), "T", {true, true});
  b->setOrder("Code");
  std::atomic<bool> done{false};
  std::mutex m;
  // Each slice end lies between the start of the look at the stamp before and the end of the one
  // that saw it moved.
  std::vector<Clock::time_point> sliceEndsAfter, sliceEndsBefore;
  std::thread watcher([&] {
    auto header = openFile(dir.file("T.DBF"), FileAccess::ReadOnly);
    char stamp[8] = {}, last[8] = {};
    Clock::time_point lookedBefore = Clock::now();
    header->readExact(16, last, 8, "table header");
    while (!done) {
      const Clock::time_point looking = Clock::now();
      header->readExact(16, stamp, 8, "table header");
      if (!std::equal(stamp, stamp + 8, last)) {
        std::copy(stamp, stamp + 8, last);
        const std::lock_guard<std::mutex> hold(m);
        sliceEndsAfter.push_back(lookedBefore);
        sliceEndsBefore.push_back(Clock::now());
      }
      lookedBefore = looking;
    }
  });
  std::thread writer([&] {
    auto a = WorkArea::open(dir.file("T"), "T", {true, false});
    if (a->flock()) {
      WorkArea::Batch batch(*a);
      const Clock::time_point until = Clock::now() + std::chrono::milliseconds(2500);
      for (int i = 1; Clock::now() < until && appendRun(*a, i, i + 49); i += 50) {
      }
      batch.finish();
      a->unlock();
    }
    done = true;
  });
  std::vector<std::pair<Clock::time_point, Clock::time_point>> lookUps;
  size_t setAside = 0;
  while (!done) {
    const long before = timesSetAside();
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(b->seek(Value(code(9, 1))));
    const Clock::time_point end = Clock::now();
    if (timesSetAside() == before)
      lookUps.emplace_back(start, end);
    else
      ++setAside;
  }
  writer.join();
  watcher.join();
  ASSERT_GT(sliceEndsBefore.size(), 5u);
  ASSERT_GT(lookUps.size(), 100u) << setAside << " look-ups set aside by the scheduler";
  size_t most = 0;
  for (const auto& [start, end] : lookUps) {
    const auto first = std::lower_bound(sliceEndsAfter.begin(), sliceEndsAfter.end(), start) - sliceEndsAfter.begin();
    const auto last = std::upper_bound(sliceEndsBefore.begin(), sliceEndsBefore.end(), end) - sliceEndsBefore.begin();
    if (last > first) most = std::max<size_t>(most, size_t(last - first));
  }
  EXPECT_LE(most, 2u) << lookUps.size() << " look-ups (and " << setAside << " set aside) over "
                      << sliceEndsBefore.size() << " slices";
}

TEST(SharedBatch, AStationKilledInASliceLeavesAnIndexTheNextOpenRebuildsWithEveryRecord) {
  test::ScratchFolder dir;
  makeIndexedTable(dir, kBefore);
  ASSERT_EQ(inChild([&] {
              auto a = WorkArea::open(dir.file("T"), "T", {true, false});
              if (!a->flock()) return 2;
              WorkArea::Batch batch(*a);
              if (!appendRun(*a, 1, kRun)) return 3;
              ::_exit(0);  // killed in the middle of a slice: no slice end, no unlock, no close
            }),
            0);
  {
    auto b = WorkArea::open(dir.file("T"), "T", {true, false});
    const uint32_t count = b->recCount();
    EXPECT_GT(count, uint32_t(kBefore)) << "the slices that ended are kept";
    EXPECT_LT(count, uint32_t(kBefore + kRun)) << "the slice under way is lost whole";
    uint32_t seen = 0;
    EXPECT_EQ(lookWhole(*b, seen), "");
    b->setOrder("Code");
    EXPECT_TRUE(b->seek(Value(code(9, kBefore))));
  }
  expectTagsAgreeWithRecords(dir);
}

}  // namespace
}  // namespace vt::tables
