#include "app/process_events.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vt {

namespace {

const auto gStart = std::chrono::steady_clock::now();

}  // namespace

void noteProcessEvent(std::string_view what) {
  static std::mutex mutex;
  const char* file = std::getenv("VT_EVENT_LOG");
  if (!file || !*file) return;
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - gStart).count();
  std::lock_guard lock(mutex);
  if (std::FILE* f = std::fopen(file, "a")) {
    std::fprintf(f, "%lld %.*s\n", static_cast<long long>(ms), static_cast<int>(what.size()), what.data());
    std::fclose(f);
  }
}

}  // namespace vt
