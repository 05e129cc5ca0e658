#include "data/auto_exchange.h"

namespace vt {

std::function<void()>& autoExchangeStopHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& autoExchangeStartHook() {
  static std::function<void()> hook;
  return hook;
}

void AUTOEXCHANGESTOP() {
  if (autoExchangeStopHook()) autoExchangeStopHook()();
}

void AUTOEXCHANGESTART() {
  if (autoExchangeStartHook()) autoExchangeStartHook()();
}

}  // namespace vt
