#pragma once
// The views reach repeat booking and the removal dialog by name: "SCHEDULEFORWARD" (the forward
// submenu: row, key, date as yyyymmdd, location position, step, count, label; from a view other
// than the daily one also the view and the column the entry stands in) and "REMOVEAPPOINTMENTS"
// (mode, and in mode 2 the client code).

namespace vt {

void installBulkOperations();

}  // namespace vt
