#pragma once
// The daily view's one-entry edits on the cursor row: moves, lengthen and shorten, cut, copy and
// paste with the view's own paste buffer, clear, statuses and claims. They are the schedule views'
// edits (views/common/ui/slot_edits.h) on the daily view's cell: its one column and cursor row.
// Every change is stored at once; a store another station refused is told and the day shown as
// stored.

#include <string>
#include <string_view>

#include "views/common/ui/slot_edits.h"

namespace vt {

class PasteBuffer;

// Installs the edits as the daily view's operations (view 1: installViewEdits and the daily
// OKTOMOVE), the slot summary and the slot menu.
void installDailyEdits();

// The edit manager's body (EDITMANAGER of daily_later.h reaches it through the operations): opens
// the row's editor by name ("EDITAPPOINTMENT", "EDITATASK") after the refusals, checks the stored
// day when the availability check is on, and stores the day.
void EDITMANAGER_();
void INSERTAPPOINTMENT();
void INSERTTASK();
// Puts break kind `position` (1-based in the breaks list) on the rows from the cursor row.
void INSERTBREAK(int position);
// The rows of the entry on `row` are still free in the stored day (else the notice).
bool VERIFYAVAILABILITY(int row);

// CLEARAPPOINTMENT with a confirm flag (the clear button and Delete confirm; a cut does not).
void clearAppointment(bool confirm);
// CUTANDPASTE: 0 query (label set when the buffer holds an entry), 1 cut, 2 copy, 3 paste.
bool cutAndPaste(int mode, std::string* label = nullptr);
// CHANGEAPPOINTMENTSTATUS on the entry whose first row is the given grid row.
void CHANGEAPPOINTMENTSTATUS(int row, std::string_view code);
// SUBMITEZCLAIM: the claim dialog (the operation "SENTTOEZCLAIM"), then the claim mark.
void SUBMITEZCLAIM(int row);
// The cursor row's entry is submitted as a claim.
bool ISCLAIMED();

// The daily view's paste buffer (the week and group views have their own).
PasteBuffer& dailyPasteBuffer();

}  // namespace vt
