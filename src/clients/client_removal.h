#pragma once
// Retiring client records: deleting the client the editor shows (with or after the client's
// appointments) and adding spare retired records in bulk, which later new clients take back.

#include <exception>
#include <functional>
#include <string>

#include "clients/client_store.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

// CLEARCLIENTAPPOINTMENTS as the deletion calls it: removes the client's entries from every day
// record (of one person, or of all with an empty person code) and shows what it left in its
// results window. 0 when no day is left that a later try could clear (a day whose text cannot be
// read for good is left for Repair Databases and keeps no client), otherwise minus the days left.
// The error of the reload of the view that followed the clearing goes to `toldAfter`: the deletion
// tells it once it is done. Installed by the appointment search; while it is not, nothing is
// removed and the answer is 1 (the client is then kept).
using ClearClientAppointments =
    std::function<int(const std::string& clientCode, const std::string& person, std::exception_ptr& toldAfter)>;
ClearClientAppointments& clearClientAppointmentsHook();
// What that clearing, stopped by a file another station holds, tells the user to do once the
// station is woken: "Delete the Client Again" (the client label of the settings).
std::string deleteClientAgainText();

struct ClientDeleteHooks {
  std::function<bool(const std::string& text)> confirm;  // ISCONFIRMED on the editor window
  std::function<void(const std::string& text)> alert;    // ALERTBOX on the editor window
  std::function<void()> clink, whistle;
  std::function<void()> reset;                            // GETRESET
  ClearClientAppointments clearAppointments;              // default: the hook above
  ClientStoreHooks store;                                 // the record lock's pause and trace
};

// DELETECLIENTRECORD on the client the table stands on. `schedule` is the schedule table searched
// for the client's code; a day whose text cannot be read for good is passed and named in the
// question (whether it books the client is not known). True when the record was retired. A
// clearing that left days has told them in its results window, and the client is kept.
bool deleteClientRecord(tables::WorkArea& clients, tables::WorkArea& schedule, bool lIsNewClient,
                        ClientDeleteHooks hooks);

// ISFILELOCKED: the whole client table locked by this station, 20 tries half a second apart.
bool ISFILELOCKED(tables::WorkArea& clients, const ClientStoreHooks& hooks);

// The spare records' run as the progress window shows it.
struct SpareRecordHooks {
  std::function<void()> advance;                            // the progress bar, one step
  std::function<void(int hundredths)> pause;                // 10 hundredths after each record
  ClientStoreHooks store;                                   // the table lock's pause and trace
};
// Appends up to `count` retired records under the table lock; stops at a failed append. The
// number added, or -1 when the table could not be locked. No lock is left afterwards.
int addSpareClients(tables::WorkArea& clients, int count, const SpareRecordHooks& hooks);

// The texts of the spare records' window.
std::string addingClientsText(int count);
std::string clientsAddedText(int count);
std::string clientFileNotLockedText();

}  // namespace vt
