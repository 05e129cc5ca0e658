// The registry of the daily view's operations by name, and the named entry points over it. An
// entry point whose operation is not installed yet refuses with the clink and a trace on the debug
// console where the user asked for something, and changes nothing.

#include "views/daily/daily_later.h"

#include <map>

#include "app/debug_console.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_column.h"

namespace vt {

namespace {

std::map<std::string, Operation, std::less<>>& operations() {
  static auto* map = new std::map<std::string, Operation, std::less<>>;
  return *map;
}

// Runs the operation; when none is installed, a refusal the user hears.
bool runOrRefuse(std::string_view name, const char* what, const OperationArgs& args = {}) {
  if (hasDailyOperation(name)) return runDailyOperation(name, args);
  runDailyOperation(name, args);
  DEBUG(std::string(what) + ": Not Available", "R+/N");
  CLINK();
  return false;
}

// Steps that simply do nothing until they are built.
void runQuietly(std::string_view name, const OperationArgs& args = {}) { runDailyOperation(name, args); }

}  // namespace

void setDailyOperation(std::string_view name, Operation operation) {
  operations()[std::string(name)] = std::move(operation);
}

void clearDailyOperations() { operations().clear(); }

bool hasDailyOperation(std::string_view name) {
  auto it = operations().find(name);
  return it != operations().end() && it->second;
}

bool runDailyOperation(std::string_view name, const OperationArgs& args, std::string* inOut) {
  std::string call(name);
  call += "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
  call += ")";
  dailyOperationTrail().push_back(std::move(call));
  auto it = operations().find(name);
  if (it == operations().end() || !it->second) return false;
  Operation op = it->second;  // the operation may replace itself while it runs
  return op(args, inOut);
}

std::vector<std::string>& dailyOperationTrail() {
  static auto* trail = new std::vector<std::string>;
  return *trail;
}

void LOADTODOLIST() { runQuietly("LOADTODOLIST"); }
void startClientExchange() { runQuietly("startClientExchange"); }

void SYSTEM_CONFIGURE(QWidget*) { runOrRefuse("SYSTEM_CONFIGURE", "System Configuration", {"MainWindow"}); }

void UPDATECALENDARDATE(Date date) { runQuietly("UPDATECALENDARDATE", {DTOS(date)}); }
void UPDATEPERSONMENU() { runQuietly("UPDATEPERSONMENU"); }
void SELECTPERSON(int item, int view) {
  runOrRefuse("SELECTPERSON", "Select Person", {std::to_string(item), std::to_string(view)});
}
bool GETSCHEDULEDATE() { return runOrRefuse("GETSCHEDULEDATE", "Jump to Date"); }

void EDITMANAGER() { runOrRefuse("EDITMANAGER", "Edit"); }
void CLEARAPPOINTMENT() { runOrRefuse("CLEARAPPOINTMENT", "Clear"); }
bool OKTOMOVE(int direction) {
  return hasDailyOperation("OKTOMOVE") && runDailyOperation("OKTOMOVE", {std::to_string(direction)});
}
void MOVEAPPOINTMENTUP() { runOrRefuse("MOVEAPPOINTMENTUP", "Move Up"); }
void MOVEAPPOINTMENTDOWN() { runOrRefuse("MOVEAPPOINTMENTDOWN", "Move Down"); }
void COMPRESSAPPOINTMENT() { runOrRefuse("COMPRESSAPPOINTMENT", "Shorten"); }
void STRETCHAPPOINTMENT() { runOrRefuse("STRETCHAPPOINTMENT", "Stretch"); }
void CUTANDPASTE(int mode) { runOrRefuse("CUTANDPASTE", "Cut and Paste", {std::to_string(mode)}); }
void CLIPADDRESS(const SlotRecord& slot) { runOrRefuse("CLIPADDRESS", "Address to Clipboard", {slot.key}); }
void DISPLAYCLIENTSUMMARY(QWidget*, const SlotRecord& slot) {
  runOrRefuse("DISPLAYCLIENTSUMMARY", "Summary", {"MainWindow", slot.key});
}
void SENDCLIENTMAIL(const SlotRecord& slot, QWidget*) { runOrRefuse("SENDCLIENTMAIL", "Client Mail", {slot.key}); }
void PRINTCLIENTDATA(const SlotRecord& slot) { runOrRefuse("PRINTCLIENTDATA", "Print Client Data", {slot.key}); }
void UPDATECLIENTDATABASE(QWidget*, bool closeAfterSave, const std::string& key) {
  runOrRefuse("UPDATECLIENTDATABASE", "Client Database", {"MainWindow", closeAfterSave ? "true" : "false", key});
}

}  // namespace vt
