#pragma once
// Runs a shell command (a test peer or checker) and returns what it printed on standard output.

#include <string>

namespace vt::test {

// `status`, when given, receives the exit status as pclose reports it (-1 when it did not start).
std::string runCommand(const std::string& command, int* status = nullptr);

}  // namespace vt::test
