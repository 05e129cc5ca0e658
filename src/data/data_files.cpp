#include "data/data_files.h"

#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "app/debug_console.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/user_list.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/table_defs.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/folder.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"

namespace vt {

namespace fs = std::filesystem;
using tables::OpenOptions;
using tables::TableError;
using tables::WorkArea;

namespace {

// What the first open of a run fixes for the rest of it.
struct FirstOpen {
  std::mutex mutex;
  bool done = false;
  fs::path folder;
  bool notConfigured = false;
};

FirstOpen& firstOpen() {
  static FirstOpen state;
  return state;
}

std::string withExtension(std::string_view table, std::string_view ext) {
  return std::string(table) + std::string(ext);
}

bool dataFileExists(std::string_view table, std::string_view ext) {
  return tables::existsAnyCase(dataFolder() / withExtension(table, ext));
}

void eraseDataFile(std::string_view table, std::string_view ext) {
  tables::removeAnyCase(dataFolder() / withExtension(table, ext));
}

// The table's files gone and an empty one created under the given spelling. A file another
// station has open cannot be erased: the table is first opened exclusively, so that a table in use
// raises the engine's sharing error instead of vanishing under the other station's writes.
void createTable(std::string_view table, const std::vector<tables::FieldDef>& fields,
                 std::initializer_list<std::string_view> erase) {
  if (dataFileExists(table, ".DBF"))
    WorkArea::open(dataFile(withExtension(table, ".DBF")), std::string(table), OpenOptions{false, false, nullptr, false});
  for (std::string_view ext : erase) eraseDataFile(table, ext);
  WorkArea::create(dataFolder() / withExtension(table, ".DBF"), fields);
}

// An administrator must not turn a desktop into a data folder by starting there by mistake.
bool isDesktopFolder(const fs::path& folder) {
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  if (Upper(Right(text, 7)) == "DESKTOP") return true;
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (desktop.isEmpty() || desktop == QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
    return false;
  std::error_code ec;
  return fs::equivalent(folder, fs::path(desktop.toStdString()), ec);
}

const std::string kRule(65, '\xC4');
const char* kPermissions = "Contact Your Network Administrator and|Review Shared Folder Permissions.";

// Shows a fatal message and ends the program; returns only when a test's hook returned.
void fatal(const std::string& text) {
  ALERTBOX(nullptr, text, 1777, "WahWah.Wav");
  dataFilesEndProcess()(1);
}

bool commandLineHas(std::string_view word) {
  return runState().cCommandLine.find(word) != std::string::npos;
}

// The table's own compound index attached, by the rule every open of a table follows, and an
// order selected. The index was built just before when it was missing.
void attachIndex(WorkArea& area, std::string_view table, size_t order) {
  if (!tables::openStructuralIndex(area))
    throw TableError(tables::TableErrc::FileNotFound, std::string(table) + ": no index file");
  area.setOrder(order);
}

// Creates the table's own index file afresh with `tags` in this order (order numbers 1, 2, ...)
// from the table's current records. The file is named like the table (as the table's letter case
// has it) and the table's header is marked as having it, so every later open finds it.
void buildIndex(WorkArea& area, std::string_view table, const std::vector<TagSpec>& tags) {
  eraseDataFile(table, ".CDX");
  std::vector<tables::TagRequest> requests;
  for (const TagSpec& t : tags) requests.push_back({t.name, t.key, t.condition, t.unique});
  tables::indexOn(area, requests);
}

// The open with its failure traced, as the guard of OPENDBFFILE and OPENEXCLUSIVE does.
void traceOpenFailure(std::string_view file, std::string_view alias, bool shared, bool readOnly,
                      std::string_view driver, const TableError& e) {
  if (!runState().Debugging) return;
  DEBUG(std::vector<std::string>{std::string(file), std::string(alias), shared ? "Shared" : "Exclusive",
                                 readOnly ? "Read Only" : "Update"});
  DEBUG("GenCode:   " + std::to_string(static_cast<int>(e.code())) + " " + tables::errcName(e.code()));
  DEBUG(std::string("Operation: open"));
  DEBUG("OsCode:    " + std::to_string(e.osError()));
  DEBUG(std::string("Severity:  2"));
  DEBUG("Subcode:   " + std::string(e.what()));
  DEBUG("Subsystem: " + std::string(driver.empty() ? "DBFCDX" : driver));
  DEBUG();
}

}  // namespace

tables::Workspace& dataTables() {
  thread_local tables::Workspace workspace;
  return workspace;
}

fs::path dataFolder() {
  FirstOpen& s = firstOpen();
  {
    std::lock_guard lock(s.mutex);
    if (s.done) return s.folder;
  }
  const std::string& folder = runState().cDataPathName;
  return folder.empty() ? fs::current_path() : fs::path(folder);
}

fs::path dataFile(std::string_view name) { return tables::resolveCase(dataFolder() / std::string(name)); }

bool Not_Configured() {
  FirstOpen& s = firstOpen();
  std::lock_guard lock(s.mutex);
  return s.notConfigured;
}

void clearNotConfigured() {
  FirstOpen& s = firstOpen();
  std::lock_guard lock(s.mutex);
  s.notConfigured = false;
}

std::function<void(int)>& dataFilesEndProcess() {
  static std::function<void(int)> end = [](int status) {
    std::fflush(nullptr);
    std::_Exit(status);
  };
  return end;
}

void resetDataFilesState() {
  FirstOpen& s = firstOpen();
  std::lock_guard lock(s.mutex);
  s.done = false;
  s.folder.clear();
  s.notConfigured = false;
}

std::string missingDatabasesText(bool desktopFolder) {
  return desktopFolder ? "Cannot Find the System Databases!|Check Your Network Availability."
                       : "Cannot Find the System Databases!|Contact Your System Administrator.";
}

std::string cannotOpenClientsText() {
  return "Cannot Open the " + settings().cClientLabel + " Database!|" + kRule + "|" + kPermissions;
}

std::string cannotOpenScheduleText() {
  return "Cannot Open the Schedule Database!|" + kRule + "|" + kPermissions;
}

// ---- creating ----

void CREATESCHEDULEFILE() {
  dataTables().close(kScheduleAlias);
  createTable(kScheduleTable, scheduleFields(), {".DBF", ".FPT", ".CDX"});
}

void CREATECLIENTFILE() {
  dataTables().close(kClientAlias);
  // The engine writes the memo file afresh with the table.
  createTable(kClientTable, clientFields(settings().aFieldLength), {".DBF", ".CDX"});
}

void CREATETODOFILE() {
  createTable(kToDoTable, toDoFields(), {".DBF", ".FPT", ".CDX"});
}

void CREATESCHEDULEINDEX() {
  auto area = WorkArea::open(dataFile(withExtension(kScheduleTable, ".DBF")), kScheduleTable,
                             OpenOptions{false, false, nullptr, false});  // the index is built afresh
  DEBUG("Packing Schedule Database...");
  const tables::Expression incomplete =
      tables::Expression::parse("Empty(AcctID) .or. Empty(ApptDate) .or. Empty(Schedule)");
  // The records are tested in one pass of large reads; only those to mark are read again.
  std::vector<uint32_t> marked;
  {
    tables::SequentialScan scan(area->table());
    while (scan.next())
      if (!scan.isDeleted() && incomplete.test(scan)) marked.push_back(scan.recordNumber());
  }
  for (uint32_t r : marked) {
    area->goTo(r);
    area->deleteRecord();
  }
  area->pack();
  buildIndex(*area, kScheduleTable, scheduleTags());
}

void CREATECLIENTINDEX() {
  auto area = WorkArea::open(dataFile(withExtension(kClientTable, ".DBF")), kClientTable,
                             OpenOptions{false, false, nullptr, false});  // the index is built afresh
  DEBUG("Packing Client Database...");
  area->pack();
  buildIndex(*area, kClientTable, clientTags());
}

// ---- opening ----

bool OPENDBFFILE(bool lNewArea, std::string_view driver, std::string_view file, std::string_view alias,
                 bool lShared, bool lReadOnly) {
  tables::Workspace& ws = dataTables();
  // Without a new work area the open takes the place of the table open under that alias.
  if (!lNewArea) ws.close(alias);
  try {
    WorkArea& area = ws.open(dataFile(withExtension(file, ".DBF")), std::string(alias), OpenOptions{lShared, lReadOnly});
    area.setDeletedHidden(true);
    for (const std::string& tag : area.leftOutOrders()) DEBUG("Index tag left out: " + tag);
    return true;
  } catch (const TableError& e) {
    traceOpenFailure(file, alias, lShared, lReadOnly, driver, e);
    return false;
  }
}

bool OPENEXCLUSIVE(std::string_view file, std::string_view alias) {
  if (alias.empty()) alias = file;
  tables::Workspace& ws = dataTables();
  ws.close(alias);
  try {
    ws.open(dataFile(withExtension(file, ".DBF")), std::string(alias), OpenOptions{false, false})
        .setDeletedHidden(true);
    return true;
  } catch (const TableError&) {
    return false;
  }
}

bool OPENZIPCODEFILE() {
  const Settings& s = settings();
  // A reopen takes the place of the table open before.
  dataTables().close(kZipCodeAlias);
  const PostalCodeTable* chosen = nullptr;
  static const PostalCodeTable canadian = canadianPostalCodes();
  static const PostalCodeTable australian = australianPostalCodes();
  static const PostalCodeTable british = britishPostalCodes();
  static const PostalCodeTable american = usPostalCodes();
  const std::pair<bool, const PostalCodeTable*> choices[] = {{s.lIsCanadian, &canadian},
                                                             {s.lIsAustralian, &australian},
                                                             {s.lIsUnitedKingdom, &british},
                                                             {s.lVerifyZipCodes, &american}};
  for (const auto& [on, table] : choices) {
    if (on && dataFileExists(table->table, ".DBF")) {
      chosen = table;
      break;
    }
  }
  if (!chosen) return false;

  if (!dataFileExists(chosen->table, ".CDX")) {
    auto area = WorkArea::open(dataFile(withExtension(chosen->table, ".DBF")), chosen->table,
                               OpenOptions{false, false});
    std::vector<TagSpec> tags{chosen->zipTag};
    if (chosen->hasStateTag) tags.push_back(postalStateTag());
    buildIndex(*area, chosen->table, tags);
  }

  // A table that exists but cannot be opened counts as none: callers take true to mean the
  // alias is open.
  if (!OPENDBFFILE(true, "", chosen->table, kZipCodeAlias, true, !s.IsSystemAdmin)) return false;
  attachIndex(dataTables().select(kZipCodeAlias), chosen->table, 1);
  return true;
}

bool OPENSYSTEMDATAFILES(bool lFirst) {
  (void)lFirst;  // the first call of the run is known without it
  tables::Workspace& ws = dataTables();
  ws.closeAll();

  bool first = false;
  {
    FirstOpen& st = firstOpen();
    std::lock_guard lock(st.mutex);
    if (!st.done) {
      const std::string& folder = runState().cDataPathName;
      st.folder = folder.empty() ? fs::current_path() : fs::path(folder);
      st.notConfigured = !tables::existsAnyCase(st.folder / "Clients.DBF");
      st.done = true;
      first = true;
    }
  }
  if (first && commandLineHas("/ZAP")) PLAYSOUND("Flush.Wav");

  OPENZIPCODEFILE();

  const Settings& s = settings();
  if (!dataFileExists(kClientTable, ".DBF")) {
    if (!s.IsSystemAdmin) {
      fatal(missingDatabasesText(false));
      return false;
    }
    if (isDesktopFolder(dataFolder())) {
      fatal(missingDatabasesText(true));
      return false;
    }
    CREATECLIENTFILE();
  }
  if (!dataFileExists(kClientTable, ".CDX")) CREATECLIENTINDEX();

  if (!dataFileExists(kScheduleTable, ".DBF") || (first && s.IsSystemAdmin && commandLineHas("/ZAP")))
    CREATESCHEDULEFILE();
  if (!dataFileExists(kScheduleTable, ".CDX")) CREATESCHEDULEINDEX();

  if (s.Show_ToDo_List && !dataFileExists(kToDoTable, ".DBF")) CREATETODOFILE();

  if (!OPENDBFFILE(true, "", kClientTable, kClientAlias)) {
    fatal(cannotOpenClientsText());
    return false;
  }
  WorkArea& clients = ws.select(kClientAlias);
  attachIndex(clients, kClientTable, 2);
  clients.goTop();

  if (!OPENDBFFILE(true, "", kScheduleTable, kScheduleAlias)) {
    fatal(cannotOpenScheduleText());
    return false;
  }
  attachIndex(ws.select(kScheduleAlias), kScheduleTable, 1);

  if (s.Show_ToDo_List) ws.open(dataFile(withExtension(kToDoTable, ".DBF")), kToDoAlias).setDeletedHidden(true);

  if (clients.fieldIndex("Comments") < 0) {
    Settings& update = settingsForUpdate();
    update.lPrintClientNotes = false;
    update.lShowClientNotes = false;
  }
  return true;
}

void joinUserList() {
  if (WorkArea* schedule = dataTables().find(kScheduleAlias)) LOGINUSERNAME(*schedule, stationText());
}

void installDataQuitHooks() {
  QuitHooks& hooks = quitHooks();
  hooks.logoutUserName = [] {
    if (WorkArea* schedule = dataTables().find(kScheduleAlias)) LOGOUTUSERNAME(*schedule, stationText());
  };
  hooks.closeTables = [] { dataTables().closeAll(); };
}

}  // namespace vt
