// The second floor of the start-up benchmark: a Qt Widgets program whose window shows text, a menu
// bar with one menu over one label, and notes it. Showing any text makes Qt read the system's font
// configuration and font list first, which the bare window never does.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include "app/process_events.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("&File"));
  window.setCentralWidget(new QLabel(QStringLiteral("Please Stand By")));
  window.resize(640, 480);
  window.show();
  vt::noteProcessEvent("main window shown");
  return app.exec();
}
