#pragma once
// Where a benchmark keeps its files: the temporary folder, so that `TMPDIR=/mnt/share program`
// runs it on another file system (a network share, a FUSE mount); and the line that says which
// file system that was and whether the table engine reads its files there through a mapping or
// with a pread each.
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/tables/file.h"

namespace vt::bench {

inline std::string fileSystemName(const std::filesystem::path& folder) {
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x01021994: return "tmpfs";
    case 0xF2F52010: return "f2fs";
    case 0x858458F6: return "ramfs";
    case 0x65735546: return "fuse";
    case 0x6969: return "nfs";
    case 0xFF534D42: return "cifs";
    case 0xFE534D42: return "smb2";
    case 0x794C7630: return "overlay";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

// Whether the engine's own file layer reads files in `folder` through a mapping (asked of a
// scratch file); nothing when it could not make one.
inline std::optional<bool> engineMapsFiles(const std::filesystem::path& folder) {
  std::optional<bool> inPlace;
  const std::filesystem::path probe = folder / ("vt-bench-probe-" + std::to_string(::getpid()));
  try {
    inPlace = tables::createFile(probe)->readsInPlace();
  } catch (const std::exception&) {
  }
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return inPlace;
}

// "ext4, mapped" or "fuse, read with pread".
inline std::string describeFolder(const std::filesystem::path& folder) {
  const std::optional<bool> inPlace = engineMapsFiles(folder);
  const char* how = !inPlace ? "unknown" : *inPlace ? "mapped" : "read with pread";
  return fileSystemName(folder) + ", " + how;
}

// Prints where the benchmark's files are, first thing in the run's output.
inline void sayWhereFilesAre() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::printf("files in %s: %s\n", folder.c_str(), describeFolder(folder).c_str());
  std::fflush(stdout);
}

}  // namespace vt::bench
