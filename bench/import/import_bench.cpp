// The client import at an office's size: reading 50,000 records of a comma-separated file, and
// importing them with Append into an empty client table and into one of 50,000 clients (a fifth
// of the rows already on file, merged). Beside them the floor (the converted records appended to
// the table as they are, no code search or duplicate test) and SQLite inserting the same rows
// into a table with five indexes in one transaction.
//
// The rows are an office's clients as another program exports them: UTF-8 text with names,
// addresses (some of two lines within quotes), towns, states, postal codes, three telephone
// numbers in their usual forms, e-mail addresses, dates of birth and notes; a few names carry
// accented letters (one in a hundred a letter the code page lacks), a few are typed in lower
// case, and one row in twenty-five repeats an earlier client (same name and telephone).
//
// The pair `BM_ImportCsv_Ours` / `BM_ImportCsv_Python` (10,000, 50,000 and 200,000 rows into an
// empty client table) is the whole import as the program runs it (columns mapped as the mapping
// dialog proposes them, Append) beside its twin: a Python script that reads the same file with the
// csv module into a SQLite file database beside the tables (see kTwinScript: the client table
// with the client table's five indexes, every row tested for a duplicate as the import tests it
// and merged into the client found or given the next free code of its name's prefix and
// inserted, all in one transaction). The twin's time is the script's own, measured from the
// file's opening to the database's closing (the interpreter's start and the table's creation
// are not counted). Run with the ratios: `import_bench --benchmark_filter=ImportCsv`.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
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
#include "data/codes_in_use.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "import/dbase_import.h"
#include "import/import_run.h"
#include "platform/tables/work_area.h"
#include "platform/tables/workspace.h"
#include "../support/python_twin.h"
#include "../support/ratio_reporter.h"

namespace vt {
namespace {

namespace fs = std::filesystem;
using tables::WorkArea;

constexpr int kRows = 50000;

struct Person {
  std::string first, last, address, city, state, zip, phone, work, cell, email, dob, notes;
};

// Names made of syllables, so that the code prefixes spread as real names do.
std::vector<Person> people(int n, unsigned seed) {
  static const char* syllables[] = {"ba", "ker", "son", "mil", "ler", "da", "vis", "gar", "cia", "ro",
                                    "dri", "guez", "wil", "li", "ams", "tay", "lor", "mor", "gan", "har",
                                    "ris", "clark", "lew", "is", "wal", "ker", "hall", "young", "king", "wright"};
  static const char* firsts[] = {"John",  "Mary",  "Ann",   "Robert", "Linda", "James", "Susan",
                                 "David", "Karen", "Paul",  "Nancy",  "Mark",  "Betty", "Steven",
                                 "Helen", "Brian", "Ruth",  "Kevin",  "Joyce", "Gary"};
  static const char* accented[] = {"Jos\u00e9", "Zo\u00eb", "Fran\u00e7ois", "Ren\u00e9e", "J\u00fcrgen"};
  static const char* streets[] = {"Main St", "Oak Avenue", "Elm Street", "Maple Ave.", "Cedar Lane",
                                  "Park Road", "Lake Drive", "Hill Court", "River Rd", "Pine Street"};
  static const char* cities[] = {"Springfield", "Albany", "Riverside", "Fairview", "Madison",
                                 "Georgetown", "Salem", "Franklin", "Clinton", "Greenville"};
  static const char* states[] = {"NY", "CA", "TX", "OH", "PA", "IL", "MA", "WA"};
  std::mt19937 rng(seed);
  const auto digits = [&](int count) {
    std::string d;
    for (int k = 0; k < count; ++k) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  std::vector<Person> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Person p;
    for (int k = 0; k < 3; ++k) p.last += syllables[rng() % 30];
    p.last[0] = static_cast<char>(p.last[0] - 32);
    const unsigned pick = rng() % 100;
    p.first = pick < 4 ? accented[rng() % 5] : firsts[rng() % 20];
    if (pick == 4) p.last += "\u0142";  // a letter the code page lacks
    if (pick >= 95) p.first = Lower(p.first), p.last = Lower(p.last);
    p.address = std::to_string(1 + rng() % 9999) + " " + streets[rng() % 10];
    if (rng() % 10 == 0) p.address += "\r\nApt " + std::to_string(1 + rng() % 40);
    p.city = cities[rng() % 10];
    p.state = states[rng() % 8];
    p.zip = digits(5);
    if (rng() % 4 == 0) p.zip += "-" + digits(4);
    p.phone = "(" + digits(3) + ") " + digits(3) + "-" + digits(4);
    if (rng() % 2 == 0) p.work = digits(3) + "-" + digits(3) + "-" + digits(4);
    if (rng() % 10 < 7) p.cell = (rng() % 20 == 0 ? "1-" : "") + digits(3) + "-" + digits(3) + "-" + digits(4);
    p.email = Lower(p.first.substr(0, 1)) + "." + Lower(p.last.substr(0, 6)) + std::to_string(i) + "@example.com";
    if (rng() % 5 != 0)
      p.dob = std::to_string(1 + rng() % 12) + "/" + std::to_string(1 + rng() % 28) + "/" +
              std::to_string(1930 + rng() % 75);
    if (rng() % 10 < 3) p.notes = rng() % 2 ? "Prefers mornings" : "first line\r\nsecond \"line\"";
    out.push_back(std::move(p));
  }
  return out;
}

// The same rows with one in twenty-five a client of seven rows before (another e-mail address).
std::vector<Person> withRepeats(std::vector<Person> rows) {
  for (size_t i = 24; i < rows.size(); i += 25) {
    const std::string email = rows[i].email;
    rows[i] = rows[i - 7];
    rows[i].email = email;
  }
  return rows;
}

std::string field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string csv(const std::vector<Person>& rows) {
  std::string out =
      "First Name,Last Name,Address 1,City,State,Zip Code,Home Phone,Work Phone,Cell Phone,Email Address,"
      "Date of Birth,Notes\r\n";
  for (const Person& p : rows) {
    for (const std::string* v : {&p.first, &p.last, &p.address, &p.city, &p.state, &p.zip, &p.phone, &p.work, &p.cell,
                                 &p.email, &p.dob})
      out += field(*v) + ",";
    out += field(p.notes) + "\r\n";
  }
  return out;
}

// The twin: what an office's script does with Python's csv module and its sqlite3 module. It
// makes the database with the client table's columns and indexes (the code, the name key of the
// tag Name, and the three telephone numbers where given), then, timed, reads the file row by row;
// a row without a first or a last name is skipped. A row whose name key (the upper-cased
// "last, first", 24 characters) is on file is compared with the first client of that key as the
// import compares it: a home, work or cell telephone number, e-mail address or date of birth
// given on file and equal to the row's makes it that client, whose empty columns the row fills
// (one UPDATE). Any other row gets the next code of its name's prefix (the name upper-cased
// without vowels, blanks and punctuation, four characters, and a counter: the highest code of
// the prefix on file looked up at the prefix's first row, counted on in memory) and is inserted.
// Values are stored as read, trimmed; names and addresses are not formalised, telephone numbers
// and dates are not converted and no report is made, so the twin does less than the import.
// One transaction, no flush to the disk (the import makes none), and a page cache that holds the
// whole database (the import holds the index pages it changes in memory too).
// Prints the rows added, the rows merged and the seconds taken.
constexpr const char* kTwinScript = R"PY(
import csv, os, sqlite3, sys, time

source, db = sys.argv[1], sys.argv[2]
for name in (db, db + "-wal", db + "-shm"):
    if os.path.exists(name):
        os.remove(name)
con = sqlite3.connect(db)
con.executescript("""
    pragma journal_mode = wal; pragma synchronous = off; pragma cache_size = -1048576;
    create table clients(id text, first text, last text, address text, city text, state text, zip text,
                         home text, work text, cell text, email text, dob text, comments text, namekey text);
    create index code on clients(id);
    create index name on clients(namekey);
    create index phone1 on clients(home) where home <> '';
    create index phone2 on clients(work) where work <> '';
    create index phone3 on clients(cell) where cell <> '';
""")
STRIP = set("AEIOU !@#$%^&*()_+-={}[]'`|\\/:;<>,.?~\"")
FILL = ("update clients set first = coalesce(nullif(first, ''), ?), last = coalesce(nullif(last, ''), ?),"
        " address = coalesce(nullif(address, ''), ?), city = coalesce(nullif(city, ''), ?),"
        " state = coalesce(nullif(state, ''), ?), zip = coalesce(nullif(zip, ''), ?),"
        " home = coalesce(nullif(home, ''), ?), work = coalesce(nullif(work, ''), ?),"
        " cell = coalesce(nullif(cell, ''), ?), email = coalesce(nullif(email, ''), ?),"
        " dob = coalesce(nullif(dob, ''), ?), comments = coalesce(nullif(comments, ''), ?) where rowid = ?")

start = time.perf_counter()
added = merged = 0
counters = {}
with open(source, newline="", encoding="utf-8") as f:
    rows = csv.reader(f)
    next(rows)
    for row in rows:
        first, last, address, city, state, zip_code, home, work, cell, email, dob, notes = (v.strip() for v in row)
        if not first or not last:
            continue
        key = (last + ", " + first).upper()[:24].ljust(24)
        hit = con.execute("select rowid, home, work, cell, email, dob from clients where namekey = ? limit 1",
                          (key,)).fetchone()
        values = (first, last, address, city, state, zip_code, home, work, cell, email, dob, notes)
        if hit and any(stored and stored == given for stored, given in zip(hit[1:], (home, work, cell, email, dob))):
            con.execute(FILL, values + (hit[0],))
            merged += 1
            continue
        prefix = "".join(c for c in (last + first).upper() if c not in STRIP)[:4].ljust(4, "0")
        counter = counters.get(prefix)
        if counter is None:
            top = con.execute("select max(id) from clients where id between ? and ?",
                              (prefix + "0000", prefix + "9999")).fetchone()[0]
            counter = int(top[4:]) if top else 0
        counters[prefix] = counter = counter + 1
        con.execute("insert into clients values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    ("%s%04d" % (prefix, counter),) + values + (key,))
        added += 1
con.commit()
con.close()
print(added, merged, time.perf_counter() - start)
)PY";

struct Office {
  fs::path root = fs::temp_directory_path() / ("vt-import-bench-" + std::to_string(::getpid()));
  fs::path empty = root / "empty";
  fs::path full = root / "full";
  fs::path work = root / "work";
  fs::path twin = root / "twin.py";
  std::string fileNew, fileMixed, file10k, file200k;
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
    std::ofstream(fileMixed, std::ios::binary) << csv(withRepeats(incoming));
    file10k = (root / "mixed10k.csv").string();
    std::ofstream(file10k, std::ios::binary) << csv(withRepeats({incoming.begin(), incoming.begin() + 10000}));
    // Four times the rows, the first 50,000 of them the same, for the growth from 50,000 on.
    {
      std::vector<Person> more = people(4 * kRows, 2);
      const std::vector<Person> others = people(4 * kRows, 1);
      for (int i = 0; i < 4 * kRows; i += 5) more[static_cast<size_t>(i)] = others[static_cast<size_t>(i)];
      file200k = (root / "mixed200k.csv").string();
      std::ofstream(file200k, std::ios::binary) << csv(withRepeats(std::move(more)));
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
  // The columns as the mapping dialog proposes them for the file's header.
  static ImportContext mapping(const std::vector<std::string>& header) {
    const std::vector<ImportTarget> rows = importFieldMap(settings(), true);
    ImportContext ctx;
    ctx.setColumns(rows, chooseImportColumns(rows, header));
    return ctx;
  }
  static ImportResult run(const std::string& file, ImportMethod method) {
    CsvFile source;
    source.open(file, CsvEncoding::Detect);
    std::vector<std::string> header;
    READCSVLINE(source, header);
    WorkArea& clients = dataTables().select(kClientAlias);
    clients.flock();
    return IMPORTDATA(mapping(header), file, source, method);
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
  return rows == 10000 ? office().file10k : rows == 4 * kRows ? office().file200k : office().fileMixed;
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

void importInto(benchmark::State& state, const fs::path& folder, ImportMethod method = ImportMethod::Append) {
  Office& o = office();
  ImportResult r;
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(folder);
    state.ResumeTiming();
    r = Office::run(o.fileMixed, method);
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
  ImportContext ctx;
  {
    o.fresh(o.empty);
    CsvFile file;
    file.open(o.fileMixed, CsvEncoding::Detect);
    std::vector<std::string> fields;
    READCSVLINE(file, fields);
    ctx = Office::mapping(fields);
    WorkArea& c = dataTables().select(kClientAlias);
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


// ---- an office whose days book its clients ----

// The office of 50,000 clients with 100,000 stored days (ten persons, eight appointments a day),
// booking the clients' codes. Made once, at the first row that needs it.
const fs::path& bookedOffice() {
  static const fs::path folder = [] {
    Office& o = office();
    const fs::path booked = o.root / "booked";
    o.fresh(o.full);
    std::vector<std::string> codes;
    {
      WorkArea& c = dataTables().select(kClientAlias);
      for (c.goTop(); !c.eof(); c.skip()) codes.push_back(c.get("ClientID").text());
    }
    const std::string F(1, '\xB3'), T(1, '\xAE');
    WorkArea& days = dataTables().select(kScheduleAlias);
    days.flock();
    {
      WorkArea::Batch batch(days);
      size_t next = 0;
      for (int n = 0; n < 100000; ++n) {
        std::string text = "\xE7" "  32400.00" + T + "\x9C" "1" + T;
        for (int e = 0; e < 8; ++e)
          text += std::to_string(540 + 40 * e) + F + codes[next++ % codes.size()] + F + "1" + F + "40" + F +
                  "Follow-up" + F + "ann\x92" "20240102" + F + F + F + F + T;
        days.appendBlank();
        days.put("AcctID", tables::Value("PERSON" + std::to_string(n % 10) + "0"));
        days.put("ApptDate", tables::Value(DTOS(Date::fromYmd(2000, 1, 1) + n / 10)));
        days.put("Schedule", tables::Value(text));
      }
      batch.finish();
    }
    days.unlock();
    dataTables().closeAll();
    fs::remove_all(booked);
    fs::copy(o.work, booked, fs::copy_options::recursive);
    return booked;
  }();
  return folder;
}

// An Overwrite of the 50,000 rows into the table of 50,000 clients, with the booked days and
// without: the difference is what reading the codes the days book costs.
void BM_OverwriteInto50000(benchmark::State& state) { importInto(state, office().full, ImportMethod::Overwrite); }
void BM_OverwriteInto50000With100000Days(benchmark::State& state) {
  importInto(state, bookedOffice(), ImportMethod::Overwrite);
}

// The codes 100,000 days book, read alone.
void BM_CodesOf100000Days(benchmark::State& state) {
  const fs::path& folder = bookedOffice();
  size_t named = 0;
  for (auto _ : state) named = CodesInUse::gather(folder, "").size();
  state.counters["codes"] = static_cast<double>(named);
}

// ---- the whole import beside its twin ----

void BM_ImportCsv_Ours(benchmark::State& state) {
  Office& o = office();
  ImportResult r;
  for (auto _ : state) {
    state.PauseTiming();
    o.fresh(o.empty);
    state.ResumeTiming();
    r = Office::run(csvOfRows(state.range(0)), ImportMethod::Append);
  }
  if (r.added + r.merged != state.range(0) || r.merged == 0) state.SkipWithError("not every row was imported");
  state.counters["added"] = static_cast<double>(r.added);
  state.counters["merged"] = static_cast<double>(r.merged);
  state.counters["notes"] = static_cast<double>(r.notes.size());
}

void BM_ImportCsv_Python(benchmark::State& state) {
  Office& o = office();
  const std::vector<long> counts = bench::runPythonTwin(
      state, o.twin, kTwinScript, {csvOfRows(state.range(0)), (o.root / "import-twin.sqlite").string()}, 2);
  if (counts.empty()) return;
  const long added = counts[0], merged = counts[1];
  if (added + merged != state.range(0) || merged == 0) state.SkipWithError("not every row was imported");
  state.counters["added"] = static_cast<double>(added);
  state.counters["merged"] = static_cast<double>(merged);
}

BENCHMARK(BM_ImportCsv_Ours)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ImportCsv_Python)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

BENCHMARK(BM_Reader)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendIntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DBaseAppendInto50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendInto50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FloorAppendConverted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteFiveIndexes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OverwriteInto50000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OverwriteInto50000With100000Days)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_CodesOf100000Days)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vt

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv,
                       {{"BM_ImportCsv_Ours/10000", "BM_ImportCsv_Python/10000", 1.0},
                        {"BM_ImportCsv_Ours/50000", "BM_ImportCsv_Python/50000", 1.0},
                        {"BM_ImportCsv_Ours/200000", "BM_ImportCsv_Python/200000", 1.0}});
  vt::officeSlot().reset();
  return 0;
}
