#include "data/try_hooks.h"

#include <chrono>
#include <thread>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"

namespace vt {

void TryHooks::fillEmpty() {
  if (!pause)
    pause = [](int hundredths) { std::this_thread::sleep_for(std::chrono::milliseconds(hundredths * 10)); };
  if (!clink)
    clink = [] {
      if (prefs().Play_Sounds) PLAYSOUND("Update.Wav");
    };
  if (!trace) trace = [](const std::string& text, const std::string& colour) { DEBUG(text, colour); };
  if (!debugging) debugging = [] { return static_cast<bool>(runState().Debugging); };
}

}  // namespace vt
