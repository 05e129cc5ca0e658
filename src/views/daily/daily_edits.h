#pragma once
// The daily view's one-entry edits on the cursor row: moves, lengthen and shorten, cut, copy and
// paste with the view's own paste buffer, clear, statuses and claims. The edits themselves are the
// column core's; here they meet the cursor, the sounds, the questions and the day store. Every
// change is stored at once; a store another station refused is told and the day shown as stored.

#include <string>
#include <string_view>

namespace vt {

class PasteBuffer;

// Installs OKTOMOVE, MOVEAPPOINTMENTUP, MOVEAPPOINTMENTDOWN, STRETCHAPPOINTMENT,
// COMPRESSAPPOINTMENT, CUTANDPASTE, CLEARAPPOINTMENT, CHANGEAPPOINTMENTSTATUS, SUBMITEZCLAIM and
// ISCLAIMED in the daily operations.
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

inline constexpr std::string_view kNoChangesText = "No Schedule Changes Accepted|for this Day and Location!";
inline constexpr std::string_view kTimeTakenText = "Requested Time No Longer Available!";
std::string noClientAppointmentsText(const std::string& clientLabel);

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

inline constexpr std::string_view kClaimNotStoredText =
    "The Claim Was Handed On,|But Its Mark Could Not Be Stored.||Please Mark the Appointment Again.";

}  // namespace vt
