#pragma once
// The first call of the daily view in this process, in a scratch data folder of its own: alerts
// and questions are recorded (questions answered "No"), sounds go to a recorder, and an end of the
// program is recorded instead of ending the test.
//
// The daily view's set-up runs once per process, as in the program; CTest runs each test in a
// process of its own.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/configure.h"
#include "app/quit.h"
#include "app/services.h"
#include "data/auto_refresh.h"
#include "data/data_files.h"
#include "platform/os/sound_output.h"
#include "scratch_folder.h"
#include "ui/common/common_services.h"
#include "ui/common/display.h"

namespace vt::test {

struct DailyStart {
  ScratchFolder data;
  ScratchFolder own;
  std::vector<AlertRequest> alerts;
  std::vector<ConfirmRequest> questions;
  std::vector<int> ended;
  std::shared_ptr<RecordingSoundOutput> sounds = std::make_shared<RecordingSoundOutput>();

  explicit DailyStart(std::vector<std::string> arguments = {}) {
    installCommonServices(sounds);
    commonServices().alertBox = [this](const AlertRequest& r) { alerts.push_back(r); };
    commonServices().isConfirmed = [this](const ConfirmRequest& r) {
      questions.push_back(r);
      return false;
    };
    dataFilesEndProcess() = [this](int status) { ended.push_back(status); };
    resetDataFilesState();
    RunEnvironment env;
    env.arguments = std::move(arguments);
    env.dataFolder = data.path();
    env.loginName = "tester";
    env.userDirectory = own.path();
    env.keysHeld = [] { return StartKeys::None; };
    startEnvironment() = env;
  }
  ~DailyStart() {
    destroyAutoRefresher();
    quitHooks() = {};
    dataTables().closeAll();
    uninstallCommonServices();
  }
  // Whether the set-up may still run in this process.
  static bool fresh() { return MainWindow == nullptr; }
};

}  // namespace vt::test

// Skips a test whose set-up cannot run again in this process (the binary run as a whole).
#define VT_NEEDS_FRESH_DAILY_VIEW()                                                       \
  if (!::vt::test::DailyStart::fresh())                                                   \
  GTEST_SKIP() << "the daily view was set up earlier in this process; CTest runs this test alone"
