// Look-ups by key in an office of 50,000 or 200,000 clients with 1,000,000 day records: the
// type-ahead of a client name field landing on a client, a client sought by its code, a day
// sought by person and date. Each is the program's own call, which checks that the record the
// index leads to carries the key. Warm: the office open, one look-up per iteration. Cold: the
// first 1,000 look-ups of each kind on a fresh copy of the files just opened.
//
// And the code a new client is given (the code maker, as the client editor's save asks it, the
// office's days passed by as gathered): a name of a common prefix, 60 of its codes on file, the
// client index holding an entry for every record, as an office's index does between the times
// another program appends. Warm: the index as the last code left it; after a save: this station or
// another one (a handle of its own) has just changed a client, so the index is in another state;
// beside: another program appended four more Smiths without the index, which the code maker reads;
// cold: the first code after the table was opened.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "app/settings.h"
#include "clients/client_rows.h"
#include "clients/client_store.h"
#include "core/date.h"
#include "core/xstring.h"
#include "data/codes_in_use.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "data/table_seek.h"
#include "platform/os/start_heap.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"
#include "../support/client_table.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kDays = 1000000;
constexpr int kPeople = 40;
constexpr int kColdLookUps = 1000;

std::string person(int i) { return vt::PadR("P" + std::to_string(i % kPeople), 8, '0'); }
std::string day(int i) { return vt::DTOS(vt::Date::fromYmd(2000, 1, 1).addDays(i / kPeople)); }

// The day table of the office, with the program's tags, built once per machine.
fs::path dayTable() {
  const fs::path folder = fs::temp_directory_path() / "vt-keyed-lookup-days-v1";
  const fs::path table = folder / "VTLData.DBF";
  if (fs::exists(folder / "complete")) return table;
  fs::remove_all(folder);
  fs::create_directories(folder);
  WorkArea::create(table, vt::scheduleFields());
  auto area = WorkArea::open(table, "Schedule", {false, false});
  for (int i = 0; i < kDays; ++i) {
    area->appendBlank();
    area->put("AcctID", Value(person(i)));
    area->put("ApptDate", Value(day(i)));
  }
  std::vector<vt::tables::TagRequest> tags;
  for (const vt::TagSpec& t : vt::scheduleTags()) tags.push_back({t.name, t.key, t.condition, t.unique});
  vt::tables::indexOn(*area, tags);
  if (std::FILE* done = std::fopen((folder / "complete").c_str(), "w")) std::fclose(done);
  return table;
}

fs::path clientTable(int clients) {
  return vt::bench::officeClientTable("vt-keyed-lookup-clients-" + std::to_string(clients), false, clients);
}

// The name client i carries in the name tag's key, as a type-ahead types it.
std::string typedName(int i) {
  static const char* kLastNames[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA", "MILLER", "DAVIS",
                                     "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ", "GONZALEZ", "WILSON", "ANDERSON"};
  return std::string(kLastNames[(i / 14) % 15]) + std::to_string(i / 210) + ", ";
}
std::string codeOf(int i) {
  char id[16];
  std::snprintf(id, sizeof id, "C%07d", i);
  return id;
}

struct Office {
  std::unique_ptr<WorkArea> clients;
  std::unique_ptr<WorkArea> days;
  Office(const fs::path& clientFile, const fs::path& dayFile) {
    clients = WorkArea::open(clientFile, "Clients", {true, false});
    clients->setDeletedHidden(true);
    days = WorkArea::open(dayFile, "Schedule", {true, false});
  }
};

Office& warmOffice(int clients) {
  static std::map<int, std::unique_ptr<Office>> offices;
  auto& o = offices[clients];
  if (!o) o = std::make_unique<Office>(clientTable(clients), dayTable());
  return *o;
}

bool typeAheadHit(Office& o, int i) {
  o.clients->setOrder("Name");
  return vt::seekNameBesideTheIndex(*o.clients, typedName(i));
}
bool clientByCode(Office& o, int i) { return vt::seekClient(*o.clients, codeOf(i)); }
bool dayByKey(Office& o, int i) {
  return vt::seekOnTag(*o.days, "ByAcct", person(i) + day(i), {"AcctID", "ApptDate"});
}

template <bool (*LookUp)(Office&, int)>
void warm(benchmark::State& state, int span) {
  Office& o = warmOffice(int(state.range(0)));
  std::mt19937 rng(7);
  for (auto _ : state)
    if (!LookUp(o, int(rng() % unsigned(span)))) state.SkipWithError("not found");
}

void BM_TypeAheadHit(benchmark::State& state) { warm<typeAheadHit>(state, int(state.range(0))); }
void BM_ClientByCode(benchmark::State& state) { warm<clientByCode>(state, int(state.range(0))); }
void BM_DayByKey(benchmark::State& state) { warm<dayByKey>(state, kDays); }
BENCHMARK(BM_TypeAheadHit)->Arg(50000)->Arg(200000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ClientByCode)->Arg(50000)->Arg(200000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DayByKey)->Arg(50000)->Arg(200000)->Repetitions(5)->ReportAggregatesOnly(true);

// A fresh copy of the office's files, opened; the first look-ups of each kind are timed.
void BM_ColdFirstLookUps(benchmark::State& state) {
  const int clients = int(state.range(0));
  const fs::path clientFile = clientTable(clients);
  const fs::path dayFile = dayTable();
  const fs::path copy = fs::temp_directory_path() / ("vt-keyed-lookup-cold-" + std::to_string(::getpid()));
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const fs::path& table : {clientFile, dayFile})
      for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
        const fs::path file = fs::path(table).replace_extension(ext);
        if (fs::exists(file)) fs::copy_file(file, copy / file.filename());
      }
    Office o(copy / clientFile.filename(), copy / dayFile.filename());
    std::mt19937 rng(unsigned(11 + run++));
    state.ResumeTiming();
    for (int n = 0; n < kColdLookUps; ++n) {
      const int c = int(rng() % unsigned(clients));
      const int d = int(rng() % unsigned(kDays));
      if (!typeAheadHit(o, c) || !clientByCode(o, c) || !dayByKey(o, d)) state.SkipWithError("not found");
    }
  }
  fs::remove_all(copy);
}
BENCHMARK(BM_ColdFirstLookUps)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The office's own copy of the client table for the code maker, with 60 Smiths (SMTH0001 to
// SMTH0060), removed when the program ends.
struct CodeOffice {
  fs::path folder;
  std::unique_ptr<WorkArea> clients, other;
  std::unique_ptr<vt::ClientStore> store;
  std::string next = "SMTH0061";  // the code the next Smith is given
  CodeOffice(int size, bool beside) {
    folder = fs::temp_directory_path() / ("vt-keyed-lookup-codes-" + std::to_string(size) + (beside ? "b-" : "-") +
                                          std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path table = clientTable(size);
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
      if (const fs::path file = fs::path(table).replace_extension(ext); fs::exists(file))
        fs::copy_file(file, folder / file.filename());
    open();
    for (int n = 1; n <= 60; ++n) {
      clients->appendBlank();
      clients->put("ClientID", Value("SMTH" + vt::PadL(std::to_string(n), 4, '0')));
      clients->put("FirstName", Value(std::string("John")));
      clients->put("LastName", Value(std::string("Smith")));
      clients->unlock();
    }
    if (beside) {
      // Another program's appends: the table alone, its index not attached.
      auto elsewhere = WorkArea::open(folder / "Clients.DBF", "Elsewhere", {true, false, nullptr, false});
      for (int n = 61; n <= 64; ++n) {
        elsewhere->appendBlank();
        elsewhere->put("ClientID", Value("SMTH" + vt::PadL(std::to_string(n), 4, '0')));
        elsewhere->put("LastName", Value(std::string("Smith")));
        elsewhere->unlock();
      }
      next = "SMTH0065";
    }
  }
  void open() {
    store.reset();
    clients = WorkArea::open(folder / "Clients.DBF", "Clients", {true, false});
    clients->setDeletedHidden(true);
    other = WorkArea::open(folder / "Clients.DBF", "Other", {true, false});
    vt::ClientStoreHooks hooks;
    hooks.debugging = [] { return false; };
    store = std::make_unique<vt::ClientStore>(*clients, hooks);
  }
  ~CodeOffice() {
    store.reset();
    clients.reset();
    other.reset();
    fs::remove_all(folder);
  }
  // A save of a client's first name (a key of the Name tag) at this station or the other one.
  void save(WorkArea& at, int n) {
    at.goTo(uint32_t(1 + n % 1000));
    if (!at.rlock()) return;
    at.put("FirstName", Value(std::string(n % 2 ? "Jane" : "Joan")));
    at.unlock();
  }
};

CodeOffice& codeOffice(int size, bool beside = false) {
  static std::map<std::pair<int, bool>, std::unique_ptr<CodeOffice>> offices;
  auto& o = offices[{size, beside}];
  if (!o) {
    vt::installSettings(vt::Settings{});
    o = std::make_unique<CodeOffice>(size, beside);
  }
  return *o;
}

const vt::CodesInUse& noDayNamesACode() {
  static const vt::CodesInUse none;
  return none;
}

bool newCode(CodeOffice& o) { return o.store->NEWCLIENTCODE("Jim", "Smith", &noDayNamesACode()) == o.next; }

// state.range(1): 0 warm, 1 after a save at this station, 2 after a save at another station, 3
// beside clients another program appended.
void BM_NewClientCode(benchmark::State& state) {
  const int after = int(state.range(1));
  CodeOffice& o = codeOffice(int(state.range(0)), after == 3);
  if (after == 3) {
    // A code maker that passes them by (the index alone would give SMTH0061).
    state.SetLabel(o.store->NEWCLIENTCODE("Jim", "Smith", &noDayNamesACode()) == o.next ? "passes them by" : "gives a held code");
  }
  int n = 0;
  for (auto _ : state) {
    if (after == 1 || after == 2) {
      state.PauseTiming();
      o.save(after == 1 ? *o.clients : *o.other, n++);
      state.ResumeTiming();
    }
    if (!newCode(o) && after != 3) state.SkipWithError("not the first free code");
  }
}
BENCHMARK(BM_NewClientCode)
    ->ArgsProduct({{50000, 200000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first code after the table was opened (the files as the kernel keeps them).
void BM_NewClientCodeCold(benchmark::State& state) {
  CodeOffice& o = codeOffice(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    o.open();
    state.ResumeTiming();
    if (!newCode(o)) state.SkipWithError("not the first free code");
  }
}
BENCHMARK(BM_NewClientCodeCold)->Arg(50000)->Arg(200000)->Unit(benchmark::kMicrosecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  vt::prepareStartHeap();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
