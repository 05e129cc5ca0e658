#pragma once
// Finding a helper program (the desktop's opener, its mail program) to start by its full path.
// Only absolute entries of PATH count: an empty or relative entry means the working folder, which
// is the shared data folder, and a program another account plants there must never run.

#include <string>
#include <string_view>

namespace vt {

// The full path of the executable `program` in an absolute entry of PATH; empty when there is none.
std::string findOnPath(std::string_view program);

}  // namespace vt
