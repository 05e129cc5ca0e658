// Moving the group view to the next day in the same office (100,000 day records): the days of a
// group of ten read and parsed into its member columns, the browse's rows re-read once and the
// group window repainted, on the offscreen platform; the refresh's pass over an unchanged group;
// and a task booked for the whole group, stored and shown.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/prefs.h"
#include "app/settings.h"
#include "editing/task/task_editor.h"
#include "editing/task/task_rules.h"
#include "office.h"
#include "ui/common/display.h"
#include "views/common/ui/daily_later.h"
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
  state.SetItemsProcessed(state.iterations() * vt::group::parts().columnsInUse);
  state.counters["members"] = vt::group::parts().columnsInUse;
}
BENCHMARK(BM_NextGroupDay)->Unit(benchmark::kMillisecond);

// The refresh's pass over the unchanged group: a read of each member's day, nothing parsed or drawn.
void BM_RefreshUnchangedGroup(benchmark::State& state) {
  setUpGroupView();
  vt::group::LOADGROUPSCHEDULE(1);
  for (auto _ : state) vt::group::LOADGROUPSCHEDULE(2);
}
BENCHMARK(BM_RefreshUnchangedGroup)->Unit(benchmark::kMicrosecond);

// A task for the whole group of ten from the cursor cell, as button and key reach it: the task
// editor replaced by its write into every member column, then the ten days stored with the
// pointer stepped, the grid redrawn and the window repainted. The day's three entries leave rows 6
// to 9 free; the task of two rows goes alternately onto rows 7 and 8, the previous one taken off
// by the same write, so every store writes a day of four items.
void BM_GroupTaskShown(benchmark::State& state) {
  setUpGroupView();
  vt::CurrentPosition& pos = vt::currentPosition();
  pos.Schedule_Date = vt::Date::today() - 200;
  vt::group::LOADGROUPSCHEDULE(1);
  const int members = vt::group::parts().columnsInUse;
  const vt::ColumnSettings settings = vt::ColumnSettings::from(vt::settings());
  int row = 7;
  vt::setDailyOperation("EDITATASK", [&](const vt::OperationArgs&, std::string*) {
    for (int m = 1; m <= members; ++m) {
      vt::ScheduleColumn* column = vt::group::parts().column(m);
      vt::clearEntry(*column, row == 7 ? 8 : 7);
      vt::task::saveTaskRows(*column, settings, {row, vt::task::taskKey(row), "Staff meeting", "", 40, "bench"});
    }
    return true;
  });
  for (auto _ : state) {
    vt::group::parts().JUMPTOAPPT(1, row);
    vt::group::INSERTTASK(1, true);
    vt::GroupWindow->repaint();
    row = row == 7 ? 8 : 7;
  }
  vt::installTaskEditor();
  const vt::ScheduleColumn* last = vt::group::parts().column(members);
  if (last->rows[size_t(row == 7 ? 7 : 6)].key.rfind("%Task", 0) != 0) state.SkipWithError("the task was not stored");
  state.counters["members"] = members;
}
BENCHMARK(BM_GroupTaskShown)->Unit(benchmark::kMillisecond);

}  // namespace
