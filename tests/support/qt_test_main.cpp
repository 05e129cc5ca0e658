// main() of the GUI test executables: one QApplication for the whole run, on the offscreen
// platform unless the environment already chose one, with the program's default font.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/gui/fonts.h"

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vt::installDefaultFont();
  return RUN_ALL_TESTS();
}
