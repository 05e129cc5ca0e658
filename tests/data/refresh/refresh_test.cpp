// The auto-refresh thread on real tables in a scratch data folder: its states and control
// operations, its timing, and the reload of the shown day after another station (a process of
// its own) stored it.

#include "views/common/auto_refresh_columns.h"

#include "app/debug_console.h"
#include "app/error_handler.h"
#include "app/prefs.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "fixtures.h"
#include "platform/os/sound_output.h"
#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "ui/common/sound_cues.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vt {
namespace {

using namespace std::chrono_literals;
using tables::Value;
using test::entry;
using test::header;

const std::string kAnn = "SMITH000";
const std::string kBob = "JONES000";

Date shownDay() { return test::monday(); }

// The longest any condition below is waited for: far more than it takes on a loaded machine.
constexpr int kPatienceMs = 20000;

// Keeps the GUI thread's events flowing until `done` holds; false when `ms` passed first.
bool processUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

void processFor(int ms) {
  processUntil([] { return false; }, ms);
}

// Each poll read every shown day once; the last one may have been cut short by the pause that
// ended the count.
::testing::AssertionResult readOncePerPoll(int reads, std::uint64_t polls, int shownDays) {
  const auto most = polls * shownDays;
  const auto least = polls == 0 ? 0 : (polls - 1) * shownDays;
  if (reads >= 0 && static_cast<std::uint64_t>(reads) >= least && static_cast<std::uint64_t>(reads) <= most)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << reads << " reads in " << polls << " polls of " << shownDays << " days";
}

// What the refresh thread's day store was asked, a brake on it, and a damage it can report.
struct StoreWatch {
  std::atomic<int> reads{0};
  std::atomic<int> readsEnded{0};
  std::atomic<bool> reading{false};
  std::atomic<int> delayMs{0};
  std::atomic<bool> damaged{false};
};

class WatchedStore : public DayStore {
 public:
  WatchedStore(std::unique_ptr<DayStore> inner, StoreWatch& watch) : inner_(std::move(inner)), watch_(watch) {}
  std::optional<std::string> readDay(std::string_view person, Date date) override {
    ++watch_.reads;
    watch_.reading = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(watch_.delayMs.load()));
    if (watch_.damaged) {
      watch_.reading = false;
      throw tables::TableError(tables::TableErrc::CorruptMemo, "VTLData.FPT: block 7 is not a memo");
    }
    auto text = inner_->readDay(person, date);
    watch_.reading = false;
    ++watch_.readsEnded;
    return text;
  }
  StoreOutcome storeDay(std::string_view person, Date date, std::string_view text,
                        const std::string* expected) override {
    return inner_->storeDay(person, date, text, expected);
  }

 private:
  std::unique_ptr<DayStore> inner_;
  StoreWatch& watch_;
};

// Station A's daily view as far as the refresh goes: one column, its loader's effects recorded,
// and a note of any call that did not come on the GUI thread.
class StationView : public RefreshTarget, public ColumnView {
 public:
  StationView(DayStore& store, ClientDirectory& clients) : store_(store), clients_(clients) {
    column.personCode = kAnn;
    column.date = shownDay();
    second.personCode = kBob;
    second.date = shownDay();
  }

  ColumnContext context() {
    ColumnContext c;
    c.settings = &settings;
    c.store = &store_;
    c.view = this;
    c.clients = &clients_;
    return c;
  }

  bool isMinimized() override { return note(minimized); }
  std::vector<ShownColumn> shownColumns() override {
    note(0);
    if (showsTwo) return {{&column, context()}, {&second, context()}};
    return {{&column, context()}};
  }
  void pauseRefresh() override {
    note(0);
    AUTOREFRESHPAUSE();
  }
  void resumeRefresh() override {
    note(0);
    AUTOREFRESHRESUME();
  }
  void setTitle() override { note(0); }
  void redraw() override {
    note(0);
    ++redraws;
  }
  void showLocation() override { note(0); }
  void showDayLock(bool) override { note(0); }
  void cue(Cue c) override {
    note(0);
    if (c == Cue::Cricket) CRICKET();
  }
  void trace(const std::string&, const std::string&) override { note(0); }
  void saveRefused(StoreOutcome, const std::string&) override {
    note(0);
    ++refusals;
  }

  ColumnSettings settings = test::officeSettings();
  ScheduleColumn column;
  ScheduleColumn second;  // shown beside the first, as the group view does, when showsTwo
  bool showsTwo = false;
  bool minimized = false;
  int redraws = 0;
  int refusals = 0;
  std::atomic<bool> offGuiThread{false};

 private:
  template <class T>
  T note(T value) {
    if (std::this_thread::get_id() != guiThread_) offGuiThread = true;
    return value;
  }

  DayStore& store_;
  ClientDirectory& clients_;
  std::thread::id guiThread_ = std::this_thread::get_id();
};

class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runState().cDataPathName = folder.path().string();
    runState().cCommandLine.clear();
    runState().Debugging = false;
    resetDataFilesState();
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    s.Refresh_TimeOut = 1;
    s.lIsAutoRefresh = true;
    s.CheckFileTime = true;
    installSettings(s);
    prefs().nCurrentView = 1;
    prefs().Play_Sounds = true;
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r.text); };
    dataFilesEndProcess() = [](int) {};
    ASSERT_TRUE(OPENSYSTEMDATAFILES(true));

    tables::WorkArea& clients = dataTables().select("Clients");
    ASSERT_TRUE(clients.appendBlank());
    clients.put("ClientID", Value("SMTH0001"));
    clients.put("FirstName", Value("John"));
    clients.put("LastName", Value("Smith"));
    clients.unlock();

    tables::WorkArea& schedule = dataTables().select("Schedule");
    tables::openStructuralIndex(schedule);
    guiStore = std::make_unique<ScheduleStore>(schedule);
    guiClients = std::make_unique<ClientTableDirectory>(clients, ClientTableDirectory::Options{});
    view = std::make_unique<StationView>(*guiStore, *guiClients);
    sound = std::make_shared<RecordingSoundOutput>();
    setSoundOutput(sound);
    loadColumn(view->column, 1, {}, view->context());  // no record yet: an empty day
  }

  void TearDown() override {
    destroyAutoRefresher();
    errorHooks() = {};
    view.reset();
    guiClients.reset();
    guiStore.reset();
    dataTables().closeAll();
    commonServices() = {};
    setSoundOutput(nullptr);
    resetDataFilesState();
  }

  // Station A's refresher, created as the daily view's set-up does (suspended, thread started).
  AutoRefresher* startRefresher() {
    ColumnRefresher::Options options;
    options.makeStore = [this](tables::WorkArea& schedule) -> std::unique_ptr<DayStore> {
      return std::make_unique<WatchedStore>(std::make_unique<ScheduleStore>(schedule), watch);
    };
    auto columns = std::make_unique<ColumnRefresher>(options);
    refresher = columns.get();
    refresher->setView(1, view.get());
    return createAutoRefresher(std::move(columns));
  }

  // Station B, another process on the same data folder, stores the shown day.
  void storeElsewhere(const std::string& text, const std::string& person = kAnn) {
    auto file = folder.write("day.txt", text);
    std::string command = std::string("'") + VT_REFRESH_STATION + "' '" + folder.path().string() + "' " + person +
                          " " + DTOS(shownDay()) + " '" + file.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Station B clears the shown day of `person` as the clearing of a person's days does: the record
  // is retired.
  void retireElsewhere(const std::string& person) {
    const std::string command = std::string("'") + VT_REFRESH_STATION + "' '" + folder.path().string() + "' " +
                                person + " " + DTOS(shownDay()) + " retire";
    EXPECT_EQ(test::runCommand(command), "retired\n") << command;
  }

  // Another dBase program deletes the record of the shown day of `person` (its index untouched).
  void deleteByAnotherProgram(const std::string& person) {
    const std::string command =
        "/usr/bin/python3 -c \"import dbf, sys\nt = dbf.Table(sys.argv[1])\nt.open(dbf.READ_WRITE)\n"
        "gone = [dbf.delete(r) for r in t if r.acctid == sys.argv[2] and r.apptdate == sys.argv[3]]\n"
        "print(len(gone))\nt.close()\" '" +
        folder.file("VTLData.DBF").string() + "' " + person + " " + DTOS(shownDay()) + " 2>&1";
    EXPECT_EQ(test::runCommand(command), "1\n") << command;
  }

  std::string storedText() { return guiStore->readDay(kAnn, shownDay()).value_or("<none>"); }

  int crickets() const {
    auto played = sound->played();
    return static_cast<int>(std::count(played.begin(), played.end(), "Cricket.Wav"));
  }

  // Row 4 starts at 09:00 (grid from 08:00 in steps of 20 minutes).
  const SlotRecord& nineOClock() const { return view->column.rows.at(3); }

  test::ScratchFolder folder;
  Settings s;
  std::vector<std::string> alerts;
  std::unique_ptr<ScheduleStore> guiStore;
  std::unique_ptr<ClientTableDirectory> guiClients;
  std::unique_ptr<StationView> view;
  std::shared_ptr<RecordingSoundOutput> sound;
  StoreWatch watch;
  ColumnRefresher* refresher = nullptr;
};

const std::string kBookedByB = header("36000.00") + entry(540, "SMTH0001", 1, 40, "from B");

TEST_F(RefreshTest, AnotherStationsSaveShowsWithinTheTimeOutAndOwnSavesAreNotReadBack) {
  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB);

  // The first poll that begins after the store shows it: polls are Refresh_TimeOut apart.
  const auto pollsAtStore = oAutoRefresher()->reloadsBegun();
  ASSERT_TRUE(processUntil([&] { return nineOClock().key == "SMTH0001"; }, kPatienceMs));
  EXPECT_LE(oAutoRefresher()->reloadsBegun(), pollsAtStore + 1);
  EXPECT_EQ(oAutoRefresher()->WaitCount(), 4 * s.Refresh_TimeOut);
  EXPECT_NE(nineOClock().text.find("Smith, John"), std::string::npos) << nineOClock().text;
  EXPECT_EQ(nineOClock().notes, "from B");
  EXPECT_EQ(view->column.rows.at(4).length, -1);  // the second row of the 40-minute visit
  EXPECT_EQ(view->column.rememberedStamp, "36000.00");
  EXPECT_GE(view->redraws, 2);
  EXPECT_EQ(crickets(), 1);
  EXPECT_EQ(refresher->daysParsed(), 1u);

  // Station A's own save: the thread keeps reading the day, one read per poll, and never parses
  // it again.
  view->column.rows.at(3).notes = "changed at A";
  ASSERT_EQ(saveColumn(view->column, view->context()), StoreOutcome::Stored);
  std::string ownStamp = view->column.rememberedStamp;
  EXPECT_EQ(dayrec::storedStamp(storedText()), ownStamp);
  AUTOREFRESHPAUSE();  // no poll under way while the counts are taken
  const int readsBefore = watch.reads;
  const auto pollsBefore = oAutoRefresher()->reloadsBegun();
  AUTOREFRESHRESUME();
  ASSERT_TRUE(processUntil([&] { return watch.readsEnded >= readsBefore + 2; }, kPatienceMs));
  AUTOREFRESHPAUSE();
  EXPECT_TRUE(readOncePerPoll(watch.reads - readsBefore, oAutoRefresher()->reloadsBegun() - pollsBefore, 1));
  EXPECT_EQ(refresher->daysParsed(), 1u);
  EXPECT_EQ(crickets(), 1);
  EXPECT_EQ(nineOClock().notes, "changed at A");
  EXPECT_FALSE(view->offGuiThread);
}

TEST_F(RefreshTest, ADayWithoutARecordOrUnchangedIsLeftAlone) {
  startRefresher();
  AUTOREFRESHRESUME();
  ASSERT_TRUE(processUntil([&] { return watch.readsEnded >= 2; }, kPatienceMs));
  AUTOREFRESHPAUSE();
  EXPECT_TRUE(readOncePerPoll(watch.reads, oAutoRefresher()->reloadsBegun(), 1));
  EXPECT_EQ(refresher->daysParsed(), 0u);
  EXPECT_EQ(refresher->columnsApplied(), 0u);
  EXPECT_EQ(crickets(), 0);
  EXPECT_TRUE(nineOClock().isFree());
}

TEST_F(RefreshTest, OnlyTheChangedColumnOfSeveralIsParsedAndReplaced) {
  view->showsTwo = true;
  loadColumn(view->second, 1, {}, view->context());
  storeElsewhere(header("30000.00") + entry(480, "%Task001", 0, 20, "Ann's own"), kAnn);
  loadColumn(view->column, 1, {}, view->context());
  ASSERT_EQ(view->column.rows.at(0).key, "%Task001");

  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB, kBob);
  ASSERT_TRUE(processUntil([&] { return view->second.rows.at(3).key == "SMTH0001"; }, kPatienceMs));
  AUTOREFRESHPAUSE();
  EXPECT_EQ(refresher->daysParsed(), 1u);
  EXPECT_EQ(refresher->columnsApplied(), 1u);
  EXPECT_TRUE(readOncePerPoll(watch.reads, oAutoRefresher()->reloadsBegun(), 2));
  EXPECT_EQ(view->column.rows.at(0).key, "%Task001");
  EXPECT_TRUE(nineOClock().isFree());
  EXPECT_EQ(crickets(), 1);
}

// A shown day whose record goes at another station (cleared there, or deleted by another dBase
// program) is shown empty by the first poll after, with one cricket, at Ann's default location;
// Bob's day beside it stays as shown. A later poll leaves the empty day alone, without a sound.
TEST_F(RefreshTest, ADayWhoseRecordGoesElsewhereIsShownEmptyByTheNextPoll) {
  const struct {
    const char* how;
    std::function<void()> remove;
  } ways[] = {
      {"cleared at another station", [this] { retireElsewhere(kAnn); }},
      {"deleted by another dBase program", [this] { deleteByAnotherProgram(kAnn); }},
  };
  view->showsTwo = true;
  loadColumn(view->second, 1, {}, view->context());
  startRefresher();
  int stamp = 36000;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    storeElsewhere(header(std::to_string(stamp++) + ".00", 1, true) + entry(540, "SMTH0001", 1, 40, "Ann's"), kAnn);
    storeElsewhere(header(std::to_string(stamp++) + ".00") + entry(540, "SMTH0001", 1, 20, "Bob's"), kBob);
    AUTOREFRESHRESUME();
    ASSERT_TRUE(processUntil([&] { return nineOClock().notes == "Ann's" && view->second.rows.at(3).notes == "Bob's"; },
                             kPatienceMs));
    AUTOREFRESHPAUSE();
    ASSERT_TRUE(view->column.dayLocked);
    const int cricketsBefore = crickets();
    const auto appliedBefore = refresher->columnsApplied();

    way.remove();
    const auto pollsAtRemoval = oAutoRefresher()->reloadsBegun();
    AUTOREFRESHRESUME();
    ASSERT_TRUE(processUntil([&] { return nineOClock().isFree(); }, kPatienceMs));
    EXPECT_LE(oAutoRefresher()->reloadsBegun(), pollsAtRemoval + 1);
    AUTOREFRESHPAUSE();
    EXPECT_EQ(crickets(), cricketsBefore + 1);
    EXPECT_EQ(refresher->columnsApplied(), appliedBefore + 1);
    EXPECT_TRUE(std::all_of(view->column.rows.begin(), view->column.rows.end(),
                            [](const SlotRecord& r) { return r.isFree(); }));
    EXPECT_EQ(view->column.location, 2) << "Ann's default location";
    EXPECT_FALSE(view->column.dayLocked);
    EXPECT_FALSE(view->column.dayStored);
    EXPECT_EQ(view->second.rows.at(3).notes, "Bob's");

    const auto polls = oAutoRefresher()->reloadsBegun();
    AUTOREFRESHRESUME();
    // Once a second poll begins, whatever the first one had to put in place is in place.
    ASSERT_TRUE(processUntil([&] { return oAutoRefresher()->reloadsBegun() >= polls + 2; }, kPatienceMs));
    AUTOREFRESHPAUSE();
    EXPECT_EQ(crickets(), cricketsBefore + 1);
    EXPECT_EQ(refresher->columnsApplied(), appliedBefore + 1);
  }
  EXPECT_FALSE(view->offGuiThread);
}

TEST_F(RefreshTest, StatesAndControlOperations) {
  // Without automatic refresh there is no thread and every operation does nothing.
  s.Refresh_TimeOut = 0;
  s.lIsAutoRefresh = false;
  installSettings(s);
  EXPECT_EQ(startRefresher(), nullptr);
  for (auto op : {AUTOREFRESHSTART, AUTOREFRESHRESUME, AUTOREFRESHPAUSE, AUTOREFRESHSTOP}) {
    op();
    EXPECT_EQ(AUTOREFRESHSTATUS(), -1);
    EXPECT_EQ(oAutoRefresher(), nullptr);
  }

  s.Refresh_TimeOut = 1;
  s.lIsAutoRefresh = true;
  installSettings(s);
  AutoRefresher* r = startRefresher();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->WaitCount(), 4);
  struct Step {
    void (*op)();
    const char* name;
    int status;
    bool running;
  };
  const Step steps[] = {
      {nullptr, "created", 2, true},
      {AUTOREFRESHRESUME, "resume", 1, true},
      {AUTOREFRESHPAUSE, "pause", 2, true},
      {AUTOREFRESHRESUME, "resume", 1, true},
      {AUTOREFRESHSTOP, "stop", 0, false},
      {AUTOREFRESHPAUSE, "pause when ended", 2, false},
      {AUTOREFRESHSTOP, "stop when ended", 0, false},
      {AUTOREFRESHRESUME, "resume when ended", 1, false},
      {AUTOREFRESHSTART, "start", 1, true},
      {AUTOREFRESHSTART, "start while running", 1, true},
      {AUTOREFRESHPAUSE, "pause", 2, true},
      {AUTOREFRESHSTART, "start while paused", 1, true},
      {AUTOREFRESHSTOP, "stop", 0, false},
  };
  for (const Step& step : steps) {
    QElapsedTimer t;
    t.start();
    if (step.op) step.op();
    // No operation waits out the second-long wait; the margin is for a loaded machine, where a
    // stop also waits for a poll under way to end.
    EXPECT_LT(t.elapsed(), 800) << step.name;
    EXPECT_EQ(AUTOREFRESHSTATUS(), step.status) << step.name;
    EXPECT_EQ(r->running(), step.running) << step.name;
    processFor(50);
  }
  EXPECT_EQ(oAutoRefresher(), r);  // the one object lives on

  // The quit routine ends the thread before the process ends.
  AUTOREFRESHSTART();
  ASSERT_TRUE(quitHooks().autoRefreshStop);
  quitHooks().autoRefreshStop();
  EXPECT_EQ(AUTOREFRESHSTATUS(), 0);
  EXPECT_FALSE(r->running());
}

// The console's lines, times of day blanked out, each after its colour.
std::vector<std::string> consoleLines() {
  std::vector<std::string> lines;
  for (int row = 0; row < DebugConsoleModel::kRows; ++row) {
    std::string text = AllTrim(debugConsoleModel().rowText(row));
    if (text.empty()) continue;
    auto at = text.find(" at ");
    if (at != std::string::npos) text.replace(at + 4, 8, "hh:mm:ss");
    const char* colours[] = {"G+/N", "BR+/N", "BG+/N", "R+/N", "RG+/N"};
    std::uint8_t attribute = debugConsoleModel().cell(row, 1).attribute;
    for (const char* colour : colours)
      if (consoleAttribute(colour) == attribute) text = std::string(colour) + " " + text;
    lines.push_back(text);
  }
  return lines;
}

TEST_F(RefreshTest, TheThreadTracesItsPollsOnTheDebugConsole) {
  runState().Debugging = true;
  DEBUG("", "RG+/N", true);  // a clean console
  startRefresher();
  ASSERT_TRUE(processUntil([] { return consoleLines().size() == 2; }, kPatienceMs));  // a poll while suspended
  AUTOREFRESHRESUME();
  ASSERT_TRUE(processUntil([] { return oAutoRefresher()->reloadsBegun() == 1; }, kPatienceMs));
  AUTOREFRESHPAUSE();
  AUTOREFRESHSTOP();
  runState().Debugging = false;

  const std::vector<std::string> expected = {
      "G+/N AutoPoll Started at hh:mm:ss in View 1", "BR+/N AutoPoll Suspended at hh:mm:ss in View 1",
      "RG+/N AutoPoll Resumed",                      "BG+/N AutoPoll at hh:mm:ss in View 1",
      "RG+/N AutoPoll Paused",                       "R+/N AutoPoll Terminated at hh:mm:ss in View 1",
  };
  EXPECT_EQ(consoleLines(), expected);
}

TEST_F(RefreshTest, StopDuringTheWaitReturnsPromptly) {
  s.Refresh_TimeOut = 5;
  installSettings(s);
  startRefresher();
  AUTOREFRESHRESUME();
  processFor(400);
  QElapsedTimer t;
  t.start();
  AUTOREFRESHSTOP();
  // Far from the five seconds left to wait; the margin is for a loaded machine's scheduling.
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_EQ(AUTOREFRESHSTATUS(), 0);
  EXPECT_FALSE(oAutoRefresher()->running());
  EXPECT_EQ(oAutoRefresher()->reloadsBegun(), 0u);
}

TEST_F(RefreshTest, PauseAndStopWaitForAReloadUnderWayAndNothingReloadsWhilePaused) {
  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB);
  watch.delayMs = 1500;  // long enough to be caught in the act on a loaded machine
  ASSERT_TRUE(processUntil([&] { return watch.reading.load(); }, kPatienceMs));

  bool wasReading = watch.reading;
  AUTOREFRESHPAUSE();
  EXPECT_TRUE(wasReading);
  EXPECT_FALSE(watch.reading);
  EXPECT_EQ(watch.reads, watch.readsEnded);
  EXPECT_EQ(AUTOREFRESHSTATUS(), 2);

  // The day read under way is not shown, and no poll reloads while paused.
  auto begun = oAutoRefresher()->reloadsBegun();
  processFor(2300);
  EXPECT_EQ(oAutoRefresher()->reloadsBegun(), begun);
  EXPECT_TRUE(nineOClock().isFree());
  EXPECT_EQ(refresher->columnsApplied(), 0u);
  EXPECT_EQ(crickets(), 0);

  // Resumed, the next poll shows the day.
  watch.delayMs = 0;
  AUTOREFRESHRESUME();
  ASSERT_TRUE(processUntil([&] { return nineOClock().key == "SMTH0001"; }, kPatienceMs));
  EXPECT_EQ(crickets(), 1);

  // A stop during a slow read returns once the read is over and the thread has ended.
  storeElsewhere(header("37000.00") + entry(600, "SMTH0001", 1, 20));
  watch.delayMs = 1500;  // long enough to be caught in the act on a loaded machine
  int readsBefore = watch.reads;
  ASSERT_TRUE(processUntil([&] { return watch.reads > readsBefore && watch.reading; }, kPatienceMs));
  wasReading = watch.reading;
  AUTOREFRESHSTOP();
  EXPECT_TRUE(wasReading);
  EXPECT_FALSE(watch.reading);
  EXPECT_EQ(AUTOREFRESHSTATUS(), 0);
  EXPECT_FALSE(oAutoRefresher()->running());
  processFor(300);
  EXPECT_EQ(view->column.rememberedStamp, "36000.00");
  EXPECT_FALSE(view->offGuiThread);
}

TEST_F(RefreshTest, AColumnChangedWhileItsDayIsReadAgainKeepsTheChange) {
  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB);
  watch.delayMs = 1500;
  ASSERT_TRUE(processUntil([&] { return watch.reading.load(); }, kPatienceMs));

  // An operation of the view has changed the column and waits for an answer before it saves.
  view->column.rows.at(0).notes = "typed at A";
  const int readsAtChange = watch.reads;
  // Once the next poll reads, the first one's result has reached the GUI thread.
  ASSERT_TRUE(processUntil([&] { return watch.reads > readsAtChange; }, kPatienceMs));
  AUTOREFRESHPAUSE();

  EXPECT_EQ(view->column.rows.at(0).notes, "typed at A");
  EXPECT_TRUE(nineOClock().isFree());
  EXPECT_EQ(refresher->columnsApplied(), 0u);
  EXPECT_EQ(crickets(), 0);
}

// A table the refresh thread cannot read is told in the office's words (which file, and what mends
// it), once while it lasts, on the GUI thread, and never through the error handler's box; the polls
// go on, and show the day once it can be read again.
TEST_F(RefreshTest, ATableErrorIsToldOnceWhileItLastsAndThePollsGoOn) {
  std::vector<std::string> boxes, errorBoxes;
  bool boxOffGuiThread = false;
  qint64 pauseInBoxMs = -1;
  const auto gui = std::this_thread::get_id();
  errorHooks().endProcess = [](int) {};
  errorHooks().messageBox = [&](const ErrorBox& box) {
    errorBoxes.push_back(box.text);
    return std::string("Ignore");
  };
  commonServices().alertBox = [&](const AlertRequest& r) {
    if (std::this_thread::get_id() != gui) boxOffGuiThread = true;
    boxes.push_back(r.text);
    // The user's answer may take a while: the next poll begins meanwhile (every poll that gets
    // to read reads the one day shown, so one begun beyond the reads is under way, waiting for
    // this thread), and a view pauses the refresh while it runs, calling it off unread.
    QElapsedTimer waited;
    waited.start();
    while (oAutoRefresher()->reloadsBegun() <= static_cast<std::uint64_t>(watch.reads.load()) &&
           waited.elapsed() < kPatienceMs)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QElapsedTimer t;
    t.start();
    AUTOREFRESHPAUSE();
    pauseInBoxMs = t.elapsed();
    AUTOREFRESHRESUME();
  };
  watch.damaged = true;
  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB);

  ASSERT_TRUE(processUntil([&] { return watch.reads >= 3 && !boxes.empty(); }, kPatienceMs));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxOffGuiThread);
  EXPECT_EQ(boxes[0], "\"VTLData.FPT\" Is Damaged!|Repair Databases (File, Database Maintenance)|Will Mend It.");
  EXPECT_EQ(errorBoxes, std::vector<std::string>{});
  EXPECT_GE(pauseInBoxMs, 0);
  EXPECT_LT(pauseInBoxMs, 2000);
  EXPECT_TRUE(nineOClock().isFree());

  // Readable again, the next poll shows the day.
  watch.damaged = false;
  ASSERT_TRUE(processUntil([&] { return nineOClock().key == "SMTH0001"; }, kPatienceMs));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(view->offGuiThread);
}

// Index files damaged before the thread opens its tables (a station whose thread starts late, or
// opens them afresh after a failed poll): the thread reads the tables without them, says so once
// per file, and the other station's booking shows with its client's name.
TEST_F(RefreshTest, IndexesDamagedBeforeTheThreadOpensItsTablesAreSetAsideAndTheDaysStillShow) {
  std::vector<std::string> errorBoxes;
  errorHooks().endProcess = [](int) {};
  errorHooks().messageBox = [&](const ErrorBox& box) {
    errorBoxes.push_back(box.text);
    return std::string("Ignore");
  };
  storeElsewhere(kBookedByB);
  for (const char* index : {"VTLData.CDX", "Clients.CDX"}) {
    std::fstream f(folder.file(index), std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f.good()) << index;
    f.write("XXXXXXXXXXXXXXXX", 16);
  }
  startRefresher();
  AUTOREFRESHRESUME();

  ASSERT_TRUE(processUntil([&] { return nineOClock().key == "SMTH0001" && alerts.size() >= 2; }, kPatienceMs))
      << "reloads begun: " << oAutoRefresher()->reloadsBegun() << ", alerts: " << alerts.size();
  EXPECT_NE(nineOClock().text.find("Smith, John"), std::string::npos) << nineOClock().text;
  std::sort(alerts.begin(), alerts.end());
  EXPECT_EQ(alerts, (std::vector<std::string>{damagedIndexText("Clients.CDX"), damagedIndexText("VTLData.CDX")}));
  EXPECT_EQ(errorBoxes, std::vector<std::string>{});
  // The polls go on without another word.
  const auto begun = oAutoRefresher()->reloadsBegun();
  ASSERT_TRUE(processUntil([&] { return oAutoRefresher()->reloadsBegun() >= begun + 2; }, kPatienceMs));
  EXPECT_EQ(alerts.size(), 2u);
}

TEST_F(RefreshTest, AMinimizedViewAndAMissingScheduleFileHoldTheReloadBack) {
  startRefresher();
  AUTOREFRESHRESUME();
  storeElsewhere(kBookedByB);

  view->minimized = true;
  ASSERT_TRUE(processUntil([&] { return oAutoRefresher()->reloadsBegun() >= 2; }, kPatienceMs));
  EXPECT_EQ(watch.reads, 0);
  EXPECT_TRUE(nineOClock().isFree());
  view->minimized = false;
  ASSERT_TRUE(processUntil([&] { return nineOClock().key == "SMTH0001"; }, kPatienceMs));

  // With CheckFileTime on, a poll reloads nothing while the schedule file is not in the folder.
  auto table = folder.file("VTLData.DBF");
  auto moved = folder.file("VTLData.Moved");
  std::filesystem::rename(table, moved);
  EXPECT_FALSE(SETTIMESTAMP());
  processFor(300);  // a poll under way when the file went
  auto begun = oAutoRefresher()->reloadsBegun();
  processFor(2300);
  EXPECT_EQ(oAutoRefresher()->reloadsBegun(), begun);
  std::filesystem::rename(moved, table);
  EXPECT_TRUE(SETTIMESTAMP());
  EXPECT_TRUE(processUntil([&] { return oAutoRefresher()->reloadsBegun() > begun; }, kPatienceMs));
}

#ifndef NDEBUG
TEST(GuiThreadDeathTest, ViewCodeOffTheGuiThreadStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { assertGuiThread("redraw"); }).join(), "redraw was called off the GUI thread");
}
#endif

}  // namespace
}  // namespace vt
