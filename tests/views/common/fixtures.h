/*
 * Builds day record texts and a small office, and stands in for the client directory, the view and
 * the day store with in-memory classes. A test typically puts a text made with header and entry
 * into MemoryStore::days, runs the column code, then compares the stored text, the rows and what
 * the view recorded. RecordingView keeps calls in order, so a whole sequence can be compared, and
 * MemoryStore can be told to refuse or fail. These settings and records stay until a test resets
 * them.
 */
#pragma once
// Small settings, a client directory and a recording view for the column tests.

#include "platform/tables/table_error.h"
#include "views/common/column_loader.h"
#include "views/common/day_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vt::test {

// B(174) and F(179) spelled out for readable day record literals.
inline const std::string T(1, dayrec::kTokenEnd);
// A string and not a char, because a literal plus a char would move the pointer instead of joining
// text.
inline const std::string F(1, dayrec::kFieldEnd);

// A nine-field entry token with its token end.
inline std::string entry(long start, const std::string& key, long type, long length,
                         const std::string& notes = "", const std::string& bookedBy = "",
                         const std::string& statusBy = "", const std::string& status = "",
                         const std::string& custom = " ") {
  // Values go in as given, without the cleaning formatEntry does. entry(480, "SMTH0001", 1, 40)
  // gives those four fields, four empty ones and a blank custom value.
  return std::to_string(start) + F + key + F + std::to_string(type) + F + std::to_string(length) + F + notes +
         F + bookedBy + F + statusBy + F + status + F + custom + F + T;
}

// The stamp is not padded, so a caller who wants eight characters writes the blanks, as in "
// 60.00". Entries appended to the result start at token position 3, or at 4 when the day is
// locked.
inline std::string header(const std::string& stamp = "45296.37", long location = 1, bool locked = false) {
  std::string h = dayrec::stampToken(stamp) + T + dayrec::locationToken(location) + T;
  if (locked) h += dayrec::lockToken() + T;
  return h;
}

// Interval 20 from 08:00 to 18:00 (30 rows), weekdays open 08:00-18:00, Saturday 09:00-12:00,
// Sunday without hours.
inline ColumnSettings officeSettings() {
  ColumnSettings s;
  s.interval = 20;
  s.dayStart = 480;
  // Times are minutes after midnight: (1080 - 480) / 20 gives the 30 rows, and row 7 starts at 480
  // + 6 * 20 = 600.
  s.rowCount = ColumnSettings::rowsFor(20, 480, 1080);
  for (int d = 1; d <= 5; ++d) s.officeHours[static_cast<size_t>(d)] = {480, 1080};
  s.officeHours[6] = {540, 720};
  s.officeHours[7] = {480, 1080};
  s.locations = {{1, "Main Office", 1, false}, {2, "Annex", 4, false}, {101, "Office Closed", 10, true}};
  s.apptTypes = {{1, "Client Consultation", -1, 20, 0, ""}, {2, "Exam", 5, 40, 0, ""}, {3, "Review", 7, 20, 0, ""}, {4, "Call", 0, 20, 0, ""}};
  s.dispositions = {{3, "No Show", 2}, {7, "Rescheduled", -1}};
  s.breaks = {{"Lunch", 60, 3}, {"Coffee", 20, 11}};
  // Ann's default location is 2 while header writes 1 unless told otherwise, so a test can tell a
  // location taken from the person from one read in the record.
  s.persons = {{"Ann Smith", "SMITH000", "", 2}, {"Bob Jones", "JONES000", "", 1}};
  return s;
}

inline Date monday() { return Date::fromYmd(2026, 12, 14); }
inline Date saturday() { return Date::fromYmd(2026, 12, 19); }

class FakeClients : public ClientDirectory {
 public:
  std::map<std::string, ClientFacts> clients{
      {"SMTH0001", {"Smith, John", "Springfield", "(555) 123-4567", {"(555) 123-4567", "", "", ""}}},
      {"DOEJ0001", {"Doe, Jane", "Shelbyville", "", {"", "(555) 222-3333", "(555) 444-5555", ""}}},
  };
  int lookUps = 0;
  // Misses are counted as well as hits, and an unknown id leaves out untouched. The id is copied
  // to a string because the map's default ordering cannot look up a string_view.
  bool find(std::string_view id, ClientFacts& out) override {
    ++lookUps;
    auto it = clients.find(std::string(id));
    if (it == clients.end()) return false;
    out = it->second;
    return true;
  }
};

// Records every effect in order as short words.
class RecordingView : public ColumnView {
 public:
  std::vector<std::string> events;
  std::vector<std::string> traces;
  void pauseRefresh() override { events.push_back("pause"); }
  void resumeRefresh() override { events.push_back("resume"); }
  void setTitle() override { events.push_back("title"); }
  void redraw() override { events.push_back("redraw"); }
  void showLocation() override { events.push_back("location"); }
  void showDayLock(bool locked) override { events.push_back(locked ? "daylock" : "dayunlock"); }
  void cue(Cue c) override {
    events.push_back(c == Cue::Clink ? "CLINK" : c == Cue::Ding ? "DING" : "CRICKET");
  }
  // Goes to traces only, so a trace does not disturb a comparison of events. The second argument
  // is dropped.
  void trace(const std::string& text, const std::string&) override { traces.push_back(text); }
  // Recorded in both lists: events shows when the refusal came, traces its words. An outcome not
  // named here is recorded as refused-locked.
  void saveRefused(StoreOutcome outcome, const std::string& text) override {
    events.push_back(outcome == StoreOutcome::Stale    ? "refused-stale"
                     : outcome == StoreOutcome::Held     ? "refused-held"
                     : outcome == StoreOutcome::NoRecord ? "refused-norecord"
                                                         : "refused-locked");
    traces.push_back(text);
  }
};

// Days in memory, with an optional version check as the real store does it.
class MemoryStore : public DayStore {
 public:
  std::map<std::pair<std::string, long>, std::string> days;
  int reads = 0;
  // Stays in force for later saves until a test sets it back to Stored.
  StoreOutcome next = StoreOutcome::Stored;  // force a failure
  bool unreadable = false;                    // every read fails as a damaged text's does
  std::string words;                          // a refusal's words the store leaves to its caller
  // Hands the words over once; the exchange leaves them empty for the next call.
  std::string takeRefusal() override { return std::exchange(words, {}); }
  std::optional<std::string> readDay(std::string_view person, Date date) override {
    // The count goes up before the throw, so a failed read is counted too.
    ++reads;
    if (unreadable) throw tables::TableError(tables::TableErrc::CorruptMemo, "VTLData.FPT: memo at block 9 runs past the end");
    auto it = days.find({std::string(person), date.dayNumber()});
    if (it == days.end()) return std::nullopt;
    return it->second;
  }
  StoreOutcome storeDay(std::string_view person, Date date, std::string_view text,
                        const std::string* expected) override {
    if (next != StoreOutcome::Stored) return next;
    auto key = std::make_pair(std::string(person), date.dayNumber());
    auto it = days.find(key);
    // The texts are compared only if the day exists and expected is given. A missing day is
    // therefore created even with an expected text, which is where replaceDay differs.
    if (it != days.end() && expected && it->second != *expected) return StoreOutcome::Stale;
    days[key] = std::string(text);
    return StoreOutcome::Stored;
  }
  StoreOutcome replaceDay(std::string_view person, Date date, std::string_view text,
                          const std::string& expected) override {
    // A missing day is stale here and is not created. A forced outcome goes first: with next at
    // Locked and no record, the result is Locked, not Stale.
    if (next == StoreOutcome::Stored && !days.count({std::string(person), date.dayNumber()}))
      return StoreOutcome::Stale;
    return storeDay(person, date, text, &expected);
  }
};

// A column of Ann Smith's Monday over the office settings and the two clients.
struct ColumnFixture : ::testing::Test {
  ColumnSettings s = officeSettings();
  FakeClients clients;
  ScheduleColumn column;

  void SetUp() override {
    column.personCode = "SMITH000";
    column.date = monday();
  }
  // Rows count from 1, so row(1) is rows[0]. row(0) wraps to a huge index, and at() throws instead
  // of reading outside the vector.
  const SlotRecord& row(int r) const { return column.rows.at(static_cast<size_t>(r - 1)); }
  SlotRecord& row(int r) { return column.rows.at(static_cast<size_t>(r - 1)); }
};

}  // namespace vt::test
