// main() of the GUI test executables: one application object for the whole run, the program's own,
// on the offscreen platform unless the environment already chose one, with the program's default
// font. No handler settles the faults of events unless a test installs one.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/gui/application.h"
#include "platform/gui/fonts.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  vt::Application app(argc, argv);
  vt::installDefaultFont();
  return RUN_ALL_TESTS();
}
