#pragma once
// The operations the daily window's grid, menus, buttons and keys start but other parts of the
// program own (the edit manager, the moves, the statuses, the slot menu, the summary window, the
// day navigation, the editors, prints, exports, maintenance ...). Each is reached by its name; the
// part that builds it installs it here at start. Every call is also written to a trail, so a call
// whose operation is not installed yet does nothing visible but is still on record, and tests
// check which operation a menu item or button reaches with which arguments.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt {

using OperationArgs = std::vector<std::string>;
// An operation gets its arguments as texts and, where the caller passes one, a text it may change
// (the client code the find dialog hands back); its result is the operation's logical answer.
using Operation = std::function<bool(const OperationArgs& args, std::string* inOut)>;

void setDailyOperation(std::string_view name, Operation operation);
void clearDailyOperations();
bool hasDailyOperation(std::string_view name);

// Runs the named operation (when installed) after recording "NAME(arg, arg)" in the trail. False
// when it is not installed.
bool runDailyOperation(std::string_view name, const OperationArgs& args = {}, std::string* inOut = nullptr);

// The calls so far, oldest first; tests clear it.
std::vector<std::string>& dailyOperationTrail();

}  // namespace vt
