#pragma once
// The reminder run: a small dialog asks for the period, then the client appointments of that
// period are printed as post cards (run type 1) or sent as e-mail reminders (run type 2). Both
// background threads are stopped while the run reads the tables, which are reopened afterwards.
//
// The post-card printer works inside the open dialog: it writes its progress to `oMessage`, turns
// the Start button into Suspend/Resume (SETSUSPEND and `startAction`) and reads `IsCancelled`.

#include <functional>
#include <string>
#include <vector>

#include "mail/reminder_list.h"

class QCheckBox;
class QPushButton;
class QWidget;

namespace vt {

class Dialog;
class InputDropped;
class SLEPic;

// The state of the open run's dialog, for the routines the run calls.
struct ReminderRunState {
  int runType = kPostCardRun;
  Dialog* oDialog = nullptr;
  SLEPic* oStartDate = nullptr;
  SLEPic* oEndDate = nullptr;
  QCheckBox* oEMailFilter = nullptr;  // post-card runs only
  QPushButton* oStartButton = nullptr;
  QPushButton* oCancelButton = nullptr;
  QWidget* oMessage = nullptr;  // the status text, from the start of the work on
  bool GetNextEvent = true;
  bool IsCancelled = false;
  // What a press on the Start button does (the dialog's start; the printer's suspend toggle).
  std::function<void()> startAction;
  // The printer's suspend state.
  bool IsSuspended = false;
  int nTick = 0;
  // While an e-mail run works, what the user does in the program's windows is dropped (the run
  // waits on the mail server, and would act on it once over); none in a post-card run, whose
  // printer takes Suspend and Cancel.
  InputDropped* quiet = nullptr;
};

// The run whose dialog is open; nullptr when none is.
ReminderRunState* reminderRun();

// Toggles printing between suspended and running on the open run's dialog and returns the new
// state: the click, the Start button's caption "~Resume" or "~Suspend" with its help text, and
// the status text "Printing Suspended!" or "Printing Postcards...".
bool SETSUSPEND(bool suspended);

// The post-card printer the run hands its list to (the labels' printing installs the real one;
// until then the list is only kept in postCardRuns()).
std::function<void(const ReminderList&)>& postCardPrinter();
void PRINTPOSTCARDS(const ReminderList& list);
std::vector<ReminderList>& postCardRuns();

// The whole run; 1 post cards, 2 e-mail.
void SENDREMINDERS(int runType = kPostCardRun);
// What a run that found nothing to send says; `notOnFile` bookings of the period were passed over
// because their clients are no longer on file.
std::string noAppointmentsText(long notOnFile);

// The exit check of the two date fields ("oStartDate", "oEndDate") on the open run's dialog.
void FIELDVALID(const char* fieldName, SLEPic* field);

}  // namespace vt
