#pragma once
// A plain record of the process's milestones for the people and scripts that watch a run from
// outside (start-up timing, the end-to-end tests): when the environment names a file in
// VT_EVENT_LOG, each milestone appends one line "<milliseconds since start> <what>" to it.
// Without the variable nothing is written.

#include <string_view>

namespace vt {

void noteProcessEvent(std::string_view what);

}  // namespace vt
