// Reading a large settings file: 2,000 lines of every kind of statement, applied and completed,
// against the same file read as plain lines (the floor any reader pays).
#include <benchmark/benchmark.h>

#include <cctype>
#include <string>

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

}  // namespace
