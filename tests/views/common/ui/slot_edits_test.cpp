// The schedule views' edits on the cells of a week over a real schedule table, with the week's
// flags: a move to the next day stores both days in order and loses nothing when either store is
// refused; the edit manager and clearing refuse what they must; paste, breaks, statuses and claims.
// Stored days are read back by an independent dBase reader (python3-dbf).

#include "data/time_grid.h"  // before Qt: Qt defines SLOT as a macro

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "damaged_memo.h"
#include "data/day_reading.h"
#include "platform/os/sound_output.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"
#include "run_command.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "core/xstring.h"
#include "frozen_station.h"
#include "platform/tables/field_text.h"
#include "platform/tables/sharing.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "views/common/ui/slot_edits.h"

namespace vt::test {
namespace {

const std::string T(1, dayrec::kTokenEnd);
const std::string F(1, dayrec::kFieldEnd);
const std::string kClaim(1, dayrec::kClaimedStatus);
using V = std::vector<std::string>;

// 08:00 is row 1, rows of 20 minutes to 18:00 (30 rows).
long at(int row) { return 480 + 20L * (row - 1); }

std::string entry(int row, const std::string& key, long length, const std::string& status = "",
                  const std::string& statusBy = "") {
  return std::to_string(at(row)) + F + key + F + (key[0] == '%' ? "0" : "1") + F + std::to_string(length) + F + F +
         F + statusBy + F + status + F + " " + F + T;
}

std::string day(const std::string& stamp, const std::string& entries, bool locked = false, long location = 1) {
  return dayrec::stampToken(stamp) + T + dayrec::locationToken(location) + T + (locked ? dayrec::lockToken() + T : "") +
         entries;
}

Settings office() {
  Settings s;
  s.Schedule_Interval = 20;
  s.Day_Start = 480;
  s.Day_End = 1080;
  for (size_t d = 1; d <= 5; ++d) s.aOfficeHours[d] = {480, 1080};
  s.aOfficeHours[6] = {540, 720};  // Saturday 09:00 to 12:00
  s.aOfficeHours[7] = {480, 1080};
  s.aLocationList = {{1, "Main Office", 1, false}, {2, "Annex", 4, true}};
  s.aApptTypeList = {{1, "Consultation", -1, 20, 0, ""}};
  s.aDayBreaks = {{"Lunch", 60, 3}, {"Coffee", 20, 11}, {"Walk", 60, 4}};
  s.aPersonList = {{"Ann Smith", "SMITH000", "", 1}, {"Bob Jones", "JONES000", "", 1}};
  s.cClientLabel = "Client";
  return s;
}

// The view's side: records redraws and refusals as the week's ColumnOfView would pass them on.
class Recorder : public ColumnView {
 public:
  explicit Recorder(V& events) : events_(events) {}
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {}
  void showLocation() override {}
  void showDayLock(bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(StoreOutcome, const std::string& text) override { events_.push_back("told: " + text); }

 private:
  V& events_;
};

// The store of the station under test: every store is recorded in order before it is made.
class RecordingStore : public DayStore {
 public:
  RecordingStore(ScheduleStore& real, V& events) : real_(real), events_(events) {}
  std::optional<std::string> readDay(std::string_view person, Date date) override { return real_.readDay(person, date); }
  StoreOutcome storeDay(std::string_view person, Date date, std::string_view text, const std::string* expected) override {
    events_.push_back("store " + DTOC(date));
    failIfAsked();
    return real_.storeDay(person, date, text, expected);
  }
  StoreOutcome replaceDay(std::string_view person, Date date, std::string_view text,
                          const std::string& expected) override {
    events_.push_back("store " + DTOC(date));
    failIfAsked();
    return real_.replaceDay(person, date, text, expected);
  }
  // The store this many stores from now fails as a full disk fails it (0: none).
  int failIn = 0;

 private:
  void failIfAsked() {
    if (failIn > 0 && --failIn == 0)
      throw tables::TableError(tables::TableErrc::Io, "VTLData.FPT: No space left on device");
  }
  ScheduleStore& real_;
  V& events_;
};

class SlotEditsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sounds = std::make_shared<RecordingSoundOutput>();
    installCommonServices(sounds);
    prefs().Play_Sounds = true;
    commonServices().alertBox = [this](const AlertRequest& r) { events.push_back("alert: " + r.text); };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      events.push_back("asked: " + r.text);
      return answer;
    };
    commonServices().textBox = [this](QWidget*, const std::string& text, int seconds) {
      events.push_back("notice " + std::to_string(seconds) + "s: " + text);
    };
    slotEditHooks().pause = [this](int hundredths) { events.push_back("pause " + std::to_string(hundredths)); };
    runState().cUserName = "ann";
    clearDailyOperations();
    install(office());

    const auto path = folder.file("VTLData.DBF");
    tables::WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    table = tables::WorkArea::open(path, "Schedule");
    real = std::make_unique<ScheduleStore>(*table);
    store = std::make_unique<RecordingStore>(*real, events);
    otherTable = tables::WorkArea::open(path, "Other");
    other = std::make_unique<ScheduleStore>(*otherTable);
    for (int c = 0; c < 2; ++c) {
      columns[c].personCode = "SMITH000";
      columns[c].date = monday() + c;
      contexts[c] = ColumnContext{&cs, store.get(), &view, nullptr, {}};
    }
  }
  void TearDown() override {
    slotEditHooks() = {};
    clearDailyOperations();
    uninstallCommonServices();
  }
  void install(Settings s) {
    installSettings(std::move(s));
    buildTimeGrid();
    cs = ColumnSettings::from(settings());
  }

  static Date monday() { return Date::fromYmd(2026, 12, 14); }
  // Day column c (1 Monday, 2 Tuesday) stored as `text` by another station, then shown.
  void show(int c, const std::string& text) {
    ASSERT_EQ(other->UPDATESCHEDULE(columns[c - 1].personCode, columns[c - 1].date, text), StoreOutcome::Stored);
    loadColumn(columns[c - 1], 5, {}, contexts[c - 1]);
  }
  // Another station stores day column c behind this station's back.
  void storeElsewhere(int c, const std::string& text) {
    ASSERT_EQ(other->UPDATESCHEDULE(columns[c - 1].personCode, columns[c - 1].date, text), StoreOutcome::Stored);
  }
  EditCell cell(int c, int row) {
    EditCell e;
    e.column = &columns[c - 1];
    e.context = &contexts[c - 1];
    e.row = row;
    e.parentName = "WeekWindow";
    e.editorColumn = c;
    e.buffer = &buffer;
    e.shown = {&columns[0], &columns[1]};
    e.redraw = [this] { events.push_back("redraw"); };
    e.reloadShown = [this] {
      events.push_back("reload");
      for (size_t i = 0; i < 2; ++i) loadColumn(columns[i], 5, {}, contexts[i]);
    };
    e.skip = [this](int n) { events.push_back("skip " + std::to_string(n)); };
    e.flags.checkAfterTaskEditor = true;
    e.flags.availabilityTrace = "Verifying Weekly Slot Availability";
    e.flags.lockedPasteAnswersTrue = true;
    return e;
  }
  SlotRecord& row(int c, int r) { return columns[c - 1].rows.at(size_t(r - 1)); }
  // An editor by name that records its call and, while `saves`, books a one-row entry with `key`.
  void fakeEditor(const char* name, const char* key, V& calls, const bool& saves) {
    setDailyOperation(name, [this, &calls, &saves, name, key](const OperationArgs& a, std::string*) {
      std::string call = std::string(name) + "(";
      for (size_t i = 0; i < a.size(); ++i) call += (i ? ", " : "") + a[i];
      calls.push_back(call + ")");
      if (!saves) return false;
      SlotRecord& r = row(std::stoi(a.at(1)), std::stoi(a.at(2)));
      r.key = key;
      r.length = 20;
      return true;
    });
  }
  // "row:key/length" of the booked first rows of a column.
  std::string shape(int c) {
    std::string out;
    for (int r = 1; r <= int(columns[c - 1].rows.size()); ++r)
      if (row(c, r).length > 0) out += (out.empty() ? "" : " ") + std::to_string(r) + ":" + row(c, r).key + "/" +
                                        std::to_string(row(c, r).length);
    return out;
  }

  // Every live day record as python3-dbf reads it: "person date" -> the stored text.
  std::map<std::string, std::string> storedByPeer() {
    const std::string script =
        "import dbf,sys\n"
        "t=dbf.Table(sys.argv[1]); t.open()\n"
        "for r in t:\n"
        "  if dbf.is_deleted(r): continue\n"
        "  s=r.schedule.encode('cp437') if isinstance(r.schedule,str) else r.schedule\n"
        "  sys.stdout.buffer.write((r.acctid.strip()+' '+r.apptdate.strip()+'\\x01').encode()+s+b'\\x02')\n";
    folder.write("peer.py", script);
    const std::string out = runCommand("/usr/bin/python3 '" + folder.file("peer.py").string() + "' '" +
                                       folder.file("VTLData.DBF").string() + "'");
    std::map<std::string, std::string> days;
    size_t begin = 0;
    for (size_t end; (end = out.find('\x02', begin)) != std::string::npos; begin = end + 1) {
      const std::string record = out.substr(begin, end - begin);
      const size_t split = record.find('\x01');
      if (split != std::string::npos) days[record.substr(0, split)] = record.substr(split + 1);
    }
    return days;
  }
  // The entries of a stored day as "row:key/length[ status by]", read by the peer.
  std::string peerDay(int c, const std::string& person = "SMITH000") {
    const auto days = storedByPeer();
    const auto it = days.find(person + " " + DTOS(monday() + (c - 1)));
    if (it == days.end()) return "(no record)";
    std::string out;
    for (const dayrec::DayEntry& e : dayrec::parseDayRecord(it->second).entries) {
      out += (out.empty() ? "" : " ") + std::to_string((e.start - 480) / 20 + 1) + ":" + e.key + "/" +
             std::to_string(e.length);
      if (!e.statusCode.empty()) out += " [" + e.statusCode + " by " + e.statusBy + "]";
    }
    return out;
  }
  bool peerLocked(int c) {
    const auto days = storedByPeer();
    const auto it = days.find("SMITH000 " + DTOS(monday() + (c - 1)));
    return it != days.end() && dayrec::parseDayRecord(it->second).locked;
  }
  std::string stamp(int c) { return real->readDay("SMITH000", monday() + (c - 1)).value_or("").substr(0, 12); }
  // What the user was told or asked (the events without stores and redraws).
  V told() const {
    V out;
    for (const std::string& e : events)
      if (e != "redraw" && e.rfind("store ", 0) != 0) out.push_back(e);
    return out;
  }
  // The group window's five members, Ann to Ed, each with an empty Monday stored and shown in its
  // column, and the cell on row 4 of each.
  struct Group {
    V names = {"Ann", "Bob", "Cy", "Di", "Ed"};
    ScheduleColumn members[5];
    ColumnContext contexts[5];
    std::vector<EditCell> cells;
  };
  void showGroup(Group& g) {
    for (int m = 0; m < 5; ++m) {
      g.members[m].personCode = "MEMBER0" + std::to_string(m + 1);
      g.members[m].date = monday();
      g.contexts[m] = ColumnContext{&cs, store.get(), &view, nullptr, {}};
      ASSERT_EQ(other->UPDATESCHEDULE(g.members[m].personCode, monday(), day("45000.0" + std::to_string(m), "")),
                StoreOutcome::Stored);
      loadColumn(g.members[m], 5, {}, g.contexts[m]);
      EditCell e = cell(1, 4);
      e.column = &g.members[m];
      e.context = &g.contexts[m];
      e.personName = g.names[size_t(m)];
      e.parentName = "GroupWindow";
      e.editorColumn = m + 1;
      g.cells.push_back(e);
    }
  }
  // The task editor's group path saving a 20-minute task on row 4 of every member's column.
  void editorBooksATaskOnRow4(ScheduleColumn (&members)[5]) {
    setDailyOperation("EDITATASK", [&members](const OperationArgs&, std::string*) {
      for (ScheduleColumn& m : members) {
        SlotRecord& first = m.rows.at(3);
        first.text = " Meeting", first.key = "%Task004", first.typeIndex = 0, first.length = 20, first.bookedBy = "ann";
      }
      return true;
    });
  }
  size_t played(const std::string& wave) {
    size_t n = 0;
    for (const std::string& p : sounds->played()) n += p == wave;
    return n;
  }

  ScratchFolder folder;
  std::shared_ptr<RecordingSoundOutput> sounds;
  V events;
  bool answer = true;
  ColumnSettings cs;
  std::unique_ptr<tables::WorkArea> table, otherTable;
  std::unique_ptr<ScheduleStore> real, other;
  std::unique_ptr<RecordingStore> store;
  Recorder view{events};
  ScheduleColumn columns[2];
  ColumnContext contexts[2];
  PasteBuffer buffer;
};

TEST_F(SlotEditsTest, AMoveToTheNextDayStoresTheDestinationFirstAndNeverLosesTheEntry) {
  show(1, day("45000.10", entry(12, "%Task012", 60)));
  show(2, day("45000.20", ""));
  events.clear();
  EXPECT_EQ(MOVEAPPOINTMENTDAY(cell(1, 12), cell(2, 12)), DayMove::Moved);
  EXPECT_EQ(events, (V{"store 12/15/26", "pause 5", "store 12/14/26", "redraw", "redraw"}));
  EXPECT_EQ(peerDay(1), "");
  EXPECT_EQ(peerDay(2), "12:%Task012/60") << "a task keeps its key on another day";

  // Another station books Monday meanwhile: the move back is refused there, Monday shown as
  // stored, and the entry stays on Tuesday in memory and in the store; it is drawn there again
  // before the user is told, so that the notice never stands over a grid without it.
  storeElsewhere(1, day("45001.00", entry(20, "DOEJ0001", 20)));
  events.clear();
  EXPECT_EQ(MOVEAPPOINTMENTDAY(cell(2, 12), cell(1, 12)), DayMove::DestinationRefused);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "store 12/14/26");
  EXPECT_EQ(events[1], "redraw");
  EXPECT_EQ(events[2].rfind("told: This Day Was Changed at Another Station!", 0), 0u) << events[2];
  EXPECT_EQ(shape(1), "20:DOEJ0001/20");
  EXPECT_EQ(shape(2), "12:%Task012/60");
  EXPECT_EQ(peerDay(1), "20:DOEJ0001/20");
  EXPECT_EQ(peerDay(2), "12:%Task012/60");

  // Another station changes Tuesday: Monday takes the entry, Tuesday is refused and told; the
  // entry then stands on both days.
  storeElsewhere(2, day("45002.00", entry(12, "%Task012", 60) + entry(25, "SMTH0001", 20)));
  events.clear();
  EXPECT_EQ(MOVEAPPOINTMENTDAY(cell(2, 12), cell(1, 12)), DayMove::SourceRefused);
  EXPECT_EQ(events.at(0), "store 12/14/26");
  EXPECT_EQ(events.at(1), "pause 5");
  EXPECT_EQ(events.at(2), "store 12/15/26");
  EXPECT_EQ(events.at(3).rfind("told: This Day Was Changed at Another Station!", 0), 0u);
  EXPECT_EQ(peerDay(1), "12:%Task012/60 20:DOEJ0001/20");
  EXPECT_EQ(peerDay(2), "12:%Task012/60 25:SMTH0001/20");
  EXPECT_EQ(shape(2), "12:%Task012/60 25:SMTH0001/20") << "Tuesday shown as stored";
}

// A day whose text is damaged for good: whatever edit is made there, the store refuses it (and says
// so, with the cure), or the check before it cannot read the day; either way the rows show the day
// as last read, never the edit, and nothing reaches the files. An entry moved from another day
// stays there, on the screen as in the store, also where the store fails outright.
TEST_F(SlotEditsTest, AnEditRefusedOnADayThatCannotBeReadLeavesTheRowsAsLastRead) {
  V editors;
  const bool editorSaves = true;
  fakeEditor("EDITAPPOINTMENT", "DOEJ0001", editors, editorSaves);
  const std::string mondayText = day("45000.10", entry(3, "SMTH0001", 40) + entry(10, "%Task010", 20));
  const std::string damagedText = "alert: " + unreadableDaysText({{"SMITH000", monday(), ""}}, "Not Changed");
  struct Case {
    const char* what;
    bool damaged;  // Monday's text damaged (else the store fails)
    std::function<void()> edit;
    V told;
    bool throws;
  };
  const std::vector<Case> cases = {
      {"a paste", true, [&] {
         buffer.take(columns[1], 5);
         cutAndPaste(cell(1, 20), 3);
       }, {damagedText}, false},
      {"a stretch", true, [&] { STRETCHAPPOINTMENT(cell(1, 3)); }, {damagedText}, false},
      {"a move up", true, [&] { MOVEAPPOINTMENTUP(cell(1, 10)); }, {damagedText}, false},
      {"the editor's booking, the check on", true, [&] {
         settingsForUpdate().lVerifyAvailability = true;
         INSERTAPPOINTMENT(cell(1, 20));
       }, {}, true},
      {"a move from the next day", true, [&] { MOVEAPPOINTMENTDAY(cell(2, 5), cell(1, 5)); }, {damagedText}, false},
      {"a move whose store fails", false, [&] {
         store->failIn = 1;
         MOVEAPPOINTMENTDAY(cell(2, 5), cell(1, 5));
       }, {}, true},
  };
  for (const Case& c : cases) {
    settingsForUpdate().lVerifyAvailability = false;
    show(1, mondayText);
    show(2, day("45000.20", entry(5, "DOEJ0001", 20)));
    if (c.damaged) {
      ASSERT_TRUE(real->seekDay("SMITH000", monday()));
      damageMemoOf(*table, table->recNo(), "Schedule");
    }
    const std::string files = ScratchFolder::read(folder.file("VTLData.DBF")) + ScratchFolder::read(folder.file("VTLData.FPT"));
    events.clear();
    bool threw = false;
    try {
      c.edit();
    } catch (const tables::TableError&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws) << c.what;
    EXPECT_EQ(told(), c.told) << c.what;
    EXPECT_EQ(shape(1), "3:SMTH0001/40 10:%Task010/20") << c.what;
    EXPECT_EQ(shape(2), "5:DOEJ0001/20") << c.what;
    EXPECT_EQ(ScratchFolder::read(folder.file("VTLData.DBF")) + ScratchFolder::read(folder.file("VTLData.FPT")), files)
        << c.what << ": nothing stored";
  }
  settingsForUpdate().lVerifyAvailability = false;
}

TEST_F(SlotEditsTest, EditManagerRefusesOpensEditorsByNameAndChecksTheTaskToo) {
  V editors;
  bool editorSaves = true;
  fakeEditor("EDITAPPOINTMENT", "DOEJ0001", editors, editorSaves);
  fakeEditor("EDITATASK", "%Task008", editors, editorSaves);
  show(1, day("45000.10", entry(5, "%Break01", 60) + entry(8, "%Task008", 20)));
  show(2, day("45000.20", "", false, 2));  // Tuesday at the Annex, whose location is locked

  struct Case {
    const char* what;
    int column, row;
    std::function<void()> before;
    V editors, events;
    bool stored;
  };
  const std::string stamp1 = stamp(1);
  const std::vector<Case> cases = {
      {"a break clinks", 1, 5, [] {}, {}, {}, false},
      {"a free row for a view-only user clinks", 1, 12, [] { settingsForUpdate().IsViewOnly = true; }, {}, {}, false},
      {"a task opens the task editor", 1, 8, [] { settingsForUpdate().IsViewOnly = false; },
       {"EDITATASK(WeekWindow, 1, 8)"}, {}, true},
      {"a free row: the appointment editor, no person name", 1, 12, [] {},
       {"EDITAPPOINTMENT(WeekWindow, 1, 12)"}, {}, true},
      {"a cancelled editor stores nothing", 1, 13, [&] { editorSaves = false; },
       {"EDITAPPOINTMENT(WeekWindow, 1, 13)"}, {}, false},
      {"DoubleClickTask: a free row opens the task editor", 1, 14,
       [&] { editorSaves = true, settingsForUpdate().DoubleClickTask = true; }, {"EDITATASK(WeekWindow, 1, 14)"}, {},
       true},
      {"a locked location refuses a client's appointment", 2, 3, [] { settingsForUpdate().DoubleClickTask = false; },
       {}, {"alert: No Client Appointments Accepted|for this Day and Location!"}, false},
      {"... and takes a task", 2, 3, [] { settingsForUpdate().DoubleClickTask = true; },
       {"EDITATASK(WeekWindow, 2, 3)"}, {}, true},
      {"a locked day shows the alert", 1, 12, [&] { columns[0].dayLocked = true; }, {},
       {"alert: No Schedule Changes Accepted|for this Day and Location!"}, false},
      {"... also with its location locked", 2, 4, [&] { columns[1].dayLocked = true; }, {},
       {"alert: No Schedule Changes Accepted|for this Day and Location!"}, false},
  };
  for (const Case& c : cases) {
    c.before();
    editors.clear();
    events.clear();
    sounds->clear();
    const std::string before = stamp(c.column);
    EDITMANAGER_(cell(c.column, c.row));
    EXPECT_EQ(editors, c.editors) << c.what;
    EXPECT_EQ(told(), c.events) << c.what;
    EXPECT_EQ(stamp(c.column) != before, c.stored) << c.what;
    if (c.editors.empty() && c.events.empty()) {
      EXPECT_EQ(played("Update.Wav"), 1u) << c.what << ": the clink";
    }
  }
  EXPECT_EQ(peerDay(1), "5:%Break01/60 8:%Task008/20 12:DOEJ0001/20 14:%Task008/20");

  // With the check on, a task saved over rows another station booked meanwhile is refused with
  // the notice; the day is shown as stored and nothing is written.
  settingsForUpdate().lVerifyAvailability = true;
  settingsForUpdate().DoubleClickTask = true;
  columns[0].dayLocked = false;
  storeElsewhere(1, day("45003.00", entry(20, "SMTH0001", 20)));
  events.clear();
  EDITMANAGER_(cell(1, 20));
  EXPECT_EQ(events, (V{"notice 3s: Requested Time No Longer Available!"})) << "no store, no redraw";
  EXPECT_EQ(row(1, 20).key, "SMTH0001") << "shown as stored";
  EXPECT_EQ(peerDay(1), "20:SMTH0001/20");
}

TEST_F(SlotEditsTest, ClearingAsksOnlyWhenItShouldAndRefusesWhatItMust) {
  show(1, day("45000.10", entry(3, "SMTH0001", 60) + entry(8, "%Break03", 20) + entry(10, "DOEJ0001", 20, kClaim, "bob") +
                              entry(12, "SMTH0001", 20) + entry(14, "SMTH0001", 20)));
  settingsForUpdate().Confirm_Deletes = true;
  struct Case {
    const char* what;
    int row;
    bool confirm;
    std::function<void()> before;
    V events;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"a view-only user clinks", 3, true, [] { settingsForUpdate().IsViewOnly = true; }, {}, false},
      {"declined", 3, true, [&] { settingsForUpdate().IsViewOnly = false, answer = false; },
       {"asked: Are You Sure You Want to|Clear this Appointment?"}, false},
      {"a break by its label", 8, true, [&] { answer = true; }, {"asked: Are You Sure You Want to|Clear this Walk?"},
       true},
      {"a claimed entry clinks", 10, true, [] {}, {}, false},
      {"a free row dings", 20, true, [] {}, {}, false},
      {"the cut's clear asks nothing", 12, false, [] {}, {}, true},
      {"Confirm_Deletes off asks nothing", 14, true, [] { settingsForUpdate().Confirm_Deletes = false; }, {}, true},
  };
  for (const Case& c : cases) {
    c.before();
    events.clear();
    const std::string key = row(1, c.row).key;
    clearAppointment(cell(1, c.row), c.confirm);
    EXPECT_EQ(told(), c.events) << c.what;
    EXPECT_EQ(row(1, c.row).isFree(), c.cleared || key.empty()) << c.what;
  }
  EXPECT_EQ(played("Update.Wav"), 2u) << "view-only and claimed";
  EXPECT_EQ(played("Ding.Wav"), 1u) << "the free row";
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 10:DOEJ0001/20 [" + kClaim + " by bob]");
  // A locked day clinks and keeps its entries.
  columns[0].dayLocked = true;
  clearAppointment(cell(1, 3), true);
  EXPECT_EQ(shape(1), "3:SMTH0001/60 10:DOEJ0001/20");
}

TEST_F(SlotEditsTest, PasteTakesFreeOpenRowsAsTheEntryStandsNow) {
  show(1, day("45000.10", entry(3, "SMTH0001", 60, "K", "bob") + entry(10, "%Task010", 20) + entry(27, "DOEJ0001", 20) +
                              entry(29, "%Break01", 20)));
  show(2, day("45000.20", ""));
  std::string label = "unchanged";
  EXPECT_FALSE(cutAndPaste(cell(2, 1), 0, &label)) << "empty buffer";
  EXPECT_EQ(label, "unchanged");
  EXPECT_FALSE(cutAndPaste(cell(2, 1), 3));
  EXPECT_EQ(played("Whistle.Wav"), 1u);

  // Copy, lengthen the copied entry in its own day, then paste on Tuesday: the new length.
  EXPECT_TRUE(cutAndPaste(cell(1, 3), 2));
  ASSERT_TRUE(STRETCHAPPOINTMENT(cell(1, 3)));
  EXPECT_TRUE(cutAndPaste(cell(2, 5), 3));
  EXPECT_TRUE(cutAndPaste(cell(2, 15), 3)) << "a second paste needs no new copy";
  EXPECT_EQ(peerDay(2), "5:SMTH0001/80 15:SMTH0001/80") << "no status on a pasted entry";
  for (int r = 5; r <= 8; ++r) {
    EXPECT_EQ(row(2, r).bookedBy, r == 5 ? "ann" : "") << r;
    EXPECT_EQ(row(2, r).statusCode + row(2, r).statusBy, "") << r;
  }
  // Four rows where only three are free, and past the grid's end, are refused.
  EXPECT_FALSE(cutAndPaste(cell(1, 24), 3));
  EXPECT_FALSE(cutAndPaste(cell(2, 28), 3));
  EXPECT_EQ(played("Whistle.Wav"), 3u);

  // A one-row task pasted twice: two entries with their own keys, no tag row.
  EXPECT_TRUE(cutAndPaste(cell(1, 10), 1));
  EXPECT_TRUE(cutAndPaste(cell(1, 10), 0, &label));
  EXPECT_EQ(label, "Non\xFA" "Client Task");
  EXPECT_TRUE(row(1, 10).isFree()) << "cut";
  EXPECT_TRUE(cutAndPaste(cell(2, 1), 3));
  EXPECT_TRUE(cutAndPaste(cell(2, 2), 3));
  EXPECT_EQ(shape(2), "1:%Task001/20 2:%Task002/20 5:SMTH0001/80 15:SMTH0001/80");

  // At a locked location a task pastes and an appointment is refused with a true answer.
  columns[1].locationLocked = true;
  EXPECT_TRUE(cutAndPaste(cell(2, 25), 3));
  EXPECT_TRUE(cutAndPaste(cell(1, 27), 2));
  EXPECT_TRUE(cutAndPaste(cell(2, 27), 3)) << "refused by the lock: true";
  EXPECT_TRUE(row(2, 27).isFree());
  // A break copied reads as a task; a cut kept through another person's week pastes there.
  EXPECT_TRUE(cutAndPaste(cell(1, 29), 1));
  EXPECT_TRUE(cutAndPaste(cell(1, 29), 0, &label));
  EXPECT_EQ(label, "Non\xFA" "Client Task");
  columns[1].personCode = "JONES000";
  columns[1].date = monday() + 8;
  loadColumn(columns[1], 1, {}, contexts[1]);
  EXPECT_TRUE(cutAndPaste(cell(2, 29), 3));
  const auto days = storedByPeer();
  const auto jones = days.find("JONES000 " + DTOS(monday() + 8));
  ASSERT_NE(jones, days.end());
  ASSERT_EQ(dayrec::parseDayRecord(jones->second).entries.size(), 1u);
  EXPECT_EQ(dayrec::parseDayRecord(jones->second).entries[0].key, "%Break01");
  EXPECT_EQ(peerDay(1), "3:SMTH0001/80 [K by bob] 27:DOEJ0001/20") << "the cuts freed their rows, the copies kept theirs";
}

// The clients another station may change under a copied entry: names by code, read afresh each time.
struct ClientNames : ClientDirectory {
  std::map<std::string, std::string, std::less<>> names;
  bool find(std::string_view clientId, ClientFacts& out) override {
    const auto it = names.find(clientId);
    if (it == names.end()) return false;
    out.name = it->second;
    return true;
  }
};

// An entry copied, or cut, whose client another station deleted since and whose code the next
// client of the same name prefix was given: the paste is refused over the view, and nothing is
// stored; a copy whose client is still on file as shown pastes, and so does one whose row showed
// no client on file while still none holds the code.
TEST_F(SlotEditsTest, APasteOfAClientChangedElsewhereSinceItWasCopiedIsRefused) {
  ClientNames clients;
  clients.names = {{"DIXS0001", "Dixon, Samuel"}, {"LAKE0001", "Lake, Ann"}};
  contexts[0].clients = contexts[1].clients = &clients;
  show(1, day("45000.10", entry(3, "DIXS0001", 40) + entry(8, "LAKE0001", 20) + entry(12, "GONE0001", 20)));
  show(2, day("45000.20", ""));
  ASSERT_EQ(row(1, 3).text, " Dixon, Samuel");

  EXPECT_TRUE(cutAndPaste(cell(1, 3), 2));
  clients.names["DIXS0001"] = "Dixon, Sara";
  events.clear();
  EXPECT_FALSE(cutAndPaste(cell(2, 5), 3));
  EXPECT_EQ(told(), (V{"alert: \"Dixon, Samuel\"|Was Removed or Changed at Another Station.||Nothing Was Pasted.", "reload"}));
  EXPECT_TRUE(row(2, 5).isFree());
  EXPECT_EQ(peerDay(2), "") << "nothing stored";
  // The copied row is drawn again with the name on file.
  EXPECT_EQ(row(1, 3).text, " Dixon, Sara");
  // A cut of a client deleted meanwhile and not replaced: refused the same way.
  EXPECT_TRUE(cutAndPaste(cell(1, 8), 1));
  clients.names.erase("LAKE0001");
  events.clear();
  EXPECT_FALSE(cutAndPaste(cell(2, 5), 3));
  EXPECT_EQ(told(), (V{"alert: \"Lake, Ann\"|Was Removed or Changed at Another Station.||Nothing Was Pasted.", "reload"}));

  // The day read again shows the new client: a copy of that row pastes it.
  loadColumn(columns[0], 5, {}, contexts[0]);
  EXPECT_TRUE(cutAndPaste(cell(1, 3), 2));
  EXPECT_TRUE(cutAndPaste(cell(2, 5), 3));
  // A row that showed no client on file pastes while still none holds its code.
  EXPECT_TRUE(cutAndPaste(cell(1, 12), 2));
  EXPECT_TRUE(cutAndPaste(cell(2, 10), 3));
  clients.names["GONE0001"] = "Gone, Newly";
  EXPECT_FALSE(cutAndPaste(cell(2, 15), 3));
  EXPECT_EQ(peerDay(2), "5:DIXS0001/40 10:GONE0001/20");
}

// A cut whose clear is not stored (the day changed at another station, a locked day, a claimed
// entry) leaves the entry where it stands and takes nothing: a paste afterwards gives what the
// buffer held before the cut, so that no client is booked twice.
TEST_F(SlotEditsTest, ACutWhoseClearIsRefusedTakesNothing) {
  const auto bookings = [this](const std::string& key) {
    size_t n = 0;
    for (const auto& [day, text] : storedByPeer())
      for (const dayrec::DayEntry& e : dayrec::parseDayRecord(text).entries) n += e.key == key;
    return n;
  };
  show(1, day("45000.10", entry(3, "SMTH0001", 40) + entry(12, "DOEJ0001", 20) +
                              entry(20, "LAKE0001", 20, kClaim, "bob")));
  show(2, day("45000.20", ""));
  // Another station moves the first entry since this one showed the day: the cut of the second is
  // refused, the day shown as stored, and the paste on Tuesday whistles.
  const std::string moved = entry(4, "SMTH0001", 40) + entry(12, "DOEJ0001", 20) + entry(20, "LAKE0001", 20, kClaim, "bob");
  storeElsewhere(1, day("45001.00", moved));
  events.clear();
  EXPECT_FALSE(cutAndPaste(cell(1, 12), 1));
  EXPECT_EQ(told(), (V{"told: " + std::string(kDayChangedElsewhereText)}));
  EXPECT_EQ(shape(1), "4:SMTH0001/40 12:DOEJ0001/20 20:LAKE0001/20");
  std::string label = "unchanged";
  EXPECT_FALSE(cutAndPaste(cell(2, 1), 0, &label));
  EXPECT_EQ(label, "unchanged");
  EXPECT_FALSE(cutAndPaste(cell(2, 1), 3));
  EXPECT_EQ(played("Whistle.Wav"), 1u);
  EXPECT_EQ(peerDay(2), "");
  EXPECT_EQ(bookings("DOEJ0001"), 1u);

  // With an earlier copy in the buffer, a refused cut keeps it: the paste gives the copied entry.
  EXPECT_TRUE(cutAndPaste(cell(1, 4), 2));
  storeElsewhere(1, day("45002.00", entry(5, "SMTH0001", 40) + entry(12, "DOEJ0001", 20) +
                                        entry(20, "LAKE0001", 20, kClaim, "bob")));
  EXPECT_TRUE(cutAndPaste(cell(1, 12), 1));
  EXPECT_EQ(row(1, 12).key, "DOEJ0001");
  EXPECT_TRUE(cutAndPaste(cell(2, 1), 3));
  EXPECT_EQ(peerDay(2), "1:SMTH0001/40");
  EXPECT_EQ(bookings("DOEJ0001"), 1u);

  // A claimed entry and a locked day refuse the clear with the clink; the buffer stays as it was.
  EXPECT_TRUE(cutAndPaste(cell(1, 20), 1));
  columns[0].dayLocked = true;
  EXPECT_TRUE(cutAndPaste(cell(1, 12), 1));
  columns[0].dayLocked = false;
  EXPECT_EQ(played("Update.Wav"), 2u);
  EXPECT_TRUE(cutAndPaste(cell(2, 10), 3));
  EXPECT_EQ(peerDay(2), "1:SMTH0001/40 10:SMTH0001/40");
  EXPECT_EQ(bookings("DOEJ0001"), 1u);
  EXPECT_EQ(bookings("LAKE0001"), 1u);

  // A cut stored takes the entry: it leaves Monday and pastes on Tuesday, once.
  EXPECT_TRUE(cutAndPaste(cell(1, 12), 1));
  EXPECT_TRUE(cutAndPaste(cell(2, 15), 3));
  EXPECT_EQ(peerDay(1), "5:SMTH0001/40 20:LAKE0001/20 [" + kClaim + " by bob]");
  EXPECT_EQ(bookings("DOEJ0001"), 1u);
}

TEST_F(SlotEditsTest, BreaksAreCutAtTheGridsEndOrAClosedRowAndRefusedByABookedOne) {
  show(1, day("45000.10", entry(12, "SMTH0001", 20)));
  INSERTBREAK(cell(1, 3), 3);
  EXPECT_EQ(peerDay(1), "3:%Break03/60 12:SMTH0001/20");
  EXPECT_EQ(row(1, 3).text, " Walk");
  EXPECT_EQ(row(1, 4).length, -1);
  EXPECT_EQ(row(1, 5).length, -2);
  EXPECT_EQ(row(1, 3).bookedBy + "|" + row(1, 4).bookedBy + "|" + row(1, 5).bookedBy, "ann| | ");
  EXPECT_EQ(played("Update.Wav"), 0u);

  INSERTBREAK(cell(1, 29), 1);  // rows 29 and 30 are left
  EXPECT_EQ(played("Update.Wav"), 1u);
  INSERTBREAK(cell(1, 10), 1);  // meets the appointment on row 12
  EXPECT_EQ(played("Whistle.Wav"), 1u);
  EXPECT_EQ(peerDay(1), "3:%Break03/60 12:SMTH0001/20 29:%Break01/40");

  // Saturday closes at 12:00 (row 13): a break from 11:40 keeps one row.
  columns[1].date = monday() + 5;
  loadColumn(columns[1], 1, {}, contexts[1]);
  INSERTBREAK(cell(2, 12), 1);
  EXPECT_EQ(shape(2), "12:%Break01/20");
  EXPECT_EQ(played("Update.Wav"), 2u);
}

TEST_F(SlotEditsTest, StatusesAndClaimsAreStoredAlsoOnALockedDay) {
  Settings s = office();
  s.Show_Confirmations = true;
  s.Show_Dispositions = true;
  s.Show_Appt_Type = false;
  s.lShowApptTags = true;
  s.aDispositions = {{7, "Rescheduled", -1}};
  install(s);
  show(1, day("45000.10", entry(3, "SMTH0001", 60) + entry(10, "DOEJ0001", 20), true));
  ASSERT_EQ(row(1, 3).text[0], '*');
  CHANGEAPPOINTMENTSTATUS(cell(1, 3), "C");
  EXPECT_EQ(row(1, 3).text[0], ' ');
  EXPECT_EQ(played("Ding.Wav"), 1u);
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 [C by ann] 10:DOEJ0001/20");
  EXPECT_TRUE(peerLocked(1)) << "the lock token is kept";
  CHANGEAPPOINTMENTSTATUS(cell(1, 3), " ");
  EXPECT_EQ(row(1, 3).text[0], '*');
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 [  by  ] 10:DOEJ0001/20") << "a blank status by nobody";
  CHANGEAPPOINTMENTSTATUS(cell(1, 3), " 7");
  EXPECT_EQ(row(1, 5).text, entryTag(row(1, 3), 60, " 7", cs, nullptr)) << "the tag follows";
  EXPECT_NE(row(1, 5).text.find("Rescheduled"), std::string::npos) << row(1, 5).text;
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 [ 7 by ann] 10:DOEJ0001/20");

  // A cancelled claim changes nothing and is silent; a submitted one stores the mark.
  V claims;
  bool submit = false;
  setDailyOperation("SENTTOEZCLAIM", [&](const OperationArgs& a, std::string* line) {
    claims.push_back(a.at(0) + " " + a.at(1));
    if (line) *line = "the claim of " + a.at(0);
    return submit;
  });
  V handedOn;
  setDailyOperation("WRITETOEZCLAIM", [&](const OperationArgs& a, std::string*) {
    handedOn.push_back(a.at(0) + " " + a.at(1));
    return true;
  });
  sounds->clear();
  const std::string before = stamp(1);
  SUBMITEZCLAIM(cell(1, 10));
  EXPECT_EQ(stamp(1), before);
  EXPECT_TRUE(sounds->played().empty());
  submit = true;
  SUBMITEZCLAIM(cell(1, 10));
  EXPECT_EQ(claims, (V{"DOEJ0001 20261214", "DOEJ0001 20261214"}));
  EXPECT_EQ(handedOn, (V{"the claim of DOEJ0001 DOEJ0001"}));
  EXPECT_TRUE(ISCLAIMED(cell(1, 10)));
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 [ 7 by ann] 10:DOEJ0001/20 [" + kClaim + " by ann]");
  EXPECT_TRUE(peerLocked(1));
  EXPECT_EQ(played("Ding.Wav"), 1u);
}

// A view-only user changes no day through any edit the views install, whoever calls it: each one
// clinks and stores nothing, while copying and asking about the paste buffer stay open.
TEST_F(SlotEditsTest, AViewOnlyUserChangesNoDayWhicheverInstalledEditIsCalled) {
  show(1, day("45000.10", entry(3, "SMTH0001", 60) + entry(10, "DOEJ0001", 20)));
  show(2, day("45000.20", ""));
  installViewEdits(2, [this](int c) { return cell(c, 3); });
  V editors;
  const bool saves = true;
  fakeEditor("EDITAPPOINTMENT", "SMTH0002", editors, saves);
  fakeEditor("EDITATASK", "%Task003", editors, saves);
  setDailyOperation("SENTTOEZCLAIM", [](const OperationArgs&, std::string*) { return true; });
  settingsForUpdate().IsViewOnly = true;
  EXPECT_TRUE(runViewOperation("CUTANDPASTE", 2, 1, {"2"})) << "the copy";
  EXPECT_TRUE(runViewOperation("CUTANDPASTE", 2, 1, {"0"})) << "the query";
  const std::string before1 = stamp(1), before2 = stamp(2);
  const struct {
    const char* name;
    int column;
    OperationArgs args;
  } edits[] = {
      {"INSERTAPPOINTMENT", 2, {}},        {"INSERTTASK", 2, {}},          {"INSERTBREAK", 2, {"1"}},
      {"MOVEAPPOINTMENTUP", 1, {}},        {"MOVEAPPOINTMENTDOWN", 1, {}}, {"STRETCHAPPOINTMENT", 1, {}},
      {"COMPRESSAPPOINTMENT", 1, {}},      {"CUTANDPASTE", 1, {"1"}},      {"CUTANDPASTE", 2, {"3"}},
      {"CHANGEAPPOINTMENTSTATUS", 1, {"3", "C"}}, {"SUBMITEZCLAIM", 1, {"10"}}, {"CLEARAPPOINTMENT", 1, {"0"}},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(std::string(e.name) + (e.args.empty() ? "" : " " + e.args[0]));
    sounds->clear();
    EXPECT_FALSE(runViewOperation(e.name, 2, e.column, e.args));
    EXPECT_EQ(played("Update.Wav"), 1u) << "the clink";
  }
  EXPECT_TRUE(editors.empty());
  EXPECT_EQ(stamp(1), before1);
  EXPECT_EQ(stamp(2), before2);
  EXPECT_EQ(shape(1), "3:SMTH0001/60 10:DOEJ0001/20");
  EXPECT_EQ(shape(2), "");
  // The same entry point changes the day for a user who may.
  settingsForUpdate().IsViewOnly = false;
  EXPECT_TRUE(runViewOperation("CHANGEAPPOINTMENTSTATUS", 2, 1, {"3", "C"}));
  EXPECT_EQ(peerDay(1), "3:SMTH0001/60 [C by ann] 10:DOEJ0001/20");
}

// The group's cell: the member's name reaches the appointment editor, the task editor's changes are
// stored without the availability check, the check traces the group's line, and the dump writes
// the buffered record's eleven elements.
TEST_F(SlotEditsTest, TheGroupsCellNamesTheMemberSkipsTheCheckAfterTheTaskEditorAndDumpsTheBuffer) {
  V editors;
  const bool saves = true;
  fakeEditor("EDITAPPOINTMENT", "DOEJ0001", editors, saves);
  fakeEditor("EDITATASK", "%Task008", editors, saves);
  show(1, day("45000.10", entry(8, "%Task008", 20) + entry(16, "SMTH0001", 20, kClaim, "bob")));
  auto groupCell = [&](int r) {
    EditCell e = cell(1, r);
    e.parentName = "GroupWindow";
    e.personName = "Bob Jones";
    e.flags.checkAfterTaskEditor = false;
    e.flags.availabilityTrace = "Verifying Group Slot Availability";
    e.flags.claimedRefusesEditor = true;
    return e;
  };
  // A claimed appointment opens no editor in the group: a clink, nothing stored.
  sounds->clear();
  EDITMANAGER_(groupCell(16));
  EXPECT_TRUE(editors.empty());
  EXPECT_EQ(played("Update.Wav"), 1u);
  settingsForUpdate().lVerifyAvailability = true;
  runState().Debugging = true;
  DEBUG("before the task editor");
  EDITMANAGER_(groupCell(8));
  EXPECT_EQ(AllTrim(debugConsoleModel().rowText(debugConsoleModel().currentRow())), "before the task editor")
      << "no check after the task editor";
  EDITMANAGER_(groupCell(12));
  EXPECT_EQ(editors, (V{"EDITATASK(GroupWindow, 1, 8)", "EDITAPPOINTMENT(GroupWindow, 1, 12, Bob Jones)"}));
  EXPECT_EQ(AllTrim(debugConsoleModel().rowText(debugConsoleModel().currentRow())), "Verifying Group Slot Availability");
  EXPECT_EQ(peerDay(1), "8:%Task008/20 12:DOEJ0001/20 16:SMTH0001/20 [" + kClaim + " by bob]");

  // The dump: a whistle while empty, then one line per element of the buffered record, "W+/R".
  sounds->clear();
  EXPECT_FALSE(cutAndPaste(groupCell(12), 99));
  EXPECT_EQ(played("Whistle.Wav"), 1u);
  row(1, 12).notes = "Bring the forms";
  EXPECT_TRUE(cutAndPaste(groupCell(12), 2));
  EXPECT_TRUE(cutAndPaste(groupCell(12), 99));
  const int last = debugConsoleModel().currentRow();
  V lines;
  for (int r = last - 10; r <= last; ++r) lines.push_back(AllTrim(debugConsoleModel().rowText(r)));
  runState().Debugging = false;
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0].substr(0, 2), "1:");
  EXPECT_EQ(lines[1], "2: DOEJ0001");
  EXPECT_EQ(lines[3], "4: 20");
  EXPECT_EQ(lines[4], "5: Bring the forms");
  EXPECT_EQ(lines[10].substr(0, 3), "11:");
  EXPECT_EQ(debugConsoleModel().cell(last, 1).attribute, consoleAttribute("W+/R"));
}

// A task for the whole group: the editor's group path writes every member column, then every
// member's day is stored in column order with the pointer stepped, one redraw, the arrow and one
// ding. A member whose day another station changed meanwhile is shown as stored and named in one
// alert after the run; the others are stored.
TEST_F(SlotEditsTest, AGroupTaskStoresEveryMembersDayInTurnAndNamesTheRefusedOnes) {
  Group group;
  showGroup(group);
  const V& names = group.names;
  ScheduleColumn(&members)[5] = group.members;
  std::vector<EditCell>& cells = group.cells;
  V pointers, calls;
  slotEditHooks().pointer = [&](QWidget*, int p) { pointers.push_back(std::to_string(p)); };
  bool saves = false;
  setDailyOperation("EDITATASK", [&](const OperationArgs& a, std::string*) {
    std::string call;
    for (size_t i = 0; i < a.size(); ++i) call += (i ? ", " : "") + a[i];
    calls.push_back(call);
    if (!saves) return false;
    const int r = std::stoi(a.at(2));
    const std::string key = "%Task" + std::string(r < 10 ? "00" : "0") + std::to_string(r);
    for (ScheduleColumn& m : members) {
      SlotRecord& first = m.rows.at(size_t(r - 1));
      SlotRecord& second = m.rows.at(size_t(r));
      first.text = " Meeting", first.key = key, first.typeIndex = 0, first.length = 40, first.bookedBy = "ann";
      second.key = key, second.typeIndex = 0, second.length = -1;
    }
    return true;
  });
  auto peer = [&](int m) { return peerDay(1, members[m].personCode); };

  // Cancelled: nothing stored, no pointer, no sound.
  events.clear();
  sounds->clear();
  INSERTGROUPTASK(cells[1], cells);
  EXPECT_EQ(calls, (V{"GroupWindow, 2, 4, 1"})) << "the editor's group path";
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(pointers.empty());
  EXPECT_TRUE(sounds->played().empty());

  saves = true;
  INSERTGROUPTASK(cells[1], cells);
  EXPECT_EQ(events, (V{"store 12/14/26", "store 12/14/26", "store 12/14/26", "store 12/14/26", "store 12/14/26",
                       "redraw"}));
  EXPECT_EQ(pointers, (V{"2011", "2012", "2013", "2014", "2011", "2"}));
  EXPECT_EQ(played("Ding.Wav"), 1u);
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(peer(m), "4:%Task004/40") << names[size_t(m)];
    EXPECT_NE(real->readDay(members[m].personCode, monday()).value_or("").substr(0, 12),
              dayrec::stampToken("45000.0" + std::to_string(m)))
        << "each day written with its own new stamp";
  }

  // Bob's and Di's days are changed at another station meanwhile: the others take the task at row
  // 10, Bob and Di are shown as stored and named once; no ding.
  ASSERT_EQ(other->UPDATESCHEDULE("MEMBER02", monday(), day("45009.00", entry(20, "SMTH0001", 20))), StoreOutcome::Stored);
  ASSERT_EQ(other->UPDATESCHEDULE("MEMBER04", monday(), day("45009.00", entry(21, "DOEJ0001", 20))), StoreOutcome::Stored);
  events.clear();
  sounds->clear();
  pointers.clear();
  for (EditCell& e : cells) e.row = 10;
  INSERTGROUPTASK(cells[0], cells);
  EXPECT_EQ(told(), (V{"alert: " + groupTaskRefusedText({"Bob", "Di"})}));
  EXPECT_EQ(groupTaskRefusedText({"Bob", "Di"}),
            "The Group Task Was Not Saved for|Bob, Di||Their Days Were Changed at Another Station|and Are Shown as Stored.");
  EXPECT_EQ(played("Ding.Wav"), 0u);
  EXPECT_EQ(pointers.back(), "2");
  for (int m : {0, 2, 4}) EXPECT_EQ(peer(m), "4:%Task004/40 10:%Task010/40") << names[size_t(m)];
  EXPECT_EQ(peer(1), "20:SMTH0001/20");
  EXPECT_EQ(peer(3), "21:DOEJ0001/20");
  EXPECT_TRUE(members[1].rows[9].isFree()) << "Bob shown as stored";
  EXPECT_EQ(members[1].rows[19].key, "SMTH0001");

  // The store fails at Bob's day (a full disk): Ann's day takes the task at row 14; Bob is shown as
  // stored, the members after him as they were, none of them with the task, and the error goes on
  // once the pointer is the arrow again. No ding.
  for (EditCell& e : cells) e.row = 14;
  store->failIn = 2;
  sounds->clear();
  EXPECT_THROW(INSERTGROUPTASK(cells[0], cells), tables::TableError);
  EXPECT_EQ(pointers.back(), "2");
  EXPECT_EQ(played("Ding.Wav"), 0u);
  EXPECT_EQ(peer(0), "4:%Task004/40 10:%Task010/40 14:%Task014/40");
  for (int m = 1; m < 5; ++m) {
    EXPECT_TRUE(members[m].rows[13].isFree()) << names[size_t(m)];
    EXPECT_EQ(peer(m).find("14:"), std::string::npos) << names[size_t(m)];
  }
}

// A group task beside another station that keeps one member's day locked through every try while
// it changes it, and that changed another member's day meanwhile: both are shown as stored and
// named, each with what happened to their day; the locked one was not changed elsewhere.
TEST_F(SlotEditsTest, AGroupTaskTellsADayLockedElsewhereApartFromADayChangedThere) {
  Group group;
  showGroup(group);
  const V& names = group.names;
  StoreHooks quick;
  quick.pause = [](int) {};
  ScheduleStore quickReal(*table, quick);
  RecordingStore quickStore(quickReal, events);
  for (ColumnContext& c : group.contexts) c.store = &quickStore;
  editorBooksATaskOnRow4(group.members);
  ASSERT_EQ(other->UPDATESCHEDULE("MEMBER04", monday(), day("45009.00", entry(21, "DOEJ0001", 20))), StoreOutcome::Stored);
  otherTable->goTo(2);  // Bob's day, the second stored
  ASSERT_EQ(tables::fieldText(*otherTable, "AcctID"), "MEMBER02");
  ASSERT_TRUE(otherTable->rlock());
  events.clear();
  INSERTGROUPTASK(group.cells[0], group.cells);
  otherTable->unlock();
  EXPECT_EQ(told(), (V{"alert: The Group Task Was Not Saved for|Di||Their Days Were Changed at Another Station|"
                       "and Are Shown as Stored.||The Group Task Was Not Saved for|Bob||Their Days Are Being Changed "
                       "at Another Station|and Are Shown as Stored: Add the Task for Them Again."}));
  for (int m = 0; m < 5; ++m) {
    const bool saved = m != 1 && m != 3;
    EXPECT_EQ(peerDay(1, group.members[m].personCode), saved ? "4:%Task004/20" : (m == 3 ? "21:DOEJ0001/20" : ""))
        << names[size_t(m)];
    EXPECT_EQ(group.members[m].rows[3].key, saved ? "%Task004" : "") << names[size_t(m)] << " shown as stored";
  }
}

// A member's day whose text is damaged for good: it is told once the run over the members has
// ended, never in a box opened between two members' stores, whose event loop would let a refresh
// put a later member's day as stored over the task not yet saved for it. The one alert names the
// members saved and the one not saved, with Repair Databases as the cure.
TEST_F(SlotEditsTest, AGroupTaskTellsADamagedMembersDayOnlyOnceEveryMemberIsStored) {
  Group group;
  showGroup(group);
  const V& names = group.names;
  // The store leaves its words to the view, as the views' own store does.
  class WordsLeftToTheView final : public RecordingStore {
   public:
    using RecordingStore::RecordingStore;
    std::string takeRefusal() override { return std::exchange(words, {}); }
    std::string words;
  };
  StoreHooks keeping;
  WordsLeftToTheView* left = nullptr;
  keeping.alert = [&](const std::string& text) { left->words = text; };
  ScheduleStore keepingReal(*table, keeping);
  WordsLeftToTheView leftStore(keepingReal, events);
  left = &leftStore;
  for (ColumnContext& c : group.contexts) c.store = &leftStore;
  editorBooksATaskOnRow4(group.members);
  ASSERT_TRUE(real->seekDay("MEMBER02", monday()));  // Bob's day
  damageMemoOf(*table, table->recNo(), "Schedule");
  events.clear();
  INSERTGROUPTASK(group.cells[0], group.cells);
  const std::string damaged = "alert: The Group Task Was Saved for|Ann, Cy, Di, Ed|and Not Saved for|Bob||" +
                              unreadableDaysText({{"MEMBER02", monday(), ""}}, "Not Changed");
  EXPECT_EQ(told(), V{damaged});
  EXPECT_EQ(events, (V{"store 12/14/26", "store 12/14/26", "store 12/14/26", "store 12/14/26", "store 12/14/26",
                       "redraw", damaged}))
      << "every member stored before the box";
  for (int m : {0, 2, 3, 4}) EXPECT_EQ(peerDay(1, group.members[m].personCode), "4:%Task004/20") << names[size_t(m)];
  EXPECT_EQ(group.members[1].rows[3].key, "") << "Bob shown as last read";
}

// A group task beside a station frozen in the middle of a save (a suspended laptop, a hung share):
// it holds the memo file's allocation, which every member's day needs. The run waits for it once,
// at the member that meets it; that member and the ones after it are shown as they were, and one
// alert names the file, the members saved and those not saved.
TEST_F(SlotEditsTest, AGroupTaskStoppedByAHeldFileSaysWhichMembersWereSavedAndWhichNot) {
  Group group;
  showGroup(group);
  const V& names = group.names;
  ScheduleColumn(&members)[5] = group.members;
  ASSERT_EQ(other->UPDATESCHEDULE("FROZEN00", monday(), day("45000.00", "")), StoreOutcome::Stored);
  editorBooksATaskOnRow4(members);
  // The other station stops in the middle of its save while the third member's turn comes.
  std::unique_ptr<FrozenStation> frozen;
  slotEditHooks().pointer = [&](QWidget*, int pointer) {
    if (pointer != 2013) return;
    frozen = std::make_unique<FrozenStation>(tables::FaultyWrites::Counted::MemoFiles, [&](tables::FaultyWrites& files) {
      auto days = tables::WorkArea::open(folder.file("VTLData.DBF"), "Frozen");
      files.arm(1);
      ScheduleStore(*days).storeDay("FROZEN00", monday(), day("45001.00", entry(1, "%Task001", 20)), nullptr);
    });
    ASSERT_TRUE(frozen->stopped());
  };
  tables::setLongestWaitOnAStation(std::chrono::milliseconds(300));
  events.clear();
  sounds->clear();
  INSERTGROUPTASK(group.cells[0], group.cells);
  tables::setLongestWaitOnAStation(std::chrono::seconds(10));
  ASSERT_TRUE(frozen);
  EXPECT_EQ(told(), (V{"alert: \"VTLData.FPT\" Is Held by Another Station!|The Group Task Was Saved for|Ann, Bob|"
                       "and Not Saved for|Cy, Di, Ed||That Station May Have Stopped in the Middle of a Save:|"
                       "Wake or Restart It, Then Add the Task for Those Not Saved."}));
  EXPECT_EQ(events.size(), told().size() + 4) << "three stores tried, one redraw";
  EXPECT_EQ(played("Ding.Wav"), 0u);
  for (int m = 0; m < 5; ++m) {
    const bool saved = m < 2;
    EXPECT_EQ(peerDay(1, members[m].personCode), saved ? "4:%Task004/20" : "") << names[size_t(m)];
    EXPECT_EQ(members[m].rows[3].key, saved ? "%Task004" : "") << names[size_t(m)] << " shown as stored";
  }
  EXPECT_TRUE(frozen->wake());
  EXPECT_EQ(peerDay(1, "FROZEN00"), "1:%Task001/20");
}

}  // namespace
}  // namespace vt::test
