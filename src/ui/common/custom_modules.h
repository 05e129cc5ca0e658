#pragma once
// Custom modules: shared objects in the data folder that the settings file lists on the Print
// and Data Exchange menus. RUNCUSTOMMODULE loads one, stops the two background threads, calls its
// named function with the entry's text argument, unloads it and starts the threads again.
//
// For module writers: the module is "<name>.so" in the data folder (the name from the settings
// entry, without folder or extension; a name holding a separator or ".." is refused), and the
// function is
//     extern "C" void function_name(const char* argument);
// called on the program's GUI thread with the argument's bytes (code page 437, NUL-terminated).
// Its result, if any, is ignored; the program reloads nothing after the call.

#include <functional>
#include <string>
#include <string_view>

namespace vt {

// The stop and start steps around a module's call. The refresh steps default to the auto-refresh
// thread's; the client exchange installs its own when it starts.
struct CustomModuleThreads {
  std::function<void()> refreshStop;
  std::function<void()> exchangeStop;
  std::function<void()> refreshStart;
  std::function<void()> exchangeStart;
};
CustomModuleThreads& customModuleThreads();

// Runs a module's function. A module that cannot be found or loaded, or that does not export the
// function, shows "Could Not Load " and the quoted path, and touches no thread.
void RUNCUSTOMMODULE(std::string_view cModule, std::string_view cFunction,
                     std::string_view xArgument, bool lStopThreads = true);

// The path a module is looked for at: the data folder, "/", the name and ".so".
std::string customModulePath(std::string_view cModule);

}  // namespace vt
