// The registry of the views' operations by name, and the named entry points over it. An
// entry point whose operation is not installed yet refuses with the clink and a trace on the debug
// console where the user asked for something, and changes nothing.

#include "views/common/ui/daily_later.h"

#include <array>
#include <map>
#include <set>

#include "app/debug_console.h"
#include "app/settings.h"
#include "ui/common/sound_cues.h"
#include "views/common/schedule_column.h"

namespace vt {

namespace {

std::map<std::string, Operation, std::less<>>& operations() {
  static auto* map = new std::map<std::string, Operation, std::less<>>;
  return *map;
}

using ViewHandlers = std::array<ViewOperation, 4>;  // by view number 1 to 3

std::map<std::string, ViewHandlers, std::less<>>& viewOperations() {
  static auto* map = new std::map<std::string, ViewHandlers, std::less<>>;
  return *map;
}

const ViewOperation* viewHandler(std::string_view name, int view) {
  if (view < 1 || view > 3) return nullptr;
  auto it = viewOperations().find(name);
  if (it == viewOperations().end() || !it->second[size_t(view)]) return nullptr;
  return &it->second[size_t(view)];
}

void recordCall(std::string_view name, const OperationArgs& args) {
  std::string call(name);
  call += "(";
  for (size_t i = 0; i < args.size(); ++i) call += (i ? ", " : "") + args[i];
  call += ")";
  dailyOperationTrail().push_back(std::move(call));
}

void refuse(const char* what) {
  DEBUG(std::string(what) + ": Not Available", "R+/N");
  CLINK();
}

// Runs the operation; when none is installed, a refusal the user hears.
bool runOrRefuse(std::string_view name, const char* what, const OperationArgs& args = {}) {
  if (hasDailyOperation(name)) return runDailyOperation(name, args);
  runDailyOperation(name, args);
  refuse(what);
  return false;
}

// The daily view's own slot operation (view 1, its one column).
bool runDailyOrRefuse(std::string_view name, const char* what, const OperationArgs& args = {}) {
  return runViewOperationOrRefuse(name, 1, 1, what, args);
}

// Steps that simply do nothing until they are built.
void runQuietly(std::string_view name, const OperationArgs& args = {}) { runDailyOperation(name, args); }

}  // namespace

void setDailyOperation(std::string_view name, Operation operation) {
  operations()[std::string(name)] = std::move(operation);
}

void clearDailyOperations() {
  operations().clear();
  viewOperations().clear();
}

bool hasDailyOperation(std::string_view name) {
  auto it = operations().find(name);
  return it != operations().end() && it->second;
}

bool runDailyOperation(std::string_view name, const OperationArgs& args, std::string* inOut) {
  recordCall(name, args);
  auto it = operations().find(name);
  if (it == operations().end() || !it->second) return false;
  Operation op = it->second;  // the operation may replace itself while it runs
  return op(args, inOut);
}

std::vector<std::string>& dailyOperationTrail() {
  static auto* trail = new std::vector<std::string>;
  return *trail;
}

namespace {

// The slot operations that change a day. Cutting and pasting do too (CUTANDPASTE 1 and 3); its
// query, copy and look at the buffer do not.
bool changesTheDay(std::string_view name, const OperationArgs& args) {
  static const std::set<std::string_view> kEdits = {
      "INSERTAPPOINTMENT",  "INSERTTASK",          "INSERTBREAK",        "CLEARAPPOINTMENT",
      "MOVEAPPOINTMENTUP",  "MOVEAPPOINTMENTDOWN", "MOVEAPPOINTMENTDAY", "STRETCHAPPOINTMENT",
      "COMPRESSAPPOINTMENT", "CHANGEAPPOINTMENTSTATUS", "SUBMITEZCLAIM"};
  if (name == "CUTANDPASTE") return !args.empty() && (args[0] == "1" || args[0] == "3");
  return kEdits.count(name) > 0;
}

}  // namespace

void setViewOperation(std::string_view name, int view, ViewOperation operation) {
  if (view < 1 || view > 3) return;
  // A view-only user changes no day, whichever key, menu, button or later caller reaches an edit:
  // every view's edit is installed through here, and refused here with the clink.
  if (operation)
    operation = [edit = std::string(name), op = std::move(operation)](int column, const OperationArgs& a, std::string* io) {
      if (settingsInstalled() && settings().IsViewOnly && changesTheDay(edit, a)) {
        CLINK();
        return false;
      }
      return op(column, a, io);
    };
  viewOperations()[std::string(name)][size_t(view)] = std::move(operation);
}

void setViewOperation(std::string_view name, int view, Operation operation) {
  setViewOperation(name, view, ViewOperation([op = std::move(operation)](int, const OperationArgs& a, std::string* io) {
                     return op ? op(a, io) : false;
                   }));
}

bool hasViewOperation(std::string_view name, int view) { return viewHandler(name, view) != nullptr; }

bool runViewOperation(std::string_view name, int view, int column, const OperationArgs& args, std::string* inOut) {
  OperationArgs recorded{std::to_string(view), std::to_string(column)};
  recorded.insert(recorded.end(), args.begin(), args.end());
  recordCall(name, recorded);
  const ViewOperation* handler = viewHandler(name, view);
  if (!handler) return false;
  ViewOperation op = *handler;  // the operation may replace itself while it runs
  return op(column, args, inOut);
}

bool runViewOperationOrRefuse(std::string_view name, int view, int column, const char* what,
                              const OperationArgs& args, std::string* inOut) {
  const bool installed = hasViewOperation(name, view);
  const bool result = runViewOperation(name, view, column, args, inOut);
  if (!installed) refuse(what);
  return result;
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

void EDITMANAGER() { runDailyOrRefuse("EDITMANAGER", "Edit"); }
void CLEARAPPOINTMENT() { runDailyOrRefuse("CLEARAPPOINTMENT", "Clear"); }
bool OKTOMOVE(int direction) {
  return hasViewOperation("OKTOMOVE", 1) && runViewOperation("OKTOMOVE", 1, 1, {std::to_string(direction)});
}
void MOVEAPPOINTMENTUP() { runDailyOrRefuse("MOVEAPPOINTMENTUP", "Move Up"); }
void MOVEAPPOINTMENTDOWN() { runDailyOrRefuse("MOVEAPPOINTMENTDOWN", "Move Down"); }
void COMPRESSAPPOINTMENT() { runDailyOrRefuse("COMPRESSAPPOINTMENT", "Shorten"); }
void STRETCHAPPOINTMENT() { runDailyOrRefuse("STRETCHAPPOINTMENT", "Stretch"); }
void CUTANDPASTE(int mode) { runDailyOrRefuse("CUTANDPASTE", "Cut and Paste", {std::to_string(mode)}); }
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
