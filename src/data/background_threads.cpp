#include "data/background_threads.h"

#include <atomic>

#include "data/auto_refresh.h"

namespace vt {
namespace {
std::atomic<int> exchangeStops{0};
std::atomic<int> exchangeStarts{0};
}  // namespace

void AUTOEXCHANGESTOP() { ++exchangeStops; }
void AUTOEXCHANGESTART() { ++exchangeStarts; }
int autoExchangeStops() { return exchangeStops; }
int autoExchangeStarts() { return exchangeStarts; }

BackgroundThreadsStopped::BackgroundThreadsStopped() {
  AUTOREFRESHSTOP();
  AUTOEXCHANGESTOP();
}

BackgroundThreadsStopped::~BackgroundThreadsStopped() {
  AUTOREFRESHSTART();
  AUTOEXCHANGESTART();
}

}  // namespace vt
