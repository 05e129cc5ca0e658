#pragma once
// Installs the common services into the entry points that start-up and data code call
// (app/services.h): PLAYSOUND, PLAYWAVEFILE and STOPSOUND reach the sound cues' player, ALERTBOX
// and ISCONFIRMED the standard boxes, LOADING_ALERT the splash. Called once on the GUI thread after
// the QApplication exists; tests pass a recording player.

#include <memory>

namespace vt {

class SoundOutput;

// Without an output, the system's player (silent on a machine without audio output).
void installCommonServices(std::shared_ptr<SoundOutput> output = nullptr);
// Takes them out again (tests).
void uninstallCommonServices();

}  // namespace vt
