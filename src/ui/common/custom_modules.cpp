#include "ui/common/custom_modules.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <filesystem>

#include "app/run_context.h"
#include "app/settings_reader.h"
#include "core/codepage.h"
#include "data/auto_refresh.h"
#include "ui/common/notices.h"

namespace vt {

namespace {

using ModuleFunction = void (*)(const char*);

void run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

CustomModuleThreads& customModuleThreads() {
  static CustomModuleThreads threads{AUTOREFRESHSTOP, {}, AUTOREFRESHSTART, {}};
  return threads;
}

std::string customModulePath(std::string_view cModule) {
  return runState().cDataPathName + "/" + std::string(cModule) + ".so";
}

void RUNCUSTOMMODULE(std::string_view cModule, std::string_view cFunction,
                     std::string_view xArgument, bool lStopThreads) {
  const std::string modulePath = customModulePath(cModule);
  const std::filesystem::path file = customModuleFile(runState().cDataPathName, cModule);
  // Only a module that is itself a file of the data folder runs: a symbolic link could make every
  // station load a library from anywhere, and a file every account may write could be made to
  // run anything at every station.
  struct stat st {};
  const bool plainFile = !file.empty() && ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  const bool othersMayWrite = plainFile && (st.st_mode & S_IWOTH) != 0;
  void* handle = plainFile && !othersMayWrite ? ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  ModuleFunction function = nullptr;
  if (handle) {
    // Reading the symbol through a union-free cast is how POSIX hands out functions.
    function = reinterpret_cast<ModuleFunction>(::dlsym(handle, std::string(cFunction).c_str()));
  }
  if (!function) {
    if (handle) ::dlclose(handle);
    ERRORMESSAGE("Could Not Load \"" + shownPath(modulePath) + "\"" + (othersMayWrite ? "\nEvery Account May Change It." : ""));
    return;
  }
  const CustomModuleThreads& threads = customModuleThreads();
  if (lStopThreads) {
    run(threads.refreshStop);
    run(threads.exchangeStop);
  }
  const std::string argument(xArgument);
  function(argument.c_str());
  ::dlclose(handle);
  if (lStopThreads) {
    run(threads.refreshStart);
    run(threads.exchangeStart);
  }
}

}  // namespace vt
