/*
 * Ties both threads' pause to a scope; an inner scope's end already restarts the exchange thread.
 */
#include "data/background_threads.h"

#include "data/auto_refresh.h"
#include "data/client_exchange.h"

namespace vt {

BackgroundThreadsStopped::BackgroundThreadsStopped() {
  AUTOREFRESHSTOP();
  AUTOEXCHANGESTOP();
}

BackgroundThreadsStopped::~BackgroundThreadsStopped() {
  AUTOREFRESHSTART();
  AUTOEXCHANGESTART();
}

}  // namespace vt
