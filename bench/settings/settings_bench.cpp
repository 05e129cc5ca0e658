// Reading a large settings file: 2,000 lines of every kind of statement, applied and completed,
// against the same file read as plain lines (the floor any reader pays).
#include <benchmark/benchmark.h>

#include <cctype>
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "app/settings_reader.h"

namespace {

std::string largeSettingsText(int lines) {
  static const char* const pattern[] = {
      "* comment line of the office settings",
      "SystemAdministrator=Maria Lopez, Tom Becker",
      "CompanyAddress=410 lakeshore drive;suite 200",
      "Person=Person Number %;P%",
      "Location=%=Room %;4",
      "Type=%=Procedure %;9;30;85.00;kim+oneil",
      "Disposition=%=Outcome %;12",
      "Monday Office Hours = 7:30 - 18:00",
      "ClientField=%=Field %;C;@!",
      "SMTP From=Office <Front@Example.com>",
      "ShowToDo=Yes",
      "NextAppointment=26,4,2,52",
      "Field Length City=30",
      "Country=Canada",
      "Misspelled Statement=whatever",
      "QuickEscape=No",
  };
  std::string text;
  for (int i = 0; i < lines; ++i) {
    std::string line = pattern[i % std::size(pattern)];
    for (size_t p; (p = line.find('%')) != std::string::npos;)
      line.replace(p, 1, std::to_string(i % 97 + 1));
    text += line + "\r\n";
  }
  return text;
}

void BM_ReadSettings2000Lines(benchmark::State& state) {
  const std::string text = largeSettingsText(2000);
  for (auto _ : state) {
    vt::Settings s;
    vt::ConfigureContext ctx;
    ctx.cUserName = "Maria Lopez";
    vt::applySettingsText(s, ctx, text);
    vt::completeSettings(s, ctx);
    benchmark::DoNotOptimize(s.aPersonList.data());
  }
}
BENCHMARK(BM_ReadSettings2000Lines)->Unit(benchmark::kMillisecond);

// Reference: the same text cut into lines and upper-cased, nothing matched.
void BM_SplitLinesOnly2000Lines(benchmark::State& state) {
  const std::string text = largeSettingsText(2000);
  for (auto _ : state) {
    size_t count = 0, pos = 0;
    while (pos < text.size()) {
      size_t end = text.find("\r\n", pos);
      std::string line = text.substr(pos, end - pos);
      for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      count += line.size();
      pos = end + 2;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_SplitLinesOnly2000Lines)->Unit(benchmark::kMillisecond);

// A settings file of `persons` persons and a group of the first ten after each hundred: each
// person and each group member is looked up among those read before.
std::string personsText(int persons) {
  std::string text = "SystemAdministrator=Maria Lopez\r\n";
  for (int i = 1; i <= persons; ++i) {
    text += "Person=Person Number " + std::to_string(i) + ";P" + std::to_string(i) + "\r\n";
    if (i % 100 == 0) {
      text += "Group=Team " + std::to_string(i / 100) + "=";
      for (int m = i - 99; m <= i - 90; ++m) {
        text += 'P';
        text += std::to_string(m);
        text += ';';
      }
      text += "\r\n";
    }
  }
  return text;
}

// This thread's processor time, so that other programs on a busy machine count for less.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double secondsToRead(const std::string& text) {
  vt::Settings s;
  vt::ConfigureContext ctx;
  ctx.cUserName = "Maria Lopez";
  const double start = threadSeconds();
  vt::applySettingsText(s, ctx, text);
  benchmark::DoNotOptimize(s.aPersonList.data());
  return threadSeconds() - start;
}

void BM_ReadPersons(benchmark::State& state) {
  const std::string text = personsText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(secondsToRead(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadPersons)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 100,000 persons against 1,000 in the same run, each the median of several reads: a linear
// reader stays near 100 (bound: 150); the old look-up in the list was far beyond it.
void BM_PersonsRatio100000To1000(benchmark::State& state) {
  const std::string small = personsText(1000);
  const std::string large = personsText(100000);
  std::vector<double> smallTimes, largeTimes;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) smallTimes.push_back(secondsToRead(small));
    largeTimes.push_back(secondsToRead(large));
  }
  state.counters["ratio"] = median(largeTimes) / median(smallTimes);
  state.counters["seconds_100000"] = median(largeTimes);
}
BENCHMARK(BM_PersonsRatio100000To1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
