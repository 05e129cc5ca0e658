#pragma once
// The purge of a range of days without its dialog (no Qt): the schedule table is taken for sole
// use and written anew, beside the old one, without the days of the range (both ends included)
// and without deleted records, indexed there (the index's build drops records without a person,
// date or day), then swapped in with its index file. A failure keeps the old files.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "data/day_reading.h"
#include "maintenance/table_rewrite.h"

namespace vt {

// The dialog's first values: 1 January and 31 December of the year before `today`'s.
std::pair<Date, Date> defaultPurgeRange(Date today);

// Whether a live record with this `ApptDate` text stays: its date lies before `from` or after
// `to`. A text that gives no date counts as the empty date, earlier than every date, and stays.
bool purgeKeeps(const std::string& apptDate, Date from, Date to);

// The dates as the dialog checks them: both given and the end not before the start.
bool purgeRangeValid(Date from, Date to);

// Reopens the schedule table for sole use. False when another station holds it: it is closed then.
bool takeScheduleForPurge();

struct PurgeJob {
  std::filesystem::path dataFolder;
  Date from;
  Date to;
  std::function<void(long maximum)> start;  // the progress bar's maximum
  std::function<void()> tick;
  RenameFile rename;  // tests make the swap fail
  std::function<void(const std::string& step)> step;  // before each step of the swap (tests)
};

struct PurgeOutcome {
  bool purged = false;
  long kept = 0;
  std::string problem;
  // The days to keep whose text cannot be read: the purge was not made, the files are as they
  // were (a day of the range goes unread, as asked).
  std::vector<UnreadableDay> unreadable;
};

// Runs on the table takeScheduleForPurge took; the tables are closed on return and the caller
// opens them again. A failure leaves the schedule files as they were.
PurgeOutcome purgeScheduleDays(const PurgeJob& job);

inline constexpr const char* kPurgeInUseText = "The Schedule Cannot Be Purged|While Other Users Are Logged On!";
inline constexpr const char* kPurgeFailedText = "The Schedule Could Not Be Purged!|Your Files Have Not Been Changed.";

// The notice of a purge not made for days it cannot read: they are named, Repair Databases is
// the cure.
std::string purgeRefusedText(const std::vector<UnreadableDay>& days);

// The dialog's texts.
std::string purgeQuestionText(Date from, Date to);
std::string purgeRunningText(Date from, Date to);

}  // namespace vt
