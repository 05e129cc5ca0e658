#pragma once
// What the parts of the opening of the data tables share among themselves: data_files.cpp (the
// folder, the texts, creating, indexing and the guarded opens), data_files_start.cpp (the start's
// passes over the tables) and data_files_missing.cpp (the start's look at what is missing).

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/tables/table_error.h"
#include "platform/tables/work_area.h"

namespace vt::datafiles {

// What the first open of a run fixes for the rest of it.
struct FirstOpen {
  std::mutex mutex;
  bool done = false;
  std::filesystem::path folder;
  bool notConfigured = false;
  bool zapped = false;  // "/ZAP" is honoured once a run, also when the first open had to wait
};

FirstOpen& firstOpen();

std::string withExtension(std::string_view table, std::string_view ext);
bool dataFileExists(std::string_view table, std::string_view ext);
// An administrator must not turn a desktop into a data folder by starting there by mistake.
bool isDesktopFolder(const std::filesystem::path& folder);
// Shows a fatal message and ends the program; returns only when a test's hook returned.
void fatal(const std::string& text);
bool commandLineHas(std::string_view word);

// The error code of the calling thread's last failed OPENDBFFILE.
extern thread_local tables::TableErrc lastOpenError;
extern thread_local int lastOpenOsError;
extern thread_local std::string lastOpenFailure;  // the engine's words: the file and what is wrong with it
extern thread_local std::string lastOpenHeld;     // the file another station held past the wait (see heldFileOf)
// Whether that failure was the table's index file found damaged (whatever of it could not be read).
extern thread_local bool lastOpenDamagedIndex;

// OPENDBFFILE; without `atTop` the table is left at its end, for the opening to position.
bool openGuarded(bool lNewArea, std::string_view driver, std::string_view file, std::string_view alias, bool lShared,
                 bool lReadOnly, bool lIndex, bool atTop);
// The table's own compound index attached, by the rule every open of a table follows, and an
// order selected. The index was built just before when it was missing.
void attachIndex(tables::WorkArea& area, std::string_view table, size_t order);
// The table for sole use, without its index (which is about to be built afresh).
std::unique_ptr<tables::WorkArea> openForIndexing(std::string_view table);
// The office's table (held for sole use) gets its index file anew, swapped in whole.
void buildIndexInPlace(tables::WorkArea& area, std::string_view table);

// How one pass of the opening ended.
// Again: try at once, without the pause of Busy. LookAgain: a file was found missing, or a swap
// could not be finished, on the first look: try once more after kLookAgainHundredths.
enum class OpenPass { Opened, Busy, Again, LookAgain, Ended };

// ---- the start's look at what is missing (data_files_missing.cpp) ----

// Whether the opening under way on the calling thread has looked again at what its first look
// found missing or unfinished (see saidOnASecondLook).
extern thread_local bool lookedAgain;
// A file of the data folder its listing names but the calling thread's pass of the opening under
// way could not reach by its name (see fileMissing; empty: none).
extern thread_local std::string unreachedFile;

// Whether the data folder's listing names `name` (in any letter case).
bool listedInFolder(const std::string& name);
OpenPass saidOnASecondLook(const std::string& text);
OpenPass fileMissing(const std::string& name);
OpenPass tableMissing(std::string_view table);
bool tableFileGone(std::string_view table);

}  // namespace vt::datafiles
