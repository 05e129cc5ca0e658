#pragma once
// The one-entry edits every schedule view makes on a cell of its grid: the edit manager and the
// inserts with their editors, the availability check, clearing, cut, copy and paste with the
// view's own paste buffer, moves within a column and to the same rows of another column,
// lengthening and shortening, statuses and claims. The edits themselves are the column core's
// (column_edit.h); here they meet the refusals and sounds, the questions and alerts over the
// view's window, the editors opened by name, and the day store. Every change is stored at once; a
// store refused as changed elsewhere or locked is told and the day shown as stored; only a stored
// change is redrawn. A view hands over its cell; what differs between the views are the cell's
// flags, never a copy of the sequence.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/day_reading.h"
#include "views/common/column_edit.h"
#include "views/common/column_loader.h"

class QWidget;

namespace vt {

// Where the views differ.
struct EditFlags {
  // With the availability check on, it follows the task editor too (else the appointment editor
  // and the inserts only).
  bool checkAfterTaskEditor = false;
  // The availability check's line on the debug console.
  std::string availabilityTrace = "Verifying Daily Slot Availability";
  // A paste the target column's locks refuse answers true (it was understood, only not taken).
  bool lockedPasteAnswersTrue = false;
  // A claimed appointment opens no editor: the edit manager clinks.
  bool claimedRefusesEditor = false;
};

// The cell an edit works on and the view around it.
struct EditCell {
  ScheduleColumn* column = nullptr;
  const ColumnContext* context = nullptr;
  int row = 0;                 // the grid row, 1-based
  QWidget* parent = nullptr;   // owner of the alerts, questions and editors
  std::string parentName;      // the editors' window argument ("MainWindow", "WeekWindow")
  int editorColumn = 0;        // the column the editors take (the daily view's 0, the day column)
  std::string personName;      // handed to the appointment editor when not empty
  PasteBuffer* buffer = nullptr;
  // The view's shown columns: a copied entry may still be a row of any of them.
  std::vector<const ScheduleColumn*> shown;
  std::function<void()> redraw;          // the whole grid
  // The view's shown columns read again as stored (a row whose client was renamed at another
  // station then shows the name on file).
  std::function<void()> reloadShown;
  std::function<void(int rows)> skip;    // the cursor down (up when negative) after a move
  EditFlags flags;

  explicit operator bool() const { return column && context && context->settings && context->store; }
  const ColumnSettings& settings() const { return *context->settings; }
  // The row's record; null outside the grid.
  SlotRecord* slot() const;
};

// What the program does between the two stores of a move to another day: a pause of the given
// hundredths (tests record it).
struct SlotEditHooks {
  std::function<void(int hundredths)> pause;
  // The mouse pointer shown while a group task's days are stored (2011 … 2014, then the arrow 2).
  std::function<void(QWidget* window, int pointer)> pointer;
};
SlotEditHooks& slotEditHooks();

inline constexpr std::string_view kNoChangesText = "No Schedule Changes Accepted|for this Day and Location!";
inline constexpr std::string_view kTimeTakenText = "Requested Time No Longer Available!";
inline constexpr std::string_view kClaimNotStoredText =
    "The Claim Was Handed On,|But Its Mark Could Not Be Stored.||Do Not Submit It Again.";
inline constexpr std::string_view kClaimDayChangedText =
    "This Day Was Changed at Another Station!|The Claim Was Not Handed On.||The Day Is Shown as Stored:|"
    "Submit the Claim Again.";
inline constexpr std::string_view kClaimDayLockedText =
    "This Day Is Being Changed at Another Station!|The Claim Was Not Handed On.||Please Try Again.";
std::string noClientAppointmentsText(const std::string& clientLabel);

// ISCLAIMED, ISTASK, ISBREAK on the cell's row.
bool ISCLAIMED(const EditCell& cell);
bool ISTASK(const EditCell& cell);
bool ISBREAK(const EditCell& cell);

// EDITMANAGER: the refusals (a free row for a view-only user and any break clink; a locked day and,
// for a client's appointment, a locked location show their alerts), the task or appointment editor
// by name with the refresh paused, the availability check when it is on, the store.
void EDITMANAGER_(const EditCell& cell);
// INSERTAPPOINTMENT, INSERTTASK: the editor, the availability check when it is on, the store.
void INSERTAPPOINTMENT(const EditCell& cell);
void INSERTTASK(const EditCell& cell);
// INSERTTASK for the whole group: the task editor's group path on the cell, which refuses (whistle,
// cursor on the entry) when any member's rows are taken or a member's day is locked. When saved,
// every member's day is stored in column order with the pointer stepped 2011 … 2014, then one
// redraw, the arrow and a ding. Members whose store was refused are shown as stored and named in
// one alert after the run, those whose day was changed at another station apart from those whose
// day another station kept locked (being changed there); a member whose day cannot be read for good
// is passed, and the alert names the members saved and those not, with Repair Databases as the cure. A file another station holds
// through the whole wait stops the run at the member that met it, as every run over many days
// stops (DayRun): that member and the ones after it are shown as they were, and one alert names the
// file, the members saved and those not saved.
void INSERTGROUPTASK(const EditCell& cell, const std::vector<EditCell>& members);
std::string groupTaskRefusedText(const std::vector<std::string>& changed,
                                 const std::vector<std::string>& beingChanged = {});
std::string groupTaskStoppedText(const std::string& heldFile, const std::vector<std::string>& saved,
                                 const std::vector<std::string>& notSaved);
// The members saved and those whose day could not be read (`days`), with Repair Databases as the cure.
std::string groupTaskUnreadText(const std::vector<std::string>& saved, const std::vector<std::string>& notSaved,
                                const std::vector<UnreadableDay>& days);
// INSERTBREAK: break kind `position` (1-based in the breaks list) on the rows from the cell's row.
void INSERTBREAK(const EditCell& cell, int position);
// VERIFYAVAILABILITY: the rows of the entry on the cell's row are still free in the stored day
// (else the notice for three seconds). This is VERIFYSCHEDULEAVAILABILITY: rowsStillFree over the
// stored day as DayStore::readDay gives it; the version-checked store that follows stands in for
// the record lock the check would hold until then.
bool VERIFYAVAILABILITY(const EditCell& cell);

// CLEARAPPOINTMENT: a view-only user and a claimed entry clink, a free row dings, a locked day
// clinks; the question unless Shift is held, confirm is off or deletes are not confirmed. True
// when the entry was cleared and the day stored.
bool clearAppointment(const EditCell& cell, bool confirm);
// CUTANDPASTE: 0 query (label set while the buffer holds an entry), 1 cut, 2 copy, 3 paste, 99 the
// buffered record on the debug console (eleven lines; a whistle while empty).
// Answers whether the buffer holds an entry; a paste refused answers false, except a paste refused
// by a lock when the view's flag says so.
bool cutAndPaste(const EditCell& cell, int mode, std::string* label = nullptr);

// The moves, lengthening and shortening of the entry on the cell's row (the callers asked the
// view's OKTOMOVE first). A move stored takes the cursor along. False when refused or not stored.
bool MOVEAPPOINTMENTUP(const EditCell& cell);
bool MOVEAPPOINTMENTDOWN(const EditCell& cell);
bool STRETCHAPPOINTMENT(const EditCell& cell);
bool COMPRESSAPPOINTMENT(const EditCell& cell);

// MOVEAPPOINTMENTDAY: the entry on the cell's row to the same rows of `to` (the neighbouring day).
// The destination is stored first, then after a short pause the source. A refused destination is
// told, that day shown as stored, and the entry stays on its own day; a refused source after a
// stored destination is told and the entry then stands on both days. Nothing is ever lost.
enum class DayMove { NotMoved, Moved, DestinationRefused, SourceRefused };
DayMove MOVEAPPOINTMENTDAY(const EditCell& from, const EditCell& to);

// CHANGEAPPOINTMENTSTATUS on the entry whose first row is the cell's row: stored, then DING.
void CHANGEAPPOINTMENTSTATUS(const EditCell& cell, std::string_view code);
// SUBMITEZCLAIM: the claim dialog ("SENTTOEZCLAIM" by name, which hands back the claim line), then
// the line handed on ("WRITETOEZCLAIM") and the claim mark stored, both while the stored day is
// held and still the one the claim was made on: one claim per appointment, also when another
// station changes the day meanwhile (then nothing is handed on, and the user is told).
void SUBMITEZCLAIM(const EditCell& cell);

// Installs the edits above under their names for a view (view 1 daily, 2 week, 3 group):
// EDITMANAGER, CLEARAPPOINTMENT(confirm), INSERTAPPOINTMENT, INSERTTASK, INSERTBREAK(n),
// VERIFYAVAILABILITY(row), MOVEAPPOINTMENTUP, MOVEAPPOINTMENTDOWN, STRETCHAPPOINTMENT,
// COMPRESSAPPOINTMENT, CUTANDPASTE(mode), CHANGEAPPOINTMENTSTATUS(row, code), SUBMITEZCLAIM(row),
// ISCLAIMED, ISTASK(row), ISBREAK(row). `cellOf` gives the cell of the cursor row of a column of
// the view; a row argument replaces the cursor row. OKTOMOVE is each view's own.
void installViewEdits(int view, std::function<EditCell(int column)> cellOf);

}  // namespace vt
