#include "platform/os/start_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace vt {

#if defined(__SANITIZE_ADDRESS__)

void prepareStartHeap() {}  // the sanitizer's allocator keeps a heap of its own

#else

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
constexpr int kRunway = 8 << 20;            // the stretch past the boundary the start builds in
constexpr int kMmapThreshold = 4 << 20;     // blocks from this size get mappings of their own
constexpr int kTrimThreshold = 16 << 20;    // free memory at the heap's top before it goes back
constexpr int kDefaultTopPad = 128 * 1024;  // malloc's own margin when the heap grows

std::uintptr_t alignUp(std::uintptr_t a) { return (a + kLargePage - 1) & ~(kLargePage - 1); }

// The block between the heap's first blocks and the boundary: held and never written, so that
// the blocks after it start on the boundary. It is address space only.
void* gLeadIn = nullptr;

}  // namespace

void prepareStartHeap() {
  if (gLeadIn) return;
  // Setting a threshold ends malloc's own adjustment of them; these are about the values it
  // comes to once a program has freed a few large blocks.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // A block of a size no freed block has comes from the heap's top, and goes back to it.
  void* marker = std::malloc(32 * 1024);
  if (!marker) return;
  const auto start = reinterpret_cast<std::uintptr_t>(marker);
  std::free(marker);
  // The lead-in is longer than the room left at the top, so taking it grows the heap, by the
  // block and the runway; malloc writes the header of the new top just before the boundary.
  const auto boundary = alignUp(start + kLargePage / 4);
  mallopt(M_TOP_PAD, kRunway);
  gLeadIn = std::malloc(boundary - start - 2 * sizeof(std::size_t));
  mallopt(M_TOP_PAD, kDefaultTopPad);
  if (!gLeadIn) return;
  const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(kLargePage - 1);
  if (end > boundary) ::madvise(reinterpret_cast<void*>(boundary), end - boundary, MADV_HUGEPAGE);
}

#endif

}  // namespace vt
