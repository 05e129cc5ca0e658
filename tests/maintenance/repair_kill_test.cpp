// Repair Databases and the purge killed part way, as a power cut or a killed process ends them:
// each run goes in a process of its own (the job and the reopening of the tables after it, as the
// menu runs them), which is killed at one of its steps (the copies, the index builds, each step of
// the swap), at each write of an index file (the write cut short where it crosses a page), or, for
// a dense sample of everything in between (every write of the copies among them), after a delay
// that grows from one run to the next. After each kill the next start opens the office with every
// client and every day whole, as before the job or as after it, and a repair run then succeeds.
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>

#include "core/xstring.h"
#include "data/safety_stamp.h"
#include "faulty_writes.h"
#include "maintenance/purge.h"
#include "maintenance/rebuild.h"
#include "maintenance_fixture.h"

namespace vt::test {
namespace {

namespace fs = std::filesystem;
using tables::WorkArea;

constexpr int kClients = 300;
constexpr int kDays = 1200;

// Runs `body` in a child process: its exit status, -1 when it was killed.
int inChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      status = body();
    } catch (const std::exception&) {
    }
    ::_exit(status);
  }
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every live record the tables hold, read through their indexes (each key leads to its record).
struct Office {
  std::set<std::string> clients;  // code|last name
  std::set<std::string> days;     // person|date|day
  bool operator==(const Office&) const = default;
};

class RepairKill : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    WorkArea& c = clients();
    for (int i = 0; i < kClients; ++i) {
      ASSERT_TRUE(c.appendBlank());
      c.put("ClientID", tables::Value("K" + PadL(std::to_string(i), 7, '0')));
      c.put("LastName", tables::Value("Name " + std::to_string(i * 7919 % kClients)));
      c.unlock();
    }
    WorkArea& days = schedule();
    for (int i = 0; i < kDays; ++i) {
      ASSERT_TRUE(days.appendBlank());
      days.put("AcctID", tables::Value("P" + std::to_string(i % 9)));
      days.put("ApptDate", tables::Value("2009" + PadL(std::to_string(1 + i % 12), 2, '0') + PadL(std::to_string(1 + i / 12 % 28), 2, '0')));
      days.put("Schedule", tables::Value("day " + std::to_string(i)));
      days.unlock();
    }
    dataTables().closeAll();
  }

  // The next start of the office in `office`: the tables open as at start; what they hold, each
  // record found again by its keys on every tag.
  Office startAndRead(const fs::path& office) {
    runState().cDataPathName = office.string();
    resetDataFilesState();
    finishInterruptedSwap();
    alerts.clear();
    Office o;
    bool opened = false;
    try {
      opened = OPENSYSTEMDATAFILES(true);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the start failed: " << e.what();
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    if (!opened) return o;
    WorkArea& c = clients();
    for (size_t tag = 1; tag <= 2; ++tag) {
      c.setOrder(tag);
      size_t n = 0;
      for (c.goTop(); !c.eof(); c.skip(), ++n) o.clients.insert(Trim(c.get("ClientID").text()) + "|" + Trim(c.get("LastName").text()));
      EXPECT_EQ(n, o.clients.size()) << "client tag " << tag;
    }
    WorkArea& days = schedule();
    for (size_t tag = 1; tag <= 2; ++tag) {
      days.setOrder(tag);
      size_t n = 0;
      for (days.goTop(); !days.eof(); days.skip(), ++n)
        o.days.insert(Trim(days.get("AcctID").text()) + "|" + Trim(days.get("ApptDate").text()) + "|" + days.get("Schedule").text());
      EXPECT_EQ(n, o.days.size()) << "schedule tag " << tag;
    }
    dataTables().closeAll();
    return o;
  }

  // The job as the menu runs it, in `office`: the job, then the tables opened again.
  static bool runJob(bool purge, const fs::path& office, const std::function<void(const std::string&)>& step) {
    runState().cDataPathName = office.string();
    resetDataFilesState();
    if (!OPENSYSTEMDATAFILES(true)) return false;
    bool done = false;
    if (purge) {
      if (!takeScheduleForPurge()) return false;
      PurgeJob j;
      j.dataFolder = office;
      j.from = Date::fromYmd(2009, 3, 1);
      j.to = Date::fromYmd(2009, 6, 30);
      j.step = step;
      done = purgeScheduleDays(j).purged;
    } else {
      RebuildJob j;
      j.dataFolder = office;
      j.safetyFolder = office / "Pre-Repair";
      j.stamp = safetyStamp(Date::fromYmd(2024, 3, 5), 100.6);
      j.checkpoint = step;
      j.step = step;
      done = rebuildSystemDatabases(j).status == RebuildOutcome::Status::Rebuilt;
    }
    return done && OPENSYSTEMDATAFILES();
  }

  // A run of the job that was not killed, in a copy of the office at `office`: what the office
  // holds after it, how many steps it took and how long.
  struct WholeRun {
    Office after;
    int steps = 0;
    std::chrono::steady_clock::duration length{};
  };
  WholeRun runWhole(bool purge, const fs::path& office) {
    WholeRun run;
    fs::copy(folder.path(), office, fs::copy_options::recursive);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(inChild([&] { return runJob(purge, office, [&](const std::string&) { ++run.steps; }) ? 0 : 1; }), 0);
    run.length = std::chrono::steady_clock::now() - started;
    run.after = startAndRead(office);
    return run;
  }

  // After a run in `office` that was killed: the next start opens the office as it was before the
  // job or as after it, and a repair of what is there goes through and keeps it, less the days
  // without a person, a date or a day.
  void expectWholeAndRepairable(const fs::path& office, const Office& before, const Office& after) {
    const Office now = startAndRead(office);
    EXPECT_TRUE(now == before || now == after) << now.clients.size() << " clients, " << now.days.size() << " days";
    ASSERT_EQ(inChild([&] { return runJob(false, office, {}) ? 0 : 1; }), 0);
    Office repaired = now;
    std::erase_if(repaired.days, [](const std::string& d) {
      return d.front() == '|' || d.back() == '|' || d.find("||") != std::string::npos;
    });
    const Office again = startAndRead(office);
    EXPECT_TRUE(again == repaired) << again.clients.size() << " clients, " << again.days.size() << " days";
  }
};

// Repair Databases and the purge each in a test of its own: each is killed at every step and at 20
// delays, and the two together took too long for one test on a loaded machine.
class RepairKillAtSteps : public RepairKill, public ::testing::WithParamInterface<bool> {};

TEST_P(RepairKillAtSteps, AKilledRepairOrPurgeLeavesAnOfficeThatOpensWholeAndRepairsAgain) {
  const bool purge = GetParam();
  const Office before = startAndRead(folder.path());
  ASSERT_EQ(before.clients.size(), size_t(kClients) + 4);
  ScratchFolder offices;
  const auto [after, steps, length] = runWhole(purge, offices.file("whole"));
  EXPECT_NE(after, before);
  // Kills at every step, then after delays spread over the whole run.
  constexpr int kDelays = 20;
  int kills = 0;
  for (int k = 1; k <= steps + kDelays; ++k) {
    const bool atStep = k <= steps;
    SCOPED_TRACE(atStep ? "killed at step " + std::to_string(k) : "killed after " + std::to_string(k - steps) + "/20 of the run");
    const fs::path office = offices.file(std::to_string(k));
    fs::copy(folder.path(), office, fs::copy_options::recursive);
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(length * (k - steps) / kDelays);
    const int status = inChild([&] {
      int at = 0;
      if (!atStep) {
        itimerval timer{};
        timer.it_value.tv_sec = delay.count() / 1000000;
        timer.it_value.tv_usec = delay.count() % 1000000;
        ::signal(SIGALRM, [](int) { ::raise(SIGKILL); });
        ::setitimer(ITIMER_REAL, &timer, nullptr);
      }
      return runJob(purge, office, [&](const std::string&) {
               if (atStep && ++at == k) ::raise(SIGKILL);
             })
                 ? 0
                 : 1;
    });
    kills += status == -1;
    expectWholeAndRepairable(office, before, after);
    fs::remove_all(office);
  }
  EXPECT_GE(kills, steps);
  runState().cDataPathName = folder.path().string();
  resetDataFilesState();
}

INSTANTIATE_TEST_SUITE_P(RepairKill, RepairKillAtSteps, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Purge" : "Repair"; });

// Each write of an index file is a run of the job followed by a start, a repair and another start:
// the sweep is shared among four tests, Repair Databases and the purge, each at its odd and at its
// even writes, so that none of them takes too long on a loaded machine.
struct IndexWrites {
  bool purge = false;
  int first = 1;  // the first write ended; every second one from there
};
void PrintTo(const IndexWrites& writes, std::ostream* out) {
  *out << (writes.purge ? "purge" : "repair") << (writes.first == 1 ? ", odd writes" : ", even writes");
}
class RepairKillAtIndexWrites : public RepairKill, public ::testing::WithParamInterface<IndexWrites> {};

TEST_P(RepairKillAtIndexWrites, AJobKilledAtAnyWriteOfAnIndexFileLeavesAnOfficeThatOpensWholeAndRepairsAgain) {
  const bool purge = GetParam().purge;
  const Office before = startAndRead(folder.path());
  ScratchFolder offices;
  const Office after = runWhole(purge, offices.file("whole")).after;
  // The k-th write of an index file in the run (the job's and the reopening's) ends it, cut
  // short where it crosses a page; the last k is the first the run does not reach.
  int cut = 0;
  for (int k = GetParam().first;; k += 2) {
    SCOPED_TRACE("ended at index write " + std::to_string(k));
    const fs::path office = offices.file(std::to_string(k));
    fs::copy(folder.path(), office, fs::copy_options::recursive);
    const int status = inChild([&] {
      tables::FaultyWrites files(tables::FaultyWrites::Fault::Cut, k, tables::FaultyWrites::Counted::IndexFiles);
      tables::openFilesThrough(&files);
      return runJob(purge, office, {}) ? 2 : 1;
    });
    if (status == 2) break;
    ASSERT_EQ(status, 0) << "the run failed";
    ++cut;
    expectWholeAndRepairable(office, before, after);
    fs::remove_all(office);
  }
  std::printf("the %s ended at each of its %d %s writes of index files\n", purge ? "purge" : "repair", cut,
              GetParam().first == 1 ? "odd" : "even");
  EXPECT_GT(cut, 1) << "the run wrote too few index files";
  runState().cDataPathName = folder.path().string();
  resetDataFilesState();
}

INSTANTIATE_TEST_SUITE_P(RepairKill, RepairKillAtIndexWrites,
                         ::testing::Values(IndexWrites{false, 1}, IndexWrites{false, 2}, IndexWrites{true, 1},
                                           IndexWrites{true, 2}),
                         [](const ::testing::TestParamInfo<IndexWrites>& param) {
                           return std::string(param.param.purge ? "Purge" : "Repair") +
                                  (param.param.first == 1 ? "AtOddWrites" : "AtEvenWrites");
                         });

}  // namespace
}  // namespace vt::test
