#include "clients/client_store.h"

#include <chrono>
#include <thread>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_exchange_file.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"

namespace vt {

namespace {

using tables::Value;
using tables::ShowDeleted;
using tables::UnlockAtEnd;
using tables::WorkArea;

constexpr const char* kCodeTag = "ClientCode";
constexpr std::string_view kAllTaken = "********";

std::string text(const WorkArea& area, std::string_view name) {
  if (area.eof()) return {};
  const Value v = area.get(name);
  return v.isText() ? v.text() : std::string();
}

bool isPunctuation(char c) {
  static constexpr std::string_view kDropped = "AEIOU !#$%^&*()_+-={}[]'|\\/:;<>,.?~@\"";
  return kDropped.find(c) != std::string_view::npos;
}

// The empty value of a field's type.
Value emptyValueOf(char type) {
  switch (type) {
    case 'N': case 'F': case 'I': case 'Y': case 'B': return Value(0);
    case 'D': return Value(Date());
    case 'L': return Value(false);
    default: return Value(std::string());
  }
}

}  // namespace

ClientStoreHooks ClientStoreHooks::program() {
  ClientStoreHooks h;
  h.pause = [](int hundredths) { std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10)); };
  h.clink = [] {
    if (prefs().Play_Sounds) PLAYSOUND("Update.Wav");
  };
  h.trace = [](const std::string& line, const std::string& colour) { DEBUG(line, colour); };
  h.debugging = [] { return static_cast<bool>(runState().Debugging); };
  h.alert = [](const std::string& message) { ALERTBOX(clientEditorState().oWindow, message, 1004, "Whistle.Wav"); };
  h.exportClient = [](bool isNew) { CLIENTEXCHANGEEXPORT(isNew); };
  return h;
}

std::string clientCodePrefix(std::string_view firstName, std::string_view lastName) {
  std::string kept;
  for (char c : Upper(std::string(lastName) + std::string(firstName)))
    if (!isPunctuation(c)) kept += c;
  return PadR(Left(kept, 4), 4, '0');
}

std::string noCodeLeftText() {
  return "No " + settings().cClientLabel + " Code Is Left for this Name!|The Record Was Not Added.";
}

ClientStore::ClientStore(WorkArea& clients, ClientStoreHooks hooks) : clients_(clients), hooks_(std::move(hooks)) {
  ClientStoreHooks defaults = ClientStoreHooks::program();
  if (!hooks_.pause) hooks_.pause = defaults.pause;
  if (!hooks_.clink) hooks_.clink = defaults.clink;
  if (!hooks_.trace) hooks_.trace = defaults.trace;
  if (!hooks_.debugging) hooks_.debugging = defaults.debugging;
  if (!hooks_.alert) hooks_.alert = defaults.alert;
  if (!hooks_.exportClient) hooks_.exportClient = defaults.exportClient;
}

void ClientStore::trace(const std::string& line, const std::string& colour) {
  if (hooks_.debugging()) hooks_.trace(line, colour);
}

bool ClientStore::seekCode(std::string_view code) {
  const size_t controlling = clients_.orderNumber();
  clients_.setOrder(kCodeTag);
  const bool found = clients_.seek(Value(PadR(code, 8)));
  clients_.setOrder(controlling);
  return found;
}

std::string ClientStore::NEWCLIENTCODE(std::string_view firstName, std::string_view lastName) {
  const uint32_t was = clients_.recNo();
  const bool wasEof = clients_.eof();
  const bool hidden = clients_.deletedHidden();
  clients_.setDeletedHidden(true);
  const std::string prefix = clientCodePrefix(firstName, lastName);
  const std::string newName = AllTrim(lastName) + ", " + AllTrim(firstName);
  std::string code(kAllTaken);
  for (int counter = 1; counter <= 9999; ++counter) {
    const std::string candidate = prefix + PadL(std::to_string(counter), 4, '0');
    if (!seekCode(candidate)) {
      code = candidate;
      trace(candidate + " " + newName, "G+/N");
      break;
    }
    trace(candidate + " " + AllTrim(text(clients_, "LastName")) + ", " + AllTrim(text(clients_, "FirstName")),
          "R+/N");
  }
  clients_.setDeletedHidden(hidden);
  clients_.goTo(wasEof ? clients_.recCount() + 1 : was);
  return code;
}

bool ClientStore::CLIENTRECORDLOCKED() {
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.rlock()) return true;
    trace("* Client Record Not Locked, Retrying...", "RG+/N");
    hooks_.pause(kClientPauseHundredths);
  }
  return false;
}

bool ClientStore::CLIENTRECORDAPPENDED() {
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.appendBlank()) return true;
    trace("* Client Append Failed, Retrying...", "R+/N");
    hooks_.clink();
    hooks_.pause(kClientPauseHundredths);
  }
  return false;
}

bool ClientStore::CLIENTRECORDRECALLED() {
  const uint32_t was = clients_.recNo();
  ShowDeleted show(clients_);
  const std::string retired = PadR(kRetiredKey, 8);
  const size_t controlling = clients_.orderNumber();
  clients_.setOrder(kCodeTag);
  clients_.seek(Value(retired), true);
  clients_.setOrder(controlling);
  if (clients_.eof() || text(clients_, "ClientID") != retired) {
    clients_.goTo(was);
    return false;
  }
  if (!CLIENTRECORDLOCKED()) return false;
  // The lock re-read the record: one that another station took back meanwhile no longer carries
  // the retired key, and is not blanked again.
  if (text(clients_, "ClientID") != retired) {
    clients_.unlock(clients_.recNo());
    return false;
  }
  clients_.recall();
  for (size_t i = 0; i < clients_.fieldCount(); ++i)
    clients_.put(static_cast<int>(i), emptyValueOf(clients_.field(static_cast<int>(i)).type));
  return true;
}

bool ClientStore::takeNewRecord(const ClientForm& form, std::string& code) {
  // The code is chosen and its record taken under the file lock, so that no other station can
  // choose the same code meanwhile.
  for (int tries = 1; tries <= kClientTries; ++tries) {
    if (clients_.flock()) {
      code = NEWCLIENTCODE(form.firstName, form.lastName);
      if (code == kAllTaken) {
        clients_.unlock();
        hooks_.alert(noCodeLeftText());
        return false;
      }
      if (CLIENTRECORDRECALLED()) {
        trace("Deleted Client Record Recalled!", "BG+/N");
        return true;
      }
      if (CLIENTRECORDAPPENDED()) {
        trace("New Client Record Appended!", "G+/N");
        return true;
      }
      break;
    }
    trace("* Client File Not Locked, Retrying...", "RG+/N");
    hooks_.pause(kClientPauseHundredths);
  }
  clients_.unlock();
  hooks_.alert("New " + settings().cClientLabel +
               " Record Could Not Be Added|to the Database at this Time!|Please Try Again Later.");
  return false;
}

void ClientStore::writeColumns(const ClientForm& form, const ClientEditorState& state, const std::string& code) {
  const Settings& s = settings();
  clients_.put("ClientID", Value(code));
  clients_.put("FirstName", Value(form.firstName));
  clients_.put("LastName", Value(form.lastName));
  clients_.put("Address1", Value(AllTrim(form.address1)));
  clients_.put("Address2", Value(AllTrim(form.address2)));
  clients_.put("City", Value(AllTrim(form.city)));
  clients_.put("State", Value(s.lIsUnitedKingdom ? std::string(" ") : form.state));
  clients_.put("ZipCode", Value(form.zipCode));
  clients_.put("DayPhone", Value(form.dayPhone));
  clients_.put("BusPhone", Value(form.busPhone));
  clients_.put("CellPhone", Value(form.cellPhone));
  clients_.put("Fax", Value(form.fax));
  clients_.put("EMail", Value(form.eMail));
  clients_.put("DOB", Value(form.dob));
  if (state.lPrefPhoneField) clients_.put("PrefPhone", Value(form.phonePreference));
  if (state.lClientNotesField) clients_.put("Comments", Value(form.comments));
  if (state.lClientAlertField) clients_.put("Alert", Value(state.nClientAlert == 2));
  if (s.Show_Spouse_Data) {
    const auto* first = std::get_if<std::string>(&form.spouse.first);
    const auto* last = std::get_if<std::string>(&form.spouse.second);
    const auto* date = std::get_if<Date>(&form.spouse.date);
    clients_.put("SpouseFN", Value(first ? *first : std::string()));
    clients_.put("SpouseLN", Value(last ? *last : std::string()));
    clients_.put("SpouseDOB", Value(date ? *date : Date()));
  } else {
    PUTSPOUSEFIELDS(clients_, form.spouse);
  }
  if (state.lClientFieldsInUse) clients_.put("UserData", Value(form.userData));
}

bool ClientStore::SAVECLIENTDATA(const ClientForm& form, const ClientEditorState& state, bool& lNewClientAdded) {
  lNewClientAdded = false;
  // A view-only user changes nothing, whatever reached the save.
  if (settings().IsViewOnly || AllTrim(form.firstName).empty()) {
    hooks_.clink();
    return false;
  }
  std::string code;
  {
    UnlockAtEnd unlock{clients_};
    if (state.lIsNewClient) {
      if (!takeNewRecord(form, code)) return false;
      lNewClientAdded = true;
    } else {
      code = PadR(form.clientId, 8);
      clients_.setDeletedHidden(true);
      // The client the form shows, sought again: a look-up may have moved the table meanwhile.
      if (!seekCode(code) || !CLIENTRECORDLOCKED() || text(clients_, "ClientID") != code) {
        hooks_.alert("New " + settings().cClientLabel + " Record Could Not Be Lock!|Please Try Again Later.");
        return false;
      }
      trace("Client Record Has Been Locked!", "G+/N");
    }
    writeColumns(form, state, code);
  }
  const int exportMode = settings().nClientExchangeExport;
  if (exportMode != 0 && (exportMode > 1 || state.lIsNewClient)) hooks_.exportClient(state.lIsNewClient);
  return true;
}

}  // namespace vt
