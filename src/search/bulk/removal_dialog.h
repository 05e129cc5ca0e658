#pragma once
// The appointment removal dialog: a From date and an optional To date, Go or Cancel, the
// confirmation, a busy notice while the clearing runs, and the alert when days were left. Mode 1
// clears a person's whole days (the File menu's "Clear " + profession + " Appointments"); mode 2
// cuts one client's appointments with that person (the slot menus' "Remove " + client label +
// " Appointments"). Both background threads stay stopped from the moment the dialog shows until
// it has closed, on every way out.

#include <functional>
#include <string>
#include <string_view>

#include "core/date.h"

namespace vt {

// REMOVEAPPOINTMENTS: always 0, once the dialog has closed.
int REMOVEAPPOINTMENTS(int mode, std::string_view clientCode = {});

// What the dialog asks of the week and the group view (installed by them): the date of the week
// browse's current day column, and the person of the group browse's current member column.
struct RemovalViewFacts {
  std::function<Date()> weekColumnDate;
  std::function<std::string()> groupColumnPerson;
};
RemovalViewFacts& removalViewFacts();

}  // namespace vt
