// A station whose data folder lies on a FUSE mount (here bindfs, forwarding its locks), run as a user
// runs it: on a display of its own with a window manager, driven with xdotool. The start says so on
// screen over the station's window; answered "Not Again", the next start of that station on that
// folder is quiet, and the system log names the mount at both.

#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>
#include <string>

#include "fuse_mount.h"
#include "in_the_program.h"

namespace vt::test {
namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

class MountNoticeInTheProgram : public InTheProgram {
 protected:
  MountNoticeInTheProgram() : InTheProgram(VT_VANTREL, ProgramOnDisplay::WindowManager::Openbox) {}

  // Where a window stands on the screen, as xdotool tells it.
  Rect placeOf(const std::string& window) const {
    Rect r;
    std::istringstream words(screen.xdotool("getwindowgeometry --shell " + window));
    for (std::string line; std::getline(words, line);) {
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      const std::string name = line.substr(0, eq);
      const int value = std::atoi(line.c_str() + eq + 1);
      if (name == "X") r.x = value;
      if (name == "Y") r.y = value;
      if (name == "WIDTH") r.w = value;
      if (name == "HEIGHT") r.h = value;
    }
    return r;
  }
  long logged(const std::string& what) const {
    const std::string log = ScratchFolder::read(screen.data().file("Vantrel.Log"));
    long n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(MountNoticeInTheProgram, TheNoticeStandsOverTheWindowUntilNotAgain) {
  ASSERT_TRUE(office("Person=Ann Lee;LEEA\r\n")) << log();
  FuseMount mount(screen.data().path(), "--multithreaded --enable-lock-forwarding");
  if (!mount.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  screen.shareDataFolder(mount.path());
  const std::string named = "FUSE mount (fuse at " + mount.path().string() + ")";

  auto [first, main] = screen.startToDailyView();
  ASSERT_FALSE(main.empty()) << log();
  const std::string notice = screen.window(first->pid(), "User Action Confirmation");
  ASSERT_FALSE(notice.empty()) << log();
  EXPECT_TRUE(event("confirm The Data Folder Is Reached Through a FUSE Mount:|fuse at " + mount.path().string() +
                    "||Stations Reaching One Folder Through Such Mounts Can Lose Bookings and Break Its Indexes. "
                    "Mount the Share with the System's SMB/CIFS or NFS Client.||A Station Working Alone on This "
                    "Folder|May Choose Not to Be Told Again."))
      << log();
  // Over the station's own window: its middle lies in the main window's.
  const Rect over = placeOf(main), box = placeOf(notice);
  EXPECT_GT(box.w, 0);
  EXPECT_GE(box.x + box.w / 2, over.x) << screen.xdotool("getwindowgeometry " + main);
  EXPECT_LE(box.x + box.w / 2, over.x + over.w);
  EXPECT_GE(box.y + box.h / 2, over.y);
  EXPECT_LE(box.y + box.h / 2, over.y + over.h);
  EXPECT_TRUE(screen.focused(notice)) << "the notice takes the keys";
  screen.screenshot("mount-notice.png");
  ASSERT_TRUE(screen.pressUntilGone(notice, "n")) << log();  // "Not Again"
  EXPECT_TRUE(screen.focused(main)) << "the station's window takes the keys again";
  first->stop(SIGTERM);
  EXPECT_EQ(logged(named), 1) << ScratchFolder::read(screen.data().file("Vantrel.Log"));

  // The next start of this station on this folder: quiet, and its window takes the keys.
  auto [second, again] = screen.startToDailyView();
  ASSERT_FALSE(again.empty()) << log();
  EXPECT_TRUE(waitUntil([&] { return event("mount notice off"); }, 60)) << log();
  EXPECT_TRUE(screen.focused(again)) << log();
  EXPECT_FALSE(screen.shows(second->pid(), "User Action Confirmation"));
  EXPECT_EQ(log().find("confirm "), std::string::npos) << log();
  screen.screenshot("mount-notice-quiet.png");
  second->stop(SIGTERM);
  EXPECT_EQ(logged(named), 2) << "named in the log at every start";
  EXPECT_EQ(logged("FUSE mount"), 2) << "and only there: the first start on the folder itself said nothing";
}

}  // namespace
}  // namespace vt::test
