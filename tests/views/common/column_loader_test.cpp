#include "views/common/column_loader.h"

#include "fixtures.h"
#include "views/common/daily_schedule.h"

#include "app/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vt {
namespace {

using test::entry;
using test::header;

struct LoaderTest : ::testing::Test {
  ColumnSettings s = test::officeSettings();
  test::FakeClients clients;
  test::MemoryStore store;
  test::RecordingView view;
  ScheduleColumn column;
  double clock = 45296.37;
  ColumnContext context{&s, &store, &view, &clients, [this] { return clock; }};

  const std::string stored = header("36000.00", 1) + entry(480, "SMTH0001", 1, 40) + entry(600, "DOEJ0001", 2, 20);

  void SetUp() override {
    column.personCode = "SMITH000";
    column.date = test::monday();
  }
  void putDay(const std::string& text) { store.days[{"SMITH000", test::monday().dayNumber()}] = text; }
  std::string storedDay() { return store.days[{"SMITH000", test::monday().dayNumber()}]; }
  // A column state that a load leaves alone or replaces.
  void markColumn() {
    clearColumn(column, s, 0);
    column.rows[9].key = "MARKER01";
    column.rows[9].length = 20;
  }
  bool marked() const { return column.rows.size() == 30 && column.rows[9].key == "MARKER01"; }
};

using Events = std::vector<std::string>;

// Missing: the column showed the day from its record, which has gone since (the day cleared,
// purged or deleted); StillMissing: it showed the day without a record, and there is still none.
TEST_F(LoaderTest, ModeMatrix) {
  struct Case {
    int mode;
    enum { Changed, Unchanged, Missing, StillMissing } day;
    Events events;
    bool rowsKept;
  } cases[] = {
      {0, Case::Changed, {"pause", "title", "location", "dayunlock", "resume"}, false},
      {1, Case::Changed, {"pause", "title", "location", "dayunlock", "redraw", "resume"}, false},
      {2, Case::Changed, {"location", "dayunlock", "redraw", "CRICKET"}, false},
      {3, Case::Changed, {"pause", "location", "dayunlock", "redraw", "resume"}, false},
      {4, Case::Changed, {"pause", "title", "location", "dayunlock", "redraw", "resume"}, false},
      {5, Case::Changed, {"pause", "location", "dayunlock", "redraw", "resume"}, false},
      {0, Case::Unchanged, {"pause", "resume"}, true},
      {1, Case::Unchanged, {"pause", "resume"}, true},
      {2, Case::Unchanged, {}, true},
      {3, Case::Unchanged, {"pause", "CLINK", "resume"}, true},
      {4, Case::Unchanged, {"pause", "resume"}, true},
      {5, Case::Unchanged, {"pause", "location", "dayunlock", "redraw", "resume"}, false},
      {0, Case::Missing, {"location", "dayunlock", "redraw"}, false},
      {1, Case::Missing, {"location", "dayunlock", "redraw"}, false},
      {2, Case::Missing, {"location", "dayunlock", "redraw", "CRICKET"}, false},
      {3, Case::Missing, {"location", "dayunlock", "redraw", "DING"}, false},
      {4, Case::Missing, {"location", "dayunlock", "redraw"}, false},
      {5, Case::Missing, {"location", "dayunlock", "redraw"}, false},
      {0, Case::StillMissing, {"location", "dayunlock", "redraw"}, false},
      {1, Case::StillMissing, {"location", "dayunlock", "redraw"}, false},
      {2, Case::StillMissing, {}, true},
      {3, Case::StillMissing, {"DING"}, true},
      {4, Case::StillMissing, {}, true},
      {5, Case::StillMissing, {}, true},
  };
  for (const Case& c : cases) {
    const bool missing = c.day == Case::Missing || c.day == Case::StillMissing;
    store.days.clear();
    if (!missing) putDay(stored);
    markColumn();
    column.rememberedStamp = c.day == Case::Unchanged ? "36000.00" : "11111.11";
    column.dayStored = c.day != Case::StillMissing;
    column.shownVersion = c.day == Case::Unchanged ? stored : c.day == Case::StillMissing ? "" : header("11111.11", 1);
    view.events.clear();
    loadColumn(column, c.mode, {}, context);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " day " << c.day);
    EXPECT_EQ(view.events, c.events);
    EXPECT_EQ(marked(), c.rowsKept);
    if (missing && !c.rowsKept) {
      EXPECT_FALSE(column.dayStored);
      EXPECT_EQ(column.rememberedStamp, "45296.37");  // a fresh stamp no stored day has
      EXPECT_EQ(column.location, 2);                   // the person's default location
      EXPECT_TRUE(column.rows[0].isFree());
    } else if (!c.rowsKept) {
      EXPECT_EQ(column.rememberedStamp, "36000.00");
      EXPECT_EQ(column.rows[0].key, "SMTH0001");
      EXPECT_EQ(column.rows[6].key, "DOEJ0001");
    }
  }
}

TEST_F(LoaderTest, ModeMinusOneOnlyRemembersTheStamp) {
  putDay(stored);
  markColumn();
  loadColumn(column, -1, "  777.00", context);
  EXPECT_EQ(column.rememberedStamp, "  777.00");
  EXPECT_TRUE(view.events.empty());
  EXPECT_EQ(store.reads, 0);
  EXPECT_TRUE(marked());
}

TEST_F(LoaderTest, ALockedDayTicksTheLockAndClosesFreeRows) {
  putDay(header("36000.00", 2, true) + entry(480, "SMTH0001", 1, 20));
  loadColumn(column, 1, {}, context);
  EXPECT_EQ(view.events, (Events{"pause", "title", "location", "daylock", "redraw", "resume"}));
  EXPECT_TRUE(column.dayLocked);
  EXPECT_EQ(column.rows[1].colours, (ColourPair{1, -2}));
}

TEST_F(LoaderTest, BadSlotsAreTracedWithAClink) {
  putDay(header("36000.00", 1) + entry(460, "SMTH0001", 1, 20) + entry(480, "DOEJ0001", 1, 20));
  loadColumn(column, 1, {}, context);
  ASSERT_EQ(view.traces.size(), 1u);
  // The stored length in rows (one), not the grid's row count.
  EXPECT_EQ(view.traces[0], "Bad Slot! 3 12/14/26 460 1 SMTH0001");
  EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "CLINK"), 1);
  EXPECT_EQ(column.keptBefore.size(), 1u);
  EXPECT_EQ(column.rows[0].key, "DOEJ0001");
}

// A hand-edited day: a fractional start is taken as written (479.5 lies before the grid's first
// row, where a rounded 480 would not), and an entry without a key is traced as stored.
TEST_F(LoaderTest, BadSlotTracesShowTheEntryAsStored) {
  std::string early = entry(480, "SMTH0001", 1, 20);
  early.replace(0, 3, "479.5");
  putDay(header("36000.00", 1) + early + entry(460, "", 1, 10) + entry(490, "DOEJ0001", 1, 20));
  loadColumn(column, 1, {}, context);
  EXPECT_EQ(view.traces, (std::vector<std::string>{"Bad Slot! 3 12/14/26 479.5 1 SMTH0001", "Bad Slot! 4 12/14/26 460 0 "}));
  EXPECT_EQ(column.rows[0].key, "DOEJ0001");
}

// A day edited by hand with fractions: 39.5 minutes on the 20-minute grid is one row, type 1.5 is
// type 1 and location 1.5 location 1; the save writes whole intervals.
TEST_F(LoaderTest, HandWrittenFractionsAreReadAsTheirIntegerPart) {
  std::string item = entry(480, "SMTH0001", 1, 40);
  const std::string typeAndLength = test::F + "1" + test::F + "40";
  item.replace(item.find(typeAndLength), typeAndLength.size(), test::F + "1.5" + test::F + "39.5");
  std::string day = header("36000.00", 1) + item;
  day.replace(day.find(dayrec::locationToken(1)), 2, dayrec::locationToken(1) + ".5");
  putDay(day);
  loadColumn(column, 1, {}, context);
  EXPECT_EQ(column.location, 1);
  EXPECT_EQ(column.rows[0].key, "SMTH0001");
  EXPECT_EQ(column.rows[0].typeIndex, 1);
  EXPECT_EQ(column.rows[0].length, 39);
  EXPECT_EQ(column.rows[1].key, "");
  clock = 50000.5;
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored);
  EXPECT_EQ(storedDay(), header("50000.50", 1) + entry(480, "SMTH0001", 1, 20));
}

TEST_F(LoaderTest, SaveStoresAFreshStampAndDoesNotReadItsOwnChangeBack) {
  putDay(stored);
  loadColumn(column, 1, {}, context);
  column.rows[3] = column.rows[0];  // copy the appointment to row 4
  column.rows[3].length = 20;
  clock = 50000.5;
  view.events.clear();
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored);
  EXPECT_EQ(view.events, (Events{"pause", "resume"}));
  EXPECT_EQ(column.rememberedStamp, "50000.50");
  EXPECT_EQ(storedDay(), header("50000.50", 1) + entry(480, "SMTH0001", 1, 40) + entry(540, "SMTH0001", 1, 20) +
                             entry(600, "DOEJ0001", 2, 20));

  view.events.clear();
  loadColumn(column, 3, {}, context);
  EXPECT_EQ(view.events, (Events{"pause", "CLINK", "resume"}));
}

TEST_F(LoaderTest, SavingAMissingDayCreatesIt) {
  loadColumn(column, 1, {}, context);
  column.rows[0] = SlotRecord{" T", "%Task001", 0, 20, "T\xF7", "ann", {}, false, "", "", " "};
  clock = 60.0;
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored);
  EXPECT_EQ(storedDay(), header("   60.00", 2) + entry(480, "%Task001", 0, 20, "T\xF7", "ann"));
}

TEST_F(LoaderTest, AStaleDayIsNeitherOverwrittenNorShownAsSaved) {
  putDay(stored);
  loadColumn(column, 1, {}, context);
  const std::string other = header("40000.00", 1) + entry(700, "OTHER001", 1, 20);
  putDay(other);  // another station saved meanwhile
  column.rows[2] = column.rows[0];
  view.events.clear();
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stale);
  EXPECT_EQ(storedDay(), other);
  // The stored day is drawn before the notice shows: the rows behind it are the stored ones.
  EXPECT_EQ(view.events, (Events{"pause", "resume", "pause", "location", "dayunlock", "redraw", "resume",
                                 "refused-stale"}));
  EXPECT_EQ(view.traces.back(), kDayChangedElsewhereText);
  EXPECT_EQ(column.rememberedStamp, "40000.00");
  EXPECT_TRUE(column.rows[0].isFree());  // the other station's day is shown
  EXPECT_EQ(column.rows[11].key, "OTHER001");
}

TEST_F(LoaderTest, ADayRemovedElsewhereIsNotMadeAgainBySaving) {
  putDay(stored);
  loadColumn(column, 1, {}, context);
  store.days.clear();  // another station removed the person's entries and retired the record
  column.rows[20].key = "NEW00001";
  column.rows[20].length = 20;
  view.events.clear();
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stale);
  EXPECT_TRUE(store.days.empty());
  EXPECT_EQ(view.traces.back(), kDayChangedElsewhereText);
  EXPECT_TRUE(column.rows[0].isFree());  // the day is shown as it now is: without a record
  EXPECT_TRUE(column.rows[20].isFree());

  // From there on it is a new day again, and a save makes it.
  column.rows[20].key = "NEW00001";
  column.rows[20].length = 20;
  EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored);
  EXPECT_EQ(store.days.size(), 1u);
  EXPECT_TRUE(column.dayStored);
}

// A refused save leaves the change off the screen, and the view is told once the day is shown. A
// day whose record another station holds is told and shown as stored; where another station holds
// a file, the day is shown as last read, without a read that would wait for the same file, and the
// view is told the store's words (which file), where the store left them to it. A day that cannot
// be read again (its text damaged for good) is shown as last read, and only the refusal is told.
TEST_F(LoaderTest, ARefusedSaveShowsTheDayAsStoredOrAsLastRead) {
  struct Case {
    StoreOutcome outcome;
    bool unreadable;
    std::string words;
    std::vector<std::string> told;
    bool readAgain;
  };
  const std::string notRead = "Day Not Shown as Stored: corrupt memo: VTLData.FPT: memo at block 9 runs past the end";
  for (const Case& c : {Case{StoreOutcome::Locked, false, "", {std::string(kDayRecordLockedText)}, true},
                        Case{StoreOutcome::Held, false, "", {}, false},
                        Case{StoreOutcome::Held, false, "held", {"held"}, false},
                        Case{StoreOutcome::NoRecord, true, "", {notRead}, true},
                        Case{StoreOutcome::NoRecord, true, "damaged", {notRead, "damaged"}, true},
                        Case{StoreOutcome::Locked, true, "", {notRead, std::string(kDayRecordLockedText)}, true}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    store.next = StoreOutcome::Stored;
    store.unreadable = false;
    putDay(stored);
    loadColumn(column, 1, {}, context);
    column.rows[20].key = "NEW00001";
    column.rows[20].length = 20;
    store.next = c.outcome;
    store.unreadable = c.unreadable;
    store.words = c.words;
    const int reads = store.reads;
    view.traces.clear();
    view.events.clear();
    EXPECT_EQ(saveColumn(column, context), c.outcome);
    EXPECT_EQ(view.traces, c.told);
    if (!c.words.empty()) {
      EXPECT_EQ(view.events.back(), c.outcome == StoreOutcome::Held ? "refused-held" : "refused-norecord")
          << "told once the day is shown";
    }
    EXPECT_EQ(store.reads > reads, c.readAgain);
    EXPECT_EQ(column.rememberedStamp, "36000.00");
    EXPECT_EQ(column.rows[0].key, "SMTH0001");
    EXPECT_TRUE(column.rows[20].isFree());
    EXPECT_EQ(storedDay(), stored);
  }
}

TEST_F(LoaderTest, DaysStoredWithoutOrWithAShortStampCanBeSaved) {
  for (const std::string& text : {entry(480, "SMTH0001", 1, 20),
                                  dayrec::stampToken("12.5") + test::T + entry(480, "SMTH0001", 1, 20)}) {
    putDay(text);
    column.rememberedStamp = "99999.99";  // what the day shown before left
    loadColumn(column, 1, {}, context);
    ASSERT_EQ(column.rows[0].key, "SMTH0001");
    // Its text tells it unchanged, with a short stamp or none.
    view.events.clear();
    loadColumn(column, 3, {}, context);
    EXPECT_EQ(view.events, (Events{"pause", "CLINK", "resume"}));
    clock += 1;
    EXPECT_EQ(saveColumn(column, context), StoreOutcome::Stored) << text;
  }
}

TEST_F(LoaderTest, TheDailyEntryPointsUseTheInstalledColumn) {
  installDailySchedule(&column, context);
  putDay(stored);
  // A load after a change takes the person and the day shown: the column keeps no date of its own.
  currentPosition().Person_Code = "SMITH000";
  currentPosition().Schedule_Date = test::monday() + 1;
  LOADONEDAYSCHEDULE(1);
  EXPECT_EQ(column.date, test::monday() + 1);
  EXPECT_TRUE(column.rows[0].isFree());
  currentPosition().Schedule_Date = test::monday();
  LOADONEDAYSCHEDULE(1);
  EXPECT_EQ(column.date, test::monday());
  EXPECT_EQ(column.rows[0].key, "SMTH0001");
  EXPECT_EQ(COLUMNCOLOR(), 0);
  CLEARCOLUMN(std::nullopt, false);
  EXPECT_EQ(column.rows[0].key, "SMTH0001");
  CLEARCOLUMN();
  EXPECT_TRUE(column.rows[0].isFree());
  clock = 1.5;
  EXPECT_EQ(SAVEDAILYSCHEDULE(), StoreOutcome::Stored);
  EXPECT_EQ(storedDay(), header("    1.50", 1));
  LOADDAILYSCHEDULE(-1, "x");
  EXPECT_EQ(dailyColumn()->rememberedStamp, "x");
  installDailySchedule(nullptr, {});
}

}  // namespace
}  // namespace vt
