#include "ui/common/common_services.h"

#include "app/services.h"
#include "platform/gui/events.h"
#include "platform/os/sound_output.h"
#include "ui/common/sound_cues.h"

namespace vt {

void installCommonServices(std::shared_ptr<SoundOutput> output) {
  watchInputEvents();
  setSoundOutput(output ? std::move(output) : makeSystemSoundOutput());
  CommonServices& services = commonServices();
  services.playSound = [](const std::string& wave) { playSoundIfOn(wave); };
  services.playWaveFile = [](const std::string& wave) { playWaveFile(wave); };
  services.stopSound = [] { stopSound(); };
}

void uninstallCommonServices() {
  CommonServices& services = commonServices();
  services.playSound = nullptr;
  services.playWaveFile = nullptr;
  services.stopSound = nullptr;
  setSoundOutput(nullptr);
}

}  // namespace vt
