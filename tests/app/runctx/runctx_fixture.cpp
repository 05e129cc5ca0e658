#include "runctx_fixture.h"

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/services.h"
#include "core/xstring.h"

namespace vt::test {

void RunContextTest::SetUp() {
  if (runState().Debugging) DEBUGONOFF();
  runState() = RunState{};
  prefs() = Prefs{};
  auto& services = commonServices();
  services.playSound = [this](const std::string& w) { sounds.push_back("sound " + w); };
  services.playWaveFile = [this](const std::string& w) { sounds.push_back(w); };
  services.stopSound = [this] { sounds.push_back("stop"); };
}

void RunContextTest::TearDown() {
  if (runState().Debugging) DEBUGONOFF();
  commonServices() = CommonServices{};
  runState() = RunState{};
  prefs() = Prefs{};
}

RunEnvironment RunContextTest::environment(std::vector<std::string> arguments, StartKeys keys) {
  RunEnvironment env;
  env.arguments = std::move(arguments);
  env.dataFolder = data.path();
  env.loginName = "ann";
  env.userDirectory = programFolder.path() / "Vantrel";
  env.volumeSerialData = 2049;
  env.volumeSerialLocal = 2049;
  env.hostName = "frontdesk";
  env.keysHeld = [keys] { return keys; };
  return env;
}

std::vector<std::string> RunContextTest::consoleLines() const {
  std::vector<std::string> lines;
  for (int r = 0; r < DebugConsoleModel::kRows; ++r) {
    std::string text = AllTrim(debugConsoleModel().rowText(r));
    if (!text.empty()) lines.push_back(text);
  }
  return lines;
}

}  // namespace vt::test
