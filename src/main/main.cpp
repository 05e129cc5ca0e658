// The vantrel executable: start-up hooks, then the main procedure.
#include <QApplication>
#include <QMainWindow>

#include <clocale>

#include "ui/common/common_services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Qt adopts the user's locale for the C library too; numbers in tables, index keys and day
  // records are always written with a decimal point, whatever the station's language.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vantrel");
  vt::installCommonServices();
  QMainWindow window;
  window.setWindowTitle("Vantrel Appointment Manager");
  window.resize(1024, 720);
  window.show();
  return app.exec();
}
