#include "run_command.h"

#include <cstdio>

namespace vt::test {

std::string runCommand(const std::string& command, int* status) {
  std::string out;
  if (status) *status = -1;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int rc = ::pclose(p);
  if (status) *status = rc;
  return out;
}

}  // namespace vt::test
