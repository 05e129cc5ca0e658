#pragma once
// An office of 50,000 clients and 100,000 day records for the start-up and day-change benchmarks,
// built once per run in a temporary folder with the demo settings and seven more persons: ten
// persons, each with a day record for every day back from today (three entries a day), and a
// group of all ten. writeOffice writes such an office of another size into another folder.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/run_context.h"
#include "app/settings.h"
#include "core/date.h"
#include "data/data_files.h"
#include "platform/tables/work_area.h"
#include "start_run.h"

namespace vt::bench {

namespace fs = std::filesystem;
using tables::Value;
using tables::WorkArea;

constexpr int kClients = 50000;
constexpr int kDays = 100000;
const char* const kPersons[] = {"BERG0000", "DIAZ0000", "FISCHER0", "GRANT000", "HALL0000",
                                "IVES0000", "JONES000", "KING0000", "LEE00000", "MOORE000"};
constexpr int kPersonCount = int(sizeof kPersons / sizeof kPersons[0]);
// The group of all ten persons, the second group of the office's settings.
constexpr int kBenchGroup = 2;

// The daily view set up once in the office, its window shown (day_change_bench.cpp).
void setUpDailyView();

// A stored day: stamp, location, and three client appointments.
inline std::string dayText(int i) {
  std::string text = "\xE7 1234.50\xAE\x9C" "1\xAE";
  for (int k = 0; k < 3; ++k) {
    char code[16];
    std::snprintf(code, sizeof code, "C%07d", ((i + k) * 7919) % 10000000);
    text += std::to_string(540 + 120 * k) + "\xB3" + code + "\xB3" "1\xB3" "40\xB3\xB3\xB3\xB3\xB3 \xB3\xAE";
  }
  return text;
}

// The demo's settings with the persons the days belong to and a group of all ten (the group
// maximum raised before the first group).
inline void writeSettings(const fs::path& ini) {
  std::string text = readAll(VT_DEMO_INI);
  const std::string persons =
      "GroupMaximum=10\r\nPerson=Gail Grant;GRANT\r\nPerson=Hal Hall;HALL\r\nPerson=Ida Ives;IVES\r\n"
      "Person=Jon Jones;JONES\r\nPerson=Kay King;KING\r\nPerson=Lou Lee;LEE\r\nPerson=Max Moore;MOORE\r\n";
  const size_t group = text.find("\nGroup=");
  text.insert(group == std::string::npos ? text.size() : group + 1, persons);
  text += "\r\nGroup=Bench Ten=BERG,DIAZ,FISCHER,GRANT,HALL,IVES,JONES,KING,LEE,MOORE\r\n";
  std::ofstream(ini, std::ios::binary) << text;
}

// Makes the folder `data` the run's data folder, with the settings and the program's empty tables.
inline void createEmptyOffice(const fs::path& data) {
  writeSettings(data / "Vantrel.Ini");
  vt::runState().cDataPathName = data.string();
  vt::Settings s;
  s.IsSystemAdmin = true;
  vt::installSettings(s);
  vt::CREATECLIENTFILE();
  vt::CREATESCHEDULEFILE();
  vt::CREATETODOFILE();
}

// Writes an office into the folder `data`, which becomes the run's data folder: the settings, the
// tables with `clients` clients (each with a comment of one to four lines when `comments`) and
// kDays day records, and their index files.
inline void writeOffice(const fs::path& data, int clients, bool comments) {
  createEmptyOffice(data);
  {
    auto area = WorkArea::open(data / "Clients.DBF", "Clients", {false, false});
    for (int i = 0; i < clients; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "C%07d", (i * 7919) % 10000000);
      area->appendBlank();
      area->put("ClientID", Value(std::string(code)));
      area->put("FirstName", Value("First" + std::to_string(i % 313)));
      area->put("LastName", Value("Lastname" + std::to_string(i % 9973)));
      if (!comments) continue;
      std::string comment;
      for (int line = 0; line <= i % 4; ++line)
        comment += "Prefers a morning visit; a reminder by phone the day before (" + std::to_string(i + line) + ").\r\n";
      area->put("Comments", Value(comment));
    }
    auto days = WorkArea::open(data / "VTLData.DBF", "Schedule", {false, false});
    // The persons' days run back from today, so the day the program shows is one of them.
    const vt::Date today = vt::Date::today();
    for (int i = 0; i < kDays; ++i) {
      days->appendBlank();
      days->put("AcctID", Value(std::string(kPersons[i % kPersonCount])));
      days->put("ApptDate", Value(vt::DTOS(today - i / kPersonCount)));
      days->put("Schedule", Value(dayText(i)));
    }
  }
  vt::CREATECLIENTINDEX();
  vt::CREATESCHEDULEINDEX();
}

struct Office {
  fs::path root;
  fs::path data;
  Office() {
    root = fs::temp_directory_path() / ("vt-startup-bench-" + std::to_string(::getpid()));
    data = root / "data";
    fs::create_directories(data);
    fs::create_directories(root / "rt");
    fs::permissions(root / "rt", fs::perms::owner_all, fs::perm_options::replace);
    writeOffice(data, kClients, false);
  }
  ~Office() { fs::remove_all(root); }
};

inline Office& office() {
  static Office o;
  return o;
}


}  // namespace vt::bench
