#pragma once
// The reminder list: the client appointments of a period that one reminder run sends or prints,
// and the rules of the run's two date fields. No widgets here; the run's dialog is
// reminder_run.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings_text.h"  // usableMailAddress, mailAddressFault
#include "core/date.h"

namespace vt {

namespace tables {
class WorkArea;
}

// One appointment to remind a client of (the numbers are the places the post cards and the mail
// texts know the elements by).
struct ReminderEntry {
  Date date;                 // 1: the appointment's day
  std::string personCode;    // 2: the schedule's person (AcctID)
  std::string clientCode;    // 3: the entry's key, as stored
  long start = 0;            // 4: minutes after midnight
  int locationPosition = 0;  // 5: in `aLocationList`; 0 for a code no location has
  std::string personName;    // 6: PERSONNAME form 3
  std::string greeting;      // 7: the first name to greet with (e-mail runs; empty for post cards)
};
using ReminderList = std::vector<ReminderEntry>;

inline constexpr int kPostCardRun = 1;
inline constexpr int kEMailRun = 2;


// The name a reminder mail greets with: empty without a last name, else the trimmed first name,
// cut before its last blank when it ends in a full stop ("John Q." greets John; "J." nobody).
std::string reminderGreeting(std::string_view firstName, std::string_view lastName);

// Every client appointment from `from` to `to` (an empty From starts at the first stored day; an
// empty To finds nothing) in date, person and row order, of every status. An e-mail run keeps the
// clients with an address, usable or not (the sending names those it cannot use); a post-card run
// keeps all, or with `eMailFilter` only those without a usable one. Entries whose client is gone
// are left out, and counted in `notOnFile` when given. `schedule` is left in its `ByAcct` order;
// `clients` stands where the last seek left it.
ReminderList GETREMINDERARRAY(tables::WorkArea& schedule, tables::WorkArea& clients, Date from, Date to,
                              int runType, bool eMailFilter = false, long* notOnFile = nullptr);
// The same on the calling thread's `Schedule` and `Clients` work areas.
ReminderList GETREMINDERARRAY(Date from, Date to, int runType, bool eMailFilter = false, long* notOnFile = nullptr);

struct UnreadableDay;
// What a run tells of the days its list could not read: their clients got no reminder, the days
// named with Repair Databases as the cure.
std::string remindersNotMadeText(const std::vector<UnreadableDay>& days);

// The period a run proposes: the two Sunday-to-Saturday weeks that begin two weeks after the
// coming Sunday (the first Sunday on or after today).
struct ReminderRange {
  Date from, to;
};
ReminderRange defaultReminderRange(Date today);

// What leaving one of the date fields decides (an empty date counts as earlier than every date):
// a From before today and a To before the From are refused; a From moved past the To moves the To
// to the From plus 13 days. Start can be pressed only while both fields hold a date.
enum class ReminderField { From, To };
struct ReminderDateCheck {
  bool accepted = true;
  Date to;                    // the To date after the check
  bool startEnabled = false;  // when refused, the Start button keeps its state
};
ReminderDateCheck checkReminderDates(ReminderField field, Date from, Date to, Date today);

}  // namespace vt
