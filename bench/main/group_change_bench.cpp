// Moving the group view to the next day in the same office (100,000 day records): the days of a
// group of ten read and parsed into its member columns, the browse's rows re-read once and the
// group window repainted, on the offscreen platform; and the refresh's pass over an unchanged group.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/prefs.h"
#include "app/settings.h"
#include "office.h"
#include "ui/common/display.h"
#include "views/group/group_parts.h"

namespace {

// The group view of the office's ten-member group built once, its window shown.
void setUpGroupView() {
  static bool done = false;
  if (done) return;
  done = true;
  vt::bench::setUpDailyView();
  vt::prefs().nActiveGroup = vt::bench::kBenchGroup;
  vt::group::SETUPGROUPVIEW();
  vt::GroupWindow->show();
  QApplication::processEvents();
}

// The next day: every member's stored day read and parsed, one model reset, one repaint; every
// fifty days back to the first, so every move reads stored days.
void BM_NextGroupDay(benchmark::State& state) {
  setUpGroupView();
  vt::CurrentPosition& pos = vt::currentPosition();
  const vt::Date first = pos.Schedule_Date;
  int shown = 0;
  for (auto _ : state) {
    pos.Schedule_Date = first + (shown % 50) + 1;
    vt::group::LOADGROUPSCHEDULE(1);
    vt::GroupWindow->repaint();
    ++shown;
  }
  state.SetItemsProcessed(state.iterations() * vt::group::parts().members);
  state.counters["members"] = vt::group::parts().members;
}
BENCHMARK(BM_NextGroupDay)->Unit(benchmark::kMillisecond);

// The refresh's pass over the unchanged group: a read of each member's day, nothing parsed or drawn.
void BM_RefreshUnchangedGroup(benchmark::State& state) {
  setUpGroupView();
  vt::group::LOADGROUPSCHEDULE(1);
  for (auto _ : state) vt::group::LOADGROUPSCHEDULE(2);
}
BENCHMARK(BM_RefreshUnchangedGroup)->Unit(benchmark::kMicrosecond);

}  // namespace
