#pragma once
// Creating, indexing and opening the office's shared tables in the data folder.
//
// Every thread keeps its own work areas (dataTables()), each hiding deleted records (retired
// records and the user list) unless an operation shows them for its duration. The GUI thread
// opens the postal-code, client, schedule and (when in use) to-do tables through
// OPENSYSTEMDATAFILES at start and again after every job that rewrote tables. An administrator's
// first start in an empty folder creates the tables; a missing index file is rebuilt by whichever
// station opens first. When the client or schedule table cannot be found or opened the user is
// told and the program ends, without the quit routine.
//
// Files are named in the data folder (the folder remembered at the first open, or the run
// context's data folder before it), never through the current folder, which threads would share.
// Names are matched without regard to letter case; files we create carry the spelling below.
//
// The create and build operations have no error trap of their own: an engine error (a table held
// by another station, a full disk) reaches the caller as tables::TableError. What the paths a user
// takes do with such an error is data/table_trouble.h's.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/tables/workspace.h"

namespace vt {

// The calling thread's work areas by alias.
tables::Workspace& dataTables();

// The data folder the tables live in.
std::filesystem::path dataFolder();
// A file of the data folder, matched without regard to case (the given spelling when none exists).
std::filesystem::path dataFile(std::string_view name);

// True when "Clients.DBF" did not exist at the first OPENSYSTEMDATAFILES of this run.
bool Not_Configured();
// The user has been sent to the settings editor: the first-start message is not shown again.
void clearNotConfigured();

// Creating the tables (each erases the table's old files first and leaves nothing open).
void CREATESCHEDULEFILE();
void CREATECLIENTFILE();
void CREATETODOFILE();
// Building the index files: the table is opened exclusively, packed (the schedule table loses
// its records with an empty person code, date or day record first) and its tags created in order.
void CREATESCHEDULEINDEX();
void CREATECLIENTINDEX();
// The same build on the client or schedule table (`kClientTable`, `kScheduleTable`) opened for
// sole use without its index, wherever its files are (a copy staged to replace the office's):
// packed, and its compound index file written beside it.
void buildTableIndex(tables::WorkArea& area, std::string_view table);

// Opens the tables (see above). Returns true when they are open; false only after a fatal message
// when the end-of-program hook returned (tests). Before anything else it finishes a replacement of
// files that a killed job left in the data folder. While another station repairs or restores the
// data it waits (kOpenTries times kOpenPauseHundredths) and then says so (beingRepairedText). A
// lock another station holds past the engine's wait for it (one stopped in the middle of a save)
// costs a start that wait a pass, kHeldPasses passes at most: a check that would read a record
// being written is left out, as the running stations go on without it, and where the start cannot
// do without the file it ends, naming it (heldElsewhereText). A missing table is created only when
// none of its files is there (a table's file missing beside its others, and a swap a killed job
// left that cannot be finished, are told only when a second look kLookAgainHundredths later finds
// them so too), and a missing index is built by the one station that holds the table exclusively,
// and put in place whole; an index file that is damaged (or marked damaged by a station), or lacks
// a tag the program orders the table by, is built anew in the same way. While other stations keep
// its table open (they work without it then), the start joins them after a short wait: the table is
// opened without the index, the index file marked damaged for every station, and the user told
// (joinedWithoutIndexText). One that does not fit its table (an entry that leads to another record,
// fewer or more entries than the table has records: another program appended without it) is written
// anew from the table. A file that cannot be read or written meanwhile ends the program as a table
// that cannot be opened does, with the engine's words (tableTroubleText).
bool OPENSYSTEMDATAFILES(bool lFirst = false);
// Finishes a replacement of the data folder's files that a killed job left (see
// data/folder_swap.h), waiting like the opening while a live job is at work; what every start
// does before it reads the settings file. The opening does it again before it opens a table.
void finishInterruptedSwap();
// Chooses the country's postal-code table, builds its index when missing and opens it under the
// alias `ZipCode` (read-only unless the user is an administrator). False when no table applies
// or it could not be opened; no `ZipCode` work area is open then.
bool OPENZIPCODEFILE();
// The guarded open: false (with a trace while the debug console is open) when the open failed.
// `driver` "DBFNTX" names the single-order engine, empty the default; both read the same tables.
// Without `lIndex` the table's compound index is left for the caller to attach (and a damaged one
// then fails that step, not the open).
bool OPENDBFFILE(bool lNewArea, std::string_view driver, std::string_view file, std::string_view alias,
                 bool lShared = true, bool lReadOnly = false, bool lIndex = true);
// Closes the alias and reopens the table under it exclusively for update; false (and the alias
// closed) when another station has the table open.
bool OPENEXCLUSIVE(std::string_view file, std::string_view alias = {});

// The user joins the logged-in user list on the calling thread's schedule table (start-up, once
// the tables are open), with this station's text. Nothing happens without an open schedule table.
void joinUserList();
// Installs the quit routine's steps that belong to the data: leaving the logged-in user list and
// closing the tables of the calling (GUI) thread.
void installDataQuitHooks();

// The fatal texts shown when the data cannot be used.
std::string missingDatabasesText(bool desktopFolder);  // messages A (false) and B (true)
std::string cannotOpenClientsText();                   // C
std::string cannotOpenScheduleText();                  // D
// Another station holds the tables or the folder's swap claim (a repair or restore under way)
// for longer than the opening waits.
std::string beingRepairedText();
// A station holds a lock of `file` (a table, its memo or index file) past every wait, as one
// stopped in the middle of a save does: the words every path tells it in, the start that cannot
// open without it, a save that stored nothing, and anything else the user asked for that did not
// happen. Waiting does not cure it; waking or restarting that station does.
enum class HeldWhen { AtStart, Saving, Working };
std::string heldElsewhereText(const std::string& file, HeldWhen when = HeldWhen::AtStart);
// The same words with what was and was not done (`done`, lines joined by "|") and what to do again
// once that station is woken ("Save Again"): a save that stored nothing, a run over many days that
// stopped at the held file.
std::string heldElsewhereText(const std::string& file, const std::string& done, const std::string& again);
// An index file found damaged (`index` names it). Every station that meets it, or the mark that
// another station left in it, goes on without it until the first start that holds its table alone
// builds it anew: what a running station is told (damagedIndexText); what a start is told that
// joins the stations already working without it (joinedWithoutIndexText); what a station is told
// that could not mark the file for the others, and so saves nothing to its table
// (indexSavesRefusedText).
std::string damagedIndexText(const std::string& index);
std::string joinedWithoutIndexText(const std::string& index);
std::string indexSavesRefusedText(const std::string& index);
// A table's name is missing while other files of it are there, or an interrupted swap could not
// be finished: `detail` names what (its own line).
std::string damagedFolderText(const std::string& detail);

// The opening's waits for a station that repairs or restores: tries and the pause between them.
inline constexpr int kOpenTries = 40;
inline constexpr int kOpenPauseHundredths = 25;
// What the opening finds missing (a table's file) or cannot finish (a swap a job left) it looks at
// once more after this pause before it tells the user; a start that finds all well never waits. A
// desk that reaches the folder through a FUSE mount (bindfs) is answered from the mount's cache of
// names and attributes for a while after another desk's job changed them (libfuse's entry_timeout
// and attr_timeout, 1.0 s by default, which bindfs keeps): the second look comes after that second
// has passed, with a margin. A mount told to keep names longer, missing ones among them (its
// negative_timeout), may still deny a name the folder's own listing names by then: such a file is
// looked at again after each kOpenPauseHundredths, as long as the opening waits for a busy folder,
// before it is told missing. The file told missing is the one the open did not find (the table's
// or its memo file).
inline constexpr int kLookAgainHundredths = 120;
// The passes a start makes while another station holds a lock of a table past the wait for it
// (tables::longestWaitOnAStation, which each such pass costs) before it ends, saying which file is
// held (heldElsewhereText).
inline constexpr int kHeldPasses = 2;
// The passes a start tries to hold a table alone to rebuild its damaged index before it joins the
// stations that keep the table open.
inline constexpr int kJoinAfterPasses = 5;
// The pause between those tries (default: sleep); tests count the tries instead.
std::function<void(int hundredths)>& dataFilesPause();

// What ends the program after a fatal message (default: flush the output and end with status 1).
// Tests install a recorder; OPENSYSTEMDATAFILES then returns false.
std::function<void(int)>& dataFilesEndProcess();
// Forgets the first open (the remembered folder and `Not_Configured`), for a test that starts
// over in another folder.
void resetDataFilesState();

}  // namespace vt
