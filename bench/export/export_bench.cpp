// The exports at an office's size: 50,000 clients to a CSV file and to a dBase table, and a year
// of appointments (about 52,000 rows) picked from 100,000 day records to a CSV file. Each beside
// the same pass without writing, so the cost of the output shows apart from the reading. The CSV
// exports have a SQLite twin on the same folder: the same rows in a file database, read in the same
// order through an index (the clients by name, the period's days by date and person with each
// entry's client by its code) and written as CSV lines. The client export at 10,000, 50,000 and
// 200,000 clients (`BM_ClientExportRows_Ours`) stands beside a script's twin that reads the same
// clients from SQLite and writes them with Python's csv module (see kExportTwin), each size bound
// to at most the twin's time. Run interleaved; the ratios and bounds are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "export/appointment_export.h"
#include "export/client_export.h"
#include "views/common/schedule_scan.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"
#include "../support/python_twin.h"
#include "../support/ratio_reporter.h"
#include "../support/sqlite_twin.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;
namespace ex = vt::exporting;

constexpr int kClients = 50000;
constexpr int kDays = 100000;
constexpr int kPersons = 12;
constexpr int kPerDay = 12;

std::string clientCode(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "C%07d", i);
  return code;
}

const vt::Date kFirstDay = vt::Date::fromYmd(2000, 1, 1);

std::string dayText(int n) {
  std::string text = vt::dayrec::stampToken("   36000") + '\xAE' + vt::dayrec::locationToken(1) + '\xAE';
  vt::dayrec::DayEntry task{480, "%Task 001", 0, 30, "Call back\xF7lab", "jdoe", "", "", ""};
  text += vt::dayrec::formatEntry(task) + '\xAE';
  for (int k = 0; k < kPerDay; ++k) {
    vt::dayrec::DayEntry e{540 + 30 * k, clientCode((n * kPerDay + k) % kClients), 1, 30,
                           "Follow-up\r\nBring card", "jdoe\x92" "01/02/2000", "", "C", ""};
    text += vt::dayrec::formatEntry(e) + '\xAE';
  }
  return text;
}

// `count` clients into the empty client table of `folder`, their names spread as an office's.
void fillClients(const fs::path& folder, int count) {
  auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
  for (int i = 0; i < count; ++i) {
    clients->appendBlank();
    clients->put("ClientID", Value(clientCode(i)));
    clients->put("FirstName", Value("First" + std::to_string(i % 313)));
    clients->put("LastName", Value("Lastname" + std::to_string(i % 9973)));
    clients->put("City", Value("Albany"));
    clients->put("State", Value("NY"));
    clients->put("ZipCode", Value("12345"));
    clients->put("DOB", Value(vt::Date::fromYmd(1960 + i % 40, 1 + i % 12, 1 + i % 28)));
    if (i % 4 == 0) clients->put("Comments", Value("Prefers mornings\r\nCall ahead"));
  }
}

// Opens the tables of `folder` as the program opens them (shared), unless they are open already
// (or `anew`).
void openOffice(const fs::path& folder, bool anew = false) {
  static fs::path open;
  if (open == folder && !anew) return;
  vt::dataTables().closeAll();
  vt::runState().cDataPathName = folder.string();
  vt::resetDataFilesState();
  vt::OPENSYSTEMDATAFILES(true);
  open = folder;
}

struct Office {
  fs::path folder;
  Office() {
    folder = fs::temp_directory_path() / ("vt-export-bench-" + std::to_string(::getpid()));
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
    fillClients(folder, kClients);
    {
      auto days = WorkArea::open(folder / "VTLData.DBF", "Schedule", {false, false});
      for (int i = 0; i < kDays; ++i) {
        days->appendBlank();
        days->put("AcctID", Value("PERSON" + std::to_string(10 + i % kPersons)));
        days->put("ApptDate", Value(vt::DTOS(kFirstDay + i / kPersons)));
        days->put("Schedule", Value(dayText(i)));
      }
    }
    vt::CREATECLIENTINDEX();
    vt::CREATESCHEDULEINDEX();
    openOffice(folder);
  }
  // Destroyed at the program's exit, after the main thread's own objects: its data tables are
  // closed already, and asking for them again would touch a destroyed workspace.
  ~Office() {
    fs::remove_all(folder);
  }
  WorkArea& clients() {
    openOffice(folder);
    return vt::dataTables().select("Clients");
  }
  WorkArea& schedule() {
    openOffice(folder);
    return vt::dataTables().select("Schedule");
  }
};

Office& office() {
  static Office o;
  return o;
}

void clientExport(benchmark::State& state, ex::FileFormat format) {
  Office& o = office();
  o.clients().setOrder("Name");
  const fs::path out = o.folder / (format == ex::FileFormat::Csv ? "clients.txt" : "export.dbf");
  long n = 0;
  for (auto _ : state) n = ex::writeClientExport(o.clients(), vt::settings(), out, format, false);
  state.counters["clients"] = double(n);
}

void BM_ClientExportCsv_Ours(benchmark::State& state) { clientExport(state, ex::FileFormat::Csv); }
BENCHMARK(BM_ClientExportCsv_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
void BM_ClientExportDbf(benchmark::State& state) { clientExport(state, ex::FileFormat::Dbf); }
BENCHMARK(BM_ClientExportDbf)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The same pass building each CSV record, written nowhere.
void BM_ClientScanOnly(benchmark::State& state) {
  Office& o = office();
  WorkArea& clients = o.clients();
  clients.setOrder("Name");
  const ex::ClientExportLayout layout(clients, vt::settings());
  size_t bytes = 0;
  for (auto _ : state)
    for (clients.goTop(); !clients.eof(); clients.skip()) bytes += layout.csvRecord(clients).size();
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_ClientScanOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

const vt::Date kYearStart = kFirstDay + 3650;
const vt::Date kYearEnd = kYearStart + 364;

void appointmentExport(benchmark::State& state, ex::FileFormat format) {
  Office& o = office();
  o.schedule().setOrder("ByDate");
  const fs::path out = o.folder / (format == ex::FileFormat::Csv ? "appts.txt" : "appts.dbf");
  long n = 0;
  for (auto _ : state)
    n = ex::writeAppointmentExport(o.schedule(), o.clients(), kYearStart, kYearEnd, out, format, false);
  state.counters["rows"] = double(n);
}

void BM_AppointmentExportCsvYear_Ours(benchmark::State& state) { appointmentExport(state, ex::FileFormat::Csv); }
BENCHMARK(BM_AppointmentExportCsvYear_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
void BM_AppointmentExportDbfYear(benchmark::State& state) { appointmentExport(state, ex::FileFormat::Dbf); }
BENCHMARK(BM_AppointmentExportDbfYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The same scan and row building, written nowhere.
void BM_AppointmentScanOnlyYear(benchmark::State& state) {
  Office& o = office();
  o.schedule().setOrder("ByDate");
  const auto& layout = ex::standardAppointmentLayout();
  long n = 0;
  size_t bytes = 0;
  for (auto _ : state)
    n = vt::scanAppointments(o.schedule(), o.clients(), kYearStart, kYearEnd, [&](const vt::FoundAppointment& f) {
      bytes += layout.csvRow(ex::gatherAppointment(f), o.clients()).size();
    });
  benchmark::DoNotOptimize(bytes);
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_AppointmentScanOnlyYear)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// ---- the SQLite twin ----

// One CSV field, quoted, quotes doubled; a comma or the line's end after it.
void csvField(std::string& line, const char* text, int bytes, bool last) {
  line += '"';
  for (int i = 0; i < bytes; ++i) {
    if (text[i] == '"') line += '"';
    line += text[i];
  }
  line += last ? "\"\r\n" : "\",";
}

void csvField(std::string& line, const std::string& text, bool last = false) {
  csvField(line, text.data(), int(text.size()), last);
}

// The office's clients and days in a SQLite file database beside the tables, made once from them:
// every client column as text with indexes on the name and the code, the days with an index on
// (date, person).
struct Reference {
  sqlite3* db = nullptr;
  std::vector<std::string> columns;
  Reference() {
    Office& o = office();
    const fs::path path = o.folder / "reference.sqlite";
    fs::remove(path);
    sqlite3_open(path.c_str(), &db);
    vt::bench::sqliteExec(db, "pragma journal_mode=wal; pragma synchronous=normal;");
    WorkArea& clients = o.clients();
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 0; i < clients.fieldCount(); ++i) {
      columns.push_back(clients.field(int(i)).name);
      fields.emplace_back(columns.back(), columns.back());
    }
    clients.setOrder(0);
    vt::bench::loadIntoSqlite(db, clients, "clients", fields);
    WorkArea& days = o.schedule();
    days.setOrder(0);
    vt::bench::loadIntoSqlite(db, days, "days", {{"AcctID", "acct"}, {"ApptDate", "date"}, {"Schedule", "schedule"}});
    vt::bench::sqliteExec(db, "create index byname on clients(upper(LastName || FirstName));"
                          "create unique index bycode on clients(ClientID); create index bydate on days(date, acct)");
  }
  ~Reference() { sqlite3_close(db); }
};

Reference& reference() {
  static Reference r;
  return r;
}

// Every client in name order, each column a quoted CSV field.
void BM_ClientExportCsv_Sqlite(benchmark::State& state) {
  Reference& ref = reference();
  std::string select = "select ";
  for (size_t i = 0; i < ref.columns.size(); ++i) select += (i ? ", " : "") + ref.columns[i];
  sqlite3_stmt* st = vt::bench::sqlitePrepare(ref.db, select + " from clients order by upper(LastName || FirstName)");
  const fs::path out = office().folder / "clients-twin.txt";
  long n = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(out.c_str(), "wb");
    std::string line;
    for (size_t i = 0; i < ref.columns.size(); ++i) csvField(line, ref.columns[i], i + 1 == ref.columns.size());
    std::fwrite(line.data(), 1, line.size(), file);
    n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      line.clear();
      const int count = sqlite3_column_count(st);
      for (int c = 0; c < count; ++c)
        csvField(line, reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c),
                 c + 1 == count);
      std::fwrite(line.data(), 1, line.size(), file);
      ++n;
    }
    sqlite3_reset(st);
    std::fclose(file);
  }
  sqlite3_finalize(st);
  state.counters["clients"] = double(n);
}
BENCHMARK(BM_ClientExportCsv_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The year's days in (date, person) order, each entry's client by its code, a CSV line of the
// appointment's and the client's columns written for each client found.
void BM_AppointmentExportCsvYear_Sqlite(benchmark::State& state) {
  Reference& ref = reference();
  sqlite3_stmt* days =
      vt::bench::sqlitePrepare(ref.db, "select acct, date, schedule from days where date between ? and ? "
                                       "order by date, acct");
  sqlite3_stmt* client =
      vt::bench::sqlitePrepare(ref.db, "select FirstName, LastName, DayPhone, BusPhone, CellPhone from clients "
                                       "where ClientID = ?");
  const std::string from = vt::DTOS(kYearStart), to = vt::DTOS(kYearEnd);
  const fs::path out = office().folder / "appts-twin.txt";
  long n = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(out.c_str(), "wb");
    n = 0;
    sqlite3_bind_text(days, 1, from.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(days, 2, to.c_str(), -1, SQLITE_STATIC);
    std::string line;
    while (sqlite3_step(days) == SQLITE_ROW) {
      const std::string person = reinterpret_cast<const char*>(sqlite3_column_text(days, 0));
      const std::string date = reinterpret_cast<const char*>(sqlite3_column_text(days, 1));
      const std::string_view text(static_cast<const char*>(sqlite3_column_blob(days, 2)),
                                  size_t(sqlite3_column_bytes(days, 2)));
      const vt::dayrec::DayRecord record = vt::dayrec::parseDayRecord(text);
      for (const vt::dayrec::DayEntry& e : record.entries) {
        if (e.key.empty() || e.key.find('%') != std::string::npos) continue;
        sqlite3_bind_text(client, 1, e.key.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(client) == SQLITE_ROW) {
          line.clear();
          csvField(line, date);
          csvField(line, std::to_string(e.start / 60) + ":" + std::to_string(e.start % 60));
          csvField(line, std::to_string(e.length));
          csvField(line, person);
          csvField(line, "Main");
          csvField(line, e.key);
          for (int c = 0; c < 5; ++c)
            csvField(line, reinterpret_cast<const char*>(sqlite3_column_text(client, c)),
                     sqlite3_column_bytes(client, c), false);
          csvField(line, std::to_string(e.typeCode));
          csvField(line, e.statusCode);
          csvField(line, e.bookedBy);
          csvField(line, e.notes, true);
          std::fwrite(line.data(), 1, line.size(), file);
          ++n;
        }
        sqlite3_reset(client);
      }
    }
    sqlite3_reset(days);
    std::fclose(file);
  }
  sqlite3_finalize(days);
  sqlite3_finalize(client);
  state.counters["rows"] = double(n);
}
BENCHMARK(BM_AppointmentExportCsvYear_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// ---- the client export at 10,000, 50,000 and 200,000 clients beside a script's twin ----

// The twin: what an office's script does with Python's sqlite3 and csv modules. It reads every
// client of the SQLite copy of the client table (all columns as text, the comments last) in name
// order through the name index, and writes the header and one line a client with csv.writer,
// every field quoted, texts trimmed, dates (stored as YYYYMMDD) written as MM/DD/YYYY (an empty
// one empty), the alert flag as Yes or No, as the export writes them. Timed by the script itself
// from the database's opening to the file's closing (the interpreter's start is not counted).
// Prints the lines written and the seconds taken.
constexpr const char* kExportTwin = R"PY(
import csv, sqlite3, sys, time

db, out = sys.argv[1], sys.argv[2]
start = time.perf_counter()
con = sqlite3.connect(db)
rows = con.execute("select * from clients order by upper(LastName || FirstName)")
names = [d[0].upper() for d in rows.description]
dates = [i for i, name in enumerate(names) if name in ("DOB", "SPOUSEDOB")]
alert = names.index("ALERT")
written = 0
with open(out, "w", newline="", encoding="latin-1") as f:
    w = csv.writer(f, quoting=csv.QUOTE_ALL)
    w.writerow(names)
    for row in rows:
        values = [v.strip() for v in row]
        for i in dates:
            d = values[i]
            values[i] = d[4:6] + "/" + d[6:8] + "/" + d[:4] if d else ""
        values[alert] = "Yes" if values[alert] == "T" else "No"
        w.writerow(values)
        written += 1
con.close()
print(written, time.perf_counter() - start)
)PY";

// A folder with `count` clients only, opened as the program opens it, and their SQLite copy.
struct ClientsOf {
  fs::path folder, db;
  explicit ClientsOf(int count) {
    folder = office().folder / ("clients-" + std::to_string(count));
    db = folder / "clients.sqlite";
    fs::create_directories(folder);
    vt::dataTables().closeAll();
    vt::runState().cDataPathName = folder.string();
    vt::resetDataFilesState();
    vt::CREATECLIENTFILE();
    fillClients(folder, count);
    vt::CREATECLIENTINDEX();
    WorkArea& clients = this->clients();
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 0; i < clients.fieldCount(); ++i)
      if (const std::string name = clients.field(int(i)).name; name != "COMMENTS" && name != "USERDATA")
        fields.emplace_back(name, name);
    fields.emplace_back("COMMENTS", "COMMENTS");
    clients.setOrder(0);
    vt::bench::loadIntoSqlite(h, clients, "clients", fields);
    vt::bench::sqliteExec(h, "create index byname on clients(upper(LastName || FirstName))");
    sqlite3_close(h);
  }
  WorkArea& clients() {
    openOffice(folder);
    return vt::dataTables().select("Clients");
  }
};

ClientsOf& clientsOf(long count) {
  static std::map<long, std::unique_ptr<ClientsOf>> made;
  auto& at = made[count];
  if (!at) at = std::make_unique<ClientsOf>(int(count));
  return *at;
}

// The export as the program makes it: the shared client table in name order to a CSV file. Each
// run finds no record kept from an earlier walk, as an export does (the records a walk keeps are
// trusted for a second), so the tables are opened anew before it.
void BM_ClientExportRows_Ours(benchmark::State& state) {
  ClientsOf& of = clientsOf(state.range(0));
  const fs::path out = of.folder / "clients.txt";
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    openOffice(of.folder, true);
    WorkArea& clients = of.clients();
    clients.setOrder("Name");
    state.ResumeTiming();
    n = ex::writeClientExport(clients, vt::settings(), out, ex::FileFormat::Csv, false);
  }
  if (n != state.range(0)) state.SkipWithError("not every client was written");
  state.counters["clients"] = double(n);
}
BENCHMARK(BM_ClientExportRows_Ours)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_ClientExportRows_Python(benchmark::State& state) {
  ClientsOf& of = clientsOf(state.range(0));
  const std::vector<long> counts = vt::bench::runPythonTwin(
      state, office().folder / "export-twin.py", kExportTwin, {of.db.string(), (of.folder / "clients-twin.txt").string()}, 1);
  if (counts.empty()) return;
  if (counts[0] != state.range(0)) state.SkipWithError("not every client was written");
  state.counters["clients"] = double(counts[0]);
}
BENCHMARK(BM_ClientExportRows_Python)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  vt::bench::runPaired(argc, argv,
                       {{"BM_ClientExportRows_Ours/10000", "BM_ClientExportRows_Python/10000", 1.0},
                        {"BM_ClientExportRows_Ours/50000", "BM_ClientExportRows_Python/50000", 1.0},
                        {"BM_ClientExportRows_Ours/200000", "BM_ClientExportRows_Python/200000", 1.0}});
  return 0;
}
