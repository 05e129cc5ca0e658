#pragma once
// NumLock switching for number and date fields. The keyboard is reached through one small
// interface: under X11 the real lock state is read and set, elsewhere (Wayland, the offscreen
// platform, a console) nothing can be switched and the control does nothing. The remembered state
// is shared by every field of the process and only touched on the GUI thread.

#include <memory>
#include <optional>

namespace vt {

class NumLockControl {
 public:
  virtual ~NumLockControl() = default;
  virtual bool isOn() = 0;
  virtual void setOn(bool on) = 0;
};

// Installs the control the process uses (the default one does nothing and reads as off).
void setNumLockControl(std::unique_ptr<NumLockControl> control);
NumLockControl& numLockControl();
// The X11 control when an X display can be opened; nothing otherwise.
std::unique_ptr<NumLockControl> makeX11NumLockControl();

// The state before the call; with a value, NumLock is switched to it.
bool NUMLOCK(std::optional<bool> on = std::nullopt);
// true: NumLock on, its earlier state remembered; false: back off unless it had been on.
void AUTONUMLOCK(bool on);
// What AUTONUMLOCK remembers (nothing before the first switch).
std::optional<bool> rememberedNumLock();
void forgetNumLockForTests();

}  // namespace vt
