#pragma once
// The system-information menu: release and build, the system and the login name, the program's,
// the data's and the backups' folders, the client count, the client exchange, and for an
// administrator the list of logged-in users; for everybody the desktop launcher.

#include <string>

#include "platform/gui/geometry.h"
#include "views/common/ui/main_menu.h"

class QWidget;

namespace vt {
struct RunState;
struct Settings;
}  // namespace vt

namespace vt::admin {

// What the menu shows, the process-wide values by default.
struct SystemInfoFacts {
  const Settings* settings = nullptr;
  const RunState* run = nullptr;
  std::string systemName;   // the distribution and its version
  std::string programPath;  // as the system gives it
  long clientCount = 0;     // records of the GUI thread's client table, spares included
  static SystemInfoFacts current();
};

MenuModel systemInfoMenuModel(const SystemInfoFacts& f);

// The right-click handler: pops the menu up at `pos` over `object`, the first item marked.
void SHOWSERIALNUMBER(Pos pos, int mp2, QWidget* object);

}  // namespace vt::admin
