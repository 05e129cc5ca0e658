#include "clients/client_removal.h"

#include "app/services.h"
#include "app/settings.h"
#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/day_scan.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "text/format.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;


// True when some stored day that can be read holds the code, whoever's and whenever it is; the
// days that cannot be read are noted in the reading under way.
bool scheduleHolds(WorkArea& schedule, const std::string& code) {
  if (code.empty()) return false;
  bool holds = false;
  ScheduleDayScan(schedule).daysFrom(Date(), [&](Date, std::string_view, std::string_view text) {
    holds = text.find(code) != std::string_view::npos;
    return !holds;
  });
  return holds;
}

// The question's lines on the days passed unread (`unread`: the days), after an empty line; none
// when every day read.
std::string unreadDaysLines(const std::vector<UnreadableDay>& days) {
  const std::string text = unreadableDaysText(days, "Not Searched");
  return text.empty() ? text : "||" + text;
}

void retire(WorkArea& clients) {
  clients.put("ClientID", Value(PadR(kRetiredKey, 8)));
  clients.deleteRecord();
}

// "1,234": the count as "999,999" formats it, without leading blanks.
std::string countText(int count) {
  std::string digits = std::to_string(count);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), 1, ',');
  return digits;
}

}  // namespace

ClearClientAppointments& clearClientAppointmentsHook() {
  static ClearClientAppointments hook;
  return hook;
}

std::string deleteClientAgainText() { return "Delete the " + settings().cClientLabel + " Again"; }

bool deleteClientRecord(WorkArea& clients, WorkArea& schedule, bool lIsNewClient, ClientDeleteHooks hooks) {
  if (!hooks.clearAppointments) hooks.clearAppointments = clearClientAppointmentsHook();
  const std::string code = clientColumnText(clients, "ClientID");
  const uint32_t record = clients.recNo();
  if (lIsNewClient || clients.eof()) {
    hooks.clink();
    return false;
  }
  tables::UnlockAtEnd unlock{clients};
  ClientStore store(clients, hooks.store);
  if (!store.CLIENTRECORDLOCKED()) {
    hooks.whistle();
    return false;
  }
  const std::string name = boxLiteral(CLIENTNAME(clients));  // as the questions below name it
  // A day whose text cannot be read is passed: the question names it, and the deletion goes on
  // over every other day.
  bool holds = false;
  std::string unread;
  {
    // Ended before the clearing: the view it loads again reads (and tells) for itself.
    DayReading reading;
    holds = scheduleHolds(schedule, AllTrim(code));
    unread = unreadDaysLines(reading.take());
  }
  std::exception_ptr toldAfter;
  if (!holds) {
    if (!hooks.confirm("Are You Sure You Want to|Delete " + name + "?" + unread)) return false;
  } else if (!settings().lRemove_Appointments) {
    hooks.alert("One or More Scheduled Appointments|Was Found for " + name + "!||Delete Request Denied." + unread);
    return false;
  } else {
    if (!hooks.confirm("Scheduled Appointments Found!|Delete All Appointments for |" + name + "?" + unread)) return false;
    const int cleared = hooks.clearAppointments ? hooks.clearAppointments(code, "", toldAfter) : 1;
    // A clearing that left days has named them in its results window.
    if (cleared > 0) hooks.alert("Some Days Are in Use at Another Station.|" + name + " Was Not Deleted.");
    if (cleared != 0) {
      if (toldAfter) std::rethrow_exception(toldAfter);
      return false;
    }
    clients.goTo(record);
  }
  retire(clients);
  clients.unlock();
  clients.goTop();
  hooks.reset();
  // The view shown could not be loaded again after the clearing: told now that the client is gone.
  if (toldAfter) std::rethrow_exception(toldAfter);
  return true;
}

bool ISFILELOCKED(WorkArea& clients, const ClientStoreHooks& given) {
  TryHooks h = given;
  h.fillEmpty();
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients.flock()) return true;
    if (h.debugging()) h.trace("* Client File Not Locked, Retrying...", "RG+/N");
    h.pause(kClientPauseHundredths);
  }
  return false;
}

int addSpareClients(WorkArea& clients, int count, const SpareRecordHooks& hooks) {
  tables::UnlockAtEnd unlock{clients};
  if (!ISFILELOCKED(clients, hooks.store)) return -1;
  int added = 0;
  for (; added < count; ++added) {
    if (!clients.appendBlank()) break;
    retire(clients);
    if (hooks.pause) hooks.pause(10);
    if (hooks.advance) hooks.advance();
  }
  return added;
}

std::string addingClientsText(int count) { return "Adding " + countText(count) + " " + settings().cClientLabel + "s."; }
std::string clientsAddedText(int count) { return countText(count) + " " + settings().cClientLabel + "s Added."; }
std::string clientFileNotLockedText() { return settings().cClientLabel + " File Could Not Be Locked!"; }

}  // namespace vt
