// What a right press on a schedule row costs before its menu shows: the slot menu's model built
// from the row's facts, and the model made into a menu. Measured on the largest menu an office can
// have (an appointment with 99 dispositions, 9 break kinds, 10 follow-ups and the extended forward
// submenu) for the week's facts beside the daily view's facts in the same run, so the ratio shows
// what the week's extra items cost whatever the machine's load.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "app/settings.h"
#include "../../support/ratio_reporter.h"
#include "core/date.h"
#include "platform/gui/menu.h"
#include "views/common/ui/main_menu.h"
#include "views/common/ui/slot_menu.h"

namespace {

using namespace vt;

Settings largestSettings() {
  Settings s;
  for (int i = 1; i <= 99; ++i) s.aDispositions.push_back({i, "Outcome number " + std::to_string(i), i % 16});
  for (int i = 1; i <= 9; ++i) s.aDayBreaks.push_back({"Break kind " + std::to_string(i), 15 * i, 11});
  for (int w = 1; w <= 10; ++w) s.aNextAppointments.push_back(w);
  s.lExtendForward = true;
  s.Show_Dispositions = true;
  s.Show_Confirmations = true;
  s.Clear_Dispositions = true;
  s.lRemove_Appointments = true;
  return s;
}

const Settings& settingsOfTheLargestMenu() {
  static const Settings s = largestSettings();
  return s;
}

// A confirmed appointment of today on a row that can move every way: every section of the menu.
SlotMenuFacts appointmentFacts(bool week) {
  SlotMenuFacts f;
  f.settings = &settingsOfTheLargestMenu();
  f.row = 12;
  f.key = "SMTH0001";
  f.length = 60;
  f.statusCode = std::string("C");
  f.today = f.date = Date::fromYmd(2026, 12, 14);
  f.location = 1;
  f.mayMoveUp = f.mayMoveDown = true;
  f.pasteLabel = "Appointment";
  if (week) {
    f.view = 2;
    f.column = 3;
    f.owner = "WeekWindow";
    f.statusForEveryAppointment = true;
    f.mayMoveLeft = f.mayMoveRight = true;
  }
  return f;
}

const SlotMenuRunner kNoRun = [](bool, const std::string&, const OperationArgs&) {};

size_t itemsOf(const MenuModel& m) {
  size_t n = m.items.size();
  for (const MenuItemModel& i : m.items)
    if (i.sub) n += itemsOf(*i.sub);
  return n;
}

void modelOnly(benchmark::State& state, bool week) {
  const SlotMenuFacts f = appointmentFacts(week);
  size_t items = 0;
  for (auto _ : state) {
    MenuModel m = slotMenuModel(f, kNoRun);
    items = itemsOf(m);
    benchmark::DoNotOptimize(m);
  }
  state.counters["items"] = double(items);
}

void modelMadeIntoMenu(benchmark::State& state, bool week) {
  const SlotMenuFacts f = appointmentFacts(week);
  for (auto _ : state) {
    const MenuModel m = slotMenuModel(f, kNoRun);
    Menu menu;
    fillMenu(menu, m);
    benchmark::DoNotOptimize(menu.numItems());
  }
}

void BM_SlotMenuModel_Ours(benchmark::State& state) { modelOnly(state, true); }
void BM_SlotMenuModel_Daily(benchmark::State& state) { modelOnly(state, false); }
void BM_SlotMenuMade_Ours(benchmark::State& state) { modelMadeIntoMenu(state, true); }
void BM_SlotMenuMade_Daily(benchmark::State& state) { modelMadeIntoMenu(state, false); }

BENCHMARK(BM_SlotMenuModel_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotMenuModel_Daily)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotMenuMade_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SlotMenuMade_Daily)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  vt::bench::runPaired(argc, argv);
  return 0;
}
