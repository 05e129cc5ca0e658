#pragma once
// A client table of a large office for the benchmarks: 50,000 clients (or as many as asked) with
// the program's columns and tags, built once per machine in the temporary folder named
// `folderName`. Names repeat as in an office (14 first names, 15 last names with a number), client
// i has the code "C" + i and, when asked, the home number "555" + i.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/table_defs.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/work_area.h"

namespace vt::bench {

inline constexpr int kClients = 50000;

inline std::filesystem::path officeClientTable(const std::string& folderName, bool withPhones,
                                               int clients = kClients) {
  static const char* kLastNames[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis",
                                     "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson"};
  static const char* kFirstNames[] = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael",
                                      "Linda", "David", "Elizabeth", "William", "Barbara", "Richard", "Susan"};
  using tables::Value;
  using tables::WorkArea;
  auto folder = std::filesystem::temp_directory_path() / folderName;
  auto table = folder / "Clients.DBF";
  if (std::filesystem::exists(folder / "complete")) return table;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  WorkArea::create(table, clientFields({30, 25, 40, 40, 25, 50, 30, 25, 0, 0}));
  auto area = WorkArea::open(table, "Clients", {false, false});
  for (int i = 0; i < clients; ++i) {
    area->appendBlank();
    char id[16], phone[16];
    std::snprintf(id, sizeof id, "C%07d", i);
    std::snprintf(phone, sizeof phone, "555%07d", i);
    area->put("ClientID", Value(id));
    area->put("FirstName", Value(std::string(kFirstNames[i % 14])));
    area->put("LastName", Value(std::string(kLastNames[(i / 14) % 15]) + std::to_string(i / 210)));
    if (withPhones) area->put("DayPhone", Value(phone));
  }
  std::vector<tables::TagRequest> tags;
  for (const TagSpec& t : clientTags()) tags.push_back({t.name, t.key, t.condition, t.unique});
  tables::indexOn(*area, tags);
  std::FILE* done = std::fopen((folder / "complete").c_str(), "w");
  if (done) std::fclose(done);
  return table;
}

}  // namespace vt::bench
