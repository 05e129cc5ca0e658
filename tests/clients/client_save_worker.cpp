// A second station for the tests of two stations on one client table.
//
//   client_save_worker FOLDER N                 saves N clients named John Smith, one after the
//                                               other (a save the other station's locks held off
//                                               is made again)
//   client_save_worker FOLDER edit CODE COLUMN VALUE
//                                               loads the client of CODE as an editor does, changes
//                                               one text column and saves it
//   client_save_worker FOLDER delete CODE       deletes the client of CODE
//   client_save_worker FOLDER add FIRST LAST    adds one new client of that name (it takes a
//                                               deleted client's record, and the code of its
//                                               name prefix that is free)
//   client_save_worker FOLDER desk ID N TOLD    a desk at work: N times it adds its number to its
//                                               line of one of four days (read, changed, stored
//                                               only while the day is still what it read) and adds
//                                               a new client John Smith whose city names the desk
//                                               and the number; every save it is told was stored
//                                               goes to the file TOLD as "day DATE N" or
//                                               "client CODE CITY"
//   client_save_worker FOLDER give FROM TO      gives a code to each client from record FROM to
//                                               record TO (either way), as a booking of a client
//                                               without one does, and prints "RECORD CODE" for each
//   client_save_worker FOLDER starts N          opens the tables as a start does and closes them
//                                               again, N times, and prints "rewrites K": how many
//                                               of those opens wrote the client index anew
//
// Exits 0 when every save succeeded.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "app/debug_console.h"
#include "app/run_context.h"
#include "app/settings.h"
#include "clients/client_editor_state.h"
#include "clients/client_removal.h"
#include "clients/client_store.h"
#include "core/xstring.h"
#include "data/client_record.h"
#include "data/data_files.h"
#include "data/table_defs.h"
#include "platform/tables/work_area.h"
#include "views/common/schedule_store.h"

namespace {

vt::ClientStoreHooks quietHooks() {
  vt::ClientStoreHooks hooks;
  hooks.clink = [] {};
  hooks.debugging = [] { return false; };
  hooks.alert = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  hooks.notice = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  hooks.keepMine = [](const vt::ClientConflict&) { return true; };
  hooks.exportClient = [](bool) {};
  return hooks;
}

bool seekClient(vt::tables::WorkArea& clients, const std::string& code) {
  clients.setOrder("ClientCode");
  return clients.seek(vt::tables::Value(vt::PadR(code, 8)));
}

std::string text(const vt::tables::WorkArea& clients, const char* column) {
  return vt::AllTrim(clients.get(column).text());
}

// The form an editor fills from the stored client, with one column changed.
vt::ClientForm editedForm(const vt::tables::WorkArea& clients, const std::string& column, const std::string& value) {
  vt::ClientForm f;
  f.clientId = text(clients, "ClientID");
  f.firstName = text(clients, "FirstName");
  f.lastName = text(clients, "LastName");
  f.address1 = text(clients, "Address1");
  f.address2 = text(clients, "Address2");
  f.city = text(clients, "City");
  f.state = text(clients, "State");
  f.zipCode = text(clients, "ZipCode");
  f.dayPhone = text(clients, "DayPhone");
  f.busPhone = text(clients, "BusPhone");
  f.cellPhone = text(clients, "CellPhone");
  f.fax = text(clients, "Fax");
  f.eMail = text(clients, "EMail");
  f.dob = clients.get("DOB").date();
  f.spouse = {text(clients, "SpouseFN"), text(clients, "SpouseLN"), clients.get("SpouseDOB").date()};
  f.loaded = vt::clientSnapshot(clients);
  std::string* fields[] = {&f.address1, &f.city, &f.dayPhone, &f.zipCode, &f.firstName, &f.lastName};
  const char* names[] = {"Address1", "City", "DayPhone", "ZipCode", "FirstName", "LastName"};
  for (int i = 0; i < 6; ++i)
    if (column == names[i]) *fields[i] = value;
  return f;
}

// The desk's line of a day's text ("D<id>: 1 2 3"), with `n` added.
std::string withNumberAdded(const std::string& day, const std::string& desk, int n) {
  std::string out;
  bool found = false;
  size_t at = 0;
  while (at < day.size()) {
    size_t end = day.find('\n', at);
    if (end == std::string::npos) end = day.size();
    std::string line = day.substr(at, end - at);
    if (line.rfind(desk + ":", 0) == 0) {
      line += " " + std::to_string(n);
      found = true;
    }
    out += line + "\n";
    at = end + 1;
  }
  if (!found) out += desk + ": " + std::to_string(n) + "\n";
  return out;
}

// See the top of the file: a desk saving days and new clients, noting what it was told stored.
int deskAtWork(const std::string& id, int rounds, const char* toldPath, vt::tables::WorkArea& clients,
               vt::ClientStore& store) {
  std::FILE* told = std::fopen(toldPath, "w");
  if (!told) return 5;
  vt::StoreHooks dayHooks;
  dayHooks.pause = [](int hundredths) { std::this_thread::sleep_for(std::chrono::milliseconds(hundredths)); };
  dayHooks.clink = [] {};
  dayHooks.trace = [](const std::string&, const std::string&) {};
  dayHooks.debugging = [] { return false; };
  dayHooks.alert = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
  vt::ScheduleStore days(vt::dataTables().select(vt::kScheduleAlias), dayHooks);
  const vt::Date first = vt::Date::fromYmd(2026, 12, 14);
  const std::string desk = "D" + id;
  for (int n = 1; n <= rounds; ++n) {
    const vt::Date date = first.addDays(n % 4);
    for (int attempt = 0;; ++attempt) {
      if (attempt == 200) return 6;
      const std::string read = days.readDay("SMITH000", date).value_or("");
      if (days.storeDay("SMITH000", date, withNumberAdded(read, desk, n), &read) == vt::StoreOutcome::Stored) {
        std::fprintf(told, "day %s %d\n", vt::DTOS(date).c_str(), n);
        break;
      }
    }
    vt::ClientForm form;
    form.firstName = "John";
    form.lastName = "Smith";
    form.city = desk + "-" + std::to_string(n);
    vt::ClientEditorState state;
    bool added = false;
    for (int attempt = 0; !(store.SAVECLIENTDATA(form, state, added) && added); ++attempt)
      if (attempt == 50) return 7;
    if (text(clients, "City") != form.city) return 8;
    std::fprintf(told, "client %s %s\n", text(clients, "ClientID").c_str(), form.city.c_str());
    std::fflush(told);
  }
  std::fclose(told);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  vt::runState().cDataPathName = argv[1];
  vt::Settings s;
  s.lVerifyZipCodes = false;
  s.Show_Spouse_Data = true;
  vt::installSettings(s);
  if (!vt::OPENSYSTEMDATAFILES(false)) return 3;
  vt::tables::WorkArea& clients = vt::dataTables().select("Clients");
  vt::ClientStore store(clients, quietHooks());
  vt::ClientEditorState state;
  const std::string mode = argv[2];
  int result = 0;
  if (mode == "edit" && argc == 6) {
    if (!seekClient(clients, argv[3])) return 4;
    state.lIsNewClient = false;
    bool added = false;
    result = store.SAVECLIENTDATA(editedForm(clients, argv[4], argv[5]), state, added) ? 0 : 1;
  } else if (mode == "delete" && argc == 4) {
    if (!seekClient(clients, argv[3])) return 4;
    vt::ClientDeleteHooks hooks;
    hooks.confirm = [](const std::string&) { return true; };
    hooks.alert = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    hooks.clink = hooks.whistle = hooks.reset = [] {};
    hooks.clearAppointments = [](const std::string&, const std::string&, std::exception_ptr&) { return 0; };
    hooks.store = quietHooks();
    result = vt::deleteClientRecord(clients, vt::dataTables().select("Schedule"), false, hooks) ? 0 : 1;
  } else if (mode == "add" && argc == 5) {
    vt::ClientForm form;
    form.firstName = argv[3];
    form.lastName = argv[4];
    bool added = false;
    result = store.SAVECLIENTDATA(form, state, added) && added ? 0 : 1;
  } else if (mode == "desk" && argc == 6) {
    result = deskAtWork(argv[3], std::atoi(argv[4]), argv[5], clients, store);
  } else if (mode == "give" && argc == 5) {
    const int from = std::atoi(argv[3]), to = std::atoi(argv[4]);
    for (int r = from; result == 0; r += from <= to ? 1 : -1) {
      clients.goTo(static_cast<uint32_t>(r));
      const std::string shown = vt::lastNameFirst(text(clients, "FirstName"), text(clients, "LastName"));
      const std::optional<std::string> code = store.giveCode(static_cast<uint32_t>(r), shown, "");
      if (!code) result = 1;
      else std::printf("%d %s\n", r, code->c_str());
      if (r == to) break;
    }
  } else if (mode == "starts" && argc == 4) {
    // The opening traces an index it writes anew; the console's grid is read after each start.
    vt::runState().Debugging = true;
    int rewrites = 0;
    for (int i = 0, n = std::atoi(argv[3]); i < n && result == 0; ++i) {
      vt::dataTables().closeAll();
      vt::DEBUG("start " + std::to_string(i + 1), "RG+/N", true);
      if (!vt::OPENSYSTEMDATAFILES(false)) result = 3;
      for (int row = 0; row < vt::DebugConsoleModel::kRows; ++row)
        if (vt::debugConsoleModel().rowText(row).find("does not fit") != std::string::npos) ++rewrites;
    }
    std::printf("rewrites %d\n", rewrites);
  } else {
    vt::ClientForm form;
    form.firstName = "John";
    form.lastName = "Smith";
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count && result == 0; ++i) {
      // While the other station saves without a break, a save may find the table locked on every
      // one of its tries and ask the user to try again later: the worker tries again, as a user
      // would. The race under test is the choice of the code, not who waits.
      bool added = false;
      int attempts = 0;
      while (result == 0 && !(store.SAVECLIENTDATA(form, state, added) && added))
        if (++attempts == 50) result = 1;
    }
  }
  vt::dataTables().closeAll();
  return result;
}
