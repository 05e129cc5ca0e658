#pragma once
// A booked day, its clients and the settings of the printed day and client sheets, and helpers that
// read the recording surface's operations and compare them with golden files.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "data/client_record.h"
#include "platform/print/recording_surface.h"
#include "print/day_sheet.h"

namespace vt::test {

inline Settings sheetSettings() {
  Settings s;
  s.Company_Name = "Lee Family Practice";
  s.Schedule_Interval = 20;
  s.aApptTypeList.resize(2);
  s.aApptTypeList[0].code = 1;
  s.aApptTypeList[0].name = "Consultation";
  s.aApptTypeList[1].code = 2;
  s.aApptTypeList[1].name = "Follow-Up";
  s.aDayBreaks = {DayBreak{"Lunch", 60, 11}, DayBreak{"Staff Meeting", 40, 11}};
  s.aLocationList = {Location{1, "Main Office", 1, false}};
  s.ShowDateBooked = true;
  return s;
}

// Row labels of a grid from 8:00 in 20-minute rows.
inline std::vector<std::string> rowLabels(int rows) {
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    const int m = 480 + 20 * r;
    char label[32];
    std::snprintf(label, sizeof label, "%02d:%02d - %02d:%02d", (m / 60 - 1) % 12 + 1, m % 60,
                  ((m + 20) / 60 - 1) % 12 + 1, (m + 20) % 60);
    out.push_back(label);
  }
  return out;
}

inline DayPrintFacts dayFacts(int rows) {
  DayPrintFacts f;
  f.personName = "Ann Lee";
  f.scheduleDate = Date::fromYmd(2009, 12, 21);
  f.locationName = "Main Office";
  f.today = Date::fromYmd(2009, 12, 20);
  f.systemName = "Vantrel Appointment Manager";
  f.rowLabels = rowLabels(rows);
  return f;
}

inline ScheduleColumn emptyDay(int rows) {
  ScheduleColumn c;
  c.rows.resize(static_cast<size_t>(rows));
  return c;
}

// Books an item of `slots` rows from row `row` (1-based).
inline void book(ScheduleColumn& c, int row, int slots, const std::string& key, const std::string& text,
                 const std::string& notes = {}, const std::string& bookedBy = "ANN\x92" "12/01/09", int type = 1) {
  for (int k = 0; k < slots; ++k) {
    SlotRecord& r = c.rows[static_cast<size_t>(row - 1 + k)];
    r.key = key;
    r.text = k == 0 ? text : " ";
    r.length = k == 0 ? 20L * slots : 1 - k;
    r.notes = notes;
    r.bookedBy = bookedBy;
    r.typeIndex = type;
  }
}

inline ClientRecord fullClient() {
  ClientRecord c;
  c.clientId = "SMTH0001";
  c.firstName = "John";
  c.lastName = "Smith";
  c.address1 = "12 Elm Street";
  c.address2 = "Apartment 4";
  c.city = "Boston";
  c.state = "MA ";
  c.zipCode = "02134";
  c.dayPhone = "6175550101";
  c.busPhone = "6175550102";
  c.cellPhone = "6175550103";
  c.fax = "6175550104";
  c.email = "john@example.com";
  c.dob = Date::fromYmd(1960, 5, 17);
  c.spouseFirst = "Mary";
  c.spouseLast = "Jones";
  c.spouseDob = Date::fromYmd(1962, 8, 3);
  c.comments = "Prefers mornings.";
  return c;
}

class Clients {
 public:
  void add(ClientRecord c) { map_[c.clientId] = std::move(c); }
  ClientLookup lookup() const {
    return [this](std::string_view id) -> std::optional<ClientRecord> {
      auto it = map_.find(std::string(id));
      if (it == map_.end()) return std::nullopt;
      return it->second;
    };
  }

 private:
  std::map<std::string, ClientRecord> map_;
};

// One recorded operation split into its kind, numbers and text.
struct Op {
  std::string kind;
  std::vector<int> n;
  std::string text;
};
inline Op parseOp(const std::string& line) {
  Op op;
  std::string head = line.substr(0, line.find('"'));
  std::istringstream in(head);
  in >> op.kind;
  if (op.kind == "text" || op.kind == "line" || op.kind == "box" || op.kind == "picture") {
    int v;
    while (in >> v) op.n.push_back(v);
  }
  const size_t q = line.find('"');
  if (q != std::string::npos) op.text = line.substr(q + 1, line.size() - q - 2);
  return op;
}
inline std::vector<Op> ops(const RecordingSurface& rs) {
  std::vector<Op> out;
  for (const std::string& l : rs.operations()) out.push_back(parseOp(l));
  return out;
}
// The y of the first text that is exactly `text`; -1 when none.
inline int yOf(const RecordingSurface& rs, const std::string& text) {
  for (const Op& op : ops(rs))
    if (op.kind == "text" && op.text == text) return op.n.at(1);
  return -1;
}
// The y values of the horizontal rules, in order.
inline std::vector<int> ruleYs(const RecordingSurface& rs) {
  std::vector<int> out;
  for (const Op& op : ops(rs))
    if (op.kind == "line" && op.n.at(1) == op.n.at(3)) out.push_back(op.n.at(1));
  return out;
}

// Compares the operations with tests/print/golden/<name>.txt; VT_UPDATE_GOLDEN=1 writes the file.
inline void expectGolden(const RecordingSurface& rs, const std::string& name) {
  const std::filesystem::path file = std::filesystem::path(VT_PRINT_GOLDEN_DIR) / (name + ".txt");
  std::string actual;
  for (const std::string& l : rs.operations()) actual += l + "\n";
  if (std::getenv("VT_UPDATE_GOLDEN")) {
    std::ofstream(file, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "golden file " << file;
}

// ---- The week and group sheets ----

// Books an item of `slots` rows from `row` into a sheet column of an `interval`-minute grid.
inline void bookItem(ScheduleColumn& c, int row, int slots, const std::string& key, const std::string& notes = {},
                     int interval = 20, int type = 1) {
  for (int k = 0; k < slots; ++k) {
    SlotRecord& r = c.rows.at(static_cast<size_t>(row - 1 + k));
    r.key = key;
    r.length = k == 0 ? static_cast<long>(interval) * slots : -k;  // 1 - place on the later rows
    r.notes = notes;
    r.typeIndex = type;
  }
}

// John Smith with every telephone and Cher with a first name and a home telephone only.
inline Clients sheetClients() {
  Clients clients;
  clients.add(fullClient());
  ClientRecord cher;
  cher.clientId = "CHER0001";
  cher.firstName = "Cher";
  cher.dayPhone = "6175550199";
  clients.add(cher);
  return clients;
}

// The operations of page p (from 1).
inline std::vector<Op> pageOps(const RecordingSurface& rs, int page) {
  std::vector<Op> out;
  int at = 1;
  for (const Op& op : ops(rs)) {
    if (op.kind == "page") ++at;
    else if (at == page) out.push_back(op);
  }
  return out;
}
inline int countTexts(const std::vector<Op>& all, const std::string& text) {
  int n = 0;
  for (const Op& o : all) n += o.kind == "text" && o.text == text;
  return n;
}
inline const Op* findText(const std::vector<Op>& all, const std::string& text) {
  for (const Op& o : all)
    if (o.kind == "text" && o.text == text) return &o;
  return nullptr;
}
inline bool hasOp(const std::vector<Op>& all, const std::string& kind, const std::vector<int>& n) {
  for (const Op& o : all)
    if (o.kind == kind && o.n == n) return true;
  return false;
}

}  // namespace vt::test
