#pragma once
// The quick update between offices without its windows (no Qt): the extract of recent days and
// clients into "VTQuick.Zip", and its application at the other office.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "maintenance/backup.h"
#include "platform/tables/work_area.h"

namespace vt {

// The dialog's month list: entry 1 the month eleven months before `today`'s, entry 12 its month;
// captions "January, 2009"; `selected` (1-based) the most recent January.
struct QuickUpdateMonths {
  std::vector<std::string> captions;
  std::vector<Date> firsts;
  int selected = 12;
};
QuickUpdateMonths quickUpdateMonths(Date today);

// The e-mail field's check, on the text as typed: `text` is it without blanks, in lower case,
// padded to the typed length. Empty: neither refused nor accepted ("~Go" stays disabled).
struct EmailCheck {
  enum class State { Empty, Refused, Accepted };
  State state = State::Empty;
  std::string text;
};
EmailCheck checkEmailAddress(const std::string& typed);

// The work tables and the archive, by name.
inline constexpr const char* kQuickArchive = "VTQuick.Zip";
inline constexpr const char* kQuickSchedule = "VTQSched";
inline constexpr const char* kQuickClients = "VTQClient";

struct QuickDumpJob {
  tables::WorkArea* schedule = nullptr;  // positions and orders are kept
  tables::WorkArea* clients = nullptr;
  Date start;                       // the first day of the chosen month
  std::filesystem::path workFolder; // the work tables (a private folder, removed by the caller)
  std::filesystem::path archive;    // where "VTQuick.Zip" goes (replaced)
};
struct QuickDumpOutcome {
  bool archived = false;
  long days = 0;
  long clients = 0;
  std::string problem;
  std::vector<IncompleteRecord> incomplete;  // made without these
};
// The days from `start` on (all persons, in date order) and the last 50 live clients in record
// order, packed into the archive; a record that cannot be read for good is copied as in a backup
// (IncompleteRecord). A failure leaves no archive.
QuickDumpOutcome writeQuickUpdateArchive(const QuickDumpJob& job);

// "Vantrel Data Update for Monday,  December 21, 2009".
std::string quickUpdateSubject(Date today);

struct QuickApplyJob {
  tables::WorkArea* schedule = nullptr;  // the shared tables, open for update
  tables::WorkArea* clients = nullptr;
  std::filesystem::path archive;
  std::filesystem::path workFolder;  // where the archive is extracted (a private folder)
  // The save stamp each day written carries (formatStamp of the time of day).
  std::function<std::string()> stamp;
};
struct QuickApplyOutcome {
  enum class Status { Applied, Locked, NotAnUpdate, Failed };
  Status status = Status::Failed;
  long daysReplaced = 0;
  long daysAdded = 0;
  long clientsUpdated = 0;
  long clientsAdded = 0;
  std::string problem;
};
// Takes both tables' file locks (clients first, one try each) and writes every day of the update
// in place of this office's day of the same person and date (or appends it), with a fresh stamp,
// and every client over the one with the same code (or appends it): the fields the update
// carries, `Comments` and `Alert` only where both tables have them. An archive without the two
// work tables is refused before anything is written. The locks are released on return.
QuickApplyOutcome applyQuickUpdate(const QuickApplyJob& job);

// The client fields the update overwrites, in order (before `Comments` and `Alert`).
const std::vector<std::string>& quickUpdateClientFields();

// The day text with its save stamp replaced (or put in front when it has none).
std::string restampDay(const std::string& text, const std::string& stamp);

inline constexpr const char* kQuickLockedText = "Could Not Lock Files!";
inline constexpr const char* kQuickNotAnUpdateText =
    "This File Is Not an Update File!|Your Databases Have Not Been Changed.";

}  // namespace vt
