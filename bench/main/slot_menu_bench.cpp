// The slot menu of a booked client appointment with every section (its items, the status submenu,
// the follow-ups and the forward series, Remove) in the office of 100,000 day records: the group's
// model alone, and the group's right press from the click to the shown menu on the offscreen
// platform. Each iteration also builds the daily view's model of an appointment, timed apart, so
// that every figure comes with its ratio to the daily menu's model in the same run.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "app/prefs.h"
#include "app/settings.h"
#include "office.h"
#include "ui/common/display.h"
#include "views/common/daily_schedule.h"
#include "views/common/ui/slot_menu.h"
#include "views/daily/slot_options.h"
#include "views/group/group_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The first row of the first client appointment of a column; 0 when it has none.
int appointmentRow(const vt::ScheduleColumn& column) {
  for (size_t r = 0; r < column.rows.size(); ++r)
    if (column.rows[r].length > 0 && column.rows[r].key.find('%') == std::string::npos) return int(r) + 1;
  return 0;
}

struct Place {
  int dailyRow = 0;
  int member = 0;
  int groupRow = 0;
};

// The group view of the office's ten-member group, its window shown, on a day with appointments;
// the daily column on the same day.
Place setUp() {
  static Place place;
  static bool done = false;
  if (done) return place;
  done = true;
  vt::bench::setUpDailyView();
  // The offscreen platform says on every shown pop-up that it cannot raise or grab: not a figure.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith("This plugin does not support")) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  vt::currentPosition().Schedule_Date = vt::Date::today() - 30;
  vt::dailyColumn()->date = vt::currentPosition().Schedule_Date;
  vt::LOADDAILYSCHEDULE(1);
  place.dailyRow = appointmentRow(*vt::dailyColumn());
  vt::prefs().nActiveGroup = vt::bench::kBenchGroup;
  if (!vt::GroupWindow) vt::group::SETUPGROUPVIEW();
  vt::group::LOADGROUPSCHEDULE(1);
  vt::GroupWindow->show();
  QApplication::processEvents();
  place.member = 2;
  place.groupRow = appointmentRow(*vt::group::parts().column(place.member));
  vt::group::parts().JUMPTOAPPT(place.member, place.groupRow);
  return place;
}

// The daily model of the same kind of row, timed apart from the work measured.
double dailyModelSeconds(int row) {
  const auto start = Clock::now();
  const vt::MenuModel m = vt::dailySlotMenu(row);
  benchmark::DoNotOptimize(m.items.size());
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& state, double daily, double ours) {
  const double n = double(state.iterations());
  state.counters["daily_model_us"] = daily / n * 1e6;
  state.counters["ratio_to_daily_model"] = daily > 0 ? ours / daily : 0;
}

void BM_GroupSlotMenuModel(benchmark::State& state) {
  const Place p = setUp();
  if (!p.dailyRow || !p.groupRow) return state.SkipWithError("no appointment on the benchmark day");
  double daily = 0, ours = 0;
  size_t items = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const vt::MenuModel m = vt::group::groupSlotMenu(p.member);
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    items = m.items.size();
    state.SetIterationTime(t);
    ours += t;
    daily += dailyModelSeconds(p.dailyRow);
  }
  report(state, daily, ours);
  state.counters["items"] = double(items);
}
BENCHMARK(BM_GroupSlotMenuModel)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The right press from the click to the menu on screen: the facts read, the model built, the
// toolkit's menu made and shown (and closed again as soon as it shows).
void BM_GroupSlotMenuClickToShown(benchmark::State& state) {
  const Place p = setUp();
  if (!p.dailyRow || !p.groupRow) return state.SkipWithError("no appointment on the benchmark day");
  double daily = 0, ours = 0;
  bool shown = true;
  for (auto _ : state) {
    bool seen = false;
    double t = 0;
    const auto start = Clock::now();
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible()) {
        t = std::chrono::duration<double>(Clock::now() - start).count();
        seen = true;
        menu->close();
      }
    });
    vt::group::SLOTOPTIONS({40, 40}, p.member, p.groupRow, false);
    shown = shown && seen;
    state.SetIterationTime(t);
    ours += t;
    daily += dailyModelSeconds(p.dailyRow);
  }
  if (!shown) state.SkipWithError("the menu was not shown");
  report(state, daily, ours);
}
BENCHMARK(BM_GroupSlotMenuClickToShown)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
