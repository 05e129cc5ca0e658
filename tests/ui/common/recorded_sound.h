#pragma once
// A fixture for tests of the common services: they are installed with a recording sound player and
// sounds switched on, and taken out again afterwards.

#include <gtest/gtest.h>
#include <memory>

#include "app/prefs.h"
#include "platform/os/sound_output.h"
#include "ui/common/common_services.h"

namespace vt::test {

class RecordedSound : public ::testing::Test {
 protected:
  void SetUp() override {
    installCommonServices(sound_);
    prefs().Play_Sounds = true;
  }
  void TearDown() override {
    uninstallCommonServices();
    prefs().Play_Sounds = true;
  }

  std::shared_ptr<RecordingSoundOutput> sound_ = std::make_shared<RecordingSoundOutput>();
};

}  // namespace vt::test
