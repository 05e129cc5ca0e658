// Another station of the office, as a process of its own, on the data folder's schedule table
// through the day record store, exactly as that station's daily view would:
//
//   refresh_station <data folder> <person code> <yyyymmdd> <file holding the day record text>
//       stores that text as the day
//   refresh_station <data folder> <person code> <yyyymmdd> clear <start minute> [<go file>]
//       loads the day as a column of 20-minute rows from 08:00, clears the entry that starts at
//       that minute and stores the day against the version it loaded. With a go file, it writes
//       "<go file>.loaded" once the day is loaded and waits for the go file before it clears. A
//       store refused as changed elsewhere is told on standard output ("refused: <text>"), the day
//       reloaded as stored and the entry cleared again, as the user would. Prints "stored" when
//       the day is stored, "no entry" when none starts there.
//   refresh_station <data folder> <person code> <yyyymmdd> retire
//       clears the day as the clearing of a person's days does: its record is sought, locked and
//       retired. Prints "retired", or "no day" when it has no record.
//   refresh_station <data folder> <person code> <yyyymmdd> watch <seconds> <out file>
//       shows the day as a column of those rows and reloads it every so many seconds as the
//       refresh does (a read of the stored day, parsed only when it changed); appends a line with
//       its entries ("start:key/length ...") to the out file when loaded and after every change it
//       sees, until "<out file>.stop" exists.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "core/date.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "views/common/column_edit.h"
#include "views/common/column_loader.h"
#include "views/common/schedule_store.h"

namespace {

// What the station's view tells its user: only a refused store.
class Told final : public vt::ColumnView {
 public:
  void pauseRefresh() override {}
  void resumeRefresh() override {}
  void setTitle() override {}
  void redraw() override {}
  void showLocation() override {}
  void showDayLock(bool) override {}
  void cue(vt::Cue) override {}
  void trace(const std::string&, const std::string&) override {}
  void saveRefused(vt::StoreOutcome, const std::string& text) override {
    std::printf("refused: %s\n", text.c_str());
    std::fflush(stdout);
  }
};

// The day shown as a column of 20-minute rows from 08:00 to 18:00.
struct ShownDay {
  vt::ColumnSettings settings;
  Told view;
  vt::ColumnContext context;
  vt::ScheduleColumn column;
  ShownDay(vt::ScheduleStore& store, const std::string& person, vt::Date date) {
    settings.interval = 20;
    settings.dayStart = 480;
    settings.rowCount = vt::ColumnSettings::rowsFor(20, 480, 1080);
    for (auto& hours : settings.officeHours) hours = {480, 1080};
    context = {&settings, &store, &view, nullptr, {}};
    column.personCode = person;
    column.date = date;
    vt::loadColumn(column, 1, {}, context);
  }
};

std::string entriesOf(const vt::ScheduleColumn& column, const vt::ColumnSettings& s) {
  std::string out;
  for (size_t r = 0; r < column.rows.size(); ++r)
    if (column.rows[r].length > 0) {
      if (!out.empty()) out += ' ';
      out += std::to_string(s.dayStart + s.interval * long(r));
      out += ':';
      out += column.rows[r].key;
      out += '/';
      out += std::to_string(column.rows[r].length);
    }
  return out;
}

int watchDay(vt::ScheduleStore& store, const std::string& person, vt::Date date, double seconds,
             const std::string& outFile) {
  ShownDay day(store, person, date);
  auto& [settings, view, context, column] = day;
  std::string shown = entriesOf(column, settings);
  std::ofstream out(outFile, std::ios::app);
  out << shown << std::endl;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!std::filesystem::exists(outFile + ".stop") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    vt::loadColumn(column, 2, {}, context);
    if (std::string now = entriesOf(column, settings); now != shown) {
      shown = now;
      out << shown << std::endl;
    }
  }
  return 0;
}

int clearEntryAt(vt::ScheduleStore& store, const std::string& person, vt::Date date, long start,
                 const std::string& goFile) {
  ShownDay day(store, person, date);
  auto& [settings, view, context, column] = day;
  if (!goFile.empty()) {
    std::ofstream(goFile + ".loaded") << "loaded\n";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(goFile) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const int row = static_cast<int>((start - settings.dayStart) / settings.interval) + 1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (row < 1 || row > static_cast<int>(column.rows.size()) || column.rows[size_t(row - 1)].length <= 0) {
      std::printf("no entry\n");
      return 1;
    }
    vt::clearEntry(column, row);
    if (vt::saveColumn(column, context) == vt::StoreOutcome::Stored) {
      std::printf("stored\n");
      return 0;
    }
    // saveColumn has shown the day as stored: clear again.
  }
  return 1;
}

int retireDay(vt::ScheduleStore& store, const std::string& person, vt::Date date) {
  if (!store.seekDay(person, date)) {
    std::printf("no day\n");
    return 1;
  }
  if (!store.SCHEDULERECORDLOCKED()) return 1;
  store.retireCurrentRecord();
  std::printf("retired\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool clear = argc >= 6 && std::string(argv[4]) == "clear";
  const bool watch = argc == 7 && std::string(argv[4]) == "watch";
  const bool retire = argc == 5 && std::string(argv[4]) == "retire";
  if (argc != 5 && !clear && !watch) {
    std::fprintf(stderr,
                 "usage: %s folder person yyyymmdd textfile | clear minute [gofile] | retire | watch seconds outfile\n",
                 argv[0]);
    return 2;
  }
  try {
    auto area = vt::tables::WorkArea::open(std::filesystem::path(argv[1]) / "VTLData.DBF", "Schedule");
    vt::tables::openStructuralIndex(*area);
    vt::ScheduleStore store(*area);
    if (watch) return watchDay(store, argv[2], vt::STOD(argv[3]), std::atof(argv[5]), argv[6]);
    if (clear) return clearEntryAt(store, argv[2], vt::STOD(argv[3]), std::atol(argv[5]), argc > 6 ? argv[6] : "");
    if (retire) return retireDay(store, argv[2], vt::STOD(argv[3]));
    std::ifstream in(argv[4], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vt::StoreOutcome outcome = store.UPDATESCHEDULE(argv[2], vt::STOD(argv[3]), text);
    return outcome == vt::StoreOutcome::Stored ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
