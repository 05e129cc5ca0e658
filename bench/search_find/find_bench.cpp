// Finding a client's appointments at an office's size: 100,000 day records of about 1 KB each,
// 50 of which mention the client. The floor is the memory's bandwidth: one memchr pass over the
// same day texts held in memory. Beside it the match rule over those texts, the worker's whole
// scan through the table engine (the date-order walk and every day text read) with both switches,
// and the future-only scan from the middle date.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/settings.h"
#include "data/data_files.h"
#include "platform/tables/work_area.h"
#include "search/find/find_appointment.h"
#include "views/common/day_record.h"

namespace {

namespace fs = std::filesystem;
using vt::tables::Value;
using vt::tables::WorkArea;

constexpr int kDays = 100000;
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
    vt::dataTables().closeAll();
    fs::remove_all(folder);
  }
};

Office& office() {
  static Office o;
  return o;
}

void BM_MemchrFloor(benchmark::State& state) {
  const auto& texts = office().texts;
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& t : texts)
      if (std::memchr(t.data(), '\x01', t.size()) != nullptr) ++found;
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_MemchrFloor)->Unit(benchmark::kMillisecond);

void BM_MatchRule(benchmark::State& state) {
  const auto& texts = office().texts;
  size_t found = 0;
  for (auto _ : state)
    for (const std::string& t : texts)
      if (vt::dayMentions(t, kClient)) ++found;
  if (found != size_t(kHits) * state.iterations()) state.SkipWithError("wrong hit count");
}
BENCHMARK(BM_MatchRule)->Unit(benchmark::kMillisecond);

void scan(benchmark::State& state, vt::SearchSwitches sw, vt::Date today, size_t expected) {
  office();
  for (auto _ : state) {
    vt::FindAppointment::Options o;
    o.switches = sw;
    o.today = today;
    o.cutOff = today;
    vt::FindAppointment worker(kClient, o);
    worker.Execute();
    if (worker.hits().size() != expected) state.SkipWithError(("hits: " + std::to_string(worker.hits().size()) + worker.failure()).c_str());
  }
}

void BM_WorkerScanBoth(benchmark::State& state) { scan(state, {true, true}, kFirstDay + kDays / kPersons / 2, kHits); }
BENCHMARK(BM_WorkerScanBoth)->Unit(benchmark::kMillisecond);

void BM_WorkerScanFutureFromMiddle(benchmark::State& state) {
  scan(state, {false, true}, kFirstDay + kDays / kPersons / 2, kHits / 2);
}
BENCHMARK(BM_WorkerScanFutureFromMiddle)->Unit(benchmark::kMillisecond);

}  // namespace
