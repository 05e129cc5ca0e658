// Moving the daily view to the next day in an office of 100,000 day records: the day loaded from
// the schedule table into the daily column, the browse's rows re-read and the browse repainted,
// on the offscreen platform.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include "app/configure.h"
#include "app/prefs.h"
#include "app/services.h"
#include "app/settings.h"
#include "data/auto_refresh.h"
#include "office.h"
#include "../support/ratio_reporter.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"
#include "ui/common/display.h"
#include "views/common/daily_schedule.h"
#include "views/daily/daily_schedule.h"
#include "views/week/week_parts.h"
#include "views/week/week_rules.h"

namespace vt::bench {

void setUpDailyView() {
  static bool done = false;
  if (done) return;
  done = true;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "day_change_bench";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  vt::bench::Office& o = vt::bench::office();
  vt::installCommonServices(std::make_shared<vt::RecordingSoundOutput>());
  vt::commonServices().alertBox = [](const vt::AlertRequest&) {};
  vt::RunEnvironment env;
  env.dataFolder = o.data;
  env.loginName = "bench";
  env.userDirectory = o.root / "own";
  env.arguments = {"/NOAPPCHECK"};
  vt::startEnvironment() = env;
  // The restored week view makes the first call return at once, without its event loop.
  vt::prefs().nCurrentView = 2;
  std::filesystem::create_directories(o.data / "UserData");
  std::ofstream(o.data / "UserData" / "Bench.CFG") << "Vantrel Preferences 1\r\nRestore_View N 2\r\n";
  vt::DAILYSCHEDULE(nullptr);
  vt::AUTOREFRESHSTOP();
  vt::MainWindow->show();
  QApplication::processEvents();
  // Days well inside the stored range (the records run back from today).
  vt::currentPosition().Schedule_Date = vt::Date::today() - 100;
}

}  // namespace vt::bench

namespace {

using vt::bench::setUpDailyView;

void BM_NextDay(benchmark::State& state) {
  setUpDailyView();
  vt::ScheduleColumn* column = vt::dailyColumn();
  vt::CurrentPosition& pos = vt::currentPosition();
  int shown = 0;
  for (auto _ : state) {
    // On to the next day; every fifty days back to the first, so every move reads a stored day.
    pos.Schedule_Date = shown % 50 == 49 ? pos.Schedule_Date - 49 : pos.Schedule_Date + 1;
    column->date = pos.Schedule_Date;
    vt::LOADDAILYSCHEDULE(1);
    vt::oMainBrowser->repaint();
    ++shown;
  }
  state.counters["entries"] = static_cast<double>(
      std::count_if(column->rows.begin(), column->rows.end(), [](const vt::SlotRecord& r) { return r.length > 0; }));
}
BENCHMARK(BM_NextDay)->Unit(benchmark::kMillisecond);

// The refresh's look at the daily view's unchanged day: one seek and one memo read, no parse.
void BM_RefreshUnchangedDay(benchmark::State& state) {
  setUpDailyView();
  vt::LOADDAILYSCHEDULE(1);
  for (auto _ : state) vt::LOADDAILYSCHEDULE(2);
}
BENCHMARK(BM_RefreshUnchangedDay)->Unit(benchmark::kMicrosecond);

// The refresh's look at a day the daily view shows without a record (one after the stored days):
// one seek that finds nothing, and the column, empty already, left as it is.
void BM_RefreshMissingDay(benchmark::State& state) {
  setUpDailyView();
  vt::CurrentPosition& pos = vt::currentPosition();
  const vt::Date shown = pos.Schedule_Date;
  pos.Schedule_Date = vt::Date::today() + 30;
  vt::LOADDAILYSCHEDULE(1);
  for (auto _ : state) vt::LOADDAILYSCHEDULE(2);
  pos.Schedule_Date = shown;
}
BENCHMARK(BM_RefreshMissingDay)->Unit(benchmark::kMicrosecond);

// The week view built once in the same office, its window shown.
void setUpWeekView() {
  static bool done = false;
  if (done) return;
  done = true;
  setUpDailyView();
  vt::week::SETUPWEEKLYVIEW();
  vt::WeekWindow->show();
  QApplication::processEvents();
}

// The next week: five stored days read into the week's columns, the browse's rows re-read once
// and the week window repainted; every eight weeks back to the first, so every day is read.
void BM_NextWeek(benchmark::State& state) {
  setUpWeekView();
  vt::CurrentPosition& pos = vt::currentPosition();
  const vt::Date first = pos.Schedule_Date;
  int shown = 0;
  for (auto _ : state) {
    pos.Schedule_Date = first + 7L * (shown % 8);
    vt::week::showWeek(vt::week::weekStartOf(pos.Schedule_Date));
    vt::WeekWindow->repaint();
    ++shown;
  }
  state.SetItemsProcessed(state.iterations() * vt::week::parts().columnsInUse);
}
BENCHMARK(BM_NextWeek)->Unit(benchmark::kMillisecond);

// The refresh's pass over an unchanged week: a read of each shown day, nothing parsed or drawn.
void BM_RefreshUnchangedWeek(benchmark::State& state) {
  setUpWeekView();
  vt::week::LOADWEEKLYSCHEDULE(1);
  for (auto _ : state) vt::week::LOADWEEKLYSCHEDULE(2);
}
BENCHMARK(BM_RefreshUnchangedWeek)->Unit(benchmark::kMicrosecond);

}  // namespace

// The group task shown (group_change_bench.cpp) against the daily view's next day.
int main(int argc, char** argv) {
  return vt::bench::runPaired(argc, argv, {{"BM_GroupTaskShown", "BM_NextDay", 3.0}}) == 0 ? 0 : 1;
}
