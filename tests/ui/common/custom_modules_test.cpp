// Custom modules: a real shared object loaded from a scratch data folder, the background threads
// stopped and started around its call, and the notice for a module that cannot be loaded.
#include "ui/common/custom_modules.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "core/qt_text.h"
#include "gui_driver.h"
#include "scratch_folder.h"

namespace vt {
namespace {

class CustomModules : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = customModuleThreads();
    previousFolder_ = runState().cDataPathName;
    runState().cDataPathName = data.path().string();
    std::filesystem::copy_file(VT_TEST_MODULE, data.file("Recall.so"));
    log = data.file("calls.txt").string();
    ::setenv("VT_MODULE_LOG", log.c_str(), 1);
    customModuleThreads() = {
        [this] { spy("refresh stop"); },
        [this] { spy("exchange stop"); },
        [this] { spy("refresh start"); },
        [this] { spy("exchange start"); },
    };
  }
  void TearDown() override {
    customModuleThreads() = saved_;
    runState().cDataPathName = previousFolder_;
    ::unsetenv("VT_MODULE_LOG");
  }
  // Each spy notes whether the module had been called by then.
  void spy(const std::string& step) {
    steps.push_back(step + (std::filesystem::exists(log) ? " (after the call)" : ""));
  }
  // The text of the error notice shown while `act` runs; empty when none shows.
  std::string noticeDuring(const std::function<void()>& act) {
    std::string text;
    test::whenReady(
        [&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* label = w->findChild<QLabel*>("oText"); label && w->isVisible()) {
              text = fromQt(label->text());
              return true;
            }
          return false;
        },
        [] {});
    act();
    return text;
  }

  test::ScratchFolder data;
  std::string log;
  std::vector<std::string> steps;

 private:
  CustomModuleThreads saved_;
  std::string previousFolder_;
};

TEST_F(CustomModules, RunsTheFunctionBetweenTheThreadSteps) {
  RUNCUSTOMMODULE("RECALL", "Record", "ARG");
  EXPECT_EQ(test::ScratchFolder::read(log), "ARG\n");
  EXPECT_EQ(steps, (std::vector<std::string>{"refresh stop", "exchange stop",
                                             "refresh start (after the call)",
                                             "exchange start (after the call)"}));
}

TEST_F(CustomModules, WithoutStoppingTheThreads) {
  RUNCUSTOMMODULE("Recall", "Record", "two words \xAE", false);
  EXPECT_EQ(test::ScratchFolder::read(log), "two words \xAE\n");
  EXPECT_TRUE(steps.empty());
}

TEST_F(CustomModules, WhatCannotBeLoadedIsNamedAndTouchesNoThread) {
  struct Case {
    const char* module;
    const char* function;
  } cases[] = {
      {"nomod", "Record"},
      {"Recall", "NoSuchFunction"},
      {"../Recall", "Record"},
      {"Linked", "Record"},  // a symbolic link to a real module elsewhere
  };
  test::ScratchFolder elsewhere;
  std::filesystem::copy_file(VT_TEST_MODULE, elsewhere.file("Real.so"));
  std::filesystem::create_symlink(elsewhere.file("Real.so"), data.file("Linked.so"));
  for (const Case& c : cases) {
    const std::string notice = noticeDuring([&] { RUNCUSTOMMODULE(c.module, c.function, "ARG"); });
    EXPECT_EQ(notice, "Could Not Load \"" + data.path().string() + "/" + c.module + ".so\"")
        << c.module;
  }
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(CustomModules, AModuleEveryAccountMayWriteIsRefusedAndSaysSo) {
  std::filesystem::copy_file(VT_TEST_MODULE, data.file("Open.so"));
  std::filesystem::permissions(data.file("Open.so"), std::filesystem::perms::others_write, std::filesystem::perm_options::add);
  const std::string notice = noticeDuring([&] { RUNCUSTOMMODULE("Open", "Record", "ARG"); });
  EXPECT_EQ(notice, "Could Not Load \"" + data.path().string() + "/Open.so\"\nEvery Account May Change It.");
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(std::filesystem::exists(log));
}

}  // namespace
}  // namespace vt
