// A custom module for the tests: appends its argument and a line break to the file that the
// environment variable VT_MODULE_LOG names.
#include <cstdio>
#include <cstdlib>

extern "C" void Record(const char* argument) {
  const char* log = std::getenv("VT_MODULE_LOG");
  if (!log) return;
  if (std::FILE* f = std::fopen(log, "ab")) {
    std::fputs(argument, f);
    std::fputs("\n", f);
    std::fclose(f);
  }
}
