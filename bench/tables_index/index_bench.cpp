// Index work at office size, against SQLite doing the same work in the same process: building
// the five client tags over 50,000 clients and the two schedule tags over 100,000 day records,
// exact seeks, a typed name prefix followed by 20 skips (one by one, in one go, and as a list's
// refresh reads them, as of one moment), and an append that maintains every tag;
// beside them a batch of appends on the shared table held by its file lock, against the same
// batch on the table open exclusively (`BM_SharedBatchAppend_Floor`). The seeks, the typed prefix
// and a walk of 50,000 days in their index order are measured once more in the states a user
// meets them in: just after a save by this station (`AfterOwnSave`: a record saved through the
// same work area before each run, out of the time measured) and while another station saves a
// record every 10 ms (`BesideAnotherStation`: a child process), each beside SQLite after the same
// saves and bound to 1.2 times the same work with no save before it (and the seeks after this
// station's save to 1.2 times the same seeks after the same save into another table; beside them,
// the seeks after as many system calls as a save makes, touching no file: what the calls alone
// cost the read after them). A pack of the
// day table with nothing deleted, after a little use, its tags rebuilt, beside SQLite's VACUUM.
// After the runs the program prints our time divided by SQLite's for each pair; the runs are
// interleaved in random order, so each benchmark builds what it needs itself.
//
// Our tables are opened shared, as the program opens them (every index read takes the index lock
// and checks the change counter). SQLite is a file database in WAL mode with synchronous=NORMAL
// (a commit does not force data to disk, like our writes) and prepared statements, and each
// SQLite insert is its own transaction, as each of our appends is its own change.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/xstring.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "../support/other_station.h"
#include "../support/ratio_reporter.h"

using namespace vt;
using namespace vt::tables;

namespace {

constexpr int kClients = 50000;
constexpr int kDays = 100000;
const char* kNameKey = R"(Upper(PadR(IIf(Empty(LastName),"",Trim(LastName)+", ")+FirstName,24)))";
const char* kSqlNameKey =
    "upper(substr(CASE WHEN trim(lastname)='' THEN '' ELSE rtrim(lastname)||', ' END||firstname||"
    "'                        ',1,24))";

std::filesystem::path folder() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("vt_index_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

struct Client {
  std::string id, first, last, day, bus, cell;
};

std::vector<Client>& clients() {
  static std::vector<Client> all = [] {
    std::mt19937 rng(4711);
    const char* lasts[] = {"Smith", "Smithers", "Jones", "Brown", "Taylor", "Wilson", "Nguyen",
                           "O'Brien", "Miller", "Davis", "Garcia", "Martin", "Lee", "Walker", ""};
    const char* firsts[] = {"John", "Mary", "Ann", "Peter", "Linda", "James", "Susan", "Paul", "Kim"};
    std::vector<Client> v;
    for (int i = 0; i < kClients; ++i) {
      Client c;
      c.id = "C" + PadL(std::to_string(i + 1), 7, '0');
      c.last = std::string(lasts[rng() % 15]);
      if (!c.last.empty()) c.last += std::to_string(rng() % 700);
      c.first = std::string(firsts[rng() % 9]) + " " + std::string(1, char('A' + rng() % 26));
      auto phone = [&] { return "(555) " + std::to_string(1000000 + rng() % 8999999); };
      if (rng() % 3 != 0) c.day = phone();
      if (rng() % 3 == 0) c.bus = phone();
      if (rng() % 2 == 0) c.cell = phone();
      v.push_back(c);
    }
    return v;
  }();
  return all;
}

std::vector<FieldDef> clientFields() {
  return {{"ClientID", 'C', 8, 0},  {"FirstName", 'C', 30, 0}, {"LastName", 'C', 25, 0},
          {"DayPhone", 'C', 14, 0}, {"BusPhone", 'C', 14, 0},  {"Address1", 'C', 40, 0},
          {"Address2", 'C', 40, 0}, {"City", 'C', 40, 0},      {"State", 'C', 3, 0},
          {"ZipCode", 'C', 10, 0},  {"CellPhone", 'C', 14, 0}, {"Fax", 'C', 14, 0},
          {"PREFPHONE", 'C', 1, 0}, {"EMail", 'C', 61, 0},     {"DOB", 'D', 8, 0},
          {"SpouseFN", 'C', 41, 0}, {"SpouseLN", 'C', 41, 0},  {"SpouseDOB", 'D', 8, 0},
          {"Alert", 'L', 1, 0},     {"Comments", 'M', 4, 0},   {"UserData", 'M', 4, 0}};
}

void putClient(WorkArea& a, const Client& c) {
  a.put("ClientID", c.id);
  a.put("FirstName", c.first);
  a.put("LastName", c.last);
  a.put("DayPhone", c.day);
  a.put("BusPhone", c.bus);
  a.put("CellPhone", c.cell);
}

void buildClientTags(WorkArea& a) {
  indexOn(a, "ClientID", "ClientCode");
  indexOn(a, kNameKey, "Name");
  indexOn(a, "DayPhone", "Phone_1", "!Empty(DayPhone)");
  indexOn(a, "BusPhone", "Phone_2", "!Empty(BusPhone)");
  indexOn(a, "CellPhone", "Phone_3", "!Empty(CellPhone)");
}

// The client table without indexes (written once), copied for each build.
std::filesystem::path clientTable() {
  static std::filesystem::path path = [] {
    const auto p = folder() / "ClientsBase";
    WorkArea::create(p, clientFields());
    auto a = WorkArea::open(p, "Clients", {false, false});
    for (const Client& c : clients()) {
      a->appendBlank();
      putClient(*a, c);
    }
    return p;
  }();
  return path;
}

std::unique_ptr<WorkArea> copyClientTable(const std::string& name) {
  const auto base = clientTable();
  for (const char* ext : {".DBF", ".FPT"})
    std::filesystem::copy_file(base.string() + ext, (folder() / name).string() + ext,
                               std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove((folder() / name).string() + ".CDX");
  return WorkArea::open(folder() / name, "Clients", {false, false});
}

// The indexed client table, opened shared as the program opens it.
WorkArea& indexedClients() {
  static std::unique_ptr<WorkArea> area = [] {
    { auto a = copyClientTable("Clients"); buildClientTags(*a); }
    auto a = WorkArea::open(folder() / "Clients", "Clients", {true, false});
    openStructuralIndex(*a);
    a->setOrder("Name");
    return a;
  }();
  return *area;
}

// ---- SQLite ----

void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    sqlite3_free(err);
    std::abort();
  }
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

void bindText(sqlite3_stmt* st, int i, const std::string& s) {
  sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

const char* kSqlColumns =
    "clientid TEXT, firstname TEXT, lastname TEXT, dayphone TEXT, busphone TEXT, address1 TEXT,"
    "address2 TEXT, city TEXT, state TEXT, zipcode TEXT, cellphone TEXT, fax TEXT, prefphone TEXT,"
    "email TEXT, dob TEXT, spousefn TEXT, spouseln TEXT, spousedob TEXT, alert INTEGER,"
    "comments TEXT, userdata TEXT";

void sqlClientIndexes(sqlite3* db) {
  exec(db, "CREATE INDEX clientcode ON clients(clientid)");
  exec(db, std::string("CREATE INDEX name ON clients(") + kSqlNameKey + ")");
  exec(db, "CREATE INDEX phone_1 ON clients(dayphone) WHERE dayphone <> ''");
  exec(db, "CREATE INDEX phone_2 ON clients(busphone) WHERE busphone <> ''");
  exec(db, "CREATE INDEX phone_3 ON clients(cellphone) WHERE cellphone <> ''");
}

sqlite3* sqlClients(const std::string& name, bool indexed) {
  const auto path = folder() / name;
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
  exec(db, std::string("CREATE TABLE clients(") + kSqlColumns + ")");
  exec(db, "BEGIN");
  sqlite3_stmt* ins = prepare(db, "INSERT INTO clients(clientid, firstname, lastname, dayphone, busphone, cellphone) VALUES(?,?,?,?,?,?)");
  for (const Client& c : clients()) {
    bindText(ins, 1, c.id); bindText(ins, 2, c.first); bindText(ins, 3, c.last);
    bindText(ins, 4, c.day); bindText(ins, 5, c.bus); bindText(ins, 6, c.cell);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  exec(db, "COMMIT");
  if (indexed) sqlClientIndexes(db);
  return db;
}

sqlite3* indexedSql() {
  static sqlite3* db = sqlClients("clients.sqlite", true);
  return db;
}

std::string nameKeyOf(const Client& c) {
  std::string k = c.last.empty() ? c.first : c.last + ", " + c.first;
  return Upper(PadR(k, 24));
}

// ---- building ----

void BM_BuildClientTags_Ours(benchmark::State& state) {
  clientTable();
  for (auto _ : state) {
    state.PauseTiming();
    auto a = copyClientTable("Build");
    state.ResumeTiming();
    buildClientTags(*a);
  }
}
BENCHMARK(BM_BuildClientTags_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildClientTags_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = sqlClients("build.sqlite", false);
    state.ResumeTiming();
    sqlClientIndexes(db);
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildClientTags_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- seeks ----

// What a read meets: no save before it, a save by this station just before it (through the same
// work area, out of the time measured), or another station saving a record every 10 ms. The floor
// of a read after this station's save is the read after the same save made into another table: as
// much work done, and as many of the processor's caches taken, before the read, the table read not
// changed.
enum class Beside { Nothing, OwnSave, SaveElsewhere, CallsOnly, AnotherStation };
constexpr std::chrono::milliseconds kOtherStationSaves{10};

// A run after this station's save: the save is made first, and the run's time is the read's alone,
// taken by the clock around it (rows registered with manual time), as a pause of the benchmark's
// timer costs more than a seek and is counted in part. Nothing for the other states.
class SavedBefore {
 public:
  template <class Save>
  SavedBefore(benchmark::State& state, Beside beside, Save save)
      : state_(state),
        on_(beside == Beside::OwnSave || beside == Beside::SaveElsewhere || beside == Beside::CallsOnly) {
    if (!on_) return;
    save();
    start_ = std::chrono::steady_clock::now();
  }
  ~SavedBefore() {
    if (on_) state_.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
  }
  SavedBefore(const SavedBefore&) = delete;
  SavedBefore& operator=(const SavedBefore&) = delete;

 private:
  benchmark::State& state_;
  bool on_;
  std::chrono::steady_clock::time_point start_;
};

// A client's fax number saved under the record's lock, as the client editor saves a change.
void saveClient(WorkArea& a, std::mt19937& rng) {
  a.goTo(1 + rng() % kClients);
  if (!a.rlock()) std::abort();
  a.put("Fax", Value(std::to_string(5550000 + rng() % 10000)));
  a.unlock();
}

void saveClientSql(sqlite3* db, std::mt19937& rng) {
  sqlite3_stmt* st = prepare(db, "UPDATE clients SET fax=? WHERE rowid=?");
  bindText(st, 1, std::to_string(5550000 + rng() % 10000));
  sqlite3_bind_int(st, 2, int(1 + rng() % kClients));
  if (sqlite3_step(st) != SQLITE_DONE) std::abort();
  sqlite3_finalize(st);
}

// A save of one record: through a work area, and its SQLite twin.
using Save = void (*)(WorkArea&, std::mt19937&);
using SaveSql = void (*)(sqlite3*, std::mt19937&);

// Another station saving records of `table` (SQLite's `database` for the twin) beside the run,
// every kOtherStationSaves; nothing for the other states. The station is a process of its own
// (see openStation for what it opens).
std::unique_ptr<vt::bench::OtherStation> stationSaving(Beside beside, bool sql, const char* table, const char* database) {
  if (beside != Beside::AnotherStation) return nullptr;
  return std::make_unique<vt::bench::OtherStation>(
      std::vector<std::string>{folder().string(), sql ? database : table}, kOtherStationSaves);
}

// In the other station: the save of the table or database the job names, in the folder it names.
std::function<void()> openStation(const std::vector<std::string>& job, Save save, SaveSql saveSql) {
  const std::filesystem::path dir = job.at(0);
  const std::string& name = job.at(1);
  auto rng = std::make_shared<std::mt19937>(99);
  if (name.ends_with(".sqlite")) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / name).c_str(), &db);
    sqlite3_busy_timeout(db, 1000);
    return [db, rng, saveSql] { saveSql(db, *rng); };
  }
  std::shared_ptr<WorkArea> w = WorkArea::open(dir / name, "Other", {true, false});
  openStructuralIndex(*w);
  return [w, rng, save] { save(*w, *rng); };
}

std::unique_ptr<vt::bench::OtherStation> stationSavingClients(Beside beside, bool sql) {
  return stationSaving(beside, sql, "Clients", "clients.sqlite");
}

// A copy of the indexed client table, opened shared beside it: where the floors save.
WorkArea& clientsElsewhere() {
  static std::unique_ptr<WorkArea> area = [] {
    indexedClients();
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      std::filesystem::copy_file((folder() / "Clients").string() + ext, (folder() / "Elsewhere").string() + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    auto a = WorkArea::open(folder() / "Elsewhere", "Elsewhere", {true, false});
    openStructuralIndex(*a);
    return a;
  }();
  return *area;
}

// This station's save before a read of `read`: into it, or into the copy for a floor, or only as
// many system calls as the save makes (a client's save: its record lock, a look at the journal,
// the write mark, the stamp, the write, the mark let go, the marks asked, the lock let go), none
// of them touching a file.
void saveBefore(WorkArea& read, Beside beside, std::mt19937& saves) {
  constexpr int kCallsOfASave = 8;
  if (beside == Beside::CallsOnly) {
    for (int i = 0; i < kCallsOfASave; ++i) benchmark::DoNotOptimize(::syscall(SYS_getppid));
    return;
  }
  saveClient(beside == Beside::SaveElsewhere ? clientsElsewhere() : read, saves);
}

void exactSeek(benchmark::State& state, Beside beside) {
  WorkArea& a = indexedClients();
  const auto other = stationSavingClients(beside, false);
  std::mt19937 rng(1), saves(11);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveBefore(a, beside, saves); });
    const Client& c = clients()[rng() % kClients];
    if (!a.seek(Value(nameKeyOf(c)))) state.SkipWithError("not found");
    benchmark::DoNotOptimize(a.get("ClientID"));
  }
}
void BM_ExactSeek_Ours(benchmark::State& state) { exactSeek(state, Beside::Nothing); }
BENCHMARK(BM_ExactSeek_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekAfterOwnSave_Ours(benchmark::State& state) { exactSeek(state, Beside::OwnSave); }
BENCHMARK(BM_ExactSeekAfterOwnSave_Ours)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekAfterOwnSave_Floor(benchmark::State& state) { exactSeek(state, Beside::SaveElsewhere); }
BENCHMARK(BM_ExactSeekAfterOwnSave_Floor)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekAfterCalls_Floor(benchmark::State& state) { exactSeek(state, Beside::CallsOnly); }
BENCHMARK(BM_ExactSeekAfterCalls_Floor)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekBesideAnotherStation_Ours(benchmark::State& state) { exactSeek(state, Beside::AnotherStation); }
BENCHMARK(BM_ExactSeekBesideAnotherStation_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void exactSeekSqlite(benchmark::State& state, Beside beside) {
  sqlite3* db = indexedSql();
  const auto other = stationSavingClients(beside, true);
  sqlite3_stmt* st = prepare(db, std::string("SELECT clientid FROM clients WHERE ") + kSqlNameKey +
                                     " = ? LIMIT 1");
  std::mt19937 rng(1), saves(11);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveClientSql(db, saves); });
    const Client& c = clients()[rng() % kClients];
    bindText(st, 1, nameKeyOf(c));
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("not found");
    benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
void BM_ExactSeek_Sqlite(benchmark::State& state) { exactSeekSqlite(state, Beside::Nothing); }
BENCHMARK(BM_ExactSeek_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekAfterOwnSave_Sqlite(benchmark::State& state) { exactSeekSqlite(state, Beside::OwnSave); }
BENCHMARK(BM_ExactSeekAfterOwnSave_Sqlite)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_ExactSeekBesideAnotherStation_Sqlite(benchmark::State& state) { exactSeekSqlite(state, Beside::AnotherStation); }
BENCHMARK(BM_ExactSeekBesideAnotherStation_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);

// A list of names from a typed prefix: a seek, then the name and a skip twenty times, each skip on
// its own, as the appointment editor's client field steps through the names (no walk scope), on
// the shared table. The same in one go, as a walk scope makes it (a report, an export), and as a
// list's refresh makes it, as of one moment (a look at the files before and after the rows).
enum class Steps { OneByOne, InOneGo, AsOneMoment };
void prefixSeekSkip20(benchmark::State& state, Steps steps, Beside beside = Beside::Nothing) {
  WorkArea& a = indexedClients();
  const auto other = stationSavingClients(beside, false);
  std::mt19937 rng(2), saves(12);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveBefore(a, beside, saves); });
    const Client& c = clients()[rng() % kClients];
    const auto list = [&] {
      a.seek(Value(nameKeyOf(c).substr(0, 6)), true);
      for (int i = 0; i < 20 && !a.eof(); ++i) {
        benchmark::DoNotOptimize(a.get("ClientID"));
        a.skip();
      }
    };
    if (steps == Steps::AsOneMoment) {
      a.readAsOneMoment(list);
      continue;
    }
    std::optional<WorkArea::WalkScope> scope;
    if (steps == Steps::InOneGo) scope.emplace(a);
    list();
  }
}
void BM_PrefixSeekSkip20_Ours(benchmark::State& state) { prefixSeekSkip20(state, Steps::OneByOne); }
BENCHMARK(BM_PrefixSeekSkip20_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20InOneGo_Ours(benchmark::State& state) { prefixSeekSkip20(state, Steps::InOneGo); }
BENCHMARK(BM_PrefixSeekSkip20InOneGo_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AsOneMoment_Ours(benchmark::State& state) { prefixSeekSkip20(state, Steps::AsOneMoment); }
BENCHMARK(BM_PrefixSeekSkip20AsOneMoment_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AfterOwnSave_Ours(benchmark::State& state) { prefixSeekSkip20(state, Steps::OneByOne, Beside::OwnSave); }
BENCHMARK(BM_PrefixSeekSkip20AfterOwnSave_Ours)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AfterOwnSave_Floor(benchmark::State& state) {
  prefixSeekSkip20(state, Steps::OneByOne, Beside::SaveElsewhere);
}
BENCHMARK(BM_PrefixSeekSkip20AfterOwnSave_Floor)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AfterCalls_Floor(benchmark::State& state) {
  prefixSeekSkip20(state, Steps::OneByOne, Beside::CallsOnly);
}
BENCHMARK(BM_PrefixSeekSkip20AfterCalls_Floor)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20BesideAnotherStation_Ours(benchmark::State& state) {
  prefixSeekSkip20(state, Steps::OneByOne, Beside::AnotherStation);
}
BENCHMARK(BM_PrefixSeekSkip20BesideAnotherStation_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void prefixSeekSkip20Sqlite(benchmark::State& state, Beside beside = Beside::Nothing) {
  sqlite3* db = indexedSql();
  const auto other = stationSavingClients(beside, true);
  sqlite3_stmt* st = prepare(db, std::string("SELECT clientid FROM clients WHERE ") + kSqlNameKey +
                                     " >= ? ORDER BY " + kSqlNameKey + " LIMIT 20");
  std::mt19937 rng(2), saves(12);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveClientSql(db, saves); });
    const Client& c = clients()[rng() % kClients];
    bindText(st, 1, nameKeyOf(c).substr(0, 6));
    while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
void BM_PrefixSeekSkip20_Sqlite(benchmark::State& state) { prefixSeekSkip20Sqlite(state); }
BENCHMARK(BM_PrefixSeekSkip20_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20InOneGo_Sqlite(benchmark::State& state) { prefixSeekSkip20Sqlite(state); }
BENCHMARK(BM_PrefixSeekSkip20InOneGo_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AsOneMoment_Sqlite(benchmark::State& state) { prefixSeekSkip20Sqlite(state); }
BENCHMARK(BM_PrefixSeekSkip20AsOneMoment_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20AfterOwnSave_Sqlite(benchmark::State& state) { prefixSeekSkip20Sqlite(state, Beside::OwnSave); }
BENCHMARK(BM_PrefixSeekSkip20AfterOwnSave_Sqlite)->UseManualTime()->Iterations(20000)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_PrefixSeekSkip20BesideAnotherStation_Sqlite(benchmark::State& state) {
  prefixSeekSkip20Sqlite(state, Beside::AnotherStation);
}
BENCHMARK(BM_PrefixSeekSkip20BesideAnotherStation_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- appends ----

void BM_AppendClient_Ours(benchmark::State& state) {
  WorkArea& a = indexedClients();
  std::mt19937 rng(3);
  for (auto _ : state) {
    Client c = clients()[rng() % kClients];
    c.id = "N" + std::to_string(rng());
    {
      // As the client store saves a new client: its values written with the record, at once.
      const WorkArea::PutScope oneWrite(a);
      a.appendBlank();
      putClient(a, c);
    }
    a.unlock();
  }
}
BENCHMARK(BM_AppendClient_Ours)->Iterations(3000);

void BM_AppendClient_Sqlite(benchmark::State& state) {
  sqlite3* db = indexedSql();
  sqlite3_stmt* ins = prepare(db, "INSERT INTO clients(clientid, firstname, lastname, dayphone, busphone, cellphone) VALUES(?,?,?,?,?,?)");
  std::mt19937 rng(3);
  for (auto _ : state) {
    Client c = clients()[rng() % kClients];
    c.id = "N" + std::to_string(rng());
    bindText(ins, 1, c.id); bindText(ins, 2, c.first); bindText(ins, 3, c.last);
    bindText(ins, 4, c.day); bindText(ins, 5, c.bus); bindText(ins, 6, c.cell);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
}
BENCHMARK(BM_AppendClient_Sqlite)->Iterations(3000);

// A run of appends in one batch, as an import makes it: on the indexed table shared with its
// file lock held (written in slices that other stations can read between) beside the floor, the
// same batch on the table open exclusively. Each run starts from a fresh copy of the table.
void batchAppend(benchmark::State& state, bool shared) {
  indexedClients();
  std::mt19937 rng(5);
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      std::filesystem::copy_file((folder() / "Clients").string() + ext, (folder() / "BatchClients").string() + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    auto a = WorkArea::open(folder() / "BatchClients", "Clients", {shared, false});
    openStructuralIndex(*a);
    if (shared && !a->flock()) state.SkipWithError("no file lock");
    state.ResumeTiming();
    {
      WorkArea::Batch batch(*a);
      for (int i = 0; i < 5000; ++i) {
        Client c = clients()[rng() % kClients];
        c.id = "B" + std::to_string(rng());
        const WorkArea::PutScope once(*a);
        a->appendBlank();
        putClient(*a, c);
      }
      batch.finish();
    }
    a->unlock();
  }
}
void BM_SharedBatchAppend_Ours(benchmark::State& state) { batchAppend(state, true); }
void BM_SharedBatchAppend_Floor(benchmark::State& state) { batchAppend(state, false); }
BENCHMARK(BM_SharedBatchAppend_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_SharedBatchAppend_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// ---- day records ----

std::string person(int i) { return PadR("P" + std::to_string(i % 40), 8, '0'); }
std::string day(int i) { return DTOS(Date::fromYmd(2020, 1, 1).addDays(i / 40)); }

std::filesystem::path dayTable() {
  static std::filesystem::path path = [] {
    const auto p = folder() / "VTLData";
    WorkArea::create(p, {{"AcctID", 'C', 8, 0}, {"ApptDate", 'C', 8, 0}, {"Schedule", 'M', 4, 0}});
    auto a = WorkArea::open(p, "Schedule", {false, false});
    for (int i = 0; i < kDays; ++i) {
      a->appendBlank();
      a->put("AcctID", person(i));
      a->put("ApptDate", day(i));
    }
    return p;
  }();
  return path;
}

void BM_BuildDayTags_Ours(benchmark::State& state) {
  dayTable();
  for (auto _ : state) {
    state.PauseTiming();
    // A copy of its own: the seeks keep the day table open while the runs interleave.
    for (const char* ext : {".DBF", ".FPT"})
      std::filesystem::copy_file(dayTable().string() + ext, (folder() / "DaysBuild").string() + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(folder() / "DaysBuild.CDX");
    auto a = WorkArea::open(folder() / "DaysBuild", "Schedule", {false, false});
    state.ResumeTiming();
    indexOn(*a, "AcctID+ApptDate", "ByAcct");
    indexOn(*a, "ApptDate+AcctID", "ByDate");
  }
}
BENCHMARK(BM_BuildDayTags_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

sqlite3* sqlDays(const std::string& name, bool indexed) {
  const auto path = folder() / name;
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
  exec(db, "CREATE TABLE vtldata(acctid TEXT, apptdate TEXT, schedule TEXT)");
  exec(db, "BEGIN");
  sqlite3_stmt* ins = prepare(db, "INSERT INTO vtldata(acctid, apptdate) VALUES(?,?)");
  for (int i = 0; i < kDays; ++i) {
    bindText(ins, 1, person(i));
    bindText(ins, 2, day(i));
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  exec(db, "COMMIT");
  if (indexed) {
    exec(db, "CREATE INDEX byacct ON vtldata(acctid||apptdate)");
    exec(db, "CREATE INDEX bydate ON vtldata(apptdate||acctid)");
  }
  return db;
}

void BM_BuildDayTags_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = sqlDays("daysbuild.sqlite", false);
    state.ResumeTiming();
    exec(db, "CREATE INDEX byacct ON vtldata(acctid||apptdate)");
    exec(db, "CREATE INDEX bydate ON vtldata(apptdate||acctid)");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildDayTags_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The day table indexed and opened shared, as the program holds its schedule.
WorkArea& dayArea() {
  static std::unique_ptr<WorkArea> a = [] {
    dayTable();
    if (!std::filesystem::exists(folder() / "VTLData.CDX")) {
      auto x = WorkArea::open(folder() / "VTLData", "Schedule", {false, false});
      indexOn(*x, "AcctID+ApptDate", "ByAcct");
      indexOn(*x, "ApptDate+AcctID", "ByDate");
    }
    auto w = WorkArea::open(folder() / "VTLData", "Schedule", {true, false});
    openStructuralIndex(*w);
    w->setOrder("ByAcct");
    return w;
  }();
  return *a;
}

sqlite3* daysSql() {
  static sqlite3* db = sqlDays("days.sqlite", true);
  return db;
}

void BM_DaySeek_Ours(benchmark::State& state) {
  WorkArea* a = &dayArea();
  std::mt19937 rng(5);
  for (auto _ : state) {
    const int i = static_cast<int>(rng() % kDays);
    if (!a->seek(Value(person(i) + day(i)))) state.SkipWithError("not found");
    benchmark::DoNotOptimize(a->recNo());
  }
}
BENCHMARK(BM_DaySeek_Ours)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DaySeek_Sqlite(benchmark::State& state) {
  sqlite3* db = daysSql();
  sqlite3_stmt* st = prepare(db, "SELECT rowid FROM vtldata WHERE acctid||apptdate = ? LIMIT 1");
  std::mt19937 rng(5);
  for (auto _ : state) {
    const int i = static_cast<int>(rng() % kDays);
    bindText(st, 1, person(i) + day(i));
    if (sqlite3_step(st) != SQLITE_ROW) state.SkipWithError("not found");
    benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}
BENCHMARK(BM_DaySeek_Sqlite)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- pack ----

// The day table with a text for every day and its two tags, after a little use: a tenth of the
// days' texts saved again by a station, in a shuffled order (the memo file mostly in use, its memos
// out of record order). Made once; each pack works on a copy.
std::filesystem::path usedDaysWithTexts() {
  static std::filesystem::path path = [] {
    const auto p = folder() / "PackDays";
    for (const char* ext : {".DBF", ".FPT"})
      std::filesystem::copy_file(dayTable().string() + ext, p.string() + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    std::vector<uint32_t> order(kDays);
    {
      auto a = WorkArea::open(p, "Schedule", {false, false});
      const int text = a->fieldIndex("Schedule");
      for (uint32_t r = 1; r <= uint32_t(kDays); ++r) {
        a->goTo(r);
        a->put(text, Value(PadR("day " + std::to_string(r), 600, '.')));
        order[r - 1] = r;
      }
      indexOn(*a, "AcctID+ApptDate", "ByAcct");
      indexOn(*a, "ApptDate+AcctID", "ByDate");
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(17));
    auto a = WorkArea::open(p, "Schedule", {true, false});
    openStructuralIndex(*a);
    for (size_t k = 0; k < order.size() / 10; ++k) {
      a->goTo(order[k]);
      if (!a->rlock()) std::abort();
      a->put("Schedule", Value(PadR("day " + std::to_string(order[k]) + " saved again", 600, '.')));
      a->unlock();
    }
    return p;
  }();
  return path;
}

void BM_PackDays_Ours(benchmark::State& state) {
  const auto used = usedDaysWithTexts();
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      std::filesystem::copy_file(used.string() + ext, (folder() / "Packed").string() + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    {
      auto a = WorkArea::open(folder() / "Packed", "Schedule", {false, false});
      if (!openStructuralIndex(*a)) state.SkipWithError("no index");
      state.ResumeTiming();
      a->pack();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackDays_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// SQLite's VACUUM of the same days after the same saves: the file written anew, its indexes with it.
void BM_PackDays_Sqlite(benchmark::State& state) {
  static const std::filesystem::path used = [] {
    sqlite3* db = sqlDays("packdays.sqlite", true);
    exec(db, "BEGIN");
    sqlite3_stmt* st = prepare(db, "UPDATE vtldata SET schedule=? WHERE rowid=?");
    for (int r = 1; r <= kDays; ++r) {
      bindText(st, 1, PadR("day " + std::to_string(r), 600, '.'));
      sqlite3_bind_int(st, 2, r);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    std::vector<int> order(kDays);
    for (int r = 1; r <= kDays; ++r) order[size_t(r - 1)] = r;
    std::shuffle(order.begin(), order.end(), std::mt19937(17));
    for (size_t k = 0; k < order.size() / 10; ++k) {
      bindText(st, 1, PadR("day " + std::to_string(order[k]) + " saved again", 600, '.'));
      sqlite3_bind_int(st, 2, order[k]);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    return folder() / "packdays.sqlite";
  }();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(used, folder() / "packed.sqlite", std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open((folder() / "packed.sqlite").c_str(), &db);
    state.ResumeTiming();
    exec(db, "VACUUM");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackDays_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- a walk of days beside saves ----

// A day's text saved under the day record's lock, as a change of the day writes it.
void saveDay(WorkArea& a, std::mt19937& rng) {
  a.goTo(1 + rng() % kDays);
  if (!a.rlock()) std::abort();
  a.put("Schedule", Value("saved " + std::to_string(rng())));
  a.unlock();
}

void saveDaySql(sqlite3* db, std::mt19937& rng) {
  sqlite3_stmt* st = prepare(db, "UPDATE vtldata SET schedule=? WHERE rowid=?");
  bindText(st, 1, "saved " + std::to_string(rng()));
  sqlite3_bind_int(st, 2, int(1 + rng() % kDays));
  if (sqlite3_step(st) != SQLITE_DONE) std::abort();
  sqlite3_finalize(st);
}

std::unique_ptr<vt::bench::OtherStation> stationSavingDays(Beside beside, bool sql) {
  return stationSaving(beside, sql, "VTLData", "days.sqlite");
}

// 50,000 days in the order of person and date, step by step, each day's person read.
constexpr int kWalked = kDays / 2;

void dayWalk(benchmark::State& state, Beside beside) {
  WorkArea& a = dayArea();
  const auto other = stationSavingDays(beside, false);
  std::mt19937 saves(13);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveDay(a, saves); });
    int n = 0;
    for (a.goTop(); n < kWalked && !a.eof(); a.skip(), ++n) benchmark::DoNotOptimize(a.get("AcctID"));
    if (n != kWalked) state.SkipWithError("walk ended early");
  }
}
void BM_DayWalk_Ours(benchmark::State& state) { dayWalk(state, Beside::Nothing); }
BENCHMARK(BM_DayWalk_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DayWalkAfterOwnSave_Ours(benchmark::State& state) { dayWalk(state, Beside::OwnSave); }
BENCHMARK(BM_DayWalkAfterOwnSave_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DayWalkBesideAnotherStation_Ours(benchmark::State& state) { dayWalk(state, Beside::AnotherStation); }
BENCHMARK(BM_DayWalkBesideAnotherStation_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void dayWalkSqlite(benchmark::State& state, Beside beside) {
  sqlite3* db = daysSql();
  const auto other = stationSavingDays(beside, true);
  sqlite3_stmt* st = prepare(db, "SELECT acctid FROM vtldata ORDER BY acctid||apptdate LIMIT " + std::to_string(kWalked));
  std::mt19937 saves(13);
  for (auto _ : state) {
    const SavedBefore read(state, beside, [&] { saveDaySql(db, saves); });
    int n = 0;
    for (; sqlite3_step(st) == SQLITE_ROW; ++n) benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
    sqlite3_reset(st);
    if (n != kWalked) state.SkipWithError("walk ended early");
  }
  sqlite3_finalize(st);
}
void BM_DayWalk_Sqlite(benchmark::State& state) { dayWalkSqlite(state, Beside::Nothing); }
BENCHMARK(BM_DayWalk_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DayWalkAfterOwnSave_Sqlite(benchmark::State& state) { dayWalkSqlite(state, Beside::OwnSave); }
BENCHMARK(BM_DayWalkAfterOwnSave_Sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
void BM_DayWalkBesideAnotherStation_Sqlite(benchmark::State& state) { dayWalkSqlite(state, Beside::AnotherStation); }
BENCHMARK(BM_DayWalkBesideAnotherStation_Sqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runOtherStationIfAsked(argc, argv, [](const std::vector<std::string>& job) {
    const bool days = job.at(1) == "VTLData" || job.at(1) == "days.sqlite";
    return days ? openStation(job, saveDay, saveDaySql) : openStation(job, saveClient, saveClientSql);
  });
  // The list a user types a prefix into, step by step as the program takes it: at most a fifth of
  // SQLite's time on a local disk.
  // Reads just after a save, this station's or another's, at most 1.2 times the same reads with no
  // save before them.
  std::vector<vt::bench::RatioBound> bounds = {{"BM_PrefixSeekSkip20_Ours", "BM_PrefixSeekSkip20_Sqlite", 0.2}};
  // Where the save costs the read the processor's caches it took (the seeks), 1.2 times the same
  // read after the same save into another table.
  for (const char* work : {"ExactSeek", "PrefixSeekSkip20", "DayWalk"})
    for (const char* state : {"AfterOwnSave", "BesideAnotherStation"})
      bounds.push_back({std::string("BM_") + work + state + "_Ours", std::string("BM_") + work + "_Ours", 1.2});
  for (const char* work : {"ExactSeek", "PrefixSeekSkip20"})
    bounds.push_back({std::string("BM_") + work + "AfterOwnSave_Ours", std::string("BM_") + work + "AfterOwnSave_Floor", 1.2});
  vt::bench::runPaired(argc, argv, bounds);
  std::error_code ec;
  std::filesystem::remove_all(folder(), ec);
  return 0;
}
