#pragma once
// Stopping and starting the client-exchange thread around work that must not see client records
// merged meanwhile (the client editor). The thread fills the two hooks when it starts; until then
// both do nothing. Each stop returns once the thread has ended its pass.

#include <functional>

namespace vt {

std::function<void()>& autoExchangeStopHook();
std::function<void()>& autoExchangeStartHook();

void AUTOEXCHANGESTOP();
void AUTOEXCHANGESTART();

}  // namespace vt
