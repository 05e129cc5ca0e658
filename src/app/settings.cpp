#include "app/settings.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vt {

namespace {

struct Installed {
  Settings value;
  bool set = false;
};

Installed& installed() {
  static Installed instance;
  return instance;
}

}  // namespace

const Settings& settings() { return settingsForUpdate(); }

Settings& settingsForUpdate() {
  Installed& i = installed();
  if (!i.set) {
    std::fprintf(stderr, "settings read before they were installed\n");
    std::abort();
  }
  return i.value;
}

void installSettings(Settings s) {
  Installed& i = installed();
  setDateFormat(s.dateFormat());
  i.value = std::move(s);
  i.set = true;
}

bool settingsInstalled() { return installed().set; }

CurrentPosition& currentPosition() {
  static CurrentPosition position;
  return position;
}

}  // namespace vt
