#include "data/day_reading.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "app/services.h"
#include "app/system_log.h"
#include "core/xstring.h"
#include "data/lookups.h"
#include "data/table_trouble.h"
#include "platform/tables/field_text.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

thread_local DayReading* tCurrent = nullptr;

std::string textOf(const tables::RecordContext& day, std::string_view field) {
  const int at = day.fieldIndex(field);
  if (at < 0) return {};
  const tables::Value v = day.fieldValue(at);
  return v.isText() ? v.text() : std::string();
}

// Each day goes to the system log once in the process: whoever looks after the office learns which
// day cannot be read, and what mends it, without a line for every reader that passed it.
void logOnce(const std::filesystem::path& table, const UnreadableDay& day) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  {
    std::lock_guard lock(mutex);
    if (!logged.insert(table.string() + "|" + day.personCode + "|" + DTOS(day.date)).second) return;
  }
  LOGFILEWRITE("The schedule of " + scheduleDayName(day.personCode, DTOS(day.date)) + " cannot be read (" +
               day.damage + "): it was passed over; " + kRepairDatabasesLine + " leaves it out");
}

template <class Read>
auto passingUnreadable(const tables::RecordContext& day, const std::filesystem::path& table, Read&& read)
    -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const tables::TableError& e) {
    if (!noteUnreadableDay(day, table, e)) throw;
    return std::nullopt;
  }
}

}  // namespace

DayReading::DayReading() : outer_(tCurrent) { tCurrent = this; }

DayReading::~DayReading() {
  tCurrent = outer_;
  if (outer_)
    for (UnreadableDay& day : days_) outer_->note(std::move(day));
}

DayReading* DayReading::current() { return tCurrent; }

std::vector<UnreadableDay> DayReading::take() { return std::exchange(days_, {}); }

void DayReading::note(UnreadableDay day) {
  if (std::find(days_.begin(), days_.end(), day) == days_.end()) days_.push_back(std::move(day));
}

bool noteUnreadableDay(const tables::RecordContext& day, const std::filesystem::path& table,
                       const tables::TableError& error) {
  if (error.code() != tables::TableErrc::CorruptMemo || !tCurrent) return false;
  UnreadableDay unreadable{Trim(textOf(day, "AcctID")), STOD(textOf(day, "ApptDate")), error.what()};
  logOnce(table, unreadable);
  tCurrent->note(std::move(unreadable));
  return true;
}

std::optional<std::string> dayText(const tables::WorkArea& schedule) {
  return passingUnreadable(schedule, schedule.path(), [&] { return tables::fieldText(schedule, "Schedule"); });
}

std::optional<std::string_view> dayText(const tables::SequentialScan& pass, int field) {
  return passingUnreadable(pass, pass.path(), [&] { return pass.memoText(field); });
}

std::string unreadableDayName(const UnreadableDay& day) {
  return "The Schedule of " + scheduleDayName(day.personCode, DTOS(day.date));
}

std::string unreadableDaysText(const std::vector<UnreadableDay>& days, std::string_view passed) {
  if (days.empty()) return {};
  // The first few by name; a notice of a few lines is read, the log holds every one.
  constexpr size_t kNamed = 4;
  std::string text;
  for (size_t i = 0; i < days.size() && i < kNamed; ++i) text += (i ? "|" : "") + boxLiteral(unreadableDayName(days[i]));
  if (days.size() > kNamed) {
    const size_t more = days.size() - kNamed;
    text += "|and " + std::to_string(more) + (more == 1 ? " Other Day (the System Log Names It)" : " Other Days (the System Log Names Them)");
  }
  text += std::string("|Cannot Be Read and ") + (days.size() == 1 ? "Was " : "Were ") + std::string(passed) + ".";
  return text + "||" + kRepairDatabasesLine + "|Leaves Out What Cannot Be Read.";
}

}  // namespace vt
