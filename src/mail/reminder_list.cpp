/*
 * Builds the list of appointments a reminder run works through, and decides which dates that run
 * may cover. The list comes from one scan over the schedule in date order, with each client's
 * address deciding whether the entry stays. The date rules work on plain values and touch no
 * table.
 */
#include "mail/reminder_list.h"

#include "app/settings.h"
#include "app/settings_text.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "data/day_reading.h"
#include "data/lookups.h"
#include "data/table_defs.h"
#include "platform/smtp/mail_address.h"
#include "platform/tables/field_text.h"
#include "platform/tables/work_area.h"
#include "text/dates.h"
#include "views/common/schedule_scan.h"

namespace vt {

std::string reminderGreeting(std::string_view firstName, std::string_view lastName) {
  if (AllTrim(lastName).empty()) return {};
  std::string name = AllTrim(firstName);
  if (!name.empty() && name.back() == '.') {
    // Cutting at the last blank keeps a double first name: "Mary Ann B." gives "Mary Ann". The
    // trim after the cut removes further blanks that stood before the initial.
    const size_t blank = name.rfind(' ');
    name = blank == std::string::npos ? std::string() : RTrim(name.substr(0, blank));
  }
  return name;
}

ReminderList GETREMINDERARRAY(tables::WorkArea& schedule, tables::WorkArea& clients, Date from, Date to,
                              int runType, bool eMailFilter, long* notOnFile) {
  ReminderList list;
  if (runType == kEMailRun) eMailFilter = false;
  // The destructor puts the order back however the function is left, also when the scan throws.
  struct ByAcctAgain {
    tables::WorkArea& area;
    ~ByAcctAgain() { area.setOrder("ByAcct"); }
  } restore{schedule};
  schedule.setOrder("ByDate");
  std::string lastPerson;
  std::string personName;
  scanAppointments(schedule, clients, from, to, [&](const FoundAppointment& found) {
    const std::string email = tables::fieldText(clients, "EMail");
    // Returning here drops the entry: an e-mail run drops blank addresses, a filtered post-card
    // run drops usable ones.
    if (runType == kEMailRun ? AllTrim(email).empty() : eMailFilter && usableMailAddress(email)) return;
    // Entries of one person follow each other within a day, so the name is looked up only when the
    // code changes, or again while it is still empty.
    if (found.personCode != lastPerson || personName.empty()) {
      lastPerson = found.personCode;
      personName = PERSONNAME(found.personCode, 3);
    }
    ReminderEntry e;
    e.date = found.date;
    e.personCode = found.personCode;
    e.clientCode = found.entry->key;
    e.start = found.entry->start;
    e.locationPosition = found.locationPosition;
    e.personName = personName;
    if (runType == kEMailRun) e.greeting = reminderGreeting(tables::fieldText(clients, "FirstName"), tables::fieldText(clients, "LastName"));
    list.push_back(std::move(e));
  }, notOnFile);
  return list;
}

ReminderList GETREMINDERARRAY(Date from, Date to, int runType, bool eMailFilter, long* notOnFile) {
  tables::WorkArea& schedule = dataTables().select(kScheduleAlias);
  tables::WorkArea& clients = dataTables().select(kClientAlias);
  return GETREMINDERARRAY(schedule, clients, from, to, runType, eMailFilter, notOnFile);
}

std::string remindersNotMadeText(const std::vector<UnreadableDay>& days) {
  if (days.empty()) return {};
  return settings().cClientLabel + "s Booked on " + (days.size() == 1 ? "This Day" : "These Days") +
         " Got No Reminder:|" + unreadableDaysText(days);
}

ReminderRange defaultReminderRange(Date today) {
  // On Wednesday 3 January 2024 the coming Sunday is the 7th, so the range runs from Sunday 21
  // January to Saturday 3 February.
  const Date from = MONDAY(today, 1) + 14;
  return {from, from + 13};
}

ReminderDateCheck checkReminderDates(ReminderField field, Date from, Date to, Date today) {
  ReminderDateCheck check;
  check.to = to;
  // The order matters: a From before today is refused first and so never moves the To. With From
  // 10 May and To 3 May, the To becomes 23 May.
  if (field == ReminderField::From && from < today) {
    check.accepted = false;
  } else if (field == ReminderField::From && to < from) {
    check.to = from + 13;
  } else if (field == ReminderField::To && to < from) {
    check.accepted = false;
  }
  check.startEnabled = !from.isEmpty() && !check.to.isEmpty();
  return check;
}

}  // namespace vt
