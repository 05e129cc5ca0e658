#include "platform/os/start_heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  vt::prepareStartHeap();
  // A megabyte and a half in small blocks, as the main window takes.
  std::vector<void*> blocks;
  for (int i = 0; i < 6000; ++i) blocks.push_back(std::malloc(16 + i % 480));
  // A few blocks may reuse memory freed before; the rest follow each other from a large-page
  // boundary on, in the heap.
  std::vector<std::uintptr_t> at;
  for (void* b : blocks) at.push_back(reinterpret_cast<std::uintptr_t>(b));
  std::sort(at.begin(), at.end());
  const std::uintptr_t boundary = at[at.size() / 2] & ~(kLargePage - 1);
  const auto first = std::lower_bound(at.begin(), at.end(), boundary);
  ASSERT_NE(first, at.end());
  EXPECT_LT(*first - boundary, 64u);
  const auto inStretch = [&](std::uintptr_t a) { return a >= boundary && a < boundary + (8u << 20); };
  EXPECT_GE(std::count_if(at.begin(), at.end(), inStretch), 5900);
  EXPECT_LT(at.back(), reinterpret_cast<std::uintptr_t>(::sbrk(0)));
  // Where the system has large pages, the stretch is marked for them.
  const Mapping stretch = mappingOf(mappings(), blocks.back());
  if (std::filesystem::exists("/sys/kernel/mm/transparent_hugepage")) {
    EXPECT_TRUE(stretch.largePages);
    EXPECT_EQ(stretch.from, boundary);
  }

  // Calling it again changes nothing; a block of a megabyte comes from the heap too.
  vt::prepareStartHeap();
  void* large = std::malloc(1 << 20);
  EXPECT_LT(reinterpret_cast<std::uintptr_t>(large), reinterpret_cast<std::uintptr_t>(::sbrk(0)));
  EXPECT_EQ(mappingOf(mappings(), blocks.back()).from, stretch.from);
  std::free(large);
  for (void* b : blocks) std::free(b);
}

}  // namespace
