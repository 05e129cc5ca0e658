#pragma once
// Long operations that read or write the tables (exports, imports, reminders, labels) stop both
// background threads first and start them again when done, on every way out.

namespace vt {

// Stand-in until the client-exchange thread lands: its stop and start do nothing yet but count,
// so callers already pair them. The client-exchange thread's own file replaces these two.
void AUTOEXCHANGESTOP();
void AUTOEXCHANGESTART();
// How often the two were called since the start (for tests of the pairing).
int autoExchangeStops();
int autoExchangeStarts();

// Stops the auto-refresh and then the client-exchange thread (each stop waits for its thread's
// end); the destructor starts both again, also when the operation throws.
class BackgroundThreadsStopped {
 public:
  BackgroundThreadsStopped();
  ~BackgroundThreadsStopped();
  BackgroundThreadsStopped(const BackgroundThreadsStopped&) = delete;
  BackgroundThreadsStopped& operator=(const BackgroundThreadsStopped&) = delete;
};

}  // namespace vt
