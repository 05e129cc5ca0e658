#pragma once
// The tables of the mailing-label run and its printing, without its window: the label record
// table "VTLabels.DBF" that keeps the text of every label printed, the sorted copy "$$Temp$$" of
// the client records the run prints from, the advance to a restart client, and the printing of
// one label from the copy onto the sheets.
//
// The sorted copy holds the nine fields a label needs and, as its tenth field, each client's
// record number in the client table, so a restart finds the chosen client's copy whatever was
// left out before it (retired clients are not copied).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings.h"
#include "mail/labels/label_layout.h"
#include "platform/print/print_surface.h"
#include "platform/tables/work_area.h"

namespace vt::labels {

inline constexpr const char* kLabelTableName = "VTLabels.DBF";
inline constexpr const char* kLabelTableAlias = "Labels";
inline constexpr const char* kSortedCopyName = "$$Temp$$";
inline constexpr const char* kSortedCopyAlias = "TempFile";
// The copy's field holding the client's record number in the client table.
inline constexpr const char* kClientRecordField = "ClientRec";

inline constexpr int kSortByName = 1;
inline constexpr int kSortByZipCode = 2;

// The index key of the sorted copy for a sort order: "LabelIndex(24)" by name,
// "Left(ZipCode,5)+LabelIndex(19)" by postal code.
std::string labelSortKey(int sortOrder);

// Makes LABELINDEX callable by index keys as "LabelIndex(n)": the name key of the record the key
// is made for, of n characters. Called before any such index is made or opened; harmless again.
void registerLabelIndex();

// The run's work files in `folder`: the label record table with its index, and the sorted
// copy's table and compound index.
struct LabelWorkFiles {
  std::filesystem::path labels, labelsIndex, copy, copyIndex;
};
LabelWorkFiles labelWorkFiles(const std::filesystem::path& folder);
// Deletes whichever of the work files exist.
void removeLabelWorkFiles(const LabelWorkFiles& files);
// Deletes the sorted copy and its index.
void removeSortedCopy(const LabelWorkFiles& files);

// Creates the empty label record table: Name, Address_1, Address_2, CityStZip, each text of 80,
// a plain dBase III table.
void createLabelTable(const std::filesystem::path& path);
// Appends one label's record (and releases the new record's lock).
void appendLabelRecord(tables::WorkArea& labels, const LabelRecord& record);

// Copies the clients that `clients` shows (retired ones are hidden), in physical order, into the
// sorted copy, calling `step` once per record visited; opens the copy exclusively under
// `kSortedCopyAlias`, builds its index for `sortOrder` and stands on its first record. The
// client table's order and position are kept.
std::unique_ptr<tables::WorkArea> makeSortedCopy(tables::WorkArea& clients, const LabelWorkFiles& files,
                                                 int sortOrder, const std::function<void()>& step = {});

// Moves the sorted copy from its first record to the copy of client record `clientRecno` (to its
// end when there is none, or when `cancelled` answers true first), calling `step` once per record
// passed. Returns the sheet on which that client's label would stand in a run from the start.
int advanceToRestart(tables::WorkArea& copy, uint32_t clientRecno, const std::function<bool()>& cancelled = {},
                     const std::function<void()>& step = {});

// The printing of the sorted copy's records onto label sheets, one label at a time.
class LabelPrinter {
 public:
  // The top of the sheets and the user offsets come from `ps` and the settings now.
  LabelPrinter(PrintSurface& ps, const Settings& s);

  // Prints the label of the copy's current record at the next position of the sheets (a new page
  // after 30), appends its record to `labels` and moves the copy on. False, printing nothing,
  // when the copy is at its end.
  bool printNext(tables::WorkArea& copy, tables::WorkArea& labels);

  const LabelSheet& sheet() const { return sheet_; }
  // The sheet number a restart begins with (it is counted before the first label).
  void setSheetNumber(int n) { sheet_.sheet = n; }
  int printed() const { return printed_; }

 private:
  PrintSurface& ps_;
  const Settings& settings_;
  LabelSheet sheet_;
  PrintFont bold_, regular_;
  PrintPoint offset_;
  int printed_ = 0;
};

}  // namespace vt::labels
