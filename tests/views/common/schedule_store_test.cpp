#include "views/common/schedule_store.h"

#include "app/services.h"
#include "app/settings.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "fixtures.h"
#include "forwarding_file.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_io.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "views/common/day_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vt {
namespace {

using tables::Value;
using tables::WorkArea;
using test::entry;
using test::header;

std::filesystem::path createScheduleTable(const test::ScratchFolder& folder, bool indexed) {
  auto path = folder.file("VTLData.DBF");
  WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
  if (indexed) {
    auto area = WorkArea::open(path, "Schedule", {false, false});
    tables::indexOn(*area, "AcctID+ApptDate", "ByAcct");
    tables::indexOn(*area, "ApptDate+AcctID", "ByDate");
  }
  return path;
}

// A station's handle of the table, with the structural index when the table has one.
std::unique_ptr<WorkArea> openSchedule(const std::filesystem::path& path) {
  auto area = WorkArea::open(path, "Schedule");
  tables::openStructuralIndex(*area);
  return area;
}

void appendRaw(WorkArea& area, const std::string& acct, const std::string& date, const std::string& text,
               bool deleted = false) {
  ASSERT_TRUE(area.appendBlank());
  area.put("AcctID", Value(acct));
  area.put("ApptDate", Value(date));
  area.put("Schedule", Value(text));
  if (deleted) area.deleteRecord();
  area.unlock();
}

// What a store hook saw.
struct HookLog {
  std::vector<int> pauses;
  int clinks = 0;
  std::vector<std::string> traces;
  std::vector<std::string> alerts;
  bool debugging = false;

  StoreHooks hooks() {
    StoreHooks h;
    h.pause = [this](int cs) { pauses.push_back(cs); };
    h.clink = [this] { ++clinks; };
    h.trace = [this](const std::string& t, const std::string&) { traces.push_back(t); };
    h.debugging = [this] { return debugging; };
    h.alert = [this](const std::string& t) { alerts.push_back(t); };
    return h;
  }
};

// A second station: a child process that runs `hold` on its own handle of the table, tells the
// parent it is ready and keeps what it holds until the parent lets it go.
class OtherStation {
 public:
  OtherStation(const std::filesystem::path& table, std::function<void(WorkArea&)> hold) {
    int ready[2], release[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(release), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      auto area = openSchedule(table);
      hold(*area);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      if (read(release[0], &c, 1) < 0) _exit(3);
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    releaseFd_ = release[1];
    char c;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
  }
  ~OtherStation() {
    char c = 1;
    if (write(releaseFd_, &c, 1) != 1) ADD_FAILURE() << "station gone";
    close(releaseFd_);
    int status = 0;
    waitpid(pid_, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

 private:
  pid_t pid_ = 0;
  int releaseFd_ = -1;
};

// Every case runs with the table's index (days found by seeking on ByAcct) and without (by a scan).
struct StoreTest : ::testing::TestWithParam<bool> {
  test::ScratchFolder folder;
  std::filesystem::path path = createScheduleTable(folder, GetParam());
  std::unique_ptr<WorkArea> area = openSchedule(path);
  HookLog log;
  ScheduleStore store{*area, log.hooks()};
  const Date day = test::monday();
  const std::string text1 = header("36000.00", 1) + entry(480, "SMTH0001", 1, 40);
  const std::string text2 = header("36100.00", 2) + entry(500, "DOEJ0001", 2, 20);

  // Every record as acct|date|deleted|text, in record order, read through a fresh handle.
  std::vector<std::string> records() {
    auto reader = WorkArea::open(path, "Reader");
    std::vector<std::string> out;
    for (uint32_t r = 1; r <= reader->recCount(); ++r) {
      reader->goTo(r);
      out.push_back(reader->get("AcctID").text() + "|" + reader->get("ApptDate").text() + "|" +
                    (reader->deleted() ? "D" : "-") + "|" + reader->get("Schedule").text());
    }
    return out;
  }
};

TEST_P(StoreTest, ANewDayIsAppendedOnceAndReplacedInPlace) {
  appendRaw(*area, "JONES000", "20261214", text1);
  EXPECT_FALSE(store.readDay("SMITH000", day));

  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text1), StoreOutcome::Stored);
  EXPECT_EQ(records(), (std::vector<std::string>{"JONES000|20261214|-|" + text1, "SMITH000|20261214|-|" + text1}));
  EXPECT_EQ(store.readDay("SMITH000", day), text1);

  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Stored);
  EXPECT_EQ(records(), (std::vector<std::string>{"JONES000|20261214|-|" + text1, "SMITH000|20261214|-|" + text2}));
  EXPECT_TRUE(log.alerts.empty());
  EXPECT_TRUE(area->lockedRecords().empty());
  EXPECT_FALSE(area->fileLocked());
}

TEST_P(StoreTest, ARetiredRecordIsReused) {
  appendRaw(*area, "JONES000", "20261214", text1);
  appendRaw(*area, std::string(dayrec::kRetiredMark), std::string(dayrec::kRetiredMark), "", true);
  log.debugging = true;
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Stored);
  EXPECT_EQ(records(), (std::vector<std::string>{"JONES000|20261214|-|" + text1, "SMITH000|20261214|-|" + text2}));
  EXPECT_EQ(log.traces, (std::vector<std::string>{"Deleted Schedule Record Recalled"}));
}

TEST_P(StoreTest, RetiringARecordHidesItAndFreesItForReuse) {
  appendRaw(*area, "SMITH000", "20261214", text1);
  ASSERT_TRUE(store.seekDay("SMITH000", day));
  ASSERT_TRUE(store.SCHEDULERECORDLOCKED());
  store.retireCurrentRecord();
  const std::string mark(dayrec::kRetiredMark);
  EXPECT_EQ(records(), (std::vector<std::string>{mark + "|" + mark + "|D|"}));
  EXPECT_FALSE(store.readDay("SMITH000", day));
  EXPECT_TRUE(area->lockedRecords().empty());

  EXPECT_EQ(store.UPDATESCHEDULE("JONES000", day, text2), StoreOutcome::Stored);
  EXPECT_EQ(records(), (std::vector<std::string>{"JONES000|20261214|-|" + text2}));
}

TEST_P(StoreTest, AStaleVersionIsRefusedAndNothingIsLost) {
  appendRaw(*area, "SMITH000", "20261214", text1);
  // Another version, even one with the same stamp, is refused.
  for (const std::string& shown : {header("11111.11", 1), text1.substr(0, text1.size() - 1), text2}) {
    EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2, &shown), StoreOutcome::Stale);
    EXPECT_EQ(store.readDay("SMITH000", day), text1);
  }
  const std::string current = text1;
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2, &current), StoreOutcome::Stored);
  EXPECT_EQ(store.readDay("SMITH000", day), text2);
  EXPECT_TRUE(area->lockedRecords().empty());
}

TEST_P(StoreTest, ARecordLockedByAnotherStationIsTriedTwentyTimes) {
  appendRaw(*area, "SMITH000", "20261214", text1);
  {
    OtherStation other(path, [](WorkArea& a) {
      a.goTo(1);
      if (!a.rlock()) _exit(4);
    });
    EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Locked);
    EXPECT_EQ(log.pauses, std::vector<int>(20, 50));
    EXPECT_EQ(log.clinks, 0);  // cue and trace only while the console is open
    EXPECT_TRUE(log.alerts.empty());

    log = {};
    log.debugging = true;
    EXPECT_FALSE(store.SCHEDULERECORDLOCKED());
    EXPECT_EQ(log.clinks, 20);
    EXPECT_EQ(log.traces, std::vector<std::string>(20, "Schedule Record Not Locked, Retrying..."));
  }
  EXPECT_EQ(store.readDay("SMITH000", day), text1);
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Stored);
}

// Another program holding the bytes the engine marks a record's write with (at 4 GiB and above)
// keeps the write waiting a bounded time only; then the day is in use, as when its record lock
// cannot be had, and nothing of it is written.
TEST(StoreWriteMarks, AWriteMarkHeldElsewhereIsWaitedForABoundedTimeThenTheDayIsInUse) {
  test::ScratchFolder folder;
  const std::filesystem::path path = createScheduleTable(folder, true);
  auto area = openSchedule(path);
  HookLog log;
  ScheduleStore store{*area, log.hooks()};
  const Date day = test::monday();
  const std::string text1 = header("36000.00", 1) + entry(480, "SMTH0001", 1, 40);
  const std::string text2 = header("36100.00", 2) + entry(500, "DOEJ0001", 2, 20);
  appendRaw(*area, "SMITH000", "20261214", text1);
  {
    OtherStation other(path, [&](WorkArea&) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      struct flock mark {};
      mark.l_type = F_WRLCK;
      mark.l_whence = SEEK_SET;
      mark.l_start = off_t(tables::DbfFile::kWriteMarkBase + 1);
      mark.l_len = 1;
      if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &mark) != 0) _exit(4);
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Locked);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_LT(waited, std::chrono::seconds(60));
    ASSERT_EQ(log.traces.size(), 1u);
    EXPECT_NE(log.traces[0].find("record 1 is in use at another station"), std::string::npos) << log.traces[0];
    EXPECT_TRUE(area->lockedRecords().empty());
  }
  // The day under a mark held elsewhere is read only once the mark goes: it may be half written.
  EXPECT_EQ(store.readDay("SMITH000", day), text1);
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Stored);
  EXPECT_EQ(store.readDay("SMITH000", day), text2);
}

TEST(StoreHooks, TheProgramsPauseWaitsHundredthsOfASecond) {
  auto started = std::chrono::steady_clock::now();
  StoreHooks::program().pause(5);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

// Another station holds the table's lock through every try (one stopped in the middle of making a
// day): neither a new day nor a stored one is written, and the user is told which file is held and
// what cures it, not that the day is being changed or to try again later.
TEST_P(StoreTest, ATableHeldThroughEveryTryIsNamedForANewDayAndAStoredOne) {
  appendRaw(*area, "JONES000", "20261214", text1);
  OtherStation other(path, [](WorkArea& a) {
    if (!a.flock()) _exit(4);
  });
  log.debugging = true;
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH000", day, text2), StoreOutcome::Held);
  EXPECT_EQ(log.pauses.size(), 20u);
  EXPECT_EQ(store.UPDATESCHEDULE("JONES000", day, text2), StoreOutcome::Held);
  const std::string held = heldElsewhereText("VTLData.DBF", HeldWhen::Saving);
  EXPECT_EQ(log.alerts, (std::vector<std::string>{held, held}));
  EXPECT_EQ(store.readDay("JONES000", day), text1);

  log = {};
  log.debugging = true;
  EXPECT_FALSE(store.SCHEDULERECORDADDED());
  EXPECT_EQ(log.pauses, std::vector<int>(20, 50));
  EXPECT_EQ(log.clinks, 20);
  EXPECT_EQ(log.traces.front(), "Schedule Append Failed, Retrying...");
  EXPECT_EQ(records().size(), 1u);
}

TEST_P(StoreTest, TwoStationsStoringTheSameNewDaysLeaveOneRecordEach) {
  // A few retired records to reuse, so both ways of making a record race.
  for (int i = 0; i < 5; ++i)
    appendRaw(*area, std::string(dayrec::kRetiredMark), std::string(dayrec::kRetiredMark), "", true);
  constexpr int kDays = 200;
  auto station = [&](int id) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    auto mine = openSchedule(path);
    StoreHooks h;
    h.pause = [](int) { usleep(25000); };  // a twentieth of the real pause: the test is about records
    h.clink = [] {};
    h.trace = [](const std::string&, const std::string&) {};
    h.debugging = [] { return false; };
    // Under the shortened waits a station busy making the next days holds the table's lock at
    // every try, as one stopped in the middle of a save does: it is told so, and tries again.
    h.alert = [](const std::string& t) {
      if (t != heldElsewhereText("VTLData.DBF", HeldWhen::Saving)) _exit(5);
    };
    ScheduleStore s(*mine, h);
    for (int i = 0; i < kDays; ++i) {
      int d = i;  // both stations on the same day at about the same time
      std::string text = header(dayrec::formatStamp(id * 1000 + i), 1) + entry(480, "STATION" + std::to_string(id), 1, 20);
      StoreOutcome outcome = s.UPDATESCHEDULE("SMITH000", test::monday() + d, text);
      // A record kept locked through every (shortened) try is the answer a user is asked to try
      // again on; on a loaded machine it happens, and the station tries again.
      for (int again = 0; (outcome == StoreOutcome::Locked || outcome == StoreOutcome::Held) && again < 20; ++again)
        outcome = s.UPDATESCHEDULE("SMITH000", test::monday() + d, text);
      if (outcome != StoreOutcome::Stored) _exit(10 + static_cast<int>(outcome));
    }
    _exit(0);
  };
  pid_t a = station(0), b = station(1);
  for (pid_t p : {a, b}) {
    int status = 0;
    waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
  }
  std::map<std::string, int> live;
  for (const std::string& r : records())
    if (r[18] == '-') ++live[r.substr(0, 17)];
  EXPECT_EQ(live.size(), static_cast<size_t>(kDays));
  for (const auto& [key, count] : live) EXPECT_EQ(count, 1) << key;
}

// The loader and writer on the real store: a save is not read back, another station's is.
TEST_P(StoreTest, ColumnsLoadAndSaveThroughTheTable) {
  ColumnSettings s = test::officeSettings();
  test::RecordingView view;
  double clock = 40000.0;
  ColumnContext context{&s, &store, &view, nullptr, [&] { return clock; }};
  ScheduleColumn column;
  column.personCode = "SMITH000";
  column.date = day;
  loadColumn(column, 1, {}, context);
  column.rows[0] = SlotRecord{" x", "SMTH0001", 1, 20, "", "ann", {}, false, "", "", " "};
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored);
  EXPECT_EQ(store.readDay("SMITH000", day), header("40000.00", 2) + entry(480, "SMTH0001", 1, 20, "", "ann"));
  view.events.clear();
  loadColumn(column, 3, {}, context);
  EXPECT_EQ(view.events, (std::vector<std::string>{"pause", "CLINK", "resume"}));

  // Another station changes the day; this one's next save is refused and the day shown as stored.
  {
    auto other = openSchedule(path);
    ScheduleStore otherStore(*other, log.hooks());
    const std::string shown = header("40000.00", 2) + entry(480, "SMTH0001", 1, 20, "", "ann");
    ASSERT_EQ(otherStore.UPDATESCHEDULE("SMITH000", day, text2, &shown), StoreOutcome::Stored);
  }
  column.rows[5] = column.rows[0];
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stale);
  EXPECT_EQ(store.readDay("SMITH000", day), text2);
  EXPECT_EQ(column.rows[1].key, "DOEJ0001");
  EXPECT_TRUE(column.rows[5].isFree());
}

// Another station removes the person's entries of the shown day (the record is retired); this
// station's next save of the day it still shows must not bring them back.
TEST_P(StoreTest, ADayRetiredElsewhereIsNotMadeAgain) {
  appendRaw(*area, "SMITH000", "20261214", text1);
  appendRaw(*area, "JONES000", "20261214", text2);
  const std::string shown = text1;
  {
    auto other = openSchedule(path);
    ScheduleStore otherStore(*other, log.hooks());
    ASSERT_TRUE(otherStore.seekDay("SMITH000", day));
    ASSERT_TRUE(otherStore.SCHEDULERECORDLOCKED());
    otherStore.retireCurrentRecord();
  }
  const auto before = records();
  EXPECT_EQ(store.replaceDay("SMITH000", day, text2, shown), StoreOutcome::Stale);
  EXPECT_EQ(records(), before);
  EXPECT_TRUE(log.alerts.empty());
  EXPECT_FALSE(area->fileLocked());
  EXPECT_TRUE(area->lockedRecords().empty());
  // A day that exists is replaced as by storeDay.
  const std::string jones = text2;
  EXPECT_EQ(store.replaceDay("JONES000", day, text1, jones), StoreOutcome::Stored);
  EXPECT_EQ(store.readDay("JONES000", day), text1);
}

// Two stations whose clocks both read 10:00:00.00 whenever they save. The one that saves last
// shows an older version carrying the very stamp the day has now: it must be refused, and the
// other station's entry stays.
TEST_P(StoreTest, TheSameStampFromTwoStationsNeverLosesAnUpdate) {
  ColumnSettings s = test::officeSettings();
  auto otherArea = openSchedule(path);
  ScheduleStore otherStore(*otherArea, log.hooks());
  test::RecordingView viewA, viewB;
  auto tenOClock = [] { return 36000.0; };
  ColumnContext a{&s, &store, &viewA, nullptr, tenOClock};
  ColumnContext b{&s, &otherStore, &viewB, nullptr, tenOClock};
  appendRaw(*area, "SMITH000", "20261214", text1);
  ScheduleColumn colA, colB;
  for (ScheduleColumn* c : {&colA, &colB}) {
    c->personCode = "SMITH000";
    c->date = day;
  }
  loadColumn(colA, 1, {}, a);
  loadColumn(colB, 1, {}, b);
  ASSERT_EQ(colA.rememberedStamp, "36000.00");  // the stored stamp is the clocks' time as well
  colA.rows[9] = SlotRecord{" a", "STATIONA", 1, 20, "", "ann", {}, false, "", "", " "};
  ASSERT_EQ(saveColumn(colA, a), StoreOutcome::Stored);
  EXPECT_NE(colA.rememberedStamp, "36000.00");  // never the stamp of the version it replaced
  // B showed the version before A's save: refused, and shown as stored.
  colB.rows[12] = SlotRecord{" b", "STATIONB", 1, 20, "", "bob", {}, false, "", "", " "};
  EXPECT_EQ(saveColumn(colB, b), StoreOutcome::Stale);
  EXPECT_EQ(colB.rows[9].key, "STATIONA");
  colB.rows[12] = SlotRecord{" b", "STATIONB", 1, 20, "", "bob", {}, false, "", "", " "};
  ASSERT_EQ(saveColumn(colB, b), StoreOutcome::Stored);
  // A still shows its own version, whose stamp B's clock gave again.
  colA.rows[15] = SlotRecord{" a", "STATIONA", 1, 20, "", "ann", {}, false, "", "", " "};
  EXPECT_EQ(saveColumn(colA, a), StoreOutcome::Stale);
  const std::string stored = *store.readDay("SMITH000", day);
  EXPECT_NE(stored.find("STATIONB"), std::string::npos);
  EXPECT_EQ(colA.rows[12].key, "STATIONB");
}

// Four stations save one day over and over, each adding its own entries and reloading when it is
// refused: every save a station was told succeeded is in the final day, which has one live
// record. VT_STRESS_SCALE=5 gives 4 x 500 saves.
TEST_P(StoreTest, FourStationsSavingOneDayLoseNothing) {
  const char* scaleText = std::getenv("VT_STRESS_SCALE");
  const int saves = 100 * std::max(1, scaleText ? std::atoi(scaleText) : 1);
  auto station = [&](int id) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    try {
      ColumnSettings s = test::officeSettings();
      auto mine = openSchedule(path);
      StoreHooks hooks;
      hooks.pause = [](int) { usleep(1000); };
      hooks.clink = [] {};
      hooks.trace = [](const std::string&, const std::string&) {};
      hooks.debugging = [] { return false; };
      hooks.alert = [](const std::string&) {};
      ScheduleStore st(*mine, hooks);
      test::RecordingView view;
      ColumnContext context{&s, &st, &view, nullptr, {}};
      ScheduleColumn column;
      column.personCode = "SMITH000";
      column.date = day;
      loadColumn(column, 1, {}, context);
      std::FILE* told = std::fopen(folder.file("told" + std::to_string(id)).c_str(), "w");
      // Station `id` keeps its entry in row id + 1; its notes list the numbers of its saves.
      const size_t row = static_cast<size_t>(id);
      for (int n = 1; n <= saves;) {
        SlotRecord& r = column.rows[row];
        const std::string notes = r.key.empty() ? std::string() : r.notes;
        r = SlotRecord{" s", "STATION" + std::to_string(id), 1, 20, notes + " " + std::to_string(n),
                       "s", {}, false, "", "", " "};
        if (saveColumn(column, context) == StoreOutcome::Stored) std::fprintf(told, "%d\n", n++);
      }
      std::fclose(told);
      _exit(0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "station %d: %s\n", id, e.what());
      _exit(1);
    }
  };
  std::vector<pid_t> pids;
  for (int id = 1; id <= 4; ++id) pids.push_back(station(id));
  for (pid_t p : pids) {
    int status = 0;
    waitpid(p, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int live = 0;
  for (const std::string& r : records())
    if (r[18] == '-' && r.compare(0, 17, "SMITH000|20261214") == 0) ++live;
  EXPECT_EQ(live, 1);
  const std::string stored = store.readDay("SMITH000", day).value_or("");
  const dayrec::DayRecord rec = dayrec::parseDayRecord(stored);
  for (int id = 1; id <= 4; ++id) {
    std::string notes;
    for (const dayrec::DayEntry& e : rec.entries)
      if (e.key == "STATION" + std::to_string(id)) notes = e.notes + " ";
    std::string told = test::ScratchFolder::read(folder.file("told" + std::to_string(id)));
    int count = 0, lost = 0;
    for (size_t at = 0; at < told.size();) {
      size_t end = told.find('\n', at);
      const std::string n = told.substr(at, end - at);
      ++count;
      if (notes.find(" " + n + " ") == std::string::npos) ++lost;
      at = end + 1;
    }
    EXPECT_EQ(count, saves) << "station " << id;
    EXPECT_EQ(lost, 0) << "station " << id << " was told " << count << " saves succeeded";
  }
}

// The disk fills up while days are written: the error reaches the caller with no lock left held,
// the day that was stored keeps its text, and no live record is left half made.
TEST_P(StoreTest, AWriteThatFailsLeavesNoHalfMadeRecord) {
  appendRaw(*area, "SMITH000", "20261214", text1);
  const auto before = records();
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    std::uintmax_t largest = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.path()))
      largest = std::max(largest, file.file_size());
    rlimit limit{largest + 8192, largest + 8192};  // room for a record and an index node, not a day
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
    auto mine = openSchedule(path);
    ScheduleStore station(*mine, log.hooks());
    const std::string big = header("36200.00", 1) + entry(480, "BIGDAY01", 1, 20, std::string(200000, 'x'));
    int failures = 0;
    for (const char* person : {"SMITH000", "JONES000"}) {  // a stored day, a new one
      try {
        station.UPDATESCHEDULE(person, day, big);
      } catch (const std::exception&) {
        ++failures;
      }
      if (!mine->lockedRecords().empty() || mine->fileLocked()) _exit(3);
    }
    _exit(failures == 2 ? 0 : 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
  std::vector<std::string> live;
  for (const std::string& r : records())
    if (r[18] == '-') live.push_back(r);
  EXPECT_EQ(live, before);
  EXPECT_EQ(store.readDay("SMITH000", day), text1);
  EXPECT_FALSE(store.readDay("JONES000", day));
  // The record taken for the failed day is free for the next one.
  EXPECT_EQ(store.UPDATESCHEDULE("JONES000", day, text2), StoreOutcome::Stored);
  EXPECT_EQ(records().size(), before.size() + 1);
}

// A memo header that points far past the file's end (damage): no day is stored there, the file
// keeps its size, the user is told which file is damaged and how to mend it, and nothing stays locked.
TEST_P(StoreTest, AMemoFileWhoseHeaderLiesStoresNothingAndNamesTheFile) {
  ASSERT_EQ(store.UPDATESCHEDULE("SMITH000", day, text1), StoreOutcome::Stored);
  const std::filesystem::path memo = folder.file("VTLData.FPT");
  {
    std::fstream f(memo, std::ios::in | std::ios::out | std::ios::binary);
    f.write("\x7F\xFF\xFF\xF0", 4);  // block 2^31 - 16: near 128 GiB
  }
  const auto size = std::filesystem::file_size(memo);
  const auto before = records();
  const std::string big = header("36200.00", 1) + entry(480, "BIGDAY01", 1, 20, std::string(5000, 'x'));
  for (const char* person : {"SMITH000", "JONES000"}) {  // a stored day, a new one
    SCOPED_TRACE(person);
    log.alerts.clear();
    EXPECT_EQ(store.UPDATESCHEDULE(person, day, big), StoreOutcome::NoRecord);
    EXPECT_EQ(log.alerts, (std::vector<std::string>{"\"VTLData.FPT\" Is Damaged!|Nothing Was Stored.|"
                                                    "Repair Databases (File, Database Maintenance)|Will Mend It."}));
    EXPECT_EQ(std::filesystem::file_size(memo), size);
    EXPECT_TRUE(area->lockedRecords().empty());
    EXPECT_FALSE(area->fileLocked());
  }
  std::vector<std::string> live;
  for (const std::string& r : records())
    if (r[18] == '-') live.push_back(r);
  EXPECT_EQ(live, before);
}

// The date order's tree broken under the station by another writer's bytes (the change counter
// moved, as every writer moves it): the seek on the person order does not read that tree, the new
// day's entries do. The index is set aside, told once, and the day stored all the same, once.
TEST(StoreBesideABrokenIndex, ANewDayIsStoredWhereItsEntriesMeetTheIndexBroken) {
  test::ScratchFolder folder;
  const std::filesystem::path path = createScheduleTable(folder, true);
  const std::string text1 = header("36000.00", 1) + entry(480, "SMTH0001", 1, 40);
  {
    auto fill = openSchedule(path);
    for (int i = 0; i < 300; ++i)
      appendRaw(*fill, PadR("P" + std::to_string(i % 5), 8), "2026" + PadL(std::to_string(1 + i % 12), 2, '0') + "01",
                "day " + std::to_string(i));
  }
  installSettings(Settings{});
  std::vector<std::string> alerts;
  commonServices().alertBox = [&](const AlertRequest& r) { alerts.push_back(r.text); };
  auto area = openSchedule(path);
  HookLog log;
  ScheduleStore store{*area, log.hooks()};
  const Date day = test::monday();
  ASSERT_EQ(store.UPDATESCHEDULE("SMITH000", day, text1), StoreOutcome::Stored);

  const std::filesystem::path cdx = folder.file("VTLData.CDX");
  std::string bytes = test::ScratchFolder::read(cdx);
  const std::uint32_t tagHeader = cdx::CdxFile::open(cdx)->tag("ByDate")->headerOffset();
  const std::uint32_t root = idx::getLe32(reinterpret_cast<const unsigned char*>(bytes.data() + tagHeader));
  bytes.replace(root, 512, std::string(512, '\x5A'));
  bytes[8] = static_cast<char>(bytes[8] + 1);
  folder.write("VTLData.CDX", bytes);

  EXPECT_EQ(store.UPDATESCHEDULE("JONES000", day, text1), StoreOutcome::Stored);
  EXPECT_TRUE(area->indexesAside());
  EXPECT_EQ(alerts, std::vector<std::string>{damagedIndexText("VTLData.CDX")});
  EXPECT_EQ(store.readDay("JONES000", day), text1);
  EXPECT_TRUE(area->lockedRecords().empty());
  EXPECT_FALSE(area->fileLocked());
  auto reader = WorkArea::open(path, "Reader", {true, true, nullptr, false});
  reader->setDeletedHidden(true);
  int jones = 0, live = 0;
  for (reader->goTop(); !reader->eof(); reader->skip(), ++live) jones += reader->get("AcctID").text() == "JONES000";
  EXPECT_EQ(jones, 1);
  EXPECT_EQ(live, 302);
  commonServices() = {};
}

INSTANTIATE_TEST_SUITE_P(Table, StoreTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Indexed" : "Unindexed";
                         });

}  // namespace
}  // namespace vt

namespace vt {
namespace {

// Rewrites a record's bytes at `offset` within it straight in the table file, as a program that
// does not keep the index would.
void patchRecord(const std::filesystem::path& table, uint32_t recno, size_t offset, const std::string& bytes) {
  std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char h[12];
  f.read(reinterpret_cast<char*>(h), sizeof h);
  const unsigned headerLength = h[8] | (h[9] << 8);
  const unsigned recordLength = h[10] | (h[11] << 8);
  f.seekp(std::streamoff(headerLength + (recno - 1) * recordLength + offset));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(ScheduleStoreIndex, ADayIsReadOnlyFromItsOwnRecordAndAnIndexThatLiesIsRebuilt) {
  test::ScratchFolder folder;
  const auto path = createScheduleTable(folder, true);
  {
    auto area = openSchedule(path);
    appendRaw(*area, "SMITH", "20091221", "day one");
    appendRaw(*area, "SMITH", "20091222", "day two");
  }
  patchRecord(path, 1, 1 + 8, "20091223");  // the index still files record 1 under the 21st
  auto area = openSchedule(path);
  HookLog log;
  ScheduleStore store(*area, log.hooks());
  EXPECT_EQ(store.readDay("SMITH", Date::fromYmd(2009, 12, 21)), std::nullopt);
  EXPECT_EQ(store.readDay("SMITH", Date::fromYmd(2009, 12, 23)), std::optional<std::string>("day one"));
  EXPECT_EQ(store.readDay("SMITH", Date::fromYmd(2009, 12, 22)), std::optional<std::string>("day two"));
  // A save of the 21st makes a record of its own and leaves the 23rd alone.
  EXPECT_EQ(store.UPDATESCHEDULE("SMITH", Date::fromYmd(2009, 12, 21), "new day"), StoreOutcome::Stored);
  EXPECT_EQ(store.readDay("SMITH", Date::fromYmd(2009, 12, 23)), std::optional<std::string>("day one"));
  EXPECT_EQ(area->recCount(), 3u);
}

// Real files, but the process ends (as a power cut or kill -9 would end it) at its first write to
// a table file.
class DieAtTableWrite final : public tables::FileOpener {
 public:
  std::unique_ptr<tables::File> open(const std::filesystem::path& p, tables::FileAccess a) override {
    auto f = tables::openFile(p, a);
    if (p.extension() != ".DBF") return f;
    return std::make_unique<Dying>(std::move(f));
  }
  std::unique_ptr<tables::File> create(const std::filesystem::path& p) override { return tables::createFile(p); }

 private:
  class Dying final : public test::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    void writeAt(uint64_t, const void*, size_t) override { ::raise(SIGKILL); }
  };
};

TEST(ScheduleStoreIndex, AStationKilledMidChangeLeavesAnIndexTheOthersRepairAndGoOnWith) {
  test::ScratchFolder folder;
  const auto path = createScheduleTable(folder, true);
  auto area = openSchedule(path);
  appendRaw(*area, "SMITH", "20091221", "day one");
  appendRaw(*area, "JONES", "20091222", "day two");
  HookLog log;
  ScheduleStore store(*area, log.hooks());
  ASSERT_EQ(store.readDay("JONES", Date::fromYmd(2009, 12, 22)), std::optional<std::string>("day two"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another station moves a day to another date: its index entries are marked as changing, and
    // it dies writing the record.
    DieAtTableWrite dying;
    auto other = WorkArea::open(path, "Schedule", tables::OpenOptions{true, false, &dying});
    tables::openStructuralIndex(*other);
    other->goTo(1);
    if (other->rlock()) other->put("ApptDate", Value("20091230"));
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // This station's look-ups and saves go on: the index is repaired from the table.
  EXPECT_EQ(store.readDay("SMITH", Date::fromYmd(2009, 12, 21)), std::optional<std::string>("day one"));
  EXPECT_EQ(store.readDay("JONES", Date::fromYmd(2009, 12, 22)), std::optional<std::string>("day two"));
  EXPECT_EQ(store.UPDATESCHEDULE("JONES", Date::fromYmd(2009, 12, 24), "day three"), StoreOutcome::Stored);
  // And a station opening afterwards finds the index whole.
  auto later = openSchedule(path);
  ScheduleStore fresh(*later, log.hooks());
  EXPECT_EQ(fresh.readDay("JONES", Date::fromYmd(2009, 12, 24)), std::optional<std::string>("day three"));
  EXPECT_EQ(fresh.readDay("SMITH", Date::fromYmd(2009, 12, 21)), std::optional<std::string>("day one"));
}

}  // namespace
}  // namespace vt
