#include "clients/client_removal.h"

#include "app/services.h"
#include "app/settings.h"
#include "clients/client_names.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "text/format.h"

namespace vt {

namespace {

using tables::Value;
using tables::WorkArea;


// True when some stored day record holds the code, whoever's and whenever it is.
bool scheduleHolds(WorkArea& schedule, const std::string& code) {
  if (code.empty()) return false;
  for (schedule.goTop(); !schedule.eof(); schedule.skip())
    if (clientColumnText(schedule, "Schedule").find(code) != std::string::npos) return true;
  return false;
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
  const std::string label = settings().cClientLabel;
  if (!scheduleHolds(schedule, AllTrim(code))) {
    if (!hooks.confirm("Are You Sure You Want to|Delete " + name + "?")) return false;
  } else if (!settings().lRemove_Appointments) {
    hooks.alert("One or More Scheduled Appointments|Was Found for " + name + "!||Delete Request Denied.");
    return false;
  } else {
    if (!hooks.confirm("Scheduled Appointments Found!|Delete All Appointments for |" + name + "?")) return false;
    const int cleared = hooks.clearAppointments ? hooks.clearAppointments(code, "") : 1;
    if (cleared != 0) {
      hooks.alert("Some Days Are in Use at Another Station.|" + name + " Was Not Deleted.");
      return false;
    }
    clients.goTo(record);
  }
  retire(clients);
  clients.unlock();
  clients.goTop();
  hooks.reset();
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
