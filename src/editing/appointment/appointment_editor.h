#pragma once
// The appointment editor: the one modal dialog in which a client is booked into a free row or an
// existing appointment is changed, in every schedule view. On Save it writes the booking into the
// calling view's slot records in memory (the view stores the day afterwards); it writes no
// schedule record itself.

#include "editing/appointment/appointment_rules.h"
#include "platform/gui/geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/value.h"

class QWidget;

namespace vt {

class Browse;
struct MemoEditorRequest;

namespace tables {
class WorkArea;
}

// What the editor keeps from one opening to the next, for the whole run.
struct AppointmentSession {
  appt::ClientChoice aClientData;       // the client the editor shows {name, code}
  bool lClientFixed = false;            // the client of this booking may not be changed
  std::optional<bool> lHasAlertField;   // the client table has Alert and Comments (known at first opening)
  bool lNewClientAdded = false;         // the client editor made a client ("~Add New")
  std::optional<Pos> aNotesEditorPos;   // where the client-notes editor was last left
  // The current value of each appointment field definition (its element 10), in definition order.
  std::vector<Value> apptFieldValues;
};
AppointmentSession& appointmentSession();

// The operations of other parts that the editor calls by name; until those parts are built each
// hook does the least that keeps the editor sound.
struct AppointmentEditorHooks {
  // UPDATECLIENTDATABASE(owner, close after save, &added): the client editor over the editor.
  std::function<bool(QWidget* owner, bool closeAfterSave, bool* added)> updateClientDatabase;
  // MEMOEDITOR for the client notes.
  std::function<bool(MemoEditorRequest& request)> memoEditor;
  // CLIENTPEEK: the client card of the look-up list's row `row`, pressed at `pos` inside the list
  // (the client table stands on that client).
  std::function<void(Browse* list, Pos pos, int row)> clientPeek;
  // Today's date (the double-booking window and the booked-by stamp).
  std::function<Date()> today;
};
AppointmentEditorHooks& appointmentEditorHooks();

// The calling view's column for (view, column): the daily view's column for view 1; the week and
// group views install theirs.
std::function<ScheduleColumn*(int view, int column)>& appointmentColumnSource();

// EDITAPPOINTMENT: opens the editor over `parent` for grid row `timeSlot` (1-based) of the view's
// column `column` (0 from the daily view). True when the user saved. `personName` only from the
// group view.
bool EDITAPPOINTMENT(QWidget* parent, int column, int timeSlot, SlotRecord& apptData,
                     const std::string& personName = {});

// Installs "EDITAPPOINTMENT" among the daily operations (arguments: window, column, row).
void installAppointmentEditor();

}  // namespace vt
