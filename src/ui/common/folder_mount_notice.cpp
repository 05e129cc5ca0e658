#include "ui/common/folder_mount_notice.h"

#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "app/debug_console.h"
#include "app/process_events.h"
#include "app/run_context.h"
#include "app/services.h"
#include "app/system_log.h"
#include "core/codepage.h"
#include "core/xstring.h"
#include "platform/tables/folder.h"

namespace vt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoticesOffFile = "Mount Notices Off.Txt";

std::optional<Mount>& waitingNotice() {
  static std::optional<Mount> mount;
  return mount;
}

// The folders of the file, one a line.
std::vector<std::string> foldersTurnedOff(const fs::path& file) {
  std::string bytes;
  std::vector<std::string> folders;
  if (!tables::readRegularFile(file, bytes)) return folders;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) folders.push_back(line);
  }
  return folders;
}

std::string mountNamed(const Mount& mount) { return mount.type + " at " + shownPath(mount.point); }

}  // namespace

std::string folderMountLogText(const Mount& mount) {
  // The log takes a folder's name as the file system holds it.
  return "The data folder is reached through a FUSE mount (" + mount.type + " at " + mount.point +
         "): stations that reach one folder through such mounts can lose bookings and break its "
         "indexes. Mount the share with the system's SMB/CIFS or NFS client.";
}

std::string folderMountNoticeText(const Mount& mount) {
  return "The Data Folder Is Reached Through a FUSE Mount:|" + boxLiteral(mountNamed(mount)) +
         "||Stations Reaching One Folder Through Such Mounts Can Lose Bookings and Break Its Indexes. "
         "Mount the Share with the System's SMB/CIFS or NFS Client.||"
         "A Station Working Alone on This Folder|May Choose Not to Be Told Again.";
}

bool folderMountNoticeOff(const fs::path& userDirectory, const std::string& dataFolder) {
  for (const std::string& folder : foldersTurnedOff(userDirectory / kNoticesOffFile))
    if (folder == dataFolder) return true;
  return false;
}

bool turnFolderMountNoticeOff(const fs::path& userDirectory, const std::string& dataFolder) {
  if (folderMountNoticeOff(userDirectory, dataFolder)) return true;
  const fs::path file = userDirectory / kNoticesOffFile;
  std::string bytes;
  for (const std::string& folder : foldersTurnedOff(file)) bytes += folder + "\r\n";
  bytes += dataFolder + "\r\n";
  return tables::makePrivateFolder(userDirectory) && replaceFileWhole(file, bytes, 0600);
}

void noteDataFolderMount() {
  const RunState& run = runState();
  std::error_code ec;
  const Mount mount = mountHolding(run.cDataPathName.empty() ? fs::current_path(ec) : fs::path(run.cDataPathName));
  if (!isFuseMount(mount)) return;
  const std::string text = folderMountLogText(mount);
  DEBUG(text, "R+/N");
  LOGFILEWRITE(text);
  waitingNotice() = mount;
}

void tellDataFolderMount(QWidget* window) {
  std::optional<Mount> mount;
  mount.swap(waitingNotice());
  if (!mount) return;
  const RunState& run = runState();
  if (folderMountNoticeOff(run.cUserDirectory, run.cDataPathName)) {
    DEBUG("The data folder's mount is not told on screen: this station's user chose so", "W/N");
    noteProcessEvent("mount notice off");
    return;
  }
  if (!confirmOverWindow(window, folderMountNoticeText(*mount), 1018, "Ahem.Wav", {"Not Again", "OK"})) return;
  if (!turnFolderMountNoticeOff(run.cUserDirectory, run.cDataPathName))
    DEBUG("The choice not to be told of the data folder's mount again could not be kept in " + run.cUserDirectory,
          "R+/N");
}

}  // namespace vt
