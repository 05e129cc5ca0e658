// A day whose text is torn for good, loaded by the day, week and group views from a real schedule
// table: it is drawn as unreadable (not as free), every other column as stored, and it is told
// once at the station, however often the view refreshes.
#include "views/common/column_loader.h"
#include "views/common/schedule_store.h"
#include "views/common/view_reload.h"

#include "app/run_context.h"
#include "app/settings.h"
#include "damaged_memo.h"
#include "fixtures.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace vt {
namespace {

using test::entry;
using test::header;
using tables::WorkArea;

// What a view of one column or of several was told and drew.
struct Told {
  std::vector<std::vector<UnreadableDay>> notices;
  int redraws = 0;
};

class OneColumnView final : public test::RecordingView {
 public:
  explicit OneColumnView(Told& told) : told_(told) {}
  void redraw() override { ++told_.redraws; }
  void cannotRead(const std::vector<UnreadableDay>& days) override { told_.notices.push_back(days); }

 private:
  Told& told_;
};

class SeveralColumnsView final : public ColumnsView {
 public:
  explicit SeveralColumnsView(Told& told) : told_(told) {}
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redrawAll() override { ++told_.redraws; }
  void showLocation(int) override {}
  void showDayLock(int, bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(int, StoreOutcome, const std::string&) override {}
  void cannotRead(const std::vector<UnreadableDay>& days) override { told_.notices.push_back(days); }

 private:
  Told& told_;
};

struct TornDayLoadTest : ::testing::Test {
  test::ScratchFolder folder;
  std::unique_ptr<WorkArea> table;
  std::unique_ptr<ScheduleStore> store;
  ColumnSettings s = test::officeSettings();
  test::FakeClients clients;
  std::vector<std::string> alerts;  // the store's own
  RunState savedRun;

  void SetUp() override {
    // The system log goes to the data folder; the days are named with the persons' names.
    savedRun = runState();
    runState().cDataPathName = folder.path().string();
    Settings office;
    office.aPersonList = {Person{"Ann Smith", "SMITH000", "", 1}, Person{"Bob Jones", "JONES000", "", 1}};
    installSettings(office);
    const auto path = folder.file("VTLData.DBF");
    WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    table = WorkArea::open(path, "Schedule");
    StoreHooks hooks;
    hooks.alert = [this](const std::string& text) { alerts.push_back(text); };
    store = std::make_unique<ScheduleStore>(*table, hooks);
  }
  void TearDown() override { runState() = savedRun; }
  void put(const std::string& person, Date day, const std::string& text) {
    ASSERT_EQ(store->storeDay(person, day, text, nullptr), StoreOutcome::Stored);
  }
  void tear(const std::string& person, Date day) {
    ASSERT_TRUE(store->seekDay(person, day));
    test::damageMemoOf(*table, table->recNo(), "Schedule");
  }
};

// Each case shows some columns, one of them torn, loads them as the view first shows them, then
// refreshes them as the refresh thread and the manual refresh do.
TEST_F(TornDayLoadTest, TheTornColumnIsDrawnUnreadableAndToldOnceOverRefreshes) {
  struct Shown {
    std::string person;
    Date day;
  };
  struct Case {
    const char* view;
    std::vector<Shown> columns;
    size_t torn;  // the torn column's place
  };
  const Date monday = test::monday();
  // Each case its own torn day: the station tells a day once in the process.
  const std::vector<Case> cases = {
      {"day", {{"SMITH000", monday}}, 0},
      {"week", {{"SMITH000", monday + 7}, {"SMITH000", monday + 8}, {"SMITH000", monday + 9}}, 1},
      {"group", {{"SMITH000", monday + 14}, {"JONES000", monday + 14}, {"BAKER000", monday + 14}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    for (const Shown& shown : c.columns)
      put(shown.person, shown.day, header() + entry(480, "SMTH0001", 1, 40, "Bring the X-rays"));
    tear(c.columns[c.torn].person, c.columns[c.torn].day);

    Told told;
    OneColumnView single(told);
    SeveralColumnsView several(told);
    std::vector<std::unique_ptr<ScheduleColumn>> columns;
    std::vector<std::unique_ptr<ColumnOfView>> views;
    std::vector<ViewColumn> viewColumns;
    for (size_t i = 0; i < c.columns.size(); ++i) {
      columns.push_back(std::make_unique<ScheduleColumn>());
      columns.back()->personCode = c.columns[i].person;
      columns.back()->date = c.columns[i].day;
      views.push_back(std::make_unique<ColumnOfView>(several, int(i + 1)));
      ColumnView* view = c.columns.size() == 1 ? static_cast<ColumnView*>(&single) : views.back().get();
      viewColumns.push_back({columns.back().get(), views.back().get(),
                             ColumnContext{&s, store.get(), view, &clients, [] { return 45300.0; }}});
    }
    auto load = [&](int mode) {
      if (c.columns.size() == 1)
        loadColumn(*columns[0], mode, {}, viewColumns[0].context);
      else
        reloadColumns(viewColumns, mode, several);
    };

    ASSERT_NO_THROW(load(1));
    ASSERT_EQ(told.notices.size(), 1u) << "told as the view first shows it";
    ASSERT_EQ(told.notices[0].size(), 1u);
    EXPECT_EQ(told.notices[0][0].personCode, c.columns[c.torn].person);
    EXPECT_EQ(told.notices[0][0].date, c.columns[c.torn].day);
    for (size_t i = 0; i < columns.size(); ++i) {
      const ScheduleColumn& col = *columns[i];
      if (i == c.torn) {
        EXPECT_TRUE(col.unreadable);
        for (const SlotRecord& row : col.rows) {
          EXPECT_TRUE(row.closed) << "nothing is offered on an unreadable day";
          EXPECT_TRUE(row.isFree());
          EXPECT_EQ(row.text, " Cannot Be Read");
          EXPECT_NE(row.colours, (ColourPair{1, 0})) << "not drawn as a free row";
        }
      } else {
        EXPECT_FALSE(col.unreadable);
        EXPECT_EQ(col.rows[0].key, "SMTH0001") << "the other columns as stored";
      }
    }

    const int redraws = told.redraws;
    for (int refresh = 0; refresh < 3; ++refresh) ASSERT_NO_THROW(load(2));
    ASSERT_NO_THROW(load(3));
    EXPECT_EQ(told.notices.size(), 1u) << "a refresh tells it no more";
    EXPECT_EQ(told.redraws, redraws) << "nor redraws it";
    EXPECT_TRUE(columns[c.torn]->unreadable);

    // A save over it is refused by the store, and the day stays shown unreadable.
    ScheduleColumn& tornColumn = *columns[c.torn];
    tornColumn.rows[0].key = "DOEJ0001";
    tornColumn.rows[0].length = 20;
    EXPECT_NE(saveColumn(tornColumn, viewColumns[c.torn].context), StoreOutcome::Stored);
    EXPECT_TRUE(tornColumn.unreadable);
    EXPECT_TRUE(tornColumn.rows[0].isFree());
    EXPECT_EQ(told.notices.size(), 1u);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Was Not Changed."), std::string::npos) << alerts[0];
    alerts.clear();
  }
}

// A day told unreadable and read whole later (mended) is told again should it tear again; stepping
// to another day and back is not a new telling.
TEST_F(TornDayLoadTest, ADayIsToldAgainOnlyOnceItWasReadWholeInBetween) {
  const Date day = test::monday() + 21;
  const std::string whole = header() + entry(480, "SMTH0001", 1, 40);
  put("SMITH000", day, whole);
  put("SMITH000", day + 1, whole);
  tear("SMITH000", day);
  Told told;
  OneColumnView view(told);
  ColumnContext context{&s, store.get(), &view, &clients, [] { return 45300.0; }};
  ScheduleColumn column;
  column.personCode = "SMITH000";
  auto show = [&](Date d) {
    column.date = d;
    loadColumn(column, 1, {}, context);
  };
  show(day);
  show(day + 1);
  EXPECT_FALSE(column.unreadable);
  show(day);
  EXPECT_TRUE(column.unreadable);
  EXPECT_EQ(told.notices.size(), 1u) << "stepping away and back";

  // Mended (as Repair Databases leaves the day out: no record), stored again, torn again.
  ASSERT_TRUE(store->seekDay("SMITH000", day));
  store->retireCurrentRecord();
  show(day);
  EXPECT_FALSE(column.unreadable);
  put("SMITH000", day, whole);
  show(day);
  EXPECT_EQ(column.rows[0].key, "SMTH0001");
  tear("SMITH000", day);
  show(day);
  EXPECT_TRUE(column.unreadable);
  EXPECT_EQ(told.notices.size(), 2u);
}

}  // namespace
}  // namespace vt
