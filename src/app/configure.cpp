#include "app/configure.h"

#include <unistd.h>

#include "app/settings_reader.h"

namespace vt {

RunEnvironment& startEnvironment() {
  static RunEnvironment env;
  return env;
}

bool CONFIGURE(QWidget* loadingSplash) {
  configureRunContext(startEnvironment());
  return configureProcessSettings(loadingSplash);
}

}  // namespace vt

namespace vt {

bool CHECKDATAPATH() {
  const std::string& folder = runState().cDataPathName;
  return !folder.empty() && ::chdir(folder.c_str()) == 0;
}

}  // namespace vt
