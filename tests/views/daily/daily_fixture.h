#pragma once
// A bare main window for the daily components: settings with a day from 07:00 to 19:00 in
// 20-minute rows (office hours 08:00 to 18:00 on weekdays), the time grid, and a daily column over
// a real schedule table in a scratch folder.

// The time grid before any Qt header: Qt defines SLOT as a macro.
#include "data/time_grid.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "app/prefs.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "platform/tables/work_area.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "views/common/daily_schedule.h"
#include "views/common/day_record.h"
#include "views/common/schedule_store.h"
#include "views/common/ui/daily_later.h"
#include "platform/gui/events.h"
#include "views/daily/day_grid.h"

namespace vt::test {

// The daily view's side of a load: the browse shows the day.
class GridView : public ColumnView {
 public:
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {
    if (Browse* b = dayBrowse()) b->refreshAll();
  }
  void showLocation() override {}
  void showDayLock(bool) override {}
  void cue(Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(StoreOutcome, const std::string& text) override { refusals.push_back(text); }
  // What the user was told of refused stores.
  std::vector<std::string> refusals;
};

inline Settings officeSettings() {
  Settings s;
  s.Schedule_Interval = 20;
  s.Day_Start = 420;
  s.Day_End = 1140;
  for (int d = 1; d <= 5; ++d) s.aOfficeHours[size_t(d)] = {480, 1080};
  s.aOfficeHours[7] = {480, 1080};
  s.aLocationList = {{1, "Main Office", 1, false}, {2, "Annex", 4, false}, {3, "Home & Garden", 2, false}};
  s.aApptTypeList = {{1, "Consultation", -1, 20, 0, ""}};
  s.aDayBreaks = {{"Lunch", 60, 3}};
  s.aPersonList = {{"Ann Smith", "SMITH000", "", 1}, {"Bob & Co", "BOBCO000", "", 1}, {"Carl Wu", "WUCARL00", "", 1}};
  return s;
}

inline Date monday() { return Date::fromYmd(2026, 12, 14); }

class DailyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(nullptr);
    prefs().Play_Sounds = false;
    installSettings(settingsFor());
    buildTimeGrid();
    columnSettings = ColumnSettings::from(settings());
    dailyOperationTrail().clear();
    clearDailyOperations();
    window = std::make_unique<QWidget>();
    window->setFixedSize(640, 480);
  }
  void TearDown() override {
    forgetDayGrid();
    window.reset();
    installDailySchedule(nullptr, {});
    clearDailyOperations();
    uninstallCommonServices();
    prefs().Play_Sounds = true;
  }
  virtual Settings settingsFor() { return officeSettings(); }

  // Stores a day record in a schedule table of the scratch folder and shows it in the grid.
  void showStoredDay(const std::string& record) {
    auto path = folder.file("VTLData.DBF");
    tables::WorkArea::create(path, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    table = tables::WorkArea::open(path, "Schedule");
    ASSERT_TRUE(table->appendBlank());
    table->put("AcctID", tables::Value(std::string("SMITH000")));
    table->put("ApptDate", tables::Value(DTOS(monday())));
    table->put("Schedule", tables::Value(record));
    table->unlock();
    store = std::make_unique<ScheduleStore>(*table);
    currentPosition().Person_Code = "SMITH000";
    currentPosition().Schedule_Date = monday();
    installDailySchedule(&column, ColumnContext{&columnSettings, store.get(), &view, nullptr, {}});
    CLEARCOLUMN(0);
    panel = new QWidget(window.get());
    panel->setGeometry(6, 480 - 8 - 377, 620, 377);
    COLUMNHEADERS(panel);
    makeDayBrowse(panel, false);
    LOADDAILYSCHEDULE(0);
    addDayColumns();
    window->show();
  }

  ScratchFolder folder;
  std::unique_ptr<QWidget> window;
  QWidget* panel = nullptr;
  ColumnSettings columnSettings;
  ScheduleColumn column;
  GridView view;
  std::unique_ptr<tables::WorkArea> table;
  std::unique_ptr<ScheduleStore> store;
};

}  // namespace vt::test
