#pragma once
// A data folder reached through a FUSE mount (the desktop's smb:// and sftp:// mounts, sshfs,
// rclone, bindfs): such a mount keeps the pages it read of the files to itself, and most keep the
// stations' byte-range locks to themselves as well, so stations that reach one folder through such
// mounts can overwrite each other's bookings and break the folder's indexes. The start says so in
// the system log every time, and on screen once, over the first window the station shows.
//
// A station that works alone on such a folder may choose not to be told again on screen. That is
// the choice of this machine's user for that folder, kept in this machine's own folder for the
// program ("Mount Notices Off.Txt", one data folder a line), never in the shared folder, where it
// would silence every other station.

#include <filesystem>
#include <string>

#include "platform/os/volume.h"

class QWidget;

namespace vt {

// The words of the system log and of the notice on screen for a data folder on `mount`.
std::string folderMountLogText(const Mount& mount);
std::string folderMountNoticeText(const Mount& mount);

// Whether this machine's user chose not to be told on screen of the mount of `dataFolder`, and
// that choice made (false when it could not be kept).
bool folderMountNoticeOff(const std::filesystem::path& userDirectory, const std::string& dataFolder);
bool turnFolderMountNoticeOff(const std::filesystem::path& userDirectory, const std::string& dataFolder);

// The start: when the data folder (runState().cDataPathName) lies on a FUSE mount, the system log
// says so, and the notice waits for the first window.
void noteDataFolderMount();
// Once a window of the station shows: the notice that waits, over `window` (once in the process),
// unless the user turned it off for this folder; "Not Again" turns it off.
void tellDataFolderMount(QWidget* window);

}  // namespace vt
