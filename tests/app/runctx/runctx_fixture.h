#pragma once
// Shared set-up of the run-context tests: a clean run state, preferences and console for every
// test, and recorders for the sounds the console and the log play.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_context.h"
#include "scratch_folder.h"

namespace vt::test {

class RunContextTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An environment over the scratch data folder and a scratch program folder, user "ann".
  RunEnvironment environment(std::vector<std::string> arguments = {},
                             StartKeys keys = StartKeys::None);
  // Every text row of the console that holds something, trimmed.
  std::vector<std::string> consoleLines() const;
  // A traced line as the console shows it: cut to its 148 columns (a path in a deep temporary
  // folder runs past them).
  static std::string asShown(const std::string& line) { return line.substr(0, 148); }

  ScratchFolder data;
  ScratchFolder programFolder;
  std::vector<std::string> sounds;  // "stop", or the wave file played
};

}  // namespace vt::test
