#pragma once
// The settings step of the start as one call: the run context from the environment the program
// was started in, then the settings file with its completion.

#include <functional>

#include "app/run_context.h"

class QWidget;

namespace vt {

// The environment the program was started in (main() fills it from the process; tests assign
// their own before the daily view's first call).
RunEnvironment& startEnvironment();

// configureRunContext(startEnvironment()), the step below, and configureProcessSettings(loadingSplash).
// False when the settings file is missing: its alert has been shown and the program must end.
bool CONFIGURE(QWidget* loadingSplash);

// What runs after the run context and before the settings file is read: the start-up switch that
// replaces the data folder's files ("/RESTORE:"), installed by the start-up. Empty: nothing.
std::function<void()>& beforeSettingsFile();

// Makes the data folder the current folder of the process again. Nothing relies on it: every
// path is built from the data folder itself; tools a job starts find themselves there.
bool CHECKDATAPATH();

}  // namespace vt
