// The operations the start-up installs for the daily view: a custom module's menu item runs the
// module from the data folder.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/run_context.h"
#include "main/startup.h"
#include "scratch_folder.h"
#include "ui/common/custom_modules.h"
#include "views/common/ui/daily_later.h"

namespace vt {
namespace {

TEST(CommonOperations, ACustomModuleItemRunsTheModule) {
  test::ScratchFolder data;
  const std::string savedFolder = runState().cDataPathName;
  const CustomModuleThreads savedThreads = customModuleThreads();
  runState().cDataPathName = data.path().string();
  std::filesystem::copy_file(VT_TEST_MODULE, data.file("recall.so"));
  const std::string log = data.file("calls.txt").string();
  ::setenv("VT_MODULE_LOG", log.c_str(), 1);
  int stops = 0;
  customModuleThreads() = {[&] { ++stops; }, {}, {}, {}};

  installCommonOperations();
  EXPECT_TRUE(runDailyOperation("RUNCUSTOMMODULE", {"Recall", "Record", "from the menu", "true"}));
  EXPECT_TRUE(runDailyOperation("RUNCUSTOMMODULE", {"Recall", "Record", "no stop", "false"}));
  EXPECT_EQ(test::ScratchFolder::read(log), "from the menu\nno stop\n");
  EXPECT_EQ(stops, 1);

  ::unsetenv("VT_MODULE_LOG");
  customModuleThreads() = savedThreads;
  runState().cDataPathName = savedFolder;
  clearDailyOperations();
}

}  // namespace
}  // namespace vt
