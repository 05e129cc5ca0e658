// The X11 NumLock control against a real X server (a private Xvfb display).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ui/fields/numlock.h"
#include "core/xstring.h"

namespace vt {
namespace {

class PrivateDisplay {
 public:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "640x480x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n > 0) display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n')));
  }
  ~PrivateDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(X11NumLock, SwitchesTheLockOfARealDisplay) {
  const char* saved = std::getenv("DISPLAY");
  std::string savedDisplay = saved ? saved : "";
  // Several Xvfb servers starting at once (parallel tests) can race for a display number and one
  // of them gives up after announcing it; start another server then.
  std::unique_ptr<PrivateDisplay> display;
  std::unique_ptr<NumLockControl> control;
  for (int attempt = 0; attempt < 5 && !control; ++attempt) {
    display = std::make_unique<PrivateDisplay>();
    if (display->name().empty()) continue;
    setenv("DISPLAY", display->name().c_str(), 1);
    control = makeX11NumLockControl();
  }
  {
    ASSERT_NE(control, nullptr) << "no private X display could be started and opened";
    control->setOn(false);
    EXPECT_FALSE(control->isOn());
    control->setOn(true);
    EXPECT_TRUE(control->isOn());

    setNumLockControl(std::move(control));
    forgetNumLockForTests();
    NUMLOCK(false);
    AUTONUMLOCK(true);
    EXPECT_TRUE(numLockControl().isOn());
    AUTONUMLOCK(false);
    EXPECT_FALSE(numLockControl().isOn());
    setNumLockControl(nullptr);
  }
  unsetenv("DISPLAY");
  EXPECT_EQ(makeX11NumLockControl(), nullptr);  // no display: nothing to switch
  if (saved) setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
}  // namespace vt
