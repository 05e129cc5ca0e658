#pragma once
// The daily view reaches repeat booking and the removal dialog by name: "SCHEDULEFORWARD" (the
// forward submenu: row, key, date as yyyymmdd, location position, step, count, label) and
// "REMOVEAPPOINTMENTS" (mode, and in mode 2 the client code).

namespace vt {

void installBulkOperations();

}  // namespace vt
