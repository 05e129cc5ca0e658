#pragma once
// The working half of the client import: a safety copy of the client table, the table held
// exclusively, every source record read, converted, tested for a duplicate and merged or added,
// and the tables reopened. No windows: the caller shows progress and results.
//
// The caller has the client table selected (its shared work area, file-locked) and the
// background threads stopped; the source is positioned on the first data record.

#include <functional>
#include <string>
#include <vector>

#include "core/csv_record.h"
#include "import/import_pipeline.h"
#include "maintenance/backup.h"

namespace vt::tables {
class WorkArea;
}

namespace vt {

enum class ImportMethod { Append = 1, Overwrite = 2 };

struct ImportProgress {
  std::function<void(int maximum)> start;  // once, before the first record
  std::function<void()> step;              // after every record
};

struct ImportResult {
  enum class Status {
    Done,         // every record read
    TableInUse,   // the client table could not be held: nothing changed but the safety copy
    WriteFailed,  // a write failed mid-run: the run stopped there
  };
  Status status = Status::Done;
  long added = 0;
  long merged = 0;
  long refused = 0;                   // records that could not be stored (see problems)
  long skipped = 0;                   // rows not imported: refused, without a name, or no record
  std::vector<ImportNote> notes;      // every value changed, cut or left empty, every row skipped
  std::string safetyCopy;             // the Pre-Import copy's table file
  std::vector<IncompleteRecord> safetyCopyLacks;  // the client memos it holds empty: they cannot be read
  std::vector<std::string> problems;  // one line per refused record or skipped empty line
  std::string failure;                // the engine's text when a write failed
  // TableInUse because not every day could be read: what the user is told (the day that reads
  // wrong and the repair that mends it, or the file a stopped station holds); empty when no more
  // is known than that the table is in use.
  std::string refusal;
  std::string message;                // "n <Client> Records Imported from" CR LF file name
};

// The report of a run as lines of text: the counts, then one line per note.
std::vector<std::string> importReportLines(const ImportResult& result, const std::string& fileName);
// The counts of a run in one line: "3 Added, 1 Merged, 2 Skipped, 4 Values Changed".
std::string importCountsLine(const ImportResult& result);

// The safety copy of the client work area (its visible records, in its current order) in the
// "Pre-Import" folder of `userFolder`; a second copy within one second gets "-2", "-3", ...
// Returns the table's path. A client memo that cannot be read for good is copied empty and noted in
// `lacks`, as the backup's copy does (maintenance/backup.h IncompleteRecord): the copy holds every
// client. Throws tables::TableError or std::filesystem errors.
std::string writeSafetyCopy(tables::WorkArea& clients, const std::string& userFolder,
                            std::vector<IncompleteRecord>* lacks = nullptr);
// That copy of the client table the stations share, in code order, in the user's folder.
std::string clientSafetyCopy(std::vector<IncompleteRecord>* lacks = nullptr);
// What the import tells of a safety copy made without memos it could not read (logged, a line
// each); empty when it lacks none.
std::string safetyCopyLacksText(const std::string& copy, const std::vector<IncompleteRecord>& lacks);
// Closes every table, and with them every lock, and opens the client table alone and whole; false,
// with the system's tables open again, when another station has it open.
bool takeClientTableWhole();

// The run, for Append or Overwrite. `fileName` is the source's full name as the user chose it.
ImportResult IMPORTDATA(const ImportContext& ctx, const std::string& fileName, CsvFile& file,
                        ImportMethod method, const ImportProgress& progress = {});

// One source record read and converted (GETIMPORTDATA with the run's context on the client table
// of the run); false at the source's end. `skipped` names a line that is no record (reading goes
// on after it).
using ImportSource = std::function<bool(ImportRecord& record, const ImportContext& run, tables::WorkArea& clients,
                                        std::string& skipped)>;

// When the run makes its Pre-Import copy: before every run, or only before an Overwrite.
enum class SafetyCopy { Always, BeforeOverwrite };

// The run itself, whatever the source: the safety copy, the table held alone (emptied for an
// Overwrite), every record merged or added, the tables reopened.
ImportResult runImport(const ImportContext& ctx, const std::string& fileName, const ImportSource& next, int total,
                       ImportMethod method, const ImportProgress& progress, SafetyCopy copy = SafetyCopy::Always);

}  // namespace vt
