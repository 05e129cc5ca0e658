// Finding a client's appointments at an office's size: 100,000 day records of about 1 KB each
// (or as many as VT_FIND_BENCH_DAYS says), 50 of which mention the client. The floor is the memory's bandwidth: one memchr pass over the
// same day texts held in memory. Beside it the match rule over those texts, and the worker's whole
// scan through the table engine (the date-order walk and every day text read) with both switches
// and future-only from the middle date, each against SQLite doing the same search (a file
// database in WAL mode: every text searched, the hits in date order), and LOCATE with the code in
// the day text, continued to the last hit, against SQLite's scan of the texts in row order. The
// find and LOCATE once more over the same office after months of use: every day's text saved twice
// more, in record order give or take a few thousand records (each day saved near its date), and
// then once more in any order, each beside SQLite after the same updates, and each bound to
// SQLite's time and to twice its own time over the table whose memos lie in record order. The find
// window's client list drawn once at an
// office's size, beside SQLite's rows of a name order. After the runs, interleaved in random order, the
// program prints the ratios and the bounds.
//
// The office is torn down by main, before the program's exit: the data tables belong to the main
// thread, and a thread's own objects are gone before the program's static ones are destroyed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "platform/tables/work_area.h"
#include "search/find/client_name_rows.h"
#include "search/find/find_appointment.h"
#include "views/common/day_record.h"
#include "../support/client_table.h"
#include "../support/ratio_reporter.h"
#include "../support/sqlite_twin.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

// VT_FIND_BENCH_DAYS sets another number of day records (an office of many years: 1000000).
int daysOfTheOffice() {
  const char* days = std::getenv("VT_FIND_BENCH_DAYS");
  return days && std::atoi(days) >= 1000 ? std::atoi(days) : 100000;
}
const int kDays = daysOfTheOffice();
constexpr int kPersons = 12;
constexpr int kHits = 50;
const char* const kClient = "SMTH0042";
const vt::Date kFirstDay = vt::Date::fromYmd(2000, 1, 1);

// Client codes as offices have them: four letters of the name and four digits.
std::string clientCode(int i) {
  static const char* const prefixes[] = {"SMIT", "JONE", "SCOT", "BROW", "MILL", "DAVI", "GARC", "WILS",
                                         "ANDE", "TAYL", "THOM", "MOOR", "MART", "JACK", "LEEE", "WHIT"};
  char code[16];
  std::snprintf(code, sizeof code, "%s%04d", prefixes[i % 16], (i / 16) % 10000);
  return code;
}

std::string dayText(int n) {
  std::string text = vt::dayrec::stampToken("   36000") + '\xAE' + vt::dayrec::locationToken(1) + '\xAE';
  vt::dayrec::DayEntry task{480, "%Task 001", 0, 30, "Call the lab\xF7Results for Mrs. Scott", "jdoe", "", "", ""};
  text += vt::dayrec::formatEntry(task) + '\xAE';
  for (int k = 0; text.size() < 1000; ++k) {
    vt::dayrec::DayEntry e{540 + 30 * k, clientCode(n * 11 + k), 1, 30, "Follow-up\r\nBring insurance card",
                           "jdoe\x92" "01/02/2000", "", k % 3 ? "" : "K", ""};
    text += vt::dayrec::formatEntry(e) + '\xAE';
  }
  // Every 2,000th day holds the client.
  if (n % (kDays / kHits) == 7) {
    vt::dayrec::DayEntry e{900, kClient, 1, 30, "", "jdoe", "", "", ""};
    text += vt::dayrec::formatEntry(e) + '\xAE';
  }
  return text;
}

// The order in which a round of use saves the days again: record order, each day moved by up to
// kJitter records either way.
constexpr int kJitter = 2000;
std::vector<uint32_t> savedAgainOrder(int round) {
  std::mt19937 rng(unsigned(round) * 7919u + 1u);
  std::uniform_int_distribution<int> shift(-kJitter, kJitter);
  std::vector<std::pair<int, uint32_t>> keyed;
  for (uint32_t r = 1; r <= uint32_t(kDays); ++r) keyed.emplace_back(int(r) + shift(rng), r);
  std::sort(keyed.begin(), keyed.end());
  std::vector<uint32_t> order;
  for (const auto& k : keyed) order.push_back(k.second);
  return order;
}
constexpr int kRoundsOfUse = 2;

// The day records in a new SQLite database at `file`, with the date order as an index.
sqlite3* filledSqlite(const fs::path& file, const std::vector<std::string>& texts) {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                   "CREATE TABLE days(acctid TEXT, apptdate TEXT, schedule BLOB); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO days VALUES(?,?,?)", -1, &ins, nullptr);
  for (int i = 0; i < kDays; ++i) {
    const std::string person = "PERSON" + std::to_string(10 + i % kPersons);
    const std::string date = vt::DTOS(kFirstDay + i / kPersons);
    sqlite3_bind_text(ins, 1, person.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, date.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(ins, 3, texts[size_t(i)].data(), int(texts[size_t(i)].size()), SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT; CREATE INDEX bydate ON days(apptdate, acctid)", nullptr, nullptr, nullptr);
  return db;
}

struct Office {
  fs::path folder;
  std::vector<std::string> texts;
  Office() {
    folder = fs::temp_directory_path() / ("vt-find-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    s.aLocationList = {{1, "Main", 1, false}};
    s.aPersonList.push_back({"Jane Doe", "PERSON10", "", 1});
    vt::installSettings(s);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    {
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        texts.push_back(dayText(i));
        days->appendBlank();
        days->put("AcctID", Value("PERSON" + std::to_string(10 + i % kPersons)));
        days->put("ApptDate", Value(vt::DTOS(kFirstDay + i / kPersons)));
        days->put("Schedule", Value(texts.back()));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
    vt::resetDataFilesState();
    vt::OPENSYSTEMDATAFILES(true);
  }
  ~Office() {
    if (db) sqlite3_close(db);
    if (usedDb) sqlite3_close(usedDb);
    usedHeld.reset();
    vt::dataTables().closeAll();
    fs::remove_all(folder);
  }

  // The schedule after the rounds of use, in a folder of its own: each day's text saved again as a
  // change of the day writes it, into new blocks at the end of the memo file.
  const fs::path& usedSchedule() {
    if (!used.empty()) return used;
    const fs::path where = folder / "used";
    fs::create_directories(where);
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      fs::copy_file(folder / (std::string("VTLData") + ext), where / (std::string("VTLData") + ext));
    {
      auto days = WorkArea::open(where / "VTLData.DBF", "Schedule", {false, false});
      const int text = days->fieldIndex("Schedule");
      WorkArea::Batch together(*days);
      for (int round = 1; round <= kRoundsOfUse; ++round)
        for (const uint32_t r : savedAgainOrder(round)) {
          days->goTo(r);
          const WorkArea::PutScope change(*days);
          days->put(text, Value(texts[r - 1]));
        }
      together.finish();
    }
    used = where / "VTLData.DBF";
    // Held open as the program holds its schedule, as the office's own table is.
    usedHeld = WorkArea::open(used, "UsedSchedule", {true, false});
    return used;
  }

  // The same day records in SQLite, with the date order as an index.
  sqlite3* sqlite() {
    if (!db) db = filledSqlite(folder / "days.sqlite", texts);
    return db;
  }

  // The same after the same rounds of use.
  sqlite3* usedSqlite() {
    if (usedDb) return usedDb;
    usedDb = filledSqlite(folder / "used.sqlite", texts);
    sqlite3_exec(usedDb, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(usedDb, "UPDATE days SET schedule=?1 WHERE rowid=?2", -1, &update, nullptr);
    for (int round = 1; round <= kRoundsOfUse; ++round)
      for (const uint32_t r : savedAgainOrder(round)) {
        sqlite3_bind_blob(update, 1, texts[r - 1].data(), int(texts[r - 1].size()), SQLITE_STATIC);
        sqlite3_bind_int(update, 2, int(r));
        sqlite3_step(update);
        sqlite3_reset(update);
      }
    sqlite3_finalize(update);
    sqlite3_exec(usedDb, "COMMIT", nullptr, nullptr, nullptr);
    return usedDb;
  }

 private:
  sqlite3* db = nullptr;
  sqlite3* usedDb = nullptr;
  fs::path used;
  std::unique_ptr<WorkArea> usedHeld;
};

std::unique_ptr<Office>& officeSlot() {
  static std::unique_ptr<Office> o;
  return o;
}

Office& office() {
  if (!officeSlot()) officeSlot() = std::make_unique<Office>();
  return *officeSlot();
}

// The floor: one memchr pass over the texts in memory.
void memchrFloor(benchmark::State& state) {
  const auto& texts = office().texts;
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& t : texts)
      if (std::memchr(t.data(), '\x01', t.size()) != nullptr) ++found;
  benchmark::DoNotOptimize(found);
}
void BM_FindBoth_Floor(benchmark::State& state) { memchrFloor(state); }
BENCHMARK(BM_FindBoth_Floor)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_MatchRule(benchmark::State& state) {
  const auto& texts = office().texts;
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& t : texts)
      if (vt::dayMentions(t, kClient)) ++found;
  if (found != size_t(kHits) * state.iterations()) state.SkipWithError("wrong hit count");
}
BENCHMARK(BM_MatchRule)->Unit(benchmark::kMillisecond);

void scan(benchmark::State& state, vt::SearchSwitches sw, vt::Date today, size_t expected, const fs::path& table = {}) {
  office();
  for (auto _ : state) {
    vt::FindAppointment::Options o;
    o.switches = sw;
    o.today = today;
    o.cutOff = today;
    o.scheduleTable = table;
    vt::FindAppointment worker(kClient, o);
    worker.Execute();
    if (worker.hits().size() != expected) state.SkipWithError(("hits: " + std::to_string(worker.hits().size()) + worker.failure()).c_str());
  }
}

void BM_FindBoth_Ours(benchmark::State& state) { scan(state, {true, true}, kFirstDay + kDays / kPersons / 2, kHits); }
BENCHMARK(BM_FindBoth_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FindBothAfterUse_Ours(benchmark::State& state) {
  scan(state, {true, true}, kFirstDay + kDays / kPersons / 2, kHits, office().usedSchedule());
}
BENCHMARK(BM_FindBothAfterUse_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FindFutureFromMiddle_Ours(benchmark::State& state) {
  scan(state, {false, true}, kFirstDay + kDays / kPersons / 2, kHits / 2);
}
BENCHMARK(BM_FindFutureFromMiddle_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

// LOCATE in record order: the first day whose text holds the code, then CONTINUE to the last.
void locateClient(benchmark::State& state, const fs::path& table) {
  auto days = WorkArea::open(table, "Days", {true, true});
  days->setDeletedHidden(true);
  days->setOrder(size_t{0});
  const vt::tables::Expression mentions = vt::tables::Expression::parse(std::string("\"") + kClient + "\" $ Schedule");
  for (auto _ : state) {
    size_t hits = 0;
    for (bool found = days->locate(mentions); found; found = days->continueLocate()) ++hits;
    if (hits != size_t(kHits)) state.SkipWithError(("located: " + std::to_string(hits)).c_str());
  }
}
void BM_LocateClient_Ours(benchmark::State& state) { locateClient(state, office().folder / "VTLData.DBF"); }
BENCHMARK(BM_LocateClient_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
void BM_LocateClientAfterUse_Ours(benchmark::State& state) { locateClient(state, office().usedSchedule()); }
BENCHMARK(BM_LocateClientAfterUse_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

// SQLite's LOCATE: the rows whose text holds the code, in row order.
void sqliteLocate(benchmark::State& state, sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM days WHERE instr(schedule, ?1) > 0", -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_bind_blob(st, 1, kClient, int(std::strlen(kClient)), SQLITE_STATIC);
    size_t hits = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++hits;
    sqlite3_reset(st);
    if (hits != size_t(kHits)) state.SkipWithError(("sqlite located: " + std::to_string(hits)).c_str());
  }
  sqlite3_finalize(st);
}
void BM_LocateClient_Sqlite(benchmark::State& state) { sqliteLocate(state, office().sqlite()); }
BENCHMARK(BM_LocateClient_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);
void BM_LocateClientAfterUse_Sqlite(benchmark::State& state) { sqliteLocate(state, office().usedSqlite()); }
BENCHMARK(BM_LocateClientAfterUse_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

// SQLite searching every text of the walk's days (from `from` on) for the code, hits latest first.
void sqliteScan(benchmark::State& state, const std::string& from, size_t expected, sqlite3* db = nullptr) {
  if (!db) db = office().sqlite();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT rowid, apptdate, acctid FROM days WHERE apptdate >= ?1 AND instr(schedule, ?2) > 0 "
                     "ORDER BY apptdate DESC, acctid DESC",
                     -1, &st, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, from.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, kClient, int(std::strlen(kClient)), SQLITE_STATIC);
    size_t hits = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      ++hits;
    }
    sqlite3_reset(st);
    if (hits != expected) state.SkipWithError(("sqlite hits: " + std::to_string(hits)).c_str());
  }
  sqlite3_finalize(st);
}

void BM_FindBoth_Sqlite(benchmark::State& state) { sqliteScan(state, "", kHits); }
BENCHMARK(BM_FindBoth_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FindBothAfterUse_Sqlite(benchmark::State& state) { sqliteScan(state, "", kHits, office().usedSqlite()); }
BENCHMARK(BM_FindBothAfterUse_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FindFutureFromMiddle_Sqlite(benchmark::State& state) {
  sqliteScan(state, vt::DTOS(kFirstDay + kDays / kPersons / 2), kHits / 2);
}
BENCHMARK(BM_FindFutureFromMiddle_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The find window's client list drawn, as at each paint: the 16 rows of 50,000 clients in name
// order from a row somewhere down the list, read as of one moment on the shared client table,
// against SQLite's first 16 rows of the name order from that row's name.
constexpr int kListRows = 16;
const char* const kSqlNameKey =
    "upper(substr(CASE WHEN trim(lastname)='' THEN '' ELSE rtrim(lastname)||', ' END||firstname||"
    "'                        ',1,24))";
struct ClientList {
  fs::path table = vt::bench::officeClientTable("vt-find-bench-clients", false);
  sqlite3* db = nullptr;
  std::vector<std::string> keys;  // the name key of each row
  ClientList() {
    const fs::path file = table.parent_path() / ("list-" + std::to_string(::getpid()) + ".sqlite");
    sqlite3_open(file.c_str(), &db);
    vt::bench::sqliteExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
    auto area = WorkArea::open(table, "Clients", {true, true});
    vt::bench::loadIntoSqlite(db, *area, "clients", {{"FirstName", "firstname"}, {"LastName", "lastname"}});
    vt::bench::sqliteExec(db, std::string("CREATE INDEX name ON clients(") + kSqlNameKey + ")");
    sqlite3_stmt* st = vt::bench::sqlitePrepare(db, std::string("SELECT ") + kSqlNameKey + " FROM clients ORDER BY 1");
    while (sqlite3_step(st) == SQLITE_ROW) keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  ~ClientList() {
    const std::string file = sqlite3_db_filename(db, "main");
    sqlite3_close(db);
    for (const char* end : {"", "-wal", "-shm"}) fs::remove(file + end);
  }
};
ClientList& clientList() {
  static ClientList list;
  return list;
}

void BM_ClientListDrawing_Ours(benchmark::State& state) {
  vt::ClientNameRows rows(clientList().table);
  std::mt19937 rng(5);
  for (auto _ : state) {
    const int first = 1 + int(rng() % uint32_t(rows.count() - kListRows));
    rows.newDrawing(kListRows);
    for (int row = first; row < first + kListRows; ++row) benchmark::DoNotOptimize(rows.displayName(row));
  }
}
BENCHMARK(BM_ClientListDrawing_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClientListDrawing_Sqlite(benchmark::State& state) {
  ClientList& list = clientList();
  sqlite3_stmt* st = vt::bench::sqlitePrepare(list.db, std::string("SELECT lastname, firstname FROM clients WHERE ") +
                                                           kSqlNameKey + " >= ? ORDER BY " + kSqlNameKey + " LIMIT 16");
  std::mt19937 rng(5);
  for (auto _ : state) {
    const int first = 1 + int(rng() % uint32_t(list.keys.size() - kListRows));
    const std::string& key = list.keys[size_t(first - 1)];
    sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_ClientListDrawing_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv,
                       {{"BM_FindBothAfterUse_Ours", "BM_FindBothAfterUse_Sqlite", 1.0},
                        {"BM_FindBothAfterUse_Ours", "BM_FindBoth_Ours", 2.0},
                        {"BM_LocateClientAfterUse_Ours", "BM_LocateClientAfterUse_Sqlite", 1.0},
                        {"BM_LocateClientAfterUse_Ours", "BM_LocateClient_Ours", 2.0}});
  officeSlot().reset();
  return 0;
}
