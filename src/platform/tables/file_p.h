#pragma once
// What the file layer's parts share among themselves (file.cpp, process_locks.cpp).

#include <filesystem>

namespace vt::tables {

// Whether the file open as `fd` lies on a FUSE mount, which keeps the pages it read of a file for
// itself and takes the locks asked through it as its own process's (see file.cpp).
bool cachedPagesGoStale(int fd);

// A descriptor of the regular file at `path` opened with `accessMode` (O_RDONLY, O_RDWR) that the
// process kept open for its locks on the file, taken for a new handle; -1 when none waits.
int takeDescriptorKeptForLocks(const std::filesystem::path& path, int accessMode);

}  // namespace vt::tables
