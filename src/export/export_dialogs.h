#pragma once
// The export dialogs of the Data Exchange menu: client export, appointment export and the
// appointment mail-merge file. Each asks for the format (and the period), then for the file, and
// shows the progress and the outcome in the dialog; the writing is the exports' core.

#include <functional>
#include <optional>
#include <string>

#include "core/date.h"

class QWidget;

namespace vt {

class SLEPic;

void EXPORTCLIENTDATA(QWidget* owner = nullptr);
void EXPORTAPPOINTMENTDATA();
void MAILMERGEEXPORT();

namespace exporting {

// The pause that keeps an outcome on screen (tests shorten it).
std::function<void(int hundredths)>& outcomePause();

// The exit check of a period's date fields: an empty field takes back its refill date (with the
// clink); an end before the start is refused (alarm colours, whistle) but stays in the field.
struct PeriodCheck {
  Date date;
  bool refilled = false;
  bool accepted = true;
};
PeriodCheck checkPeriodField(Date entered, Date refill, std::optional<Date> start);
// The same on a field on screen, with its colours and sounds.
bool FIELDVALID(SLEPic* field, Date refill, SLEPic* startField);

}  // namespace exporting
}  // namespace vt
