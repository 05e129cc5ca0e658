#pragma once
// The mailing-label run: a label for every client, sorted by name or by postal code, on sheets of
// 30. A small modal window asks whether to print all labels or restart from a chosen client and
// how to sort them, then shows a sheet counter and a progress bar while the labels print, with
// Suspend/Resume and Cancel. The text of every label printed goes into "VTLabels.DBF" in the
// user's folder, which stays after the run.
//
// Both background threads are stopped while the run works on its sorted copy of the client
// records; whatever ends the run (its end, Cancel, an error of the tables or the printer) closes
// the print job, deletes the copy, reopens the tables and starts the threads again.

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace vt {
class Dialog;
class ProgressBar;
}  // namespace vt

namespace vt::labels {

// The state of the open run, shared by the run and its buttons' actions.
struct LabelRunState {
  bool GetNextEvent = true;
  bool IsCancelled = false;
  uint32_t nFirstClient = 0;  // the restart client's record number in the client table
  int nSortOrder = 1;         // 1 by last name, 2 by postal code
  bool IsSuspended = false;
  ProgressBar* oProgress = nullptr;
  QWidget* oMessage = nullptr;
  QWidget* oSheet = nullptr;  // the sheet counter
  Dialog* oDialog = nullptr;
  QPushButton* oButtons[3] = {nullptr, nullptr, nullptr};
  // What each button does in the current phase.
  std::function<void()> actions[3];
  // Labels printed so far.
  int printed = 0;
};

// The run whose window is open; nullptr when none is.
LabelRunState* labelRun();

// The pause the run makes between its phases, in hundredths of a second (tests make it short).
std::function<void(int hundredths)>& labelRunPause();

// Advances the progress bar by one; true, so that a copy taking it as its condition copies every
// record it visits.
bool PROGRESS(ProgressBar* bar);

// Toggles the suspended flag `button` carries and shows the new state on it and on `message`:
// "Resume" and "Printing Temporarily Suspended!", or "Suspend" and "Printing Mailing Labels...".
// Returns the new flag.
bool SUSPEND(QPushButton* button, QWidget* message);

// The whole run, from the printer dialog to the last label.
void PRINTMAILINGLABELS();

}  // namespace vt::labels
