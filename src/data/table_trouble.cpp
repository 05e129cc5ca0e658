#include "data/table_trouble.h"

#include <QCoreApplication>
#include <QThread>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>

#include "app/debug_console.h"
#include "app/services.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "data/data_files.h"
#include "platform/gui/application.h"
#include "platform/tables/cdx_index.h"
#include "platform/tables/index_io.h"
#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt {

using tables::TableErrc;
using tables::TableError;

namespace {

// The index files the user has been told are damaged (their names upper-cased), since the tables
// were last opened sound.
struct Told {
  std::mutex mutex;
  std::set<std::string> indexes;
  // The index files this station set aside without marking them for the others: its saves to
  // their tables are refused.
  std::set<std::string> unmarked;
};

Told& told() {
  static Told t;
  return t;
}

// Marks the index as told; true when it was not yet.
bool tellFirst(const std::string& index) {
  Told& t = told();
  std::lock_guard lock(t.mutex);
  return t.indexes.insert(Upper(index)).second;
}

// What a station at work is told of a damaged index.
std::string runningWords(const std::string& index) {
  Told& t = told();
  std::lock_guard lock(t.mutex);
  return t.unmarked.count(Upper(index)) ? indexSavesRefusedText(index) : damagedIndexText(index);
}

bool onGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

// The name of the office's file the engine's words name (the last file of the data folder's kinds
// they mention), without its folder; empty when they name none.
std::string fileNamedIn(const std::string& words) {
  const std::string upper = Upper(words);
  size_t best = std::string::npos, bestEnd = 0;
  for (const char* ext : {".DBF", ".FPT", ".CDX", ".DBT", ".NTX", ".$RJ"}) {
    for (size_t at = upper.find(ext); at != std::string::npos; at = upper.find(ext, at + 1)) {
      const size_t end = at + std::string(ext).size();
      if (end < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[end])) || upper[end] == '_')) continue;
      if (best == std::string::npos || at > best) {
        best = at;
        bestEnd = end;
      }
    }
  }
  if (best == std::string::npos) return {};
  size_t start = words.find_last_of("/ \"'(", best);
  start = start == std::string::npos ? 0 : start + 1;
  return words.substr(start, bestEnd - start);
}

}  // namespace

bool isInUseElsewhere(const TableError& e) {
  switch (e.code()) {
    case TableErrc::LockFailed:
    case TableErrc::AppendConflict: return true;
    case TableErrc::SharingViolation: return e.osError() == 0 || e.osError() == EWOULDBLOCK;
    default: return false;
  }
}

namespace {

// The index file a damage names, else the structural index of the table it was met on.
std::string damagedIndexName(const TableError& e, const tables::WorkArea* area) {
  const std::string named = fileNamedIn(e.what());
  if (Upper(named).ends_with(".CDX") || Upper(named).ends_with(".NTX")) return named;
  if (area) return tables::structuralIndexPath(*area).filename().string();
  return named;
}

void trace(const std::string& text) { DEBUG(text, "R+/N"); }

// Runs `what` on the GUI thread; from another thread without waiting for it (the GUI thread may
// itself be waiting for that thread to end a reload).
void onGui(std::function<void()> what) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || onGuiThread())
    what();
  else
    QMetaObject::invokeMethod(app, std::move(what), Qt::QueuedConnection);
}

// Over the station's own window: on a desktop where several stations' windows stand side by
// side, each notice stands over the station it speaks for.
void show(const std::string& text) {
  onGui([text] { alertOverWindow(stationWindow(), text, 1004, "Whistle.Wav"); });
}

// The damage told in `text` (when `always`, or when no thread has told it yet), and logged once.
void tellDamagedIndex(const std::string& index, const TableError& e, bool always, const std::string& text) {
  const std::string words = e.what();
  trace("Index " + index + " Damaged: " + words);
  const bool first = tellFirst(index);
  if (!first && !always) return;
  onGui([index, words, first, text] {
    if (first) LOGFILEWRITE("The index " + index + " is damaged: " + words);
    alertOverWindow(stationWindow(), text, 1004, "Whistle.Wav");
  });
}

}  // namespace

bool isDamagedIndex(const TableError& error) {
  return dynamic_cast<const idx::CorruptIndexError*>(&error) != nullptr;
}

std::string heldFileOf(const TableError& e, bool withRecords) {
  const tables::HeldLock& held = e.held();
  if (held.over == tables::HeldLock::Over::Nothing || (held.over == tables::HeldLock::Over::Record && !withRecords))
    return {};
  return std::filesystem::path(held.file).filename().string();
}

std::string tableTroubleText(const TableError& e) {
  const std::string named = fileNamedIn(e.what());
  if (isDamagedIndex(e)) {
    const std::string index = damagedIndexName(e, nullptr);
    if (!index.empty()) return runningWords(index);
  }
  if (const std::string held = heldFileOf(e); !held.empty()) return heldElsewhereText(held, HeldWhen::Working);
  if (isInUseElsewhere(e))
    return (named.empty() ? std::string("The Data Files Are") : "\"" + named + "\" Is") +
           " in Use at Another Station!|Please Try Again in a Moment.";
  if (e.code() == TableErrc::CorruptHeader || e.code() == TableErrc::CorruptMemo)
    return (named.empty() ? std::string("A Data File Is") : "\"" + named + "\" Is") +
           " Damaged!|" + kRepairDatabasesLine + "|Will Mend It.";
  return "The Data Files Could Not Be Used!|" + shownPath(e.what()) + "|Please Try Again.";
}

std::string saveTroubleText(const TableError& e) {
  if (const std::string held = heldFileOf(e); !held.empty()) return heldElsewhereText(held, HeldWhen::Saving);
  return tableTroubleText(e);
}

void reportTableTrouble(const TableError& error) {
  if (isDamagedIndex(error)) {
    const std::string index = damagedIndexName(error, nullptr);
    if (!index.empty()) {
      // The user who asked for something on the GUI thread is told why it did not happen, every
      // time; a background thread's pass tells only what nobody has been told.
      tellDamagedIndex(index, error, onGuiThread(), runningWords(index));
      return;
    }
  }
  trace(std::string("Table Error: ") + error.what());
  show(tableTroubleText(error));
}

bool onUserPath(const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const TableError& e) {
    reportTableTrouble(e);
    return false;
  }
}

void guardTableErrors() {
  eventFaultHandler() = [](std::exception_ptr fault) {
    try {
      std::rethrow_exception(fault);
    } catch (const TableError& e) {
      reportTableTrouble(e);
      return true;
    } catch (...) {
      return false;
    }
  };
}

void setDamagedIndexAside(tables::WorkArea& area, const TableError& damage, DamageMet met) {
  const std::string index = damagedIndexName(damage, &area);
  if (!area.setIndexesAside(damage.what()) && !area.readOnly()) {
    trace("Index " + index + " could not be marked damaged for the other stations: no saves to its table");
    Told& t = told();
    std::lock_guard lock(t.mutex);
    t.unmarked.insert(Upper(index));
  }
  const std::string words = runningWords(index);
  tellDamagedIndex(index, damage, false,
                   met == DamageMet::AtStart && words == damagedIndexText(index) ? joinedWithoutIndexText(index) : words);
}

void writingPastDamagedIndex(tables::WorkArea& area, const std::function<void()>& write) {
  try {
    write();
    return;
  } catch (const TableError& e) {
    if (!isDamagedIndex(e) || area.indexesAside()) throw;
    setDamagedIndexAside(area, e);
  }
  write();
}

void forgetToldIndexes() {
  Told& t = told();
  std::lock_guard lock(t.mutex);
  t.indexes.clear();
  t.unmarked.clear();
}

}  // namespace vt
