// The client import at an office's size: reading 50,000 records of a comma-separated file, and
// importing them with Append into an empty client table and into one of 50,000 clients (a fifth
// of the rows already on file, merged). Beside them the floor (the converted records appended to
// the table as they are, no code search or duplicate test) and SQLite inserting the same rows
// into a table with five indexes in one transaction.
//
// The pair `BM_ImportCsv_Ours` / `_Sqlite` (10,000, 50,000 and 100,000 rows into an empty client
// table) is the whole import beside its twin done the plain way: the same file read by a small
// CSV reader (what a script's csv module does) into a SQLite file database with five indexes, each row
// tested for a duplicate (same name and telephone) and given a free code of its name's prefix
// before it is inserted, in one transaction. Run with the ratios: `import_bench
// --benchmark_filter=ImportCsv`.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "core/xstring.h"
#include "app/settings.h"
#include "core/csv_record.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "import/dbase_import.h"
#include "import/import_run.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "../support/ratio_reporter.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using tables::WorkArea;

constexpr int kRows = 50000;

struct Person {
  std::string first, last, phone, city, email, notes;
};

// Names made of syllables, so that the code prefixes spread as real names do.
std::vector<Person> people(int n, unsigned seed) {
  static const char* syllables[] = {"ba", "ker", "son", "mil", "ler", "da", "vis", "gar", "cia", "ro",
                                    "dri", "guez", "wil", "li", "ams", "tay", "lor", "mor", "gan", "har",
                                    "ris", "clark", "lew", "is", "wal", "ker", "hall", "young", "king", "wright"};
  static const char* firsts[] = {"John", "Mary", "Ann", "Robert", "Linda", "James", "Susan", "David", "Karen", "Paul"};
  std::mt19937 rng(seed);
  std::vector<Person> out;
  for (int i = 0; i < n; ++i) {
    std::string last;
    for (int k = 0; k < 3; ++k) last += syllables[rng() % 30];
    last[0] = static_cast<char>(last[0] - 32);
    out.push_back({firsts[rng() % 10], last, "(555) " + std::to_string(1000000 + rng() % 8999999),
                   "Springfield", "x" + std::to_string(i) + "@example.com", "first line\r\nsecond \"line\""});
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string out;
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out;
}

std::string csv(const std::vector<Person>& rows) {
  std::string out = "First Name,Last Name,Home Phone,City,Email,Notes\r\n";
  for (const Person& p : rows)
    out += p.first + "," + p.last + "," + p.phone + "," + p.city + "," + p.email + ",\"" +
           quoted(p.notes) + "\"\r\n";
  return out;
}

struct Office {
  fs::path root = fs::temp_directory_path() / ("vt-import-bench-" + std::to_string(::getpid()));
  fs::path empty = root / "empty";
  fs::path full = root / "full";
  fs::path work = root / "work";
  std::string fileNew, fileMixed, file10k, file100k;
  fs::path tableMixed = root / "mixed.dbf";
  std::vector<Person> onFile = people(kRows, 1);
  std::vector<Person> incoming = people(kRows, 2);

  Office() {
    fs::create_directories(root / "home");
    ::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    Settings s;
    s.IsSystemAdmin = true;
    s.lVerifyZipCodes = false;
    s.Allow_Company_Names = false;
    installSettings(s);
    for (const fs::path& f : {empty, full}) {
      fs::create_directories(f);
      openIn(f, true);
      dataTables().closeAll();
    }
    // A fifth of the incoming rows are clients on file: same name and telephone.
    for (int i = 0; i < kRows; i += 5) incoming[static_cast<size_t>(i)] = onFile[static_cast<size_t>(i)];
    fileNew = (root / "new.csv").string();
    fileMixed = (root / "mixed.csv").string();
    std::ofstream(root / "onfile.csv", std::ios::binary) << csv(onFile);
    std::ofstream(fileMixed, std::ios::binary) << csv(incoming);
    file10k = (root / "mixed10k.csv").string();
    std::ofstream(file10k, std::ios::binary) << csv({incoming.begin(), incoming.begin() + 10000});
    // Twice the rows, the first 50,000 of them the same, for the growth from 50,000 to 100,000.
    {
      std::vector<Person> more = people(2 * kRows, 2);
      const std::vector<Person> others = people(2 * kRows, 1);
      for (int i = 0; i < 2 * kRows; i += 5) more[static_cast<size_t>(i)] = others[static_cast<size_t>(i)];
      file100k = (root / "mixed100k.csv").string();
      std::ofstream(file100k, std::ios::binary) << csv(more);
    }
    // The same rows as another program's dBase table.
    WorkArea::create(tableMixed, {{"FNAME", 'C', 20, 0}, {"LNAME", 'C', 30, 0}, {"HOMEPHONE", 'C', 16, 0},
                                  {"HOMECITY", 'C', 20, 0}, {"EMAIL", 'C', 40, 0}, {"NOTES", 'M', 4, 0}});
    {
      auto t = WorkArea::open(tableMixed, "Mixed", {.shared = false});
      for (const Person& p : incoming) {
        t->appendBlank();
        t->put("FNAME", tables::Value(p.first));
        t->put("LNAME", tables::Value(p.last));
        t->put("HOMEPHONE", tables::Value(p.phone));
        t->put("HOMECITY", tables::Value(p.city));
        t->put("EMAIL", tables::Value(p.email));
        t->put("NOTES", tables::Value(p.notes));
      }
    }
    // The table of 50,000 clients, filled by the import itself.
    openIn(full, false);
    run((root / "onfile.csv").string(), ImportMethod::Overwrite);
    dataTables().closeAll();
  }
  // The tables are closed before their folder goes: on a FUSE mount a file removed while open is
  // only renamed, and the folder would never empty.
  ~Office() {
    dataTables().closeAll();
    fs::remove_all(root);
  }

  static void openIn(const fs::path& folder, bool first) {
    dataTables().closeAll();
    runState().cDataPathName = folder.string();
    resetDataFilesState();
    OPENSYSTEMDATAFILES(first);
  }
  // A fresh copy of a prepared folder, opened.
  void fresh(const fs::path& from) {
    dataTables().closeAll();
    fs::remove_all(work);
    fs::copy(from, work, fs::copy_options::recursive);
    openIn(work, false);
  }
  static ImportContext mapping() {
    ImportContext ctx;
    ctx.aMapping = std::vector<int>(19, 0);
    ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[8] = 3, ctx.aMapping[5] = 4, ctx.aMapping[12] = 5,
    ctx.aMapping[18] = 6;
    return ctx;
  }
  static ImportResult run(const std::string& file, ImportMethod method) {
    CsvFile source;
    source.open(file, CsvEncoding::Detect);
    std::vector<std::string> header;
    READCSVLINE(source, header);
    WorkArea& clients = dataTables().select(kClientAlias);
    clients.flock();
    return IMPORTDATA(mapping(), file, source, method);
  }
};

// The office is torn down from main, before the thread's own data tables go.
std::unique_ptr<Office>& officeSlot() {
  static std::unique_ptr<Office> o;
  return o;
}

Office& office() {
  if (!officeSlot()) officeSlot() = std::make_unique<Office>();
  return *officeSlot();
}

const std::string& csvOfRows(long rows) {
  return rows == 10000 ? office().file10k : rows == 2 * kRows ? office().file100k : office().fileMixed;
}

void BM_Reader(benchmark::State& state) {
  Office& o = office();
  long records = 0;
  for (auto _ : state) {
    CsvFile file;
    file.open(o.fileMixed, CsvEncoding::Detect);
    std::vector<std::string> fields;
    records = 0;
    while (READCSVLINE(file, fields, 27)) ++records;
  }
  state.counters["records"] = static_cast<double>(records);
}

void importInto(benchmark::State& state, const fs::path& folder) {
  Office& o = office();
  ImportResult r;
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(folder);
    state.ResumeTiming();
    r = Office::run(o.fileMixed, ImportMethod::Append);
  }
  state.counters["added"] = static_cast<double>(r.added);
  state.counters["merged"] = static_cast<double>(r.merged);
  state.counters["refused"] = static_cast<double>(r.refused);
}

void BM_AppendIntoEmpty(benchmark::State& state) { importInto(state, office().empty); }

// The same 50,000 rows from a dBase table into the table of 50,000 clients.
void BM_DBaseAppendInto50000(benchmark::State& state) {
  Office& o = office();
  ImportResult r;
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(o.full);
    auto source = WorkArea::open(o.tableMixed, "ImportFile", {.shared = true, .readOnly = true});
    ImportContext ctx;
    ctx.kind = ImportKind::DBase;
    ctx.lIsPrefPhone = false;
    ctx.aMapping = std::vector<int>(19, 0);
    ctx.aMapping[1] = 1, ctx.aMapping[2] = 2, ctx.aMapping[8] = 3, ctx.aMapping[5] = 4, ctx.aMapping[12] = 5,
    ctx.aMapping[18] = 6;
    dataTables().select(kClientAlias).flock();
    state.ResumeTiming();
    r = dbase_import::IMPORTDATA(ctx, o.tableMixed.string(), *source, ImportMethod::Append);
  }
  state.counters["added"] = static_cast<double>(r.added);
  state.counters["merged"] = static_cast<double>(r.merged);
}
void BM_AppendInto50000(benchmark::State& state) { importInto(state, office().full); }

// The floor: the same records, read and converted beforehand, appended to the exclusive table.
void BM_FloorAppendConverted(benchmark::State& state) {
  Office& o = office();
  std::vector<ImportRecord> converted;
  {
    o.fresh(o.empty);
    CsvFile file;
    file.open(o.fileMixed, CsvEncoding::Detect);
    std::vector<std::string> fields;
    READCSVLINE(file, fields);
    WorkArea& c = dataTables().select(kClientAlias);
    const ImportContext ctx = Office::mapping();
    int n = 0;
    while (READCSVLINE(file, fields, 27)) {
      ImportRecord r = GETIMPORTDATA(ctx, fields, c);
      r.text[14] = "F" + std::to_string(1000000 + n++);
      converted.push_back(std::move(r));
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(o.empty);
    dataTables().closeAll();
    OPENEXCLUSIVE(kClientTable, kClientAlias);
    WorkArea& c = dataTables().select(kClientAlias);
    const ImportContext ctx = Office::mapping();
    state.ResumeTiming();
    for (const ImportRecord& r : converted) MERGEIMPORTDATA(ctx, r, true, c);
  }
}

void BM_SqliteFiveIndexes(benchmark::State& state) {
  Office& o = office();
  const fs::path db = o.root / "clients.sqlite";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db);
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h,
                 "CREATE TABLE clients(id TEXT, first TEXT, last TEXT, phone TEXT, bus TEXT, cell TEXT, city TEXT, "
                 "email TEXT, comments TEXT);"
                 "CREATE INDEX c1 ON clients(id); CREATE INDEX c2 ON clients(upper(last||', '||first));"
                 "CREATE INDEX c3 ON clients(phone); CREATE INDEX c4 ON clients(bus); CREATE INDEX c5 ON clients(cell);",
                 nullptr, nullptr, nullptr);
    state.ResumeTiming();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO clients VALUES(?,?,?,?,'','',?,?,?)", -1, &st, nullptr);
    int n = 0;
    for (const Person& p : o.incoming) {
      const std::string id = "S" + std::to_string(1000000 + n++);
      sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, p.first.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, p.last.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 4, p.phone.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 5, p.city.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 6, p.email.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 7, p.notes.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
}


// ---- the whole import beside its plain twin ----

void BM_ImportCsv_Ours(benchmark::State& state) {
  Office& o = office();
  ImportResult r;
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(o.empty);
    state.ResumeTiming();
    r = Office::run(csvOfRows(state.range(0)), ImportMethod::Append);
  }
  if (r.added + r.merged != state.range(0)) state.SkipWithError("not every row was imported");
  state.counters["added"] = static_cast<double>(r.added);
  state.counters["merged"] = static_cast<double>(r.merged);
}

// One record of a comma-separated file, quotes and doubled quotes as the csv module reads them.
bool readCsvRow(std::istream& in, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false, any = false;
  for (int c; (c = in.get()) != EOF;) {
    any = true;
    if (quoted) {
      if (c == '"') {
        if (in.peek() == '"') {
          fields.back() += '"';
          in.get();
        } else {
          quoted = false;
        }
      } else {
        fields.back() += static_cast<char>(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      return true;
    } else if (c != '\r') {
      fields.back() += static_cast<char>(c);
    }
  }
  return any;
}

void BM_ImportCsv_Sqlite(benchmark::State& state) {
  Office& o = office();
  const fs::path db = o.root / "import-twin.sqlite";
  long added = 0, merged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db);
    fs::remove(fs::path(db) += "-wal");
    state.ResumeTiming();
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h,
                 "PRAGMA journal_mode=WAL;"
                 "CREATE TABLE clients(id TEXT, first TEXT, last TEXT, phone TEXT, bus TEXT, cell TEXT, city TEXT, "
                 "email TEXT, comments TEXT, namekey TEXT);"
                 "CREATE INDEX c1 ON clients(id); CREATE INDEX c2 ON clients(namekey);"
                 "CREATE INDEX c3 ON clients(phone); CREATE INDEX c4 ON clients(bus); CREATE INDEX c5 ON clients(cell);",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *dup = nullptr, *code = nullptr, *ins = nullptr, *fill = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid FROM clients WHERE namekey=? AND (phone=? OR email=?) LIMIT 1", -1, &dup,
                       nullptr);
    sqlite3_prepare_v2(h, "SELECT max(id) FROM clients WHERE id BETWEEN ? AND ?", -1, &code, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO clients VALUES(?,?,?,?,'','',?,?,?,?)", -1, &ins, nullptr);
    sqlite3_prepare_v2(h,
                       "UPDATE clients SET city=coalesce(nullif(city,''),?), email=coalesce(nullif(email,''),?), "
                       "comments=coalesce(nullif(comments,''),?) WHERE rowid=?",
                       -1, &fill, nullptr);
    std::ifstream in(csvOfRows(state.range(0)), std::ios::binary);
    std::vector<std::string> f;
    readCsvRow(in, f);  // the header
    added = merged = 0;
    while (readCsvRow(in, f)) {
      if (f.size() < 6) continue;
      std::string key = f[1] + ", " + f[0];
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      sqlite3_bind_text(dup, 1, key.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(dup, 2, f[2].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(dup, 3, f[4].c_str(), -1, SQLITE_STATIC);
      const bool found = sqlite3_step(dup) == SQLITE_ROW;
      const sqlite3_int64 at = found ? sqlite3_column_int64(dup, 0) : 0;
      sqlite3_reset(dup);
      if (found) {
        sqlite3_bind_text(fill, 1, f[3].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(fill, 2, f[4].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(fill, 3, f[5].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(fill, 4, at);
        sqlite3_step(fill);
        sqlite3_reset(fill);
        ++merged;
        continue;
      }
      std::string prefix = key.substr(0, 4);
      prefix.resize(4, '0');
      const std::string low = prefix + "0000", high = prefix + "9999";
      sqlite3_bind_text(code, 1, low.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(code, 2, high.c_str(), -1, SQLITE_STATIC);
      int next = 1;
      if (sqlite3_step(code) == SQLITE_ROW && sqlite3_column_type(code, 0) != SQLITE_NULL)
        next = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(code, 0)) + 4) + 1;
      sqlite3_reset(code);
      const std::string id = prefix + std::to_string(10000 + next).substr(1);
      sqlite3_bind_text(ins, 1, id.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 2, f[0].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 3, f[1].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 4, f[2].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 5, f[3].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 6, f[4].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 7, f[5].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(ins, 8, key.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
      ++added;
    }
    for (sqlite3_stmt* st : {dup, code, ins, fill}) sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  if (added + merged != state.range(0)) state.SkipWithError("not every row was imported");
  state.counters["added"] = static_cast<double>(added);
  state.counters["merged"] = static_cast<double>(merged);
}

BENCHMARK(BM_ImportCsv_Ours)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportCsv_Sqlite)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendIntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DBaseAppendInto50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendInto50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloorAppendConverted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteFiveIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv);
  vt::officeSlot().reset();
  return 0;
}
