// The floor of the start-up benchmark: a Qt Widgets program that shows one window and notes it.
#include <QApplication>
#include <QWidget>

#include "app/process_events.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  vt::noteProcessEvent("main window shown");
  return app.exec();
}
