#include "views/common/view_reload.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vt {
namespace {

using test::entry;
using test::header;
using Events = std::vector<std::string>;

// Records the whole view's effects in order.
class RecordingColumnsView : public ColumnsView {
 public:
  Events events;
  std::vector<std::string> traces;
  void pauseRefresh() override { events.push_back("pause"); }
  void resumeRefresh() override { events.push_back("resume"); }
  void setTitle() override { events.push_back("title"); }
  void redrawAll() override { events.push_back("redraw"); }
  void showLocation(int c) override { events.push_back("location " + std::to_string(c)); }
  void showDayLock(int c, bool locked) override {
    events.push_back((locked ? "lock " : "unlock ") + std::to_string(c));
  }
  void cue(Cue c) override { events.push_back(c == Cue::Clink ? "CLINK" : c == Cue::Ding ? "DING" : "CRICKET"); }
  void trace(const std::string& text, const std::string&) override { traces.push_back(text); }
  void saveRefused(int c, StoreOutcome, const std::string&) override { events.push_back("refused " + std::to_string(c)); }
  int count(const std::string& e) const { return int(std::count(events.begin(), events.end(), e)); }
};

// A week of Ann Smith from Monday to Saturday, one column per day.
struct WeekReloadTest : ::testing::Test {
  ColumnSettings s = test::officeSettings();
  test::FakeClients clients;
  test::MemoryStore store;
  RecordingColumnsView view;
  std::vector<std::unique_ptr<ScheduleColumn>> days;
  std::vector<std::unique_ptr<ColumnOfView>> views;
  std::vector<ViewColumn> columns;
  double clock = 45296.37;

  void SetUp() override {
    s.unknownClientLabel = "Client";
    for (int c = 1; c <= 6; ++c) {
      days.push_back(std::make_unique<ScheduleColumn>());
      days.back()->personCode = "SMITH000";
      days.back()->date = test::monday() + (c - 1);
      days.back()->rows.assign(size_t(s.rowCount), SlotRecord{});
      views.push_back(std::make_unique<ColumnOfView>(view, c));
      columns.push_back({days.back().get(), views.back().get(),
                         ColumnContext{&s, &store, views.back().get(), &clients, [this] { return clock; }}});
    }
  }
  void put(int c, const std::string& text) { store.days[{"SMITH000", (test::monday() + (c - 1)).dayNumber()}] = text; }
  ScheduleColumn& day(int c) { return *days[size_t(c - 1)]; }
  int reload(int mode) {
    view.events.clear();
    return reloadColumns(columns, mode, view);
  }
};

TEST_F(WeekReloadTest, DaysWithoutRecordTakeTheDefaultLocationAndTheirOwnWeekdaysHours) {
  s.persons[0].defaultLocation = 101;  // Ann's default location is the locked "Office Closed"
  EXPECT_EQ(reload(1), 6);
  EXPECT_EQ(view.events.front(), "pause");
  EXPECT_EQ(view.events[1], "title");
  EXPECT_EQ(view.count("redraw"), 1);  // one redraw for the whole week
  EXPECT_EQ(view.events.back(), "resume");
  EXPECT_EQ(day(1).location, 3);
  EXPECT_TRUE(day(1).locationLocked);
  // Saturday (09:00 to 12:00) closes its own rows, Monday (08:00 to 18:00) none.
  EXPECT_TRUE(day(6).rows[0].closed);
  EXPECT_FALSE(day(6).rows[3].closed);
  EXPECT_TRUE(day(6).rows[12].closed);
  EXPECT_FALSE(day(1).rows[0].closed);

  // The same week again in the refresh's, the manual and the repeat booking's modes: nothing read.
  EXPECT_EQ(reload(2), 0);
  EXPECT_EQ(view.events, Events{});
  EXPECT_EQ(reload(3), 0);
  EXPECT_EQ(view.events, (Events{"pause", "DING", "DING", "DING", "DING", "DING", "DING", "DING", "resume"}));
  EXPECT_EQ(reload(4), 0);
  EXPECT_EQ(view.events, (Events{"pause", "title", "resume"}));
}

TEST_F(WeekReloadTest, AnUnchangedWeekIsNotReadAgainUnlessForced) {
  for (int c = 1; c <= 5; ++c) put(c, header("3600" + std::to_string(c) + ".00", 1) + entry(600, "SMTH0001", 1, 20));
  EXPECT_EQ(reload(1), 6);
  const int lookUps = clients.lookUps;
  EXPECT_EQ(reload(2), 0);
  EXPECT_EQ(view.events, Events{});  // no redraw, no sound
  EXPECT_EQ(reload(3), 0);
  EXPECT_EQ(view.events, (Events{"pause", "CLINK", "CLINK", "CLINK", "CLINK", "CLINK", "DING", "DING", "resume"}));
  EXPECT_EQ(clients.lookUps, lookUps);
  EXPECT_EQ(reload(5), 5);  // every stored day parsed again, one redraw
  EXPECT_EQ(clients.lookUps, lookUps + 5);
  EXPECT_EQ(view.count("redraw"), 1);

  // Another station stores two days: the refresh reads them, redraws once and plays one cricket.
  put(2, header("40000.00", 1) + entry(480, "DOEJ0001", 1, 20));
  put(4, header("40001.00", 2));
  EXPECT_EQ(reload(2), 2);
  EXPECT_EQ(view.count("redraw"), 1);
  EXPECT_EQ(view.count("CRICKET"), 1);
  EXPECT_EQ(view.events.back(), "CRICKET");
  EXPECT_EQ(day(2).rows[0].key, "DOEJ0001");
  EXPECT_EQ(day(4).location, 2);
}

// Days cleared at another station (their records retired): the next refresh shows them empty at
// the person's default location, with one redraw and one cricket for the week; the days that had
// no record before stay as they are, and a refresh after that finds nothing to show.
TEST_F(WeekReloadTest, DaysWhoseRecordsWentAreShownEmptyByTheNextRefresh) {
  for (int c = 1; c <= 5; ++c)
    put(c, header("3600" + std::to_string(c) + ".00", 1, c == 4) + entry(480, "SMTH0001", 1, 40));
  reload(1);
  for (int c : {2, 4}) store.days.erase({"SMITH000", (test::monday() + (c - 1)).dayNumber()});
  ASSERT_TRUE(day(4).dayLocked);

  EXPECT_EQ(reload(2), 2);
  EXPECT_EQ(view.events, (Events{"location 2", "unlock 2", "location 4", "unlock 4", "redraw", "CRICKET"}));
  for (int c : {2, 4}) {
    SCOPED_TRACE(c);
    EXPECT_EQ(day(c).location, 2) << "Ann's default location";
    EXPECT_FALSE(day(c).dayLocked);
    EXPECT_FALSE(day(c).dayStored);
    EXPECT_TRUE(std::all_of(day(c).rows.begin(), day(c).rows.end(), [](const SlotRecord& r) { return r.isFree(); }));
  }
  EXPECT_EQ(day(1).rows[0].key, "SMTH0001");
  EXPECT_EQ(day(3).rows[1].key, "SMTH0001");

  EXPECT_EQ(reload(2), 0);
  EXPECT_EQ(view.events, Events{});
}

TEST_F(WeekReloadTest, ColoursLocksUnknownClientsAndEntriesTheGridRefuses) {
  put(1, header("36001.00", 1) + entry(480, "SMTH0001", 1, 20) + entry(520, "DOEJ0001", 1, 20) +
             entry(560, "SMTH0001", 1, 20));
  put(2, header("36002.00", 1, true) + entry(480, "DOEJ0001", 1, 20) + entry(600, "GONE0001", 1, 20) +
             entry(200, "SMTH0001", 1, 20));
  reload(1);
  EXPECT_EQ(day(1).rows[0].colours.bg, 9);
  EXPECT_EQ(day(1).rows[2].colours.bg, 13);
  EXPECT_EQ(day(1).rows[4].colours.bg, 8);
  EXPECT_EQ(day(2).rows[0].colours.bg, 9);  // the next day starts the rotation again
  EXPECT_TRUE(day(2).dayLocked);
  EXPECT_EQ(day(2).rows[1].colours.bg, -2);  // a locked day's free rows
  EXPECT_NE(std::find(view.events.begin(), view.events.end(), "lock 2"), view.events.end());
  EXPECT_EQ(day(2).rows[6].text, " Unknown Client #GONE0001");
  ASSERT_EQ(view.traces.size(), 1u);
  EXPECT_EQ(view.traces[0].rfind("Bad Slot!", 0), 0u);
  EXPECT_EQ(view.count("CLINK"), 1);
}

TEST_F(WeekReloadTest, ARefreshPassRedrawsOnceAtItsEnd) {
  beginRefreshBatch(columns);
  views[0]->redraw();
  views[0]->cue(Cue::Cricket);
  views[3]->redraw();
  views[3]->cue(Cue::Cricket);
  EXPECT_EQ(view.events, Events{});
  endRefreshBatch(columns, view);
  EXPECT_EQ(view.events, (Events{"redraw", "CRICKET"}));
  // Outside a pass a column's redraw reaches the view at once (a save, an operation).
  view.events.clear();
  views[2]->redraw();
  EXPECT_EQ(view.events, Events{"redraw"});
}

}  // namespace
}  // namespace vt
