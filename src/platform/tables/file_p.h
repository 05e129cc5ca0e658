#pragma once
// What the file layer's parts share among themselves (file.cpp, process_locks.cpp).

#include <filesystem>
#include <functional>
#include <optional>

namespace vt::tables {

// Whether the file open as `fd` lies on a FUSE mount, which keeps the pages it read of a file for
// itself and takes the locks asked through it as its own process's (see file.cpp).
bool cachedPagesGoStale(int fd);

// A descriptor of the regular file at `path` opened with `accessMode` (O_RDONLY, O_RDWR) by `open`
// (which gives one or -1 with errno, and tells whether it made the file), so that the process
// knows which file it is of on a FUSE mount, where a look at the descriptor cannot tell (see
// process_locks.cpp). With `ownFirst`, a descriptor of the file the name leads to that the
// process has serves first, one kept open for its locks or a second one of a handle's. -1 with
// errno EBUSY while another program keeps renaming the name.
int openNamedDescriptor(const std::filesystem::path& path, int accessMode, bool ownFirst,
                        const std::function<int(bool*)>& open);
// Whether the descriptor is still of the file the folder names `name`, for a descriptor opened so
// on a FUSE mount; nothing for others.
std::optional<bool> descriptorStillNamed(int fd, const std::filesystem::path& name);

}  // namespace vt::tables
