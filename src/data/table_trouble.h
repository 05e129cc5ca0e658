#pragma once
// What a path a user takes (a view's key, button or menu item, a day loaded or saved, a search, a
// look-up list, the start, the refresh thread's reload) does with an error of the table engine
// that it cannot settle itself: the user is told in the office's words, a line goes to the debug
// console, and the program goes on. Such an error never reaches the error box of the error
// handler, which is left to faults of the program itself.
//
// An index file damaged under a running station is set aside by the station that meets it, which
// marks it damaged in the file so that every other station sets it aside alike at its next look
// (the first start that holds its table alone builds it anew): each reads and writes the table
// without it from then on (the day records and client names are then found by reading the table),
// and is told once for every index file, whichever of its threads met it first; a path that cannot do without the index (a list in name order, a search by date) is
// closed and says so every time the user asks for it. The damage also goes to the system log, for
// whoever looks after the office.

#include <functional>
#include <string>

namespace vt::tables {
class TableError;
class WorkArea;
}  // namespace vt::tables

namespace vt {

// Where the user finds the repair of the databases, as the menus name it: the cure of a damaged
// file, and of a record that cannot be read (the repair leaves it out).
inline constexpr const char* kRepairDatabasesLine = "Repair Databases (File, Database Maintenance)";

// The words the user is told for an engine error. A lock over a whole file that another station
// held through the whole wait is told as the start tells it: which file, that the station may have
// stopped in the middle of a save, and that waking or restarting it is the cure (heldElsewhereText).
std::string tableTroubleText(const tables::TableError& error);
// The same for an error that ended a save: a held file is told as a save that stored nothing.
std::string saveTroubleText(const tables::TableError& error);

// The file (its name, without the folder) whose lock another station held through the whole wait,
// where the error is such a refusal of a lock over a whole file (a table's, a memo file's
// allocation, an index file's) or, `withRecords`, of a record's own lock (the record's table);
// empty for any other error.
std::string heldFileOf(const tables::TableError& error, bool withRecords = false);

// Tells the user of the error as above, from any thread: off the GUI thread the box is shown on the
// GUI thread without waiting for it. A damaged index met off the GUI thread is told only when no
// thread has told it yet.
void reportTableTrouble(const tables::TableError& error);

// Runs one step of a user's path; an engine error it raises is reported (reportTableTrouble) and
// the answer is false. Other exceptions go on to the error handler.
bool onUserPath(const std::function<void()>& step);

// Makes reportTableTrouble the end of an engine error that the handling of any event lets out, on
// any window, dialogs with loops of their own included (see platform/gui/application.h): the user
// is told, and the window goes on waiting for the next event. Other faults go on as before. Once,
// at start.
void guardTableErrors();

// Whether the error is a record, file or table another station holds (a lock refused, a wait on a
// write mark given up, an exclusive open): what a moment later may go through.
bool isInUseElsewhere(const tables::TableError& error);

// Whether the error is an index file found damaged (one the engine could not mend as it mends an
// index another station left in the middle of a change).
bool isDamagedIndex(const tables::TableError& error);

// Where a damaged index was met: by a station at work, or by a start that joins the stations
// already working without it.
enum class DamageMet { Running, AtStart };

// The table of `area` goes on without its index files, which `damage` found damaged: they are set
// aside and marked damaged for every station (see WorkArea::setIndexesAside), and the user is told
// once, as above, in the words for where it was met. Where the files could not be marked, the
// table saves nothing at this station until they are rebuilt, and the user is told that instead.
void setDamagedIndexAside(tables::WorkArea& area, const tables::TableError& damage,
                          DamageMet met = DamageMet::Running);

// Runs a write the user asked for (a save) on the table of `area`. Where it meets the table's index
// damaged, whichever of the index's parts the write reached (a tree a seek before it did not read),
// the index is set aside as above and the write runs once more without it, so that what the user
// saves lands. A write that fails leaves nothing half done: the engine takes back a record whose
// entries could not follow. Other errors, and a damage met again, go on to the caller.
void writingPastDamagedIndex(tables::WorkArea& area, const std::function<void()>& write);

// The tables were opened with sound indexes: a damage met from now on is told again.
void forgetToldIndexes();

}  // namespace vt
