// The exports at an office's size: 50,000 clients to a CSV file and to a dBase table, and a year
// of appointments (about 52,000 rows) picked from 100,000 day records to a CSV file. Each beside
// the same pass without writing, so the cost of the output shows apart from the reading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "export/appointment_export.h"
#include "export/client_export.h"
#include "views/common/schedule_scan.h"
#include "platform/tables/work_area.h"
#include "views/common/day_record.h"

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
    {
      auto clients = WorkArea::open(folder / "Clients.DBF", "Clients", {false, false});
      for (int i = 0; i < kClients; ++i) {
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
    vt::resetDataFilesState();
    vt::OPENSYSTEMDATAFILES(true);
  }
  // Destroyed at the program's exit, after the main thread's own objects: its data tables are
  // closed already, and asking for them again would touch a destroyed workspace.
  ~Office() {
    fs::remove_all(folder);
  }
  WorkArea& clients() { return vt::dataTables().select("Clients"); }
  WorkArea& schedule() { return vt::dataTables().select("Schedule"); }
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

void BM_ClientExportCsv(benchmark::State& state) { clientExport(state, ex::FileFormat::Csv); }
BENCHMARK(BM_ClientExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ClientExportDbf(benchmark::State& state) { clientExport(state, ex::FileFormat::Dbf); }
BENCHMARK(BM_ClientExportDbf)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_ClientScanOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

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

void BM_AppointmentExportCsvYear(benchmark::State& state) { appointmentExport(state, ex::FileFormat::Csv); }
BENCHMARK(BM_AppointmentExportCsvYear)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_AppointmentExportDbfYear(benchmark::State& state) { appointmentExport(state, ex::FileFormat::Dbf); }
BENCHMARK(BM_AppointmentExportDbfYear)->Unit(benchmark::kMillisecond)->Iterations(3);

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
BENCHMARK(BM_AppointmentScanOnlyYear)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
