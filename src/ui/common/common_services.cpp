#include "ui/common/common_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/debug_console.h"
#include "app/process_events.h"
#include "app/services.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/os/sound_output.h"
#include "ui/common/current_view.h"
#include "ui/common/message_boxes.h"
#include "platform/gui/widgets.h"
#include "ui/common/notices.h"
#include "ui/common/sound_cues.h"
#include "text/hooks.h"

namespace vt {
namespace {

void traceToConsole(const char* text, const char* colour) { DEBUG(text, colour); }

// A stuffed key goes to the control that has the keyboard focus, behind the keys already waiting,
// as a key typed by the user would.
void postKeyToFocus(int code) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) return;
  QCoreApplication::postEvent(target, makeKeyEvent(code));
}

}  // namespace

void installCommonServices(std::shared_ptr<SoundOutput> output) {
  watchInputEvents();
  // The system player loads Qt Multimedia with the first sound; those who watch a run see when.
  setSoundOutput(output ? std::move(output) : makeSystemSoundOutput([] { noteProcessEvent("sound player loaded"); }));
  installDebugTrace(traceToConsole);
  installKeyStuffer(postKeyToFocus);
  CommonServices& services = commonServices();
  services.playSound = [](const std::string& wave) { playSoundIfOn(wave); };
  services.playWaveFile = [](const std::string& wave) { playWaveFile(wave); };
  services.stopSound = [] { stopSound(); };
  services.alertBox = [](const AlertRequest& request) { alertBox(request); };
  services.isConfirmed = [](const ConfirmRequest& request) { return isConfirmed(request); };
  services.textBox = [](QWidget* owner, const std::string& text, int seconds) {
    INFORMATIONBOX(owner, {300, 125}, text, 1777, "Whistle.Wav", seconds * 100);
  };
  services.loadingAlert = []() -> QWidget* { return loadingAlert(); };
  services.closeLoadingAlert = [](QWidget* box) { closeLoadingAlert(box); };
  services.currentWindow = [] { return CURRENTWINDOW(); };
}

void uninstallCommonServices() {
  CommonServices& services = commonServices();
  services.playSound = nullptr;
  services.playWaveFile = nullptr;
  services.stopSound = nullptr;
  services.alertBox = nullptr;
  services.isConfirmed = nullptr;
  services.textBox = nullptr;
  services.loadingAlert = nullptr;
  services.closeLoadingAlert = nullptr;
  services.currentWindow = nullptr;
  setSoundOutput(nullptr);
  installDebugTrace(nullptr);
  installKeyStuffer(nullptr);
}

}  // namespace vt
