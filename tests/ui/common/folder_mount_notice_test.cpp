// A data folder on a FUSE mount, through real bindfs mounts (one that forwards its locks, one that
// names itself sshfs in the mount table) and a folder on the disk itself: the system log names the
// mount at every start, the screen once in the process, until the station's user answers "Not
// Again" for that folder.
#include "ui/common/folder_mount_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/services.h"
#include "app/settings.h"
#include "fuse_mount.h"
#include "scratch_folder.h"

namespace vt {
namespace {

using test::FuseMount;
using test::ScratchFolder;

class FolderMountNotice : public ::testing::Test {
 protected:
  void SetUp() override {
    installSettings(Settings{});
    saved_ = commonServices();
    commonServices().isConfirmed = [this](const ConfirmRequest& q) {
      asked.push_back(q.text);
      EXPECT_EQ(q.captions, (std::vector<std::string>{"Not Again", "OK"}));
      return answer;
    };
    runState().cUserDirectory = (own.path() / "Vantrel").string();
  }
  void TearDown() override { commonServices() = saved_; }

  // A start of the station in `folder` that shows its first window.
  void start(const std::filesystem::path& at) {
    runState().cDataPathName = at.string();
    noteDataFolderMount();
    tellDataFolderMount(nullptr);
  }
  static long count(const std::string& text, const std::string& what) {
    long n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  ScratchFolder folder, own;
  std::vector<std::string> asked;
  bool answer = false;

 private:
  CommonServices saved_;
};

TEST_F(FolderMountNotice, EveryFuseMountIsLoggedAtEveryStartAndToldUntilNotAgain) {
  FuseMount forwarding(folder.path(), "--multithreaded --enable-lock-forwarding");
  FuseMount sshfs(folder.path(), "-o subtype=sshfs");
  if (!forwarding.mounted() || !sshfs.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  const std::string log = folder.file("Vantrel.Log").string();

  // The folder itself: nothing said.
  start(folder.path());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(ScratchFolder::read(log), "");

  // Each mount at each start, in the log; on screen until "Not Again" for that folder.
  const struct Mounted {
    const FuseMount& mount;
    std::string type;
  } mounts[] = {{forwarding, "fuse"}, {sshfs, "fuse.sshfs"}};
  for (const Mounted& m : mounts) {
    const std::string named = "FUSE mount (" + m.type + " at " + m.mount.path().string() + ")";
    asked.clear();
    answer = false;
    start(m.mount.path());  // "OK": told again at the next start
    start(m.mount.path());
    ASSERT_EQ(asked.size(), 2u) << m.type;
    EXPECT_NE(asked[0].find("Reached Through a FUSE Mount:|" + m.type + " at " + m.mount.path().string() + "|"),
              std::string::npos)
        << asked[0];
    EXPECT_NE(asked[0].find("Can Lose Bookings and Break Its Indexes"), std::string::npos) << asked[0];
    EXPECT_NE(asked[0].find("SMB/CIFS or NFS Client"), std::string::npos) << asked[0];
    answer = true;  // "Not Again"
    start(m.mount.path());
    start(m.mount.path());
    EXPECT_EQ(asked.size(), 3u) << m.type << ": quiet after \"Not Again\"";
    const std::string written = ScratchFolder::read(log);
    EXPECT_EQ(count(written, named), 4) << written;
    EXPECT_NE(written.find("can lose bookings and break its indexes"), std::string::npos) << written;
  }
  // The choice is this station's user's, by folder, kept in the station's own folder.
  EXPECT_TRUE(folderMountNoticeOff(runState().cUserDirectory, forwarding.path().string()));
  EXPECT_FALSE(folderMountNoticeOff(runState().cUserDirectory, folder.path().string()));
  EXPECT_EQ(ScratchFolder::read(own.file("Vantrel/Mount Notices Off.Txt")),
            forwarding.path().string() + "\r\n" + sshfs.path().string() + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder.file("Mount Notices Off.Txt")));

  // Once in the process: a second window of the same start shows nothing more.
  runState().cDataPathName = folder.path().string();
  tellDataFolderMount(nullptr);
  EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
}  // namespace vt
