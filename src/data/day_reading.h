#pragma once
// The one way the program's readers take the text of a stored day: a search, a booking's look for
// a client's next appointment, a run over many days, a view's load, a printout, an export, the
// reminder run, a purge. A day whose text cannot be read for good (its memo block lies past the
// memo file's end, or its length runs past it, also when read again: a crash or a bad copy leaves
// such a day behind) touches only itself: the reader passes it, goes on over every other day, and
// what it tells the user names that day with Repair Databases as the cure, which leaves it out.
//
// A reader marks its action with a DayReading on its thread; the day texts it reads through
// dayText() note there each day they cannot read, and the action tells them once at its end, in
// its own words (a results window's lines, a notice: unreadableDaysText). Whoever looks after the
// office finds each such day in the system log, once in the process. Without a reading under way
// the engine's error goes on to the caller, as any other error of the table does.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace vt::tables {
class RecordContext;
class SequentialScan;
class TableError;
class WorkArea;
}  // namespace vt::tables

namespace vt {

// A stored day whose text cannot be read for good.
struct UnreadableDay {
  std::string personCode;  // as stored, trimmed
  Date date;
  std::string damage;      // the engine's words
  friend bool operator==(const UnreadableDay& a, const UnreadableDay& b) {
    return a.personCode == b.personCode && a.date == b.date;
  }
};

// One action's reading of stored days, on the thread that makes it. Readings nest: the innermost
// takes what the texts read meet, and hands on to the one it is within whatever it was not asked
// for (take()) when it ends.
class DayReading {
 public:
  DayReading();
  ~DayReading();
  DayReading(const DayReading&) = delete;
  DayReading& operator=(const DayReading&) = delete;

  // The reading under way on this thread; nullptr when there is none.
  static DayReading* current();

  // The days met that could not be read, each once, in the order met.
  const std::vector<UnreadableDay>& days() const { return days_; }
  bool whole() const { return days_.empty(); }
  // Whether it is within another reading, which it hands on to.
  bool within() const { return outer_ != nullptr; }
  // The days, handed to the caller that tells them (or passes them in silence); none stay.
  std::vector<UnreadableDay> take();
  // Notes a day (once for a person and date).
  void note(UnreadableDay day);

 private:
  std::vector<UnreadableDay> days_;
  DayReading* outer_;
};

// The text of the day record `schedule` stands on, as the readers take it (its `Schedule` memo in
// the program's code page). Where it cannot be read for good and a reading is under way, the day
// is noted there and nothing is returned; any other error of the engine goes on.
std::optional<std::string> dayText(const tables::WorkArea& schedule);
// The same for the record a pass over the schedule table stands on, its text memo at `field`,
// valid until the pass reads its next memo.
std::optional<std::string_view> dayText(const tables::SequentialScan& pass, int field);

// Notes the day `day` stands on as unreadable in the reading under way, where `error` is a text
// that cannot be read for good; false (nothing noted) for any other error, or with no reading.
bool noteUnreadableDay(const tables::RecordContext& day, const std::filesystem::path& table,
                       const tables::TableError& error);

// "The Schedule of Dr. Berg on 03/05/24": a day as a notice or a results window names it.
std::string unreadableDayName(const UnreadableDay& day);
// The lines of a notice (its "|" line breaks) that name the days (the first few, and how many
// more: the system log names every one), say what became of them (`passed`: "Passed Over", "Not
// Searched", after "Was" or "Were") and give Repair Databases as the cure. Empty for no days.
std::string unreadableDaysText(const std::vector<UnreadableDay>& days, std::string_view passed = "Passed Over");

}  // namespace vt
