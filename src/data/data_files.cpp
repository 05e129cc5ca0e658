#include "data/data_files.h"
#include "data/data_files_p.h"

#include <unistd.h>

#include <cerrno>

#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "app/debug_console.h"
#include "app/quit.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "app/system_log.h"
#include "app/user_list.h"
#include "core/qt_text.h"
#include "core/xstring.h"
#include "data/day_reading.h"
#include "data/folder_swap.h"
#include "data/table_defs.h"
#include "data/table_trouble.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/dbf_file.h"
#include "platform/tables/index_order.h"
#include "platform/tables/folder.h"
#include "platform/tables/sequential_scan.h"
#include "platform/tables/table_error.h"

namespace vt {

namespace fs = std::filesystem;
using tables::OpenOptions;
using tables::TableError;
using tables::WorkArea;

namespace datafiles {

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
  return fs::equivalent(folder, fs::path(pathFromQt(desktop)), ec);
}

const std::string kRule(65, '\xC4');

// The error code of the calling thread's last failed OPENDBFFILE.
thread_local tables::TableErrc lastOpenError = tables::TableErrc::Io;
thread_local int lastOpenOsError = 0;
thread_local std::string lastOpenFailure;  // the engine's words: the file and what is wrong with it
thread_local std::string lastOpenHeld;     // the file another station held past the wait (see heldFileOf)
// Whether that failure was the table's index file found damaged (whatever of it could not be read).
thread_local bool lastOpenDamagedIndex = false;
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

std::vector<tables::TagRequest> tagRequests(const std::vector<TagSpec>& tags) {
  std::vector<tables::TagRequest> requests;
  for (const TagSpec& t : tags) requests.push_back({t.name, t.key, t.condition, t.unique});
  return requests;
}

// The tags this program gives the table's own index (none for a table whose index it does not
// build): a station that opens the table while its index is left half-written by another one
// writing it anew writes these.
std::vector<tables::TagRequest> ownTags(std::string_view table) {
  if (Upper(table) == Upper(kClientTable)) return tagRequests(clientTags());
  if (Upper(table) == Upper(kScheduleTable)) return tagRequests(scheduleTags());
  return {};
}

// Creates the table's own index file afresh with `tags` in this order (order numbers 1, 2, ...)
// from the table's current records. The file is named like the table (as the table's letter case
// has it) and the table's header is marked as having it, so every later open finds it. With
// `elsewhere`, the file is written there instead, to be put in place of the table's own whole.
void buildIndex(WorkArea& area, const std::vector<TagSpec>& tags, const fs::path& elsewhere = {}) {
  // The index file beside the table goes first (in the data folder, or beside a staged copy).
  const fs::path target = elsewhere.empty() ? fs::path(area.path()).replace_extension(".CDX") : elsewhere;
  tables::removeAnyCase(target);
  tables::indexOn(area, tagRequests(tags), elsewhere);
  if (!elsewhere.empty() && !area.table().structuralIndexFlag()) area.table().setStructuralIndexFlag(true);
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

}  // namespace datafiles

using namespace datafiles;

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
  s.zapped = false;
}

std::string missingDatabasesText(bool desktopFolder) {
  return desktopFolder ? "Cannot Find the System Databases!|Check Your Network Availability."
                       : "Cannot Find the System Databases!|Contact Your System Administrator.";
}

std::string cannotOpenClientsText() {
  return "Cannot Open the " + settings().cClientLabel + " Database!|" + kRule + "|" + kPermissions;
}

std::string beingRepairedText() {
  return "The Databases Are Being Repaired or Restored|at Another Station.|Please Try Again in a Few Minutes.";
}

namespace {
const char* kHeldWhy = "That Station May Have Stopped in the Middle of a Save:|";
std::string heldFileLine(const std::string& file) { return "\"" + file + "\" Is Held by Another Station!|"; }
}  // namespace

std::string heldElsewhereText(const std::string& file, HeldWhen when) {
  switch (when) {
    case HeldWhen::AtStart:
      return heldFileLine(file) + kHeldWhy + "Wake or Restart It, Then Start the Program Again.";
    case HeldWhen::Saving: return heldElsewhereText(file, "Nothing Was Saved.", "Save Again");
    case HeldWhen::Working: break;
  }
  return heldFileLine(file) + kHeldWhy + "Wake or Restart It, Then Try Again.";
}

std::string heldElsewhereText(const std::string& file, const std::string& done, const std::string& again) {
  return heldFileLine(file) + done + "||" + kHeldWhy + "Wake or Restart It, Then " + again + ".";
}

namespace {
const char* kRebuiltWhen = "It Is Rebuilt at the First Start After|Every Station Has Closed the Program.";
}  // namespace

std::string damagedIndexText(const std::string& index) {
  return "The Index \"" + index + "\" Is Damaged!|The Program Goes On Without It, More Slowly.|" + kRebuiltWhen;
}

std::string joinedWithoutIndexText(const std::string& index) {
  return "The Index \"" + index + "\" Is Damaged!|Other Stations Are Working: This Station|Starts Without It and Goes On More Slowly.|" +
         kRebuiltWhen;
}

std::string indexSavesRefusedText(const std::string& index) {
  const std::string table = std::filesystem::path(index).replace_extension(".DBF").string();
  return "The Index \"" + index + "\" Is Damaged!|Nothing Can Be Saved to \"" + table + "\" at This Station|Until " +
         kRebuiltWhen;
}

std::string damagedFolderText(const std::string& detail) {
  return "The Data Folder Is Damaged!|" + detail + "|Contact Your System Administrator.";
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

namespace datafiles {

void buildScheduleIndex(WorkArea& area, const fs::path& elsewhere = {}) {
  DEBUG("Packing Schedule Database...");
  const tables::Expression unkeyed = tables::Expression::parse("Empty(AcctID) .or. Empty(ApptDate)");
  // The records are tested in one pass of large reads, their days in the order they lie in the
  // memo file; only those to mark are read again. A day whose text cannot be read is kept, as
  // every reader keeps it, for Repair Databases: it is not an empty one.
  std::vector<uint32_t> marked;
  {
    const DayReading reading;
    tables::SequentialScan scan(area.table());
    const int text = area.fieldIndex("Schedule");
    if (text >= 0) scan.inMemoOrder(text);
    const auto emptyText = [&] {
      if (text < 0) return true;
      const std::optional<std::string_view> day = dayText(scan, text);
      return day && Empty(*day);
    };
    while (scan.next())
      if (!scan.isDeleted() && (unkeyed.test(scan) || emptyText())) marked.push_back(scan.recordNumber());
  }
  std::sort(marked.begin(), marked.end());
  for (uint32_t r : marked) {
    area.goTo(r);
    area.deleteRecord();
  }
  area.pack();
  buildIndex(area, scheduleTags(), elsewhere);
}

void buildClientIndex(WorkArea& area, const fs::path& elsewhere = {}) {
  DEBUG("Packing Client Database...");
  area.pack();
  buildIndex(area, clientTags(), elsewhere);
}

// The build of the client or schedule table's index (packing it first), into `elsewhere` when
// given.
void buildOwnIndex(WorkArea& area, std::string_view table, const fs::path& elsewhere = {}) {
  if (table == kClientTable) buildClientIndex(area, elsewhere);
  else if (table == kScheduleTable) buildScheduleIndex(area, elsewhere);
  else throw std::invalid_argument("no index is built for the table " + std::string(table));
}

// The office's table (held for sole use) gets its index file anew as one step a killed process
// cannot leave half done: the file is written complete in a staging folder of the data folder and
// swapped in place of the old one (or of none). While another job holds the folder's swap claim,
// the table counts as busy.
void buildIndexInPlace(WorkArea& area, std::string_view table) {
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder());
  if (!claim) throw TableError(tables::TableErrc::LockFailed, "another repair or restore of the data folder is under way");
  SwapStaging staging(*claim, "index");
  const std::string name = withExtension(table, ".CDX");
  buildOwnIndex(area, table, staging.file(name));
  // The index leaves the table before its file moves: nothing is written to it after.
  area.clearIndexes();
  // Under the name the table's own index has: the existing file's, else one spelt like the table.
  commitSwap(*claim, staging, staging.path() / "old",
             {{tables::structuralIndexPath(area).filename().string(), name}});
}

// The table for sole use, without its index (which is about to be built afresh).
std::unique_ptr<WorkArea> openForIndexing(std::string_view table) {
  return WorkArea::open(dataFile(withExtension(table, ".DBF")), std::string(table), OpenOptions{false, false, nullptr, false});
}

}  // namespace datafiles

void CREATESCHEDULEINDEX() { buildScheduleIndex(*openForIndexing(kScheduleTable)); }

void CREATECLIENTINDEX() { buildClientIndex(*openForIndexing(kClientTable)); }

void buildTableIndex(WorkArea& area, std::string_view table) { buildOwnIndex(area, table); }

// ---- opening ----

namespace datafiles {

// OPENDBFFILE; without `atTop` the table is left at its end, for the opening to position.
bool openGuarded(bool lNewArea, std::string_view driver, std::string_view file, std::string_view alias, bool lShared,
                 bool lReadOnly, bool lIndex, bool atTop) {
  tables::Workspace& ws = dataTables();
  // Without a new work area the open takes the place of the table open under that alias.
  if (!lNewArea) ws.close(alias);
  try {
    WorkArea& area = ws.open(dataFile(withExtension(file, ".DBF")), std::string(alias),
                             OpenOptions{lShared, lReadOnly, nullptr, lIndex, ownTags(file), atTop});
    area.setDeletedHidden(true);
    for (const std::string& tag : area.leftOutOrders()) DEBUG("Index tag left out: " + tag);
    return true;
  } catch (const TableError& e) {
    lastOpenError = e.code();
    lastOpenOsError = e.osError();
    lastOpenFailure = e.what();
    lastOpenHeld = heldFileOf(e, true);
    lastOpenDamagedIndex = isDamagedIndex(e);
    traceOpenFailure(file, alias, lShared, lReadOnly, driver, e);
    return false;
  }
}

}  // namespace datafiles

bool OPENDBFFILE(bool lNewArea, std::string_view driver, std::string_view file, std::string_view alias,
                 bool lShared, bool lReadOnly, bool lIndex) {
  return openGuarded(lNewArea, driver, file, alias, lShared, lReadOnly, lIndex, true);
}

bool OPENEXCLUSIVE(std::string_view file, std::string_view alias) {
  if (alias.empty()) alias = file;
  tables::Workspace& ws = dataTables();
  ws.close(alias);
  const auto open = [&] {
    ws.open(dataFile(withExtension(file, ".DBF")), std::string(alias), OpenOptions{false, false}).setDeletedHidden(true);
  };
  try {
    open();
    return true;
  } catch (const TableError& e) {
    if (!isDamagedIndex(e)) return false;
  }
  // An index found damaged (marked so by a station, which has closed since): the table is held by
  // nobody else, and its index is built anew from it as a start does, then opened.
  try {
    {
      const std::unique_ptr<WorkArea> area = openForIndexing(file);
      buildIndexInPlace(*area, file);
    }
    DEBUG("Index " + withExtension(file, ".CDX") + " was damaged; rebuilt for sole use of the table", "R+/N");
    open();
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
    buildIndex(*area, tags);
  }

  // A table that exists but cannot be opened counts as none: callers take true to mean the
  // alias is open.
  if (!OPENDBFFILE(true, "", chosen->table, kZipCodeAlias, true, !s.IsSystemAdmin)) return false;
  attachIndex(dataTables().select(kZipCodeAlias), chosen->table, 1);
  return true;
}

std::function<void(int)>& dataFilesPause() {
  static std::function<void(int)> pause = [](int hundredths) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * hundredths));
  };
  return pause;
}

void finishInterruptedSwap() {
  for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
    switch (recoverInterruptedSwap(dataFolder())) {
      case SwapRecovery::Busy:
        dataFilesPause()(kOpenPauseHundredths);
        continue;
      case SwapRecovery::Finished:
        DEBUG("An interrupted repair or restore of the data folder was finished", "RG+/N");
        return;
      case SwapRecovery::Failed:  // the opening tells the user
      case SwapRecovery::Refused:
      case SwapRecovery::Nothing:
        return;
    }
  }
}

void joinUserList() {
  if (WorkArea* schedule = dataTables().find(kScheduleAlias)) LOGINUSERNAME(*schedule, stationText());
}

void installDataQuitHooks() {
  QuitHooks& hooks = quitHooks();
  hooks.logoutUserName = [] {
    WorkArea* schedule = dataTables().find(kScheduleAlias);
    if (!schedule) return;
    try {
      LOGOUTUSERNAME(*schedule, stationText());
    } catch (const TableError& e) {
      // An index another thread of this station (or another station) found damaged meanwhile: the
      // list is read and written without it, as every other path does once it met the damage.
      if (!isDamagedIndex(e)) throw;
      setDamagedIndexAside(*schedule, e);
      LOGOUTUSERNAME(*schedule, stationText());
    }
  };
  hooks.closeTables = [] { dataTables().closeAll(); };
}

}  // namespace vt
