// The table engine at office size: 100,000 records with a 2 KB memo each, the shape of a busy
// schedule table, in the temporary folder (TMPDIR; the run says which file system it is). Measures a full scan that reads every memo (record by record through a work
// area, a search of every memo through the read-only bulk path, and a LOCATE over every memo, each
// also after every memo was written again in a shuffled order, bound to SQLite's LIKE and to their
// own time over memos in record order), a locked record update, an
// append, a plain field read, and an open of a table a station holds open and of one no handle
// holds, in records (opens) per second; SQLite on the same data in the same
// process (a file database in WAL mode, prepared statements) is the reference for ratios, and a
// memchr pass over the texts in memory the floor for the search.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/tables/sequential_scan.h"
#include "platform/tables/work_area.h"
#include "../support/ratio_reporter.h"

#ifdef VT_HAVE_SQLITE
#include <sqlite3.h>
#endif

namespace fs = std::filesystem;
using namespace vt;
using namespace vt::tables;

namespace {

constexpr int kRecords = 100000;
constexpr size_t kMemoSize = 2048;

std::string memoText(int i) {
  std::string s(kMemoSize, ' ');
  for (size_t k = 0; k < kMemoSize; ++k) s[k] = char('A' + (i + int(k)) % 26);
  return s;
}

struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("vt_tables_bench_" + std::to_string(::getpid()));
    fs::create_directories(path);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

void fillRecord(WorkArea& t, int i) {
  t.put(0, Value("PERSON" + std::to_string(i % 20)));
  t.put(1, Value(DTOS(Date::fromYmd(2024, 1, 1).addDays(i / 20))));
  t.put(2, Value(memoText(i)));
}

// The 100,000-record table, built once.
const fs::path& bigTable() {
  static fs::path p = [] {
    fs::path file = folder().path / "Sched.DBF";
    WorkArea::create(file, {{"ACCTID", 'C', 8, 0}, {"APPTDATE", 'C', 8, 0}, {"SCHEDULE", 'M', 4, 0}});
    auto t = WorkArea::open(file, "S", {false, false});
    for (int i = 0; i < kRecords; ++i) {
      t->appendBlank();
      fillRecord(*t, i);
    }
    return file;
  }();
  return p;
}

void BM_ScanReadingEveryMemoStepByStep(benchmark::State& state) {
  auto t = WorkArea::open(bigTable());
  size_t bytes = 0;
  for (auto _ : state) {
    for (t->goTop(); !t->eof(); t->skip()) {
      benchmark::DoNotOptimize(t->get(0));
      bytes += t->get(2).text().size();
    }
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ScanReadingEveryMemoStepByStep)->Unit(benchmark::kMillisecond);

// The same walk made in one go (a report, a copy): records read in runs. SQLite's twin reads the
// same two columns of every row.
void walkReadingEveryMemo(benchmark::State& state, WorkArea& t) {
  size_t bytes = 0;
  for (auto _ : state) {
    const WorkArea::WalkScope inOneGo(t);
    for (t.goTop(); !t.eof(); t.skip()) {
      benchmark::DoNotOptimize(t.get(0));
      bytes += t.get(2).text().size();
    }
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(bytes);
}
void BM_ScanReadingEveryMemo_Ours(benchmark::State& state) { walkReadingEveryMemo(state, *WorkArea::open(bigTable())); }
BENCHMARK(BM_ScanReadingEveryMemo_Ours)->Unit(benchmark::kMillisecond);

void BM_ScanFieldsOnlyInOneGo(benchmark::State& state) {
  auto t = WorkArea::open(bigTable());
  for (auto _ : state) {
    const WorkArea::WalkScope inOneGo(*t);
    for (t->goTop(); !t->eof(); t->skip()) benchmark::DoNotOptimize(t->get(1));
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanFieldsOnlyInOneGo)->Unit(benchmark::kMillisecond);

// Finding a client's appointments: every day record's memo searched for the client's code (one
// that is nowhere, so every text is searched to its end), through the read-only bulk path, the
// days taken in the order of their texts in the memo file as the find takes them.
const std::string kNeedle = "#CLNT0042";

void findInEveryMemo(benchmark::State& state, const fs::path& table) {
  auto t = WorkArea::open(table, "S", {true, true});
  size_t found = 0;
  for (auto _ : state) {
    SequentialScan scan(t->table());
    scan.inMemoOrder(2);
    while (scan.next())
      if (scan.memoText(2).find(kNeedle) != std::string_view::npos) ++found;
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(found);
}
void BM_FindInEveryMemo_Ours(benchmark::State& state) { findInEveryMemo(state, bigTable()); }
BENCHMARK(BM_FindInEveryMemo_Ours)->Unit(benchmark::kMillisecond);

// The same table after a while of use: every memo written again by a station, in another order
// than the records' (a shared table's changed memo goes to new blocks at the end of the file), so
// that the pass meets the memos out of order. Built once from a copy of the big table; the
// updates measured below go on in it, and leave the big table in record order.
const std::vector<uint32_t>& writtenAgainOrder() {
  static const std::vector<uint32_t> order = [] {
    std::vector<uint32_t> o(kRecords);
    for (int i = 0; i < kRecords; ++i) o[size_t(i)] = uint32_t(i + 1);
    std::shuffle(o.begin(), o.end(), std::mt19937(9));
    return o;
  }();
  return order;
}

const fs::path& usedTable() {
  static fs::path p = [] {
    const fs::path file = folder().path / "Used.DBF";
    for (const char* ext : {".DBF", ".FPT"})
      fs::copy_file(fs::path(bigTable()).replace_extension(ext), fs::path(file).replace_extension(ext),
                    fs::copy_options::overwrite_existing);
    auto t = WorkArea::open(file, "U", {true, false});
    for (uint32_t r : writtenAgainOrder()) {
      t->goTo(r);
      if (!t->rlock()) std::abort();
      t->put(2, Value(memoText(int(r))));
      t->unlock();
    }
    return file;
  }();
  return p;
}

void BM_FindInEveryMemoWrittenAgain_Ours(benchmark::State& state) { findInEveryMemo(state, usedTable()); }
BENCHMARK(BM_FindInEveryMemoWrittenAgain_Ours)->Unit(benchmark::kMillisecond);

// The walk in one go reading every memo after the same use, beside SQLite's LIKE over the same
// texts after the same updates.
void BM_ScanReadingEveryMemoWrittenAgain_Ours(benchmark::State& state) {
  walkReadingEveryMemo(state, *WorkArea::open(usedTable(), "U", {true, true}));
}
BENCHMARK(BM_ScanReadingEveryMemoWrittenAgain_Ours)->Unit(benchmark::kMillisecond);

// LOCATE of a memo holding the code (nowhere, so every memo is read), over the table in record
// order and after the memos were written again in a shuffled order, beside SQLite's LIKE over the
// same texts.
void locateInEveryMemo(benchmark::State& state, const fs::path& table) {
  auto t = WorkArea::open(table, "S", {true, true});
  const Expression mentions = Expression::parse("\"" + kNeedle + "\" $ SCHEDULE");
  for (auto _ : state)
    if (t->locate(mentions)) state.SkipWithError("found");
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
void BM_LocateInEveryMemo_Ours(benchmark::State& state) { locateInEveryMemo(state, bigTable()); }
BENCHMARK(BM_LocateInEveryMemo_Ours)->Unit(benchmark::kMillisecond);
void BM_LocateInEveryMemoWrittenAgain_Ours(benchmark::State& state) { locateInEveryMemo(state, usedTable()); }
BENCHMARK(BM_LocateInEveryMemoWrittenAgain_Ours)->Unit(benchmark::kMillisecond);

// The floor: one memchr pass over the same texts already in memory.
void BM_FindInEveryMemo_Floor(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < kRecords; ++i) texts.push_back(memoText(i));
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& s : texts)
      if (std::memchr(s.data(), kNeedle[0], s.size()) != nullptr) ++found;
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FindInEveryMemo_Floor)->Unit(benchmark::kMillisecond);

void BM_ScanFieldsOnly(benchmark::State& state) {
  auto t = WorkArea::open(bigTable());
  for (auto _ : state) {
    for (t->goTop(); !t->eof(); t->skip()) benchmark::DoNotOptimize(t->get(1));
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanFieldsOnly)->Unit(benchmark::kMillisecond);

void BM_UpdateRecord_Ours(benchmark::State& state) {
  auto t = WorkArea::open(usedTable());
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    t->goTo(1 + rng() % kRecords);
    if (!t->rlock()) state.SkipWithError("lock refused");
    t->put(2, Value(memoText(++n)));  // as long as the text it replaces
    t->put(1, Value("20250101"));
    t->unlock();
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateRecord_Ours);

void BM_AppendWithMemo_Ours(benchmark::State& state) {
  fs::path file = folder().path / "Append.DBF";
  WorkArea::create(file, {{"ACCTID", 'C', 8, 0}, {"APPTDATE", 'C', 8, 0}, {"SCHEDULE", 'M', 4, 0}});
  auto t = WorkArea::open(file);
  int i = 0;
  for (auto _ : state) {
    if (!t->appendBlank()) state.SkipWithError("append refused");
    fillRecord(*t, i++);
    t->unlock();
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendWithMemo_Ours);

void BM_FieldRead(benchmark::State& state) {
  auto t = WorkArea::open(bigTable());
  t->goTo(kRecords / 2);
  for (auto _ : state) benchmark::DoNotOptimize(t->get("APPTDATE"));
}
BENCHMARK(BM_FieldRead);

void BM_LocateLastRecord(benchmark::State& state) {
  auto t = WorkArea::open(bigTable());
  Expression cond = Expression::parse("ApptDate = '" + DTOS(Date::fromYmd(2024, 1, 1).addDays((kRecords - 1) / 20)) +
                                      "' .AND. AcctID = 'PERSON19'");
  for (auto _ : state) {
    if (!t->locate(cond)) state.SkipWithError("not found");
  }
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LocateLastRecord)->Unit(benchmark::kMillisecond);

// A table opened and closed again beside a station that holds it open, as a second thread of a
// desk opens its own handle for each pass: on a mount that forwards locks, the descriptor of the
// handle closed before serves the next open once the folder, asked afresh, still names its file.
void BM_OpenBesideAStation(benchmark::State& state) {
  const fs::path file = folder().path / "Desk.DBF";
  WorkArea::create(file, {{"ACCTID", 'C', 8, 0}, {"APPTDATE", 'C', 8, 0}});
  auto station = WorkArea::open(file, "Station");
  for (int i = 0; i < 10; ++i) station->appendBlank();
  station->unlock();
  for (auto _ : state) {
    auto pass = WorkArea::open(file, "Pass");
    benchmark::DoNotOptimize(pass->recCount());
  }
  state.counters["opens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenBesideAStation)->UseRealTime();

// A table opened and closed again that no handle holds, each pass a first open of it, while the
// station holds another table open: on a mount that forwards locks, each pass opens the name anew.
void BM_OpenOfATableNoHandleHolds(benchmark::State& state) {
  const fs::path held = folder().path / "Held.DBF", file = folder().path / "Alone.DBF";
  WorkArea::create(held, {{"ACCTID", 'C', 8, 0}});
  WorkArea::create(file, {{"ACCTID", 'C', 8, 0}, {"APPTDATE", 'C', 8, 0}});
  {
    auto filling = WorkArea::open(file, "Filling");
    for (int i = 0; i < 10; ++i) filling->appendBlank();
  }
  auto station = WorkArea::open(held, "Station");
  for (auto _ : state) {
    auto pass = WorkArea::open(file, "Pass");
    benchmark::DoNotOptimize(pass->recCount());
  }
  state.counters["opens/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenOfATableNoHandleHolds)->UseRealTime();

#ifdef VT_HAVE_SQLITE
// The same data in SQLite, written row by row without a surrounding transaction and without
// syncing (as our engine writes), so the two do comparable work per record.
struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const fs::path& p) {
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS s(acctid TEXT, apptdate TEXT, schedule TEXT)", nullptr, nullptr, nullptr);
  }
  ~Sqlite() { sqlite3_close(db); }
};

// Runs `sql` once for each of kRecords rows in one transaction, `bind(st, i)` giving row i's values.
template <class Bind>
void eachRowInOneTransaction(sqlite3* db, const char* sql, Bind bind) {
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st;
  sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    bind(st, i);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

const fs::path& bigSqlite() {
  static fs::path p = [] {
    fs::path file = folder().path / "sched.sqlite";
    Sqlite s(file);
    eachRowInOneTransaction(s.db, "INSERT INTO s VALUES(?,?,?)", [](sqlite3_stmt* st, int i) {
      std::string a = "PERSON" + std::to_string(i % 20), d = DTOS(Date::fromYmd(2024, 1, 1).addDays(i / 20)), m = memoText(i);
      sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, d.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 3, m.c_str(), int(m.size()), SQLITE_TRANSIENT);
    });
    return file;
  }();
  return p;
}

void BM_ScanReadingEveryMemo_Sqlite(benchmark::State& state) {
  Sqlite s(bigSqlite());
  sqlite3_stmt* st;
  sqlite3_prepare_v2(s.db, "SELECT acctid, schedule FROM s", -1, &st, nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string a(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      std::string m(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), size_t(sqlite3_column_bytes(st, 1)));
      bytes += m.size() + a.size();
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ScanReadingEveryMemo_Sqlite)->Unit(benchmark::kMillisecond);

// The same data after every row's text was written again, in the order of the table above.
const fs::path& usedSqlite() {
  static fs::path p = [] {
    const fs::path file = folder().path / "used.sqlite";
    fs::copy_file(bigSqlite(), file, fs::copy_options::overwrite_existing);
    Sqlite s(file);
    eachRowInOneTransaction(s.db, "UPDATE s SET schedule=? WHERE rowid=?", [](sqlite3_stmt* st, int i) {
      const uint32_t r = writtenAgainOrder()[size_t(i)];
      const std::string m = memoText(int(r));
      sqlite3_bind_text(st, 1, m.c_str(), int(m.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 2, int(r));
    });
    return file;
  }();
  return p;
}

void findInEveryMemoSqlite(benchmark::State& state, const fs::path& db) {
  Sqlite s(db);
  sqlite3_stmt* st;
  sqlite3_prepare_v2(s.db, "SELECT count(*) FROM s WHERE schedule LIKE ?", -1, &st, nullptr);
  const std::string pattern = "%" + kNeedle + "%";
  sqlite3_bind_text(st, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
  size_t found = 0;
  for (auto _ : state) {
    while (sqlite3_step(st) == SQLITE_ROW) found += size_t(sqlite3_column_int(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
  benchmark::DoNotOptimize(found);
}
void BM_FindInEveryMemo_Sqlite(benchmark::State& state) { findInEveryMemoSqlite(state, bigSqlite()); }
BENCHMARK(BM_FindInEveryMemo_Sqlite)->Unit(benchmark::kMillisecond);
void BM_FindInEveryMemoWrittenAgain_Sqlite(benchmark::State& state) { findInEveryMemoSqlite(state, usedSqlite()); }
BENCHMARK(BM_FindInEveryMemoWrittenAgain_Sqlite)->Unit(benchmark::kMillisecond);
void BM_LocateInEveryMemo_Sqlite(benchmark::State& state) { findInEveryMemoSqlite(state, bigSqlite()); }
BENCHMARK(BM_LocateInEveryMemo_Sqlite)->Unit(benchmark::kMillisecond);
void BM_LocateInEveryMemoWrittenAgain_Sqlite(benchmark::State& state) { findInEveryMemoSqlite(state, usedSqlite()); }
BENCHMARK(BM_LocateInEveryMemoWrittenAgain_Sqlite)->Unit(benchmark::kMillisecond);
void BM_ScanReadingEveryMemoWrittenAgain_Sqlite(benchmark::State& state) { findInEveryMemoSqlite(state, usedSqlite()); }
BENCHMARK(BM_ScanReadingEveryMemoWrittenAgain_Sqlite)->Unit(benchmark::kMillisecond);

void BM_UpdateRecord_Sqlite(benchmark::State& state) {
  Sqlite s(usedSqlite());
  sqlite3_stmt* st;
  sqlite3_prepare_v2(s.db, "UPDATE s SET schedule=?, apptdate='20250101' WHERE rowid=?", -1, &st, nullptr);
  std::mt19937 rng(7);
  int n = 0;
  for (auto _ : state) {
    std::string m = memoText(++n);
    sqlite3_bind_text(st, 1, m.c_str(), int(m.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, int(1 + rng() % kRecords));
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateRecord_Sqlite);

void BM_AppendWithMemo_Sqlite(benchmark::State& state) {
  Sqlite s(folder().path / "append.sqlite");
  sqlite3_stmt* st;
  sqlite3_prepare_v2(s.db, "INSERT INTO s VALUES(?,?,?)", -1, &st, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string a = "PERSON" + std::to_string(i % 20), d = DTOS(Date::fromYmd(2024, 1, 1).addDays(i / 20)), m = memoText(i);
    ++i;
    sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, d.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, m.c_str(), int(m.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["records/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AppendWithMemo_Sqlite);
#endif

}  // namespace

int main(int argc, char** argv) {
  // After every memo was written again in a shuffled order: LOCATE within 1.5 times SQLite's LIKE
  // and twice its own time over memos in record order, the find within twice its own, and the walk
  // in one go reading every memo within the LIKE where the memo file is mapped, twice the LIKE
  // where each read is a call (a share: the walk reads the memos of a stretch of records in the
  // order they lie, copying each).
  std::vector<vt::bench::RatioBound> bounds = {
      {"BM_LocateInEveryMemoWrittenAgain_Ours", "BM_LocateInEveryMemoWrittenAgain_Sqlite", 1.5},
      {"BM_LocateInEveryMemoWrittenAgain_Ours", "BM_LocateInEveryMemo_Ours", 2.0},
      {"BM_FindInEveryMemoWrittenAgain_Ours", "BM_FindInEveryMemo_Ours", 2.0}};
  const bool mapped = vt::bench::engineMapsFiles(fs::temp_directory_path()).value_or(true);
  bounds.push_back(
      {"BM_ScanReadingEveryMemoWrittenAgain_Ours", "BM_ScanReadingEveryMemoWrittenAgain_Sqlite", mapped ? 1.0 : 2.0});
  return vt::bench::runPaired(argc, argv, bounds);
}
