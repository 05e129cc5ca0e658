// The vantrel executable: start-up hooks, then the main procedure.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vantrel");
  QMainWindow window;
  window.setWindowTitle("Vantrel Appointment Manager");
  window.resize(1024, 720);
  window.show();
  return app.exec();
}
