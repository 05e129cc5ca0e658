// What grows with an office's data in this library: the client name every loaded appointment
// asks for (a seek on the client-code tag of a 50,000-client table), the opening of the tables at a
// start, and the index rebuild that the first station to find an index file missing runs (50,000
// clients, 100,000 day records), the schedule's also after every day was saved again in a shuffled
// order, bound to 1.3 times the same after every day was saved again in record order.
// SQLite does the same work on the same rows in the same process as the reference: a file
// database in WAL mode, prepared statements. Run interleaved; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "data/lookups.h"
#include "platform/tables/work_area.h"
#include "../support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kClients = 50000;
constexpr int kDays = 100000;

std::string clientCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%07d", (i * 7919) % 10000000);
  return code;
}

std::string lastName(int i) { return "Lastname" + std::to_string(i % 9973); }
std::string firstName(int i) { return "First" + std::to_string(i % 313); }

std::string dayText();

// A data folder with the office's tables filled, made once for the whole run.
struct Office {
  fs::path folder;
  Office() {
    folder = fs::temp_directory_path() / ("vt-data-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    vt::runState().cDataPathName = folder.string();
    vt::Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    vt::installSettings(s);
    vt::CREATECLIENTFILE();
    vt::CREATESCHEDULEFILE();
    {
      auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
        clients->appendBlank();
        clients->put("ClientID", Value(clientCode(i)));
        clients->put("FirstName", Value(firstName(i)));
        clients->put("LastName", Value(lastName(i)));
        clients->put("DayPhone", Value(i % 3 ? std::to_string(5550000000LL + i) : std::string()));
      }
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        days->appendBlank();
        days->put("AcctID", Value("PERSON" + std::to_string(10 + i % 12)));
        days->put("ApptDate", Value(std::to_string(20000000 + (i / 12) * 3 + 101)));
        days->put("Schedule", Value(dayText()));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
  }
  ~Office() { fs::remove_all(folder); }
};

Office& office() {
  static Office o;
  return o;
}

std::string dayText() { return "\xE7 1234.50\xAE\x9C" "1\xAE" + std::string(200, 'x'); }

// The same rows in SQLite, as a file database in WAL mode (synchronous=NORMAL, its usual pairing)
// written and read through prepared statements.
struct Reference {
  sqlite3* db = nullptr;
  fs::path path;
  Reference() {
    path = office().folder / "reference.sqlite";
    fs::remove(path);
    fs::remove(path.string() + "-wal");
    fs::remove(path.string() + "-shm");
    sqlite3_open(path.c_str(), &db);
    exec("pragma journal_mode=wal; pragma synchronous=normal;");
    exec("create table clients(id text, first text, last text, phone text);"
         "create table days(acctid text, apptdate text, schedule text)");
    exec("begin");
    sqlite3_stmt* ins = prepare("insert into clients values(?,?,?,?)");
    for (int i = 0; i < kClients; ++i) {
      const std::string id = clientCode(i), f = firstName(i), l = lastName(i);
      sqlite3_bind_text(ins, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, f.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, l.c_str(), -1, SQLITE_TRANSIENT);
      const std::string phone = i % 3 ? std::to_string(5550000000LL + i) : std::string();
      sqlite3_bind_text(ins, 4, phone.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    ins = prepare("insert into days values(?,?,?)");
    const std::string text = dayText();
    for (int i = 0; i < kDays; ++i) {
      const std::string acct = "PERSON" + std::to_string(10 + i % 12);
      const std::string date = std::to_string(20000000 + (i / 12) * 3 + 101);
      sqlite3_bind_text(ins, 1, acct.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 3, text.c_str(), int(text.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec("commit");
  }
  ~Reference() {
    sqlite3_close(db);
    fs::remove(path);
  }
  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", err);
      std::abort();
    }
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
    return st;
  }
};

std::vector<std::string> randomKeys() {
  std::mt19937 rng(42);
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(clientCode(static_cast<int>(rng() % kClients)));
  return keys;
}

void BM_ClientName_Ours(benchmark::State& state) {
  office();
  vt::resetDataFilesState();
  vt::OPENSYSTEMDATAFILES(true);
  WorkArea& clients = vt::dataTables().select("Clients");
  const auto keys = randomKeys();
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(vt::CLIENTLASTNAMEFIRST(clients, keys[n++ % keys.size()]));
  state.SetItemsProcessed(state.iterations());
  vt::dataTables().closeAll();
}
BENCHMARK(BM_ClientName_Ours);

// The opening of the office's tables at a station's start (after the first): both tables opened
// shared, their indexes attached and checked against them (each order's first and last entries,
// and the count of its entries against the table's records).
// Cold: the tables' files out of the page cache first, as at a station's first start of the day.
void openOffice(benchmark::State& state, bool cold) {
  office();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      for (const char* name : {"Clients.DBF", "Clients.FPT", "Clients.CDX", "VTLData.DBF", "VTLData.FPT", "VTLData.CDX"})
        if (const int fd = ::open((office().folder / name).c_str(), O_RDONLY); fd >= 0) {
          ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
          ::close(fd);
        }
      state.ResumeTiming();
    }
    vt::resetDataFilesState();
    if (!vt::OPENSYSTEMDATAFILES()) state.SkipWithError("the office did not open");
    state.PauseTiming();
    vt::dataTables().closeAll();
    state.ResumeTiming();
  }
}
void BM_OpenOffice_Ours(benchmark::State& state) { openOffice(state, false); }
BENCHMARK(BM_OpenOffice_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
void BM_OpenOfficeCold_Ours(benchmark::State& state) { openOffice(state, true); }
BENCHMARK(BM_OpenOfficeCold_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ClientName_Sqlite(benchmark::State& state) {
  Reference ref;
  ref.exec("create index byid on clients(id)");
  sqlite3_stmt* q = ref.prepare("select last, first from clients where id = ?");
  const auto keys = randomKeys();
  size_t n = 0;
  for (auto _ : state) {
    const std::string& k = keys[n++ % keys.size()];
    sqlite3_bind_text(q, 1, k.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) {
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      name += ", ";
      name += reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
      benchmark::DoNotOptimize(name);
    }
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientName_Sqlite);

void BM_ClientIndex50k_Ours(benchmark::State& state) {
  office();
  for (auto _ : state) vt::CREATECLIENTINDEX();
}
BENCHMARK(BM_ClientIndex50k_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClientIndex50k_Sqlite(benchmark::State& state) {
  Reference ref;
  for (auto _ : state) {
    ref.exec("create index a on clients(id); create index b on clients(upper(last||', '||first));"
             "create index c on clients(phone) where phone <> '';");
    state.PauseTiming();
    ref.exec("drop index a; drop index b; drop index c;");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ClientIndex50k_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the schedule rebuild does in SQLite terms: incomplete days removed, then the two indexes.
void BM_ScheduleIndex100k_Sqlite(benchmark::State& state) {
  Reference ref;
  sqlite3_stmt* purge = ref.prepare("delete from days where acctid = '' or apptdate = '' or schedule = ''");
  for (auto _ : state) {
    sqlite3_step(purge);
    sqlite3_reset(purge);
    ref.exec("create index byacct on days(acctid||apptdate); create index bydate on days(apptdate||acctid);");
    state.PauseTiming();
    ref.exec("drop index byacct; drop index bydate;");
    state.ResumeTiming();
  }
  sqlite3_finalize(purge);
}
BENCHMARK(BM_ScheduleIndex100k_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScheduleIndex100k_Ours(benchmark::State& state) {
  office();
  for (auto _ : state) vt::CREATESCHEDULEINDEX();
}
BENCHMARK(BM_ScheduleIndex100k_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rebuild after months of use: every day's text saved once more by a station, in a
// shuffled order, each save going to new blocks at the end of the memo file (which is then half
// old blocks, so the rebuild's pack writes it anew), beside its twin: every day saved once more in
// record order, the same work on memos that lie in record order. Each rebuild works on a fresh copy
// of the schedule.
struct UsedSchedule {
  fs::path saved;   // the schedule as saved, copied before each rebuild
  fs::path folder;  // where the rebuild runs
  explicit UsedSchedule(bool shuffled) {
    const std::string name = shuffled ? "shuffled" : "in-order";
    saved = office().folder / ("saved-" + name);
    folder = office().folder / ("rebuilt-" + name);
    fs::create_directories(saved);
    fs::create_directories(folder);
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      fs::copy_file(office().folder / (std::string("VTLData") + ext), saved / (std::string("VTLData") + ext));
    std::vector<uint32_t> order(kDays);
    for (uint32_t r = 1; r <= uint32_t(kDays); ++r) order[r - 1] = r;
    if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(23));
    auto days = WorkArea::open(saved / "VTLData.DBF", "Schedule", {true, false});
    const int text = days->fieldIndex("Schedule");
    for (const uint32_t r : order) {
      days->goTo(r);
      if (!days->rlock()) std::abort();
      days->put(text, Value(dayText() + " saved again"));
      days->unlock();
    }
  }
};

void scheduleIndexAfterUse(benchmark::State& state, bool shuffled) {
  static UsedSchedule inOrder(false), anyOrder(true);
  const UsedSchedule& used = shuffled ? anyOrder : inOrder;
  for (auto _ : state) {
    state.PauseTiming();
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      fs::copy_file(used.saved / (std::string("VTLData") + ext), used.folder / (std::string("VTLData") + ext),
                    fs::copy_options::overwrite_existing);
    vt::resetDataFilesState();
    vt::runState().cDataPathName = used.folder.string();
    state.ResumeTiming();
    vt::CREATESCHEDULEINDEX();
  }
  vt::resetDataFilesState();
  vt::runState().cDataPathName = office().folder.string();
}
void BM_ScheduleIndexAfterUse_Ours(benchmark::State& state) { scheduleIndexAfterUse(state, true); }
BENCHMARK(BM_ScheduleIndexAfterUse_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
void BM_ScheduleIndexSavedInOrder_Ours(benchmark::State& state) { scheduleIndexAfterUse(state, false); }
BENCHMARK(BM_ScheduleIndexSavedInOrder_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv, {{"BM_ScheduleIndexAfterUse_Ours", "BM_ScheduleIndexSavedInOrder_Ours", 1.3}});
  return 0;
}
