#pragma once
// The heap the first window is built in.

namespace vt {

// Builds the main window in a heap backed by large pages. Building it takes about a megabyte and
// a half in small blocks; on 4 KiB pages each fresh page is a fault of its own, and on a virtual
// machine a fault costs more than ten microseconds. The heap grows once by some megabytes from
// a large-page boundary, and that stretch is marked for large pages (the system backs it with
// them where it gives them on request). From then on malloc's thresholds are fixed: blocks under
// 4 MiB come from the heap, and the heap gives memory back once 16 MiB lie free at its top.
// Call it first thing in `main`; a second call does nothing. Without effect under the address
// sanitizer, whose allocator is its own.
void prepareStartHeap();

}  // namespace vt
