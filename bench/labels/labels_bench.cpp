// The mailing-label run's preparation over an office of 50,000 clients: the narrow copy of the
// client records with its name (or postal-code) index, beside the same work on SQLite (a table of
// the nine columns made from the clients and an index on the same key); and the birthday merge
// file's scan of the whole client table, beside SQLite scanning the same clients for the month's
// dates of birth in the same folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../support/client_table.h"
#include "../support/ratio_reporter.h"
#include "../support/sqlite_twin.h"
#include "app/settings.h"
#include "data/client_record.h"
#include "mail/labels/birthday_file.h"
#include "mail/labels/label_run_tables.h"
#include "mail/labels/label_text.h"
#include "platform/print/recording_surface.h"

namespace {

using namespace vt;

std::filesystem::path workFolder() {
  auto folder = std::filesystem::temp_directory_path() / "vt_bench_labels_work";
  std::filesystem::create_directories(folder);
  return folder;
}

void sortedCopies(benchmark::State& state, int sortOrder) {
  const auto table = bench::officeClientTable("vt_bench_labels_clients", false);
  auto clients = tables::WorkArea::open(table, "Clients", {true, true});
  clients->setDeletedHidden(true);
  const labels::LabelWorkFiles files = labels::labelWorkFiles(workFolder());
  for (auto _ : state) {
    auto copy = labels::makeSortedCopy(*clients, files, sortOrder);
    benchmark::DoNotOptimize(copy->recNo());
    copy.reset();
    labels::removeSortedCopy(files);
  }
}
void BM_SortedCopy_Ours(benchmark::State& state) { sortedCopies(state, labels::kSortByName); }
BENCHMARK(BM_SortedCopy_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
void BM_SortedCopyByPostalCode(benchmark::State& state) { sortedCopies(state, labels::kSortByZipCode); }
BENCHMARK(BM_SortedCopyByPostalCode)->Unit(benchmark::kMillisecond)->Repetitions(5);

// SQLite: the clients' nine columns loaded once; each iteration makes the narrow table from them
// and indexes it on the name key.
void BM_SortedCopy_Sqlite(benchmark::State& state) {
  const auto table = bench::officeClientTable("vt_bench_labels_clients", false);
  const auto path = workFolder() / "reference.sqlite";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  bench::sqliteExec(db, "pragma journal_mode=off; pragma synchronous=off;");
  auto clients = tables::WorkArea::open(table, "Clients", {true, true});
  bench::loadIntoSqlite(db, *clients, "clients",
                        {{"FirstName", "first"}, {"LastName", "last"}, {"Address1", "a1"}, {"Address2", "a2"},
                         {"City", "city"}, {"State", "state"}, {"ZipCode", "zip"}, {"SpouseFN", "sfirst"},
                         {"SpouseLN", "slast"}});
  for (auto _ : state) {
    sqlite3_exec(db,
                 "drop table if exists copy; create table copy as select * from clients;"
                 "create index copykey on copy(substr(upper(rtrim(last)) || ',' || upper(rtrim(first)) || "
                 "'                        ', 1, 24));",
                 nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SortedCopy_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The print loop's work per label over the sorted copy: the label's text, its record appended to
// the shared label table, its lines drawn (on the recording surface, which keeps every line).
void BM_PrintLabels(benchmark::State& state) {
  const auto table = bench::officeClientTable("vt_bench_labels_clients", false);
  auto clients = tables::WorkArea::open(table, "Clients", {true, true});
  clients->setDeletedHidden(true);
  const labels::LabelWorkFiles files = labels::labelWorkFiles(workFolder());
  auto copy = labels::makeSortedCopy(*clients, files, labels::kSortByName);
  const Settings s;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    labels::createLabelTable(files.labels);
    auto labelTable = tables::WorkArea::open(files.labels, "Labels", {true, false, nullptr, false});
    RecordingSurface surface;
    labels::LabelPrinter printer(surface, s);
    copy->goTop();
    state.ResumeTiming();
    for (int i = 0; i < count && printer.printNext(*copy, *labelTable); ++i) {
    }
    benchmark::DoNotOptimize(printer.printed());
  }
  copy.reset();
  labels::removeLabelWorkFiles(files);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PrintLabels)->Arg(3000)->Unit(benchmark::kMillisecond);

// The office's clients with dates of birth spread over the year (a spouse's for every third).
std::filesystem::path birthdayTable() {
  const auto source = bench::officeClientTable("vt_bench_labels_clients", false);
  const auto folder = std::filesystem::temp_directory_path() / "vt_bench_labels_birthdays";
  const auto table = folder / "Clients.DBF";
  if (std::filesystem::exists(folder / "complete")) return table;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const auto& e : std::filesystem::directory_iterator(source.parent_path()))
    if (e.path().filename() != "complete") std::filesystem::copy_file(e.path(), folder / e.path().filename());
  auto area = tables::WorkArea::open(table, "Clients", {false, false});
  const Date first = Date::fromYmd(1940, 1, 1);
  for (area->goTop(); !area->eof(); area->skip()) {
    const long i = long(area->recNo());
    area->put("DOB", tables::Value(first + i * 37 % 20000));
    if (i % 3 == 0) area->put("SpouseDOB", tables::Value(first + (i * 53 + 11) % 20000));
  }
  area.reset();
  std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
  if (done) std::fclose(done);
  return table;
}

// The birthday file's scan: every client read, the lines of those born in the month made.
void BM_BirthdayScan_Ours(benchmark::State& state) {
  auto clients = tables::WorkArea::open(birthdayTable(), "Clients", {true, true});
  clients->setDeletedHidden(true);
  const Settings s;
  size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    labels::birthdayScan(*clients, 3, s, [&lines](const std::string& line) { lines += !line.empty(); });
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BirthdayScan_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

// SQLite: the same clients' name, address and dates of birth (as dBase keeps dates, YYYYMMDD), the
// table scanned for the month in either date, a line of the names and address made for each hit.
void BM_BirthdayScan_Sqlite(benchmark::State& state) {
  const auto path = workFolder() / "birthdays.sqlite";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  bench::sqliteExec(db, "pragma journal_mode=wal; pragma synchronous=normal;");
  {
    auto clients = tables::WorkArea::open(birthdayTable(), "Clients", {true, true});
    bench::loadIntoSqlite(db, *clients, "clients",
                          {{"FirstName", "first"}, {"LastName", "last"}, {"Address1", "a1"}, {"Address2", "a2"},
                           {"City", "city"}, {"State", "state"}, {"ZipCode", "zip"}, {"SpouseFN", "sfirst"},
                           {"SpouseLN", "slast"}, {"DOB", "dob"}, {"SpouseDOB", "sdob"}});
  }
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db,
                     "select first, last, a1, a2, city, state, zip, sfirst, slast, dob, sdob from clients"
                     " where substr(dob, 5, 2) = ?1 or substr(sdob, 5, 2) = ?1",
                     -1, &scan, nullptr);
  size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    sqlite3_bind_text(scan, 1, "03", -1, SQLITE_STATIC);
    while (sqlite3_step(scan) == SQLITE_ROW) {
      std::string line;
      for (int c = 0; c < 11; ++c) {
        line += reinterpret_cast<const char*>(sqlite3_column_text(scan, c));
        line += ',';
      }
      lines += !line.empty();
    }
    sqlite3_reset(scan);
    benchmark::DoNotOptimize(lines);
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  std::filesystem::remove(path);
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_BirthdayScan_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv);
  return 0;
}
