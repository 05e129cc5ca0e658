#pragma once
// Long operations that read or write the tables (exports, imports, reminders, labels) stop both
// background threads first and start them again when done, on every way out.

#include "data/client_exchange.h"

namespace vt {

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
