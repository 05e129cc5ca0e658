// The vantrel executable: start-up hooks, then the main procedure.
#include <QApplication>
#include <QMainWindow>

#include "ui/common/common_services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  vt::installCommonServices();
  QMainWindow window;
  window.setWindowTitle("Vantrel Appointment Manager");
  window.resize(1024, 720);
  window.show();
  return app.exec();
}
