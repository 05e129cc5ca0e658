#include "platform/os/start_heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Mapping {
  std::uintptr_t from = 0, to = 0;
  bool largePages = false;  // marked for large pages ("hg" among its flags)
};

// This process's mappings, from /proc/self/smaps.
std::vector<Mapping> mappings() {
  std::vector<Mapping> all;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' '))
      all.push_back({from, to, false});
    else if (!all.empty() && line.rfind("VmFlags:", 0) == 0)
      all.back().largePages = line.find(" hg") != std::string::npos;
  }
  return all;
}

Mapping mappingOf(const std::vector<Mapping>& all, const void* block) {
  const auto a = reinterpret_cast<std::uintptr_t>(block);
  for (const Mapping& m : all)
    if (m.from <= a && a < m.to) return m;
  return {};
}

TEST(StartHeap, TheWindowsBlocksComeFromAStretchOfTheHeapMarkedForLargePages) {
  vt::prepareStartHeap();
  // A megabyte and a half in small blocks, as the main window takes.
  std::vector<void*> blocks;
  for (int i = 0; i < 6000; ++i) blocks.push_back(std::malloc(16 + i % 480));
  const auto heapEnd = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::vector<Mapping> all = mappings();
  int inStretch = 0;
  Mapping stretch;
  for (void* b : blocks) {
    const Mapping m = mappingOf(all, b);
    if (reinterpret_cast<std::uintptr_t>(b) < heapEnd && m.largePages && m.from % (std::uintptr_t(2) << 20) == 0) {
      ++inStretch;
      stretch = m;
    }
  }
  // A few blocks may reuse memory freed before; the rest lie in the marked stretch, which
  // starts on a large-page boundary and has room for them.
  EXPECT_GE(inStretch, 5900);
  EXPECT_GE(stretch.to - stretch.from, std::uintptr_t(4) << 20);

  // Calling it again changes nothing; a block of a megabyte comes from the heap too.
  vt::prepareStartHeap();
  void* large = std::malloc(1 << 20);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(large), reinterpret_cast<std::uintptr_t>(::sbrk(0)));
  EXPECT_EQ(mappingOf(mappings(), blocks.back()).from, stretch.from);
  std::free(large);
  for (void* b : blocks) std::free(b);
}

}  // namespace
