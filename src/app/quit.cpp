#include "app/quit.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "app/debug_console.h"
#include "app/prefs.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"

namespace vt {

namespace {

template <class F>
void callIfSet(const F& f) {
  if (f) f();
}

}  // namespace

QuitHooks& quitHooks() {
  static QuitHooks hooks;
  return hooks;
}

bool SYSTEMQUIT(bool lAsk) {
  QuitHooks& hooks = quitHooks();
  // Ctrl is read once, at entry; every later test uses this reading.
  const bool ctrl = hooks.isCtrlKey ? hooks.isCtrlKey() : currentKeysHeld() == StartKeys::Ctrl;
  const bool admin = settingsInstalled() && settings().IsSystemAdmin;
  const bool quickEscape = settingsInstalled() && settings().Quick_Escape;

  if (!ctrl && lAsk && admin) callIfSet(hooks.systemBackup);
  if (!ctrl && !quickEscape && lAsk) {
    QWidget* owner = hooks.currentWindow ? hooks.currentWindow() : nullptr;
    if (!ISCONFIRMED(owner, "Are You Sure You Want To Quit?", 3006)) return false;
  }

  callIfSet(hooks.autoRefreshStop);
  callIfSet(hooks.autoExchangeStop);
  // The user asked to leave: a table that cannot be read or written now (an index found damaged,
  // a lock not had) leaves this station on the list until the next start's look, and the program
  // ends all the same.
  for (const std::function<void()>* step : {&hooks.logoutUserName, &hooks.closeTables}) {
    try {
      callIfSet(*step);
    } catch (const std::exception& e) {
      DEBUG(std::string("Quitting: ") + e.what(), "R+/N");
    }
  }

  RunState& rs = runState();
  std::filesystem::path file = rs.cUserConfigFile;
  if (file.empty())
    file = std::filesystem::path(rs.cDataPathName) / "UserData" / userConfigFileName(rs.cUserName);
  // A data folder that cannot take the file leaves the previous one for the next start.
  if (!writePreferences(file, prefs())) DEBUG("Could Not Save " + file.string(), "R+/N");

  for (const auto& f : hooks.beforeEnd) callIfSet(f);
  if (hooks.endProcess) {
    hooks.endProcess(0);
    return true;
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace vt
