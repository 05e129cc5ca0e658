#pragma once
// The find-appointments window: a client's appointments found on a worker thread, listed latest
// first, printed, and jumped to.
//
// Opened without a client code it shows the client list (a name field with type-ahead over the
// client table's name order, a browse of the clients, the past and future boxes) and searches one
// client after another until a search ends in a jump or the window is left. Opened with a code it
// searches that client at once and shows the window only when there are hits. While the window is
// open the background threads are stopped; they start again on every way out.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/date.h"
#include "platform/gui/events.h"
#include "platform/gui/geometry.h"
#include "search/find/find_appointment.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vt {

class Browse;
class Dialog;

// What the window needs that tests replace: the worker of one search.
struct FindWindowSeams {
  std::function<std::unique_ptr<SearchWorker>(const std::string& code, const FindAppointment::Options& options)>
      makeWorker;
  // The client card: shown for a right-clicked row of the client list (the list, the position
  // inside it, the row), and asked before each event of the list's loop whether that event closes it.
  std::function<void(Browse* list, Pos pos, int row)> clientPeek;
  std::function<void(const AppEvent& event)> clientPeekCheck;
};
FindWindowSeams& findWindowSeams();
void resetFindWindowSeams();

// The window's controls while it is open (names as the window's callbacks use them); null
// members are not there at the moment.
struct FindWindowControls {
  Dialog* oWindow = nullptr;
  QLineEdit* oClientName = nullptr;
  QWidget* oFrame2 = nullptr;
  QWidget* oFrame3 = nullptr;
  Browse* oBrowser = nullptr;
  QCheckBox* oPastAppts = nullptr;
  QCheckBox* oFutureAppts = nullptr;
  QWidget* oHourGlassFrame = nullptr;
  QLabel* oHourGlass = nullptr;
  QPushButton* oSearchButton = nullptr;
  QPushButton* oCancelButton = nullptr;
  QPushButton* oStopButton = nullptr;
  QListWidget* oListBox = nullptr;
  QCheckBox* oPrintDispositions = nullptr;
  QPushButton* oPrintButton = nullptr;
};
// The open window's controls; nullptr while no window is open.
FindWindowControls* findWindow();

// The alerts of a table the window cannot use, with the engine's reason on the last line: the
// schedule could not be searched, or `what` (the client list) could not be read.
std::string couldNotSearchText(const std::string& reason);
std::string couldNotReadText(const std::string& what, const std::string& reason);

// FINDAPPOINTMENTS: true only when the user jumped to a hit; `Schedule_Date`, `Person_Code` and
// `Person_Name` then name the hit's day and person. The date to preselect defaults to
// `Schedule_Date`. A code that is not in the client table (or a blank one) is refused with "Can't
// Locate Record for <label> #<code>" and no search.
bool FINDAPPOINTMENTS(QWidget* oParent, const std::string& cClientCode = {},
                      std::optional<Date> preselect = std::nullopt);

// Installs "FINDAPPOINTMENTS" (the daily view's find button, Alt+F, Ctrl+F and the slot menu's
// "Find <label> Appointments"; the searched code is handed back for the view's jump) and
// "CLIENTAPPTREPORT" in the views' operation registry.
void installFindAppointments();

}  // namespace vt
