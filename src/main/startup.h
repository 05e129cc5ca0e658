#pragma once
// The start-up hooks and the main procedure: the table drivers, the mail start, the application
// hook (second-copy check and branding), then MAIN, whose loop hands the screen from one schedule
// view to the next for as long as the program runs. The program ends only through the quit
// routine, never by leaving MAIN.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vt {

// ISAPPRUNNING: false when this is the only copy (it then listens for later starts); when another
// copy runs it is asked to come to the front, "Ahem.Wav" plays, and after one second this process
// ends with status 0.
bool ISAPPRUNNING();

// APPSYS: the upper-cased command line of `startEnvironment()`; the second-copy check unless it
// holds "/NOAPPCHECK"; then the branding file of the start folder.
void APPSYS();

// Brings this copy's window to the front for a later start: the open modal dialog when there is
// one, else the current view's window (the loading splash while nothing else is shown); a
// minimised window is restored.
void comeToFront();

// Installs the operations of the common services that the daily view's menus and keys reach by
// name (the custom modules' menu items).
void installCommonOperations();
// Everything the program installs by name before its first view: the mail services, the common
// operations above and the administrator's (configuration, About box, web page, support mail).
void installProgramOperations();

// The three views as the loop calls them.
struct ViewEntries {
  std::function<QWidget*(QWidget*)> daily;
  std::function<QWidget*(QWidget*)> weekly;
  std::function<QWidget*(QWidget*)> group;
};

// One pass of MAIN's loop: ticks the File menu's view items for `nCurrentView` (the third only
// with groups) and calls that view with the window the previous view returned; returns the window
// it returns. A view number outside 1 to 3 counts as 1.
QWidget* viewLoopPass(const ViewEntries& views, QWidget* handOver);

// MAIN: the loading splash, `nLastPeriod` 1, the first call of the daily view (which runs the
// rest of the start-up), then the view loop for ever.
[[noreturn]] void MAIN();

// A termination request from the session (SIGTERM, SIGHUP) ends the program through the quit
// routine without questions once the views run; before that it ends it at once.
void installTerminationRequests();

}  // namespace vt
