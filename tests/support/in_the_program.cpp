/*
 * Holds each test back until its screen is ready, then writes settings on request.
 */
#include "in_the_program.h"

#include <utility>

namespace vt::test {

InTheProgram::InTheProgram(std::string program, ProgramOnDisplay::WindowManager manager)
    : screen(std::move(program), manager) {}

// A fatal failure here makes googletest skip the test body.
void InTheProgram::SetUp() { ASSERT_TRUE(screen.ready()); }

void InTheProgram::settings(const std::string& statements) const {
  screen.data().write("Vantrel.Ini", "SystemAdministrator=&Administrator&\r\n" + statements);
}

bool InTheProgram::office(const std::string& statements) {
  // Written first, so the start that makes the tables finds them.
  settings(statements);
  return screen.makeTables();
}

}  // namespace vt::test
