#pragma once
// Volumes. A "drive" here is the file system that holds a path: its label is the one the system's
// block-device naming gives it (/dev/disk/by-label), when it has one; its mount is the line of the
// mount table (/proc/self/mountinfo) of the path's device.

#include <filesystem>
#include <string>

namespace vt {

// The label of the file system holding `path`; empty when it has none or cannot be told.
std::string volumeLabel(const std::filesystem::path& path,
                        const std::filesystem::path& labelFolder = "/dev/disk/by-label");

// The mount holding a path, as the mount table names it.
struct Mount {
  std::string type;    // "ext4", "nfs4", "cifs", "fuse", "fuse.sshfs", "fuse.gvfsd-fuse"; empty: not found
  std::string point;   // where it is mounted
  std::string source;  // what it mounts ("host:/export", "//server/share", a folder)
};
Mount mountHolding(const std::filesystem::path& path,
                   const std::filesystem::path& mountTable = "/proc/self/mountinfo");

// Whether the mount is a FUSE file system (a program of the user's serving it: sshfs, rclone,
// bindfs, the desktop's smb:// and sftp:// mounts), whatever subtype it names.
bool isFuseMount(const Mount& mount);

}  // namespace vt
