#pragma once
// A realistic office day for the day record benchmarks: 30 rows of 20 minutes, 12 items.

#include "views/common/day_record.h"
#include "views/common/schedule_column.h"

#include <map>
#include <string>

namespace vt::bench {

inline ColumnSettings benchSettings() {
  ColumnSettings s;
  s.interval = 20;
  s.dayStart = 480;
  s.rowCount = ColumnSettings::rowsFor(20, 480, 1080);
  for (auto& h : s.officeHours) h = {480, 1080};
  s.locations = {{1, "Main Office", 1, false}, {2, "Annex", 4, false}};
  s.apptTypes = {{1, "Client Consultation", -1, 20, 0, ""}, {2, "Exam", 5, 40, 0, ""}, {3, "Review", 7, 20, 0, ""}};
  s.dispositions = {{3, "No Show", 2}};
  s.breaks = {{"Lunch", 60, 3}};
  s.showApptTags = true;
  return s;
}

class Clients : public ClientDirectory {
 public:
  std::map<std::string, ClientFacts, std::less<>> byId;
  bool find(std::string_view id, ClientFacts& out) override {
    auto it = byId.find(id);
    if (it == byId.end()) return false;
    out = it->second;
    return true;
  }
};

// A full day: 30 rows, 12 items (appointments of one to three rows, a task, lunch).
inline std::string realisticDay(Clients& clients, std::string_view stamp = "45296.37") {
  const char F = dayrec::kFieldEnd, T = dayrec::kTokenEnd;
  std::string text = dayrec::stampToken(stamp) + T + dayrec::locationToken(1) + T;
  const long starts[12] = {480, 520, 560, 600, 640, 700, 720, 780, 840, 900, 960, 1020};
  const long lengths[12] = {40, 40, 40, 40, 60, 20, 60, 60, 60, 40, 60, 60};
  for (int i = 0; i < 12; ++i) {
    std::string key;
    if (i == 5) {
      key = "%Task006";
    } else if (i == 6) {
      key = "%Break01";
    } else {
      key = "CLNT" + std::to_string(1000 + i);
      clients.byId[key] = {"Client" + std::to_string(i) + ", Pat", "Springfield", "(555) 123-4567", {}};
    }
    text += std::to_string(starts[i]) + F + key + F + std::to_string(1 + i % 3) + F + std::to_string(lengths[i]) +
            F + "Follow-up on the last visit" + F + "frontdesk\x92" "12/01/26" + F + "frontdesk" + F + "K" + F +
            "1\xDB" "2\xDB" "Referral" + F + T;
  }
  return text;
}

}  // namespace vt::bench
