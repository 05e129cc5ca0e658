#pragma once
// Volume labels. A "drive" here is the file system that holds a path; its label is the one the
// system's block-device naming gives it (/dev/disk/by-label), when it has one.

#include <filesystem>
#include <string>

namespace vt {

// The label of the file system holding `path`; empty when it has none or cannot be told.
std::string volumeLabel(const std::filesystem::path& path,
                        const std::filesystem::path& labelFolder = "/dev/disk/by-label");

}  // namespace vt
