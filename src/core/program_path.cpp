/*
 * Walks the entries of PATH in order and returns the first absolute one that holds the program as
 * an executable file.
 */
#include "core/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vt {

std::string findOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = dir + "/" + std::string(program);
      struct stat st {};
      // Directories often carry the execute bit too, so access alone would accept a folder of that
      // name.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace vt
