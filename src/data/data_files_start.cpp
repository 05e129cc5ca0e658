// The start's opening of the data tables (OPENSYSTEMDATAFILES): passes over the folder until the
// tables are open, or until the user is told what keeps them from opening.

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
using namespace datafiles;
using tables::OpenOptions;
using tables::TableError;
using tables::WorkArea;

namespace {

// The index file the calling thread's last pass of the opening found in need of a rebuild that
// another station's open of the table kept it from (empty: none).
thread_local std::string indexWaiting;
// For the opening under way on the calling thread: the passes that found a table's damaged index
// kept from its rebuild by other stations' opens of the table, and the tables this start opens
// without their index, joining those stations (each with the engine's words for the damage).
thread_local std::map<std::string, int> rebuildRefused;
thread_local std::map<std::string, std::string> joinedWithoutIndex;
// The file of the data folder whose lock another station held past the wait in the calling
// thread's pass of the opening under way (empty: none).
thread_local std::string heldFile;

// A name another program keeps renaming (EBUSY) is waited for as a held table is.
bool isBusy(tables::TableErrc code, int osError) {
  return (code == tables::TableErrc::SharingViolation && (osError == 0 || osError == EBUSY)) ||
         code == tables::TableErrc::LockFailed || code == tables::TableErrc::AppendConflict;
}

bool isBusy(const TableError& e) { return isBusy(e.code(), e.osError()); }

// Notes for the pass under way the table, memo or index file whose lock (a record's among them)
// another station held past the wait (heldFileOf): a station stopped in the middle of a save (a
// suspended laptop, a hung share) holds it for as long as it stays so. Nothing for any other
// error, nor for the folder's claim a repair or restore holds.
void noteHeld(std::string file) {
  if (!file.empty()) heldFile = std::move(file);
}

// Creates a table that has none of its files, under the folder's swap claim, so that two
// stations starting together in an empty folder create it once. False: the claim is taken.
bool createUnderClaim(std::string_view table, const std::function<void()>& create) {
  std::unique_ptr<SwapClaim> claim = SwapClaim::take(dataFolder());
  if (!claim) return false;
  if (!dataFileExists(table, ".DBF")) create();
  return true;
}

// Builds a missing index under the table's exclusive claim: the station that gets it checks again
// and builds; one that does not is busy and tries again once the other has finished. False: the
// table is held elsewhere.
bool indexUnderClaim(std::string_view table) {
  if (dataFileExists(table, ".CDX")) return true;
  try {
    const std::unique_ptr<WorkArea> area = openForIndexing(table);
    if (!dataFileExists(table, ".CDX")) buildIndexInPlace(*area, table);
  } catch (const TableError& e) {
    if (isBusy(e)) return false;
    throw;
  }
  return true;
}

// Whether no station is writing record `recno` of the shared table now (its write mark, see
// platform/tables/sharing.h, is free): asked by taking the mark shared and letting it go at once.
bool recordFree(WorkArea& area, uint32_t recno) {
  if (!area.table().shared()) return true;
  tables::File& file = area.table().file();
  if (!file.tryLock(tables::DbfFile::kWriteMarkBase + recno, 1, false)) return false;
  file.unlock(tables::DbfFile::kWriteMarkBase + recno, 1);
  return true;
}

// Whether each order's tree holds together (keys in order, no node's key below those of the nodes
// under it, the leaves linked in order, every entry naming a record of the table: a tree another
// writer left bytes in may still read, and lead a seek astray; one that does not is a damaged
// index), whether the entries the index's orders begin and end with are keys of the records they
// name (an index file left beside a table it was not built for fails at once), and whether every
// order that holds an entry for each record (no condition, not unique) holds as many entries as
// the table has records, deleted ones among them: another dBase program that appends without the
// index leaves it short. The check of the tree counts the entries.
bool entriesFitRecords(WorkArea& area) {
  const uint32_t count = area.recCount();
  for (size_t n = 1; n <= area.orderCount(); ++n) {
    tables::IndexOrder* order = area.order(n);
    const tables::Expression key = tables::Expression::parse(order->keyExpression());
    const tables::Expression condition = tables::Expression::parse(order->forExpression());
    auto* tag = dynamic_cast<tables::CdxOrder*>(order);
    const uint64_t entries = tag ? tag->tag().verify(false, count) : 0;
    if (order->forExpression().empty() && !order->unique() && tag && entries != count) return false;
    const uint32_t first = order->first();
    if (first == 0 && count > 0 && order->forExpression().empty()) return false;
    for (const uint32_t recno : {first, order->last()}) {
      if (recno == 0) continue;
      if (recno > count) return false;
      if (!recordFree(area, recno)) {
        // Another station is in the middle of writing the record (stopped there, perhaps): its
        // read would wait for it in vain. The check is left out, as the stations at work go on
        // with the index without it.
        DEBUG("Record " + std::to_string(recno) + " of " + area.table().path().filename().string() +
                  " is being written at another station; its index is not checked against it",
              "R+/N");
        return true;
      }
      tables::RawRecord record(area.table());
      std::string bytes;
      area.table().readRecord(recno, bytes);
      record.set(recno, std::move(bytes));
      if (!order->forExpression().empty() && !condition.test(record)) return false;
      if (!order->seek(key.evaluate(record)).found) return false;
    }
  }
  return true;
}

// The same judged under the shared lock of every attached index file: other stations append and
// change records under the exclusive one, so none of their changes falls between the record count,
// the entries and the records read, and a growing index is never taken for a foreign one.
bool indexFitsTable(WorkArea& area) {
  std::vector<idx::LockedIndex*> files;
  for (size_t n = 1; n <= area.orderCount(); ++n)
    if (auto* o = dynamic_cast<tables::ExpressionOrder*>(area.order(n))) {
      idx::LockedIndex* f = &o->indexFile().lockedFile();
      if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
    }
  const std::function<bool(size_t)> held = [&](size_t i) {
    return i == files.size() ? entriesFitRecords(area) : files[i]->readHeld([&] { return held(i + 1); });
  };
  try {
    return held(0);
  } catch (const idx::CorruptIndexError&) {
    // Another station died changing the index, or wrote it anew, since it was attached: repaired
    // or followed, it is judged as it is then.
    if (!area.repairMarkedIndexes()) throw;
  }
  return held(0);
}

// The table's compound index attached; one that does not fit the table is written afresh from it
// (under the index's own lock, as the repair of an interrupted change is). False when it could not
// be written so.
bool attachCheckedIndex(WorkArea& area, std::string_view table, size_t order) {
  attachIndex(area, table, order);
  if (indexFitsTable(area)) return true;
  DEBUG("Index " + withExtension(table, ".CDX") + " does not fit its table; rebuilding it", "R+/N");
  return area.rebuildIndexesFromTable();
}

// What stands at a name of the table's files that the engine refused to open, as the user is told.
std::string plantedWhat(int osError) {
  return osError == ELOOP ? "Is a Link" : "Is Not a File";
}

// Which of the table's files the engine's words name: its index file, its memo file, what stands
// under the name of a pack's finished copy, else the table file itself.
std::string fileNamedIn(std::string_view table, const std::string& failure) {
  const std::string words = Upper(failure);
  const std::string packCopy = tables::DbfFile::packCommittedPath(withExtension(table, ".DBF")).string();
  for (const std::string& name : {withExtension(table, ".CDX"), withExtension(table, ".FPT"), packCopy})
    if (words.find(Upper(name)) != std::string::npos) return name;
  return withExtension(table, ".DBF");
}

// Whether another station has the table open: an exclusive open of it (read-only, without its
// index) is refused. The tables of this station are closed first.
bool tableOpenElsewhere(std::string_view table) {
  dataTables().closeAll();
  try {
    WorkArea::open(dataFile(withExtension(table, ".DBF")), std::string(table), OpenOptions{false, true, nullptr, false});
  } catch (const TableError& e) {
    return isBusy(e);
  }
  return false;
}

// An index file the table's open cannot use (`what` it is: damaged, lacking a tag the program
// orders by) is written afresh from the table where this station may write the folder, and the
// next pass opens it (Busy); otherwise the user is told that the index is damaged (Ended).
OpenPass indexRebuildPass(std::string_view table, const std::string& what) {
  const std::string index = withExtension(table, ".CDX");
  if (!settings().IsViewOnly && ::access(dataFolder().c_str(), W_OK) == 0) {
    DEBUG("Index " + index + " " + what + "; rebuilding it", "R+/N");
    // Only under the table's exclusive open, as a table is created: other stations may still
    // hold the old index open, and one replaced under them would take their next changes into a
    // file that is gone. While one does, the pass waits like any other for a busy table.
    dataTables().closeAll();
    try {
      const std::unique_ptr<WorkArea> area = openForIndexing(table);
      buildIndexInPlace(*area, table);
    } catch (const TableError& e) {
      if (!isBusy(e)) throw;
      indexWaiting = index;
      // Other stations keep the table open (not a repair's claim on the folder): after a few
      // tries this start works on without the index as they do, rather than end.
      if (e.code() == tables::TableErrc::SharingViolation &&
          ++rebuildRefused[std::string(table)] >= kJoinAfterPasses) {
        joinedWithoutIndex[std::string(table)] = what;
        return OpenPass::Again;
      }
    }
    return OpenPass::Busy;
  }
  // A station that may not build the index joins the stations that keep the table open without it,
  // as one that may does after its tries; with none at work the user is told of the damage.
  if (tableOpenElsewhere(table)) {
    joinedWithoutIndex[std::string(table)] = what;
    return OpenPass::Again;
  }
  fatal(damagedFolderText("\"" + index + "\" Is Damaged."));
  return OpenPass::Ended;
}

// A table, memo or index file too damaged to open: no matter of folder permissions. A damaged
// index file is built afresh (see indexRebuildPass); for a damaged table or memo file the user is
// told which file is damaged (Ended).
OpenPass damagedFilePass(std::string_view table, const std::string& failure) {
  const std::string named = fileNamedIn(table, failure);
  if (named == tables::DbfFile::packCommittedPath(withExtension(table, ".DBF")).string()) {
    // Not what a pack of the table left: neither put in the table's place nor removed.
    fatal(damagedFolderText("\"" + named + "\" Was Not Left by a Pack of \"" + withExtension(table, ".DBF") + "\"."));
    return OpenPass::Ended;
  }
  if (named == withExtension(table, ".CDX")) return indexRebuildPass(table, "is damaged (" + failure + ")");
  fatal(damagedFolderText("\"" + named + "\" Is Damaged."));
  return OpenPass::Ended;
}

// The first tag the program orders the table by that its index file lacks, or lacks at its
// order number (a file a build that did not finish left, or another program wrote); empty when
// none.
std::string lackingTag(WorkArea& area, std::string_view table) {
  const std::vector<TagSpec> tags = table == kClientTable ? clientTags() : scheduleTags();
  for (size_t n = 1; n <= tags.size(); ++n)
    if (n > area.orderCount() || Upper(area.order(n)->tagName()) != Upper(tags[n - 1].name)) return tags[n - 1].name;
  return {};
}

bool damaged(tables::TableErrc code) {
  return code == tables::TableErrc::CorruptHeader || code == tables::TableErrc::CorruptMemo;
}

// The table's index attached as attachCheckedIndex does, a damaged one handled as above.
OpenPass attachIndexOrRebuild(WorkArea& area, std::string_view table, size_t order) {
  try {
    if (tables::openStructuralIndex(area)) {
      if (const std::string tag = lackingTag(area, table); !tag.empty())
        return indexRebuildPass(table, "lacks the tag " + tag);
    }
    if (!attachCheckedIndex(area, table, order)) return indexRebuildPass(table, "does not fit its table");
    return OpenPass::Opened;
  } catch (const TableError& e) {
    if (e.code() == tables::TableErrc::Io &&
        (e.osError() == ELOOP || e.osError() == EINVAL)) {
      // The index file's name leads to a link, or to no file.
      fatal(damagedFolderText("\"" + withExtension(table, ".CDX") + "\" " + plantedWhat(e.osError()) + ", Not Opened."));
      return OpenPass::Ended;
    }
    if (!damaged(e.code())) throw;
    // A damage the index's own pages show (met by the checks after it was attached) names the
    // node, not always the file.
    if (isDamagedIndex(e)) return indexRebuildPass(table, "is damaged (" + std::string(e.what()) + ")");
    return damagedFilePass(table, e.what());
  }
}

OpenPass openSharedTable(std::string_view table, std::string_view alias, const std::string& cannotOpen,
                         bool withIndex = true) {
  if (openGuarded(true, "", table, alias, true, false, withIndex, false)) return OpenPass::Opened;
  if (isBusy(lastOpenError, lastOpenOsError)) {
    noteHeld(lastOpenHeld);
    return OpenPass::Busy;
  }
  // An index that cannot be read, in whatever part, is built anew from the table: the words of
  // its damage need not name the file (a node, a tag, an expression).
  if (lastOpenDamagedIndex) return indexRebuildPass(table, "is damaged (" + lastOpenFailure + ")");
  if (lastOpenError == tables::TableErrc::FileNotFound) {
    // The table's name was there at the look before (or a mount's cache said so): the engine's
    // words name the file its open did not find, the table's or its memo file.
    return fileMissing(fileNamedIn(table, lastOpenFailure));
  }
  if (damaged(lastOpenError)) return damagedFilePass(table, lastOpenFailure);
  if (lastOpenError == tables::TableErrc::Io &&
      (lastOpenOsError == ELOOP || lastOpenOsError == EINVAL)) {
    // A link, folder or pipe planted at the name of one of the table's files: refused, and named.
    // (A file with a second name is the office's all the same: the engine opens it.)
    fatal(damagedFolderText("\"" + fileNamedIn(table, lastOpenFailure) + "\" " + plantedWhat(lastOpenOsError) +
                            ", Not Opened."));
    return OpenPass::Ended;
  }
  fatal(cannotOpen);
  return OpenPass::Ended;
}

// The table opened shared, its index attached as attachIndexOrRebuild does (in `order`), or, where
// this start joins the stations that work without its damaged index, left aside and marked so.
OpenPass openTable(std::string_view table, std::string_view alias, const std::string& cannotOpen, size_t order) {
  const auto joined = joinedWithoutIndex.find(std::string(table));
  if (joined == joinedWithoutIndex.end()) {
    if (OpenPass p = openSharedTable(table, alias, cannotOpen); p != OpenPass::Opened) return p;
    return attachIndexOrRebuild(dataTables().select(alias), table, order);
  }
  if (OpenPass p = openSharedTable(table, alias, cannotOpen, false); p != OpenPass::Opened) return p;
  DEBUG("Index " + withExtension(table, ".CDX") + " " + joined->second + "; other stations keep " +
            withExtension(table, ".DBF") + " open: starting without it",
        "R+/N");
  setDamagedIndexAside(dataTables().select(alias),
                       idx::CorruptIndexError("index file " + withExtension(table, ".CDX") + " " + joined->second),
                       DamageMet::AtStart);
  return OpenPass::Opened;
}

// The table stands on its first record, or at its end where another station is in the middle of
// writing that record and does not finish (stopped there): the start goes on without standing on
// it, as a running station goes on beside it.
void goTopUnlessHeld(WorkArea& area) {
  try {
    area.goTop();
  } catch (const TableError& e) {
    if (heldFileOf(e, true).empty()) throw;
    DEBUG(std::string("Not standing on the first record: ") + e.what(), "R+/N");
    area.goTo(0);
  }
}

OpenPass openDataFilesOnce(bool first) {
  tables::Workspace& ws = dataTables();
  switch (recoverInterruptedSwap(dataFolder())) {
    case SwapRecovery::Busy:
      return OpenPass::Busy;
    case SwapRecovery::Failed:
      return saidOnASecondLook(damagedFolderText("An Interrupted Repair Could Not Be Finished."));
    case SwapRecovery::Refused:
      fatal(damagedFolderText("\"" + std::string(kSwapJournal) + "\" Was Not Written by This Program."));
      return OpenPass::Ended;
    case SwapRecovery::Finished:
      DEBUG("An interrupted repair or restore of the data folder was finished", "RG+/N");
      break;
    case SwapRecovery::Nothing:
      break;
  }

  OPENZIPCODEFILE();

  const Settings& s = settings();
  if (!dataFileExists(kClientTable, ".DBF")) {
    if (tableFileGone(kClientTable)) return tableMissing(kClientTable);
    if (!s.IsSystemAdmin) {
      fatal(missingDatabasesText(false));
      return OpenPass::Ended;
    }
    if (isDesktopFolder(dataFolder())) {
      fatal(missingDatabasesText(true));
      return OpenPass::Ended;
    }
    if (!createUnderClaim(kClientTable, CREATECLIENTFILE)) return OpenPass::Busy;
  }
  if (!indexUnderClaim(kClientTable)) return OpenPass::Busy;

  if (first && s.IsSystemAdmin && commandLineHas("/ZAP") && !firstOpen().zapped) {
    CREATESCHEDULEFILE();
    firstOpen().zapped = true;
  }
  if (!dataFileExists(kScheduleTable, ".DBF")) {
    if (tableFileGone(kScheduleTable)) return tableMissing(kScheduleTable);
    if (!createUnderClaim(kScheduleTable, CREATESCHEDULEFILE)) return OpenPass::Busy;
  }
  if (!indexUnderClaim(kScheduleTable)) return OpenPass::Busy;

  if (s.Show_ToDo_List && !dataFileExists(kToDoTable, ".DBF")) {
    if (listedInFolder(withExtension(kToDoTable, ".DBF"))) return tableMissing(kToDoTable);
    if (!createUnderClaim(kToDoTable, CREATETODOFILE)) return OpenPass::Busy;
  }

  if (OpenPass p = openTable(kClientTable, kClientAlias, cannotOpenClientsText(), 2); p != OpenPass::Opened) return p;
  WorkArea& clients = ws.select(kClientAlias);
  goTopUnlessHeld(clients);

  if (OpenPass p = openTable(kScheduleTable, kScheduleAlias, cannotOpenScheduleText(), 1); p != OpenPass::Opened)
    return p;
  goTopUnlessHeld(ws.select(kScheduleAlias));

  if (s.Show_ToDo_List) ws.open(dataFile(withExtension(kToDoTable, ".DBF")), kToDoAlias).setDeletedHidden(true);

  if (clients.fieldIndex("Comments") < 0) {
    Settings& update = settingsForUpdate();
    update.lPrintClientNotes = false;
    update.lShowClientNotes = false;
  }
  return OpenPass::Opened;
}

}  // namespace

namespace {

void logTableNotices() {
  // What the engine dealt with and went on after (a file set aside from the name of a table's
  // journal, a note it could not believe) is an event of the data folder for every station: the
  // system log names it, and so do the debug console and the standard error.
  tables::tableNotices() = [](const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    DEBUG(text, "R+/N");
    LOGFILEWRITE(text);
  };
}

}  // namespace

bool OPENSYSTEMDATAFILES(bool lFirst) {
  (void)lFirst;  // the first call of the run is known without it
  logTableNotices();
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

  // While another station repairs or restores the data its tables are held, or its claim on the
  // folder is: this station waits a while, then says so and ends.
  rebuildRefused.clear();
  joinedWithoutIndex.clear();
  lookedAgain = false;
  int heldPasses = 0;
  for (int attempt = 1;; ++attempt) {
    OpenPass pass;
    indexWaiting.clear();
    heldFile.clear();
    unreachedFile.clear();
    try {
      pass = openDataFilesOnce(first);
    } catch (const TableError& e) {
      if (!isBusy(e) && e.code() != tables::TableErrc::FileNotFound) {
        // A file that cannot be read or written while the tables are opened: the user is told
        // which and what, and the program ends as it does when a table cannot be opened.
        DEBUG(std::string("Opening the tables failed: ") + e.what(), "R+/N");
        ws.closeAll();
        fatal(tableTroubleText(e));
        return false;
      }
      noteHeld(heldFileOf(e, true));
      pass = OpenPass::Busy;
    }
    if (pass == OpenPass::Opened) {
      // Opened with sound indexes: a damage met from now on is told again.
      if (joinedWithoutIndex.empty()) forgetToldIndexes();
      return true;
    }
    if (pass == OpenPass::Ended) return false;
    ws.closeAll();
    if (pass == OpenPass::Again) continue;
    if (pass == OpenPass::LookAgain) {
      lookedAgain = true;
      dataFilesPause()(kLookAgainHundredths);
      continue;
    }
    // A lock another station holds past every wait (stopped in the middle of a save): each pass
    // that meets it costs that wait, so the start gives it a second one and then says which file
    // is held; no repair is under way.
    if (!heldFile.empty() && ++heldPasses >= kHeldPasses) {
      DEBUG("Another station holds " + heldFile + " past every wait", "R+/N");
      fatal(heldElsewhereText(heldFile));
      return false;
    }
    if (attempt >= kOpenTries) {
      // A damaged index is rebuilt only while no other station has its table open: the user is
      // told what is wrong and when it is put right, not that a repair is under way.
      fatal(!unreachedFile.empty()  ? damagedFolderText("\"" + unreachedFile + "\" Is Missing.")
            : indexWaiting.empty() ? beingRepairedText()
                                   : damagedIndexText(indexWaiting));
      return false;
    }
    dataFilesPause()(kOpenPauseHundredths);
  }
}

}  // namespace vt
