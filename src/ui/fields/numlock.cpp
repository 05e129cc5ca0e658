#include "ui/fields/numlock.h"

#include <dlfcn.h>

#include <cstdlib>

namespace vt {

namespace {

class NoNumLock : public NumLockControl {
 public:
  bool isOn() override { return false; }
  void setOn(bool) override {}
};

std::unique_ptr<NumLockControl>& control() {
  static std::unique_ptr<NumLockControl> c = std::make_unique<NoNumLock>();
  return c;
}

std::optional<bool>& remembered() {
  static std::optional<bool> state;
  return state;
}

// libX11 is loaded when it is wanted, so that the program neither links nor needs it on a
// machine without X. Only plain functions are used: no structure layouts are assumed.
class X11NumLock : public NumLockControl {
 public:
  using Display = void;
  using OpenFn = Display* (*)(const char*);
  using CloseFn = int (*)(Display*);
  using RootFn = unsigned long (*)(Display*);
  using QueryPointerFn = int (*)(Display*, unsigned long, unsigned long*, unsigned long*, int*,
                                 int*, int*, int*, unsigned int*);
  using KeysymToModsFn = unsigned int (*)(Display*, unsigned long);
  using LockModsFn = int (*)(Display*, unsigned int, unsigned int, unsigned int);
  using FlushFn = int (*)(Display*);

  static std::unique_ptr<X11NumLock> open() {
    if (!std::getenv("DISPLAY")) return nullptr;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    auto self = std::unique_ptr<X11NumLock>(new X11NumLock(lib));
    if (!self->display_ || !self->mask_) return nullptr;
    return self;
  }

  ~X11NumLock() override {
    if (display_) close_(display_);
    dlclose(lib_);
  }

  bool isOn() override {
    unsigned long root = 0, child = 0;
    int rx, ry, wx, wy;
    unsigned int mods = 0;
    queryPointer_(display_, rootWindow_(display_), &root, &child, &rx, &ry, &wx, &wy, &mods);
    return (mods & mask_) != 0;
  }

  void setOn(bool on) override {
    constexpr unsigned int kUseCoreKeyboard = 0x0100;
    lockModifiers_(display_, kUseCoreKeyboard, mask_, on ? mask_ : 0);
    flush_(display_);
  }

 private:
  explicit X11NumLock(void* lib) : lib_(lib) {
    auto sym = [&](const char* name) { return dlsym(lib_, name); };
    auto openDisplay = reinterpret_cast<OpenFn>(sym("XOpenDisplay"));
    close_ = reinterpret_cast<CloseFn>(sym("XCloseDisplay"));
    rootWindow_ = reinterpret_cast<RootFn>(sym("XDefaultRootWindow"));
    queryPointer_ = reinterpret_cast<QueryPointerFn>(sym("XQueryPointer"));
    auto keysymToMods = reinterpret_cast<KeysymToModsFn>(sym("XkbKeysymToModifiers"));
    lockModifiers_ = reinterpret_cast<LockModsFn>(sym("XkbLockModifiers"));
    flush_ = reinterpret_cast<FlushFn>(sym("XFlush"));
    if (!openDisplay || !close_ || !rootWindow_ || !queryPointer_ || !keysymToMods ||
        !lockModifiers_ || !flush_)
      return;
    display_ = openDisplay(nullptr);
    constexpr unsigned long kNumLockKeysym = 0xff7f;
    if (display_) mask_ = keysymToMods(display_, kNumLockKeysym);
  }

  void* lib_;
  Display* display_ = nullptr;
  unsigned int mask_ = 0;
  CloseFn close_ = nullptr;
  RootFn rootWindow_ = nullptr;
  QueryPointerFn queryPointer_ = nullptr;
  LockModsFn lockModifiers_ = nullptr;
  FlushFn flush_ = nullptr;
};

}  // namespace

void setNumLockControl(std::unique_ptr<NumLockControl> c) {
  control() = c ? std::move(c) : std::make_unique<NoNumLock>();
}

NumLockControl& numLockControl() { return *control(); }

std::unique_ptr<NumLockControl> makeX11NumLockControl() { return X11NumLock::open(); }

bool NUMLOCK(std::optional<bool> on) {
  bool before = numLockControl().isOn();
  if (on && *on != before) numLockControl().setOn(*on);
  return before;
}

void AUTONUMLOCK(bool on) {
  std::optional<bool>& state = remembered();
  if (on) {
    state = NUMLOCK(true);
  } else if (!state) {
    state = NUMLOCK(false);
  } else if (!*state) {
    NUMLOCK(false);
  }
}

std::optional<bool> rememberedNumLock() { return remembered(); }
void forgetNumLockForTests() { remembered().reset(); }

}  // namespace vt
