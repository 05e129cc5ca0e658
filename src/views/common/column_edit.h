#pragma once
// The edits every schedule view makes to one entry of a column without an editor: move one row up
// or down, lengthen or shorten by one row, cut or copy into a paste buffer and paste onto free rows,
// clear, and set a status or the claim mark. They change the column's rows in memory only; the view
// stores the day (saveColumn) and redraws, and plays the cue an edit answers with. Rows are 1-based
// grid rows; the row an edit takes is the entry's first row (the first target row of a paste).

#include "views/common/schedule_column.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

// The sound an edit answers with (None: the caller's own, or none).
enum class EditCue { None, Clink, Ding, Whistle, Click };

// LOCKSTATUS of a column: 0 open, + 1 its location is locked, + 2 its day is locked.
int columnLockStatus(const ScheduleColumn& column);

// Whether an edit, an insert, a cut or a copy may start on `row`: a row of the grid that is not a
// continuation row of an entry. Only an entry's first row carries the entry; a start below it
// would store a second entry over the first, or clear rows on screen that the stored day keeps.
bool mayStartOnRow(const ScheduleColumn& column, int row);

// The rows an entry on its first row takes (length / interval, rounded down; 0 on a free row).
int entryRowCount(const ScheduleColumn& column, const ColumnSettings& s, int row);
// The row's status is "kept and submitted as a claim" (byte 232).
bool isClaimedRow(const ScheduleColumn& column, int row);
// A task's key for its first row: "%Task" and the row as three digits.
std::string taskKeyFor(int row);
// SLOTTYPE: "Appointment", "Task", or the break's label ("* Unknown Break" outside the list).
std::string slotTypeWord(std::string_view key, const ColumnSettings& s);

// OKTOMOVE: direction 0 whether the day may be changed at all, 1 one row up, 2 one row down (or
// one row longer). A locked day refuses every move. A locked location refuses a client's entry in
// the daily view; the week and group views let a client's entry already on such a day move up or
// down or grow there (ownLocationLockRefusesClients false), as only a new booking is refused.
bool mayMoveEntry(const ScheduleColumn& column, const ColumnSettings& s, int row, int direction,
                  bool ownLocationLockRefusesClients = true);

// Whether the entry on `row` of `source` may move to the same rows of `target` (another day or
// person): the entry is booked and not claimed, the target's day is not locked, a client's entry
// does not go to a locked location, and every target row is in the grid, free and open. The
// source's own lock is the caller's to test.
bool mayMoveEntryToColumn(const ScheduleColumn& source, const ScheduleColumn& target, const ColumnSettings& s,
                          int row);
// Carries the entry's records to the same rows of `target`, keys and all (a task keeps its key:
// its first row stays the same), and frees the source rows. Nothing changes (false) unless every
// target row is free and open.
bool moveEntryToColumn(ScheduleColumn& source, ScheduleColumn& target, const ColumnSettings& s, int row);

// Moves the entry one row (the caller asked mayMoveEntry first); a task takes the key of its new
// first row. Returns the entry's new first row.
int moveEntryUp(ScheduleColumn& column, const ColumnSettings& s, int row);
int moveEntryDown(ScheduleColumn& column, const ColumnSettings& s, int row);
// One row longer into the free row after it (the caller asked mayMoveEntry(2) first).
void stretchEntry(ScheduleColumn& column, const ColumnSettings& s, int row, ClientDirectory* clients);
// One row shorter; a one-row entry, or any entry of a locked day, is left alone with the clink.
EditCue shortenEntry(ScheduleColumn& column, const ColumnSettings& s, int row, ClientDirectory* clients);
// Frees the entry's rows: its first row and the continuation rows after it. Ding on a free row;
// clink on a locked day and on a continuation row. The claim mark is the caller's to test.
EditCue clearEntry(ScheduleColumn& column, int row);

// A one-entry paste buffer. It shares the record it took: while that record is still a row of a
// column (a copy, or a cut the locked day refused), changes made to it there are what a paste of
// that column gives; once the record left (cut, cleared, the day read again) the buffer keeps the
// state it had when it was taken. One take is pasted any number of times.
class PasteBuffer {
 public:
  // Kind: 0 empty, 1 an appointment, 2 a task or a break.
  int kind() const { return kind_; }
  bool holds() const { return kind_ > 0; }
  // Takes the record of `row`; false (the buffer as it was) on a continuation row, which is not
  // an entry of its own.
  bool take(ScheduleColumn& column, int row);
  // The buffered entry as it stands now, looked for in the given columns (a view's shown columns:
  // a copy made in one column of the week is pasted as it stands in any of them).
  SlotRecord entry(const ScheduleColumn& column) const;
  SlotRecord entry(const std::vector<const ScheduleColumn*>& columns) const;
  // The paste label: "Appointment", or "Non" 250 client label " Task"; empty while empty.
  std::string label(std::string_view clientLabel) const;

 private:
  SlotRecord taken_;
  std::uint64_t shareId_ = 0;
  int kind_ = 0;
};

// Pastes the buffered entry with its first row on the given row. Whistle and false (nothing
// changed) when the buffer is empty, an appointment meets a locked location or day, anything meets
// a locked day, or a target row is beyond the grid, booked or closed. A pasted task takes the key
// of its new first row; a pasted entry has no status and is booked by the user. `shown` lists the
// view's columns the buffered record may still be a row of (none: the target column only).
bool pasteEntry(ScheduleColumn& column, const ColumnSettings& s, int row, const PasteBuffer& buffer,
                std::string_view userName, ClientDirectory* clients,
                const std::vector<const ScheduleColumn*>& shown = {});
// The client an appointment entry books, as its first row shows it: the name after the row's
// confirmation mark. Nothing for a task or a break, nor for a client that was not on file when the
// row was laid out (the row shows the key in its stead).
std::optional<std::string> shownClientName(const SlotRecord& first, const ColumnSettings& s);
// Whether an entry taken from a row (a copy, a cut, the item of a repeat booking) still books the
// client the row showed: the client of its key, read now, is the one of the name shown
// (ClientDirectory::stillNamed); for a row that showed no client on file, no client holds the key
// now either. A task or a break always does, and so does a row that shows no text at all.
bool entryBooksShownClient(const SlotRecord& first, const ColumnSettings& s, ClientDirectory& clients);

// The paste is refused by the column's locks alone (an appointment at a locked location or day,
// anything on a locked day).
bool pasteRefusedByLock(const ScheduleColumn& column, const PasteBuffer& buffer);

// CHANGEAPPOINTMENTSTATUS on the column: status code and status-by (a blank for a blank or empty
// code, else the user), the confirmation mark and the tag row.
void setEntryStatus(ScheduleColumn& column, const ColumnSettings& s, int row, std::string_view code,
                    std::string_view userName, ClientDirectory* clients);
// The claim mark after a submitted claim: status byte 232 by the user, the mark 232 shown.
void markEntryClaimed(ScheduleColumn& column, const ColumnSettings& s, int row, std::string_view userName,
                      ClientDirectory* clients);

// SLOTBREAKTEXT: the text of row i of an n-row break or task of the given minutes: a blank and the
// label on row 1; on row n the duration when durations are shown and the rows last an hour or more.
std::string SLOTBREAKTEXT(int i, int n, std::string_view label, long minutes, const ColumnSettings& s);

// Puts break kind `position` on free rows from `row` on, booked by the user. The break is cut short
// (clink) at the end of the grid or at the first closed row; a booked row in its way refuses it
// (whistle, nothing changed). Its length is always whole rows. inserted tells whether rows changed.
EditCue insertBreak(ScheduleColumn& column, const ColumnSettings& s, int row, int position, std::string_view userName,
                    bool& inserted);

// VERIFYSCHEDULEAVAILABILITY on a stored day text (nothing: the day has no record): true when no
// entry other than one with this key lies on the rows first .. first + rows - 1.
bool rowsStillFree(const std::optional<std::string>& storedDay, const ColumnSettings& s, int first, int rows,
                   std::string_view key);

// The tag text of an entry's last row (a blank when the tag is empty).
std::string entryTag(const SlotRecord& first, long length, std::string_view statusCode, const ColumnSettings& s,
                     ClientDirectory* clients);

}  // namespace vt
