#pragma once
// The fixture of a program test: the real program on a display of its own over a scratch data
// folder, and the office's settings written the way an administrator would leave them.

#include <gtest/gtest.h>

#include <string>

#include "program_on_display.h"

namespace vt::test {

class InTheProgram : public ::testing::Test {
 protected:
  // `program`: the program's executable.
  explicit InTheProgram(std::string program,
                        ProgramOnDisplay::WindowManager manager = ProgramOnDisplay::WindowManager::None);
  void SetUp() override;

  // The office's settings file: the administrator's line, then `statements` (lines ending in CR LF).
  void settings(const std::string& statements) const;
  // The settings written and the tables made by a first start; false when that start did not show
  // its main window.
  bool office(const std::string& statements);

  bool event(const std::string& what) const { return screen.event(what); }
  std::string log() const { return screen.events(); }

  ProgramOnDisplay screen;
};

}  // namespace vt::test
