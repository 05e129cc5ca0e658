#include "app/configure.h"

#include <unistd.h>

#include "app/settings_reader.h"

namespace vt {

RunEnvironment& startEnvironment() {
  static RunEnvironment env;
  return env;
}

std::function<void()>& beforeSettingsFile() {
  static std::function<void()> step;
  return step;
}

bool CONFIGURE(QWidget* loadingSplash) {
  configureRunContext(startEnvironment());
  if (beforeSettingsFile()) beforeSettingsFile()();
  return configureProcessSettings(loadingSplash);
}

}  // namespace vt

namespace vt {

bool CHECKDATAPATH() {
  const std::string& folder = runState().cDataPathName;
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

}  // namespace vt
