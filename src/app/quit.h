#pragma once
// The one orderly end of the program: an administrator is offered a backup, the user confirms,
// the background threads are stopped, the user leaves the logged-in list, the tables close, the
// eleven preferences are saved and the process ends.
//
// The steps that belong to other parts of the program (the backup, the threads, the user list,
// the tables, the views) are reached through QuitHooks, which those parts install at start; a
// hook left empty is a step with nothing to do.

#include <functional>
#include <vector>

class QWidget;

namespace vt {

struct QuitHooks {
  // True while Ctrl alone is held (default: the keyboard state).
  std::function<bool()> isCtrlKey;
  // The backup offer with its own question (does nothing when backups are suppressed).
  std::function<void()> systemBackup;
  // The current view's window, owner of the question.
  std::function<QWidget*()> currentWindow;
  // Stop the background threads and return once each has ended (bounded waits): a thread still
  // running at exit would abort the process, and the exchange thread may be writing a client.
  std::function<void()> autoRefreshStop;
  std::function<void()> autoExchangeStop;
  // Takes this station off the logged-in user list (with its own bounded retries).
  std::function<void()> logoutUserName;
  // Releases every lock the GUI thread holds and closes every table it has open.
  std::function<void()> closeTables;
  // Ends the process with the exit code (default: flush the output and end at once). Tests
  // record instead; SYSTEMQUIT then returns true.
  std::function<void(int)> endProcess;
  // Last tidying before the process ends (temporary files of the mail), in order.
  std::vector<std::function<void()>> beforeEnd;
};

QuitHooks& quitHooks();

// SYSTEMQUIT(lAsk): false when the user answered the question with "No" (nothing else happened,
// but a backup made stays made); otherwise the process ends. With lAsk false (after a restore,
// "Quit Now" in the settings editor) nothing is asked. Holding Ctrl skips both questions;
// `Quick_Escape` skips the quit question.
bool SYSTEMQUIT(bool lAsk = true);

}  // namespace vt
